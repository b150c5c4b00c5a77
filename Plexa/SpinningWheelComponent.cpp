/*
 * Draws the look-and-feel's spinning wait animation in one colour over the whole component, using
 * its own look-and-feel and a timer started at the frame interval.
 */
#include "SpinningWheelComponent.h"

namespace Corvane::Plexa
{

SpinningWheelComponent::SpinningWheelComponent (juce::Colour colour, int frameIntervalMs)
    : wheelColour (colour)
{
    setLookAndFeel (&ownLookAndFeel);
    // Intervals below 1 ms become 1.
    startTimer (juce::jmax (1, frameIntervalMs));
}

SpinningWheelComponent::~SpinningWheelComponent()
{
    stopTimer();
    // Cleared before the owned look-and-feel member is destroyed.
    setLookAndFeel (nullptr);
}

void SpinningWheelComponent::paint (juce::Graphics& g)
{
    ownLookAndFeel.drawSpinningWaitAnimation (g, wheelColour, 0, 0, getWidth(), getHeight());
}

} // namespace Corvane::Plexa
