#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Corvane::Plexa
{

/**
    Paints a one-sided fading shadow: opaque along one edge, fading across the component with
    alpha 1 - t^power. Directions: 0 top edge fading down, 1 bottom edge fading up, 2 left edge
    fading right, 3 right edge fading left.
*/
class ShadowGradient : public juce::Component
{
public:
    explicit ShadowGradient (int direction = 0, float power = 1.0f, juce::Colour colour = juce::Colours::black);

    const juce::ColourGradient& GetGradient() const noexcept   { return gradient; }

    void resized() override;
    void paint (juce::Graphics&) override;

private:
    void Rebuild();

    int direction;
    float power;
    juce::Colour colour;
    juce::ColourGradient gradient;
    int builtWidth = -1, builtHeight = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ShadowGradient)
};

} // namespace Corvane::Plexa
