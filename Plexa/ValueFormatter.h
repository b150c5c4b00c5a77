#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace Corvane::Plexa
{

/**
    Mix-in of the toolkit sliders: whoever owns a slider may replace its value-to-text,
    text-to-value and proportion conversions with callables. An empty callable leaves the
    framework's own conversion in place. The callables work on floats, so a value formatted or
    mapped through them carries a float's resolution.
*/
class ValueFormatter
{
public:
    ValueFormatter() = default;
    virtual ~ValueFormatter() = default;

    std::function<juce::String (float)> ValueToText;
    std::function<float (juce::String)> TextToValue;
    std::function<float (float)> ValueToProportion;
    std::function<float (float)> ProportionToValue;

private:
    JUCE_DECLARE_NON_COPYABLE (ValueFormatter)
};

} // namespace Corvane::Plexa
