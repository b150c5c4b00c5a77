#pragma once

#include "ValueFormatter.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Corvane::Plexa
{

/**
    What the toolkit's knob and slider share: the formatter's conversions, the framework set-up
    (double-click or Ctrl-click to 0, no velocity mode, an editable text box) and click-to-step,
    in which a click without movement moves the value one interval with wrap-around.
*/
class SteppingSlider : public juce::Slider,
                       public ValueFormatter
{
public:
    SteppingSlider (SliderStyle style, int textBoxWidth);

    void SetClickToStep (bool shouldStep) noexcept      { clickToStep = shouldStep; }
    void SetStepAscending (bool ascending) noexcept     { stepAscending = ascending; }
    bool IsMouseDownAccepted() const noexcept           { return mouseDownAccepted; }

    /** One interval up or down, wrapping at the range's ends; the framework snaps the result. */
    void StepValue();

    double getValueFromText (const juce::String& text) override;
    juce::String getTextFromValue (double value) override;
    double proportionOfLengthToValue (double proportion) override;
    double valueToProportionOfLength (double value) override;

protected:
    /** Remembers the press so that a release can tell whether the mouse moved. */
    void NotePress (const juce::MouseEvent& e)          { moved = false; pressPosition = e.position; }
    void NoteDrag (const juce::MouseEvent& e)           { moved = moved || e.position != pressPosition; }
    bool MovedSincePress (const juce::MouseEvent& e) const   { return moved || e.position != pressPosition; }

    /** Click-to-step on a release, whatever the button. */
    void StepOnRelease (const juce::MouseEvent& e);

    bool IsEnabledWithParents() const;

    bool mouseDownAccepted = false;
    bool clickToStep = false;
    bool stepAscending = false;

private:
    bool moved = false;
    juce::Point<float> pressPosition;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SteppingSlider)
};

} // namespace Corvane::Plexa
