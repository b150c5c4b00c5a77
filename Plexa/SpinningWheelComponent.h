#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Corvane::Plexa
{

/** The framework's spinning wait animation as a component, in one colour, turning by itself. */
class SpinningWheelComponent : public juce::Component,
                               private juce::Timer
{
public:
    explicit SpinningWheelComponent (juce::Colour colour = juce::Colours::white, int frameIntervalMs = 40);
    ~SpinningWheelComponent() override;

    void paint (juce::Graphics&) override;

private:
    void timerCallback() override   { repaint(); }

    juce::LookAndFeel_V2 ownLookAndFeel;
    juce::Colour wheelColour;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpinningWheelComponent)
};

} // namespace Corvane::Plexa
