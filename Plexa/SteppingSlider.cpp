/*
 * Holds the set-up and behaviour that the knob and slider share: a continuous range from 0 to 1,
 * the framework options, text and proportion conversions taken from the formatter when they are
 * set, and click-to-step on a release without movement.
 */
#include "SteppingSlider.h"

namespace Corvane::Plexa
{

SteppingSlider::SteppingSlider (SliderStyle style, int textBoxWidth)
{
    // An interval of 0 makes the range continuous, and StepOnRelease does nothing until an
    // interval is set.
    setRange (0.0, 1.0, 0.0);
    setDoubleClickReturnValue (true, 0.0, juce::ModifierKeys::ctrlModifier);
    setVelocityBasedMode (false);
    setVelocityModeParameters (1.0, 1, 0.0, false, juce::ModifierKeys::ctrlAltCommandModifiers);
    setSliderStyle (style);
    setTextBoxStyle (TextBoxBelow, false, textBoxWidth, 15);
}

void SteppingSlider::StepValue()
{
    const auto range = getRange();
    const auto interval = getInterval();
    const auto value = getValue();
    double next;

    if (stepAscending)
        next = value == range.getEnd() ? range.getStart() : value + interval;
    else
        next = value == range.getStart() ? range.getEnd() : value - interval;

    setValue (next, juce::sendNotificationAsync);
}

void SteppingSlider::StepOnRelease (const juce::MouseEvent& e)
{
    if (clickToStep && getInterval() != 0.0 && ! MovedSincePress (e))
        StepValue();
}

bool SteppingSlider::IsEnabledWithParents() const
{
    // A disabled ancestor anywhere up the chain makes this false.
    for (auto* c = static_cast<const juce::Component*> (this); c != nullptr; c = c->getParentComponent())
        if (! c->isEnabled())
            return false;

    return true;
}

double SteppingSlider::getValueFromText (const juce::String& text)
{
    // Each conversion override passes through float when the formatter supplies it.
    return TextToValue ? (double) TextToValue (text) : juce::Slider::getValueFromText (text);
}

juce::String SteppingSlider::getTextFromValue (double value)
{
    return ValueToText ? ValueToText ((float) value) : juce::Slider::getTextFromValue (value);
}

double SteppingSlider::proportionOfLengthToValue (double proportion)
{
    return ProportionToValue ? (double) ProportionToValue ((float) proportion)
                             : juce::Slider::proportionOfLengthToValue (proportion);
}

double SteppingSlider::valueToProportionOfLength (double value)
{
    return ValueToProportion ? (double) ValueToProportion ((float) value)
                             : juce::Slider::valueToProportionOfLength (value);
}

} // namespace Corvane::Plexa
