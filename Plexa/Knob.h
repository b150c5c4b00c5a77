#pragma once

#include "SteppingSlider.h"

namespace Corvane::Plexa
{

/**
    The toolkit's rotary control. With a GenericKnobLookAndFeel only the knob area and the text
    box can be grabbed, the wheel works only over the knob area, and a drag needs a left press
    that the look-and-feel accepted. The right button can be shut out altogether.
*/
class Knob : public SteppingSlider
{
public:
    Knob();

    void SetRightClickEnabled (bool enabled) noexcept   { rightClickEnabled = enabled; }
    bool IsMouseOverKnob() const noexcept               { return mouseOverKnob; }

    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    bool hitTest (int x, int y) override;

private:
    bool IsRefusedRightClick (const juce::MouseEvent& e) const noexcept
    {
        return e.mods.isRightButtonDown() && ! rightClickEnabled;
    }

    bool HitsKnob (juce::Point<int> point);

    bool mouseOverKnob = false;
    bool rightClickEnabled = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Knob)
};

} // namespace Corvane::Plexa
