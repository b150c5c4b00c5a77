#pragma once

#include <memory>

namespace Corvane::Plexa::DataFilter
{

/** A reversible mapping between a value and a normalised position. */
class FloatConverter
{
public:
    virtual ~FloatConverter() = default;

    virtual std::unique_ptr<FloatConverter> Clone() const = 0;
    virtual float FromNormalised (float x) const = 0;
    virtual float ToNormalised (float value) const = 0;
};

} // namespace Corvane::Plexa::DataFilter
