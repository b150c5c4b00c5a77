#pragma once

#include "FloatConverter.h"

namespace Corvane::Plexa::DataFilter::Details
{

/**
    Logarithmic mapping: positions 0 to 1 run from the reference value r to r * 10^k, evenly
    spaced in decades. The caller keeps r and every value positive and k non-zero.
*/
class FloatConverterLogNorm : public FloatConverter
{
public:
    FloatConverterLogNorm (float referenceValue, float decadesPerUnit) noexcept
        : reference (referenceValue), scale (decadesPerUnit)
    {
    }

    std::unique_ptr<FloatConverter> Clone() const override;
    float FromNormalised (float x) const override;
    float ToNormalised (float value) const override;

private:
    const float reference;
    const float scale;
};

} // namespace Corvane::Plexa::DataFilter::Details
