/*
 * Maps positions to values spaced evenly in decades, with ToNormalised the inverse of
 * FromNormalised.
 */
#include "FloatConverterLogNorm.h"

#include <cmath>

namespace Corvane::Plexa::DataFilter::Details
{

std::unique_ptr<FloatConverter> FloatConverterLogNorm::Clone() const
{
    return std::make_unique<FloatConverterLogNorm> (reference, scale);
}

float FloatConverterLogNorm::FromNormalised (float x) const
{
    // With reference 20 and scale 3, position 0.5 gives 20 * 10^1.5, about 632.
    return reference * std::pow (10.0f, x * scale);
}

float FloatConverterLogNorm::ToNormalised (float value) const
{
    return std::log10 (value / reference) / scale;
}

} // namespace Corvane::Plexa::DataFilter::Details
