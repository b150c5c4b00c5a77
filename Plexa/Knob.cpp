/*
 * A rotary slider whose grab area comes from a GenericKnobLookAndFeel when one is installed.
 * hitTest lets clicks through only on the knob area or the text box. Mouse moves keep
 * mouseOverKnob current for the wheel. A press decides whether the drags that follow may move the
 * value.
 */
#include "Knob.h"

#include "KnobLookAndFeels.h"

namespace Corvane::Plexa
{

Knob::Knob()
    : SteppingSlider (RotaryVerticalDrag, 40)
{
}

bool Knob::HitsKnob (juce::Point<int> point)
{
    // Any other look-and-feel treats the whole component as knob.
    if (auto* laf = dynamic_cast<GenericKnobLookAndFeel*> (&getLookAndFeel()))
        return laf->HitTestKnob (point, *this);

    return true;
}

void Knob::mouseMove (const juce::MouseEvent& e)
{
    juce::Slider::mouseMove (e);
    mouseOverKnob = HitsKnob (e.getPosition());
}

void Knob::mouseEnter (const juce::MouseEvent& e)
{
    juce::Slider::mouseEnter (e);
    mouseOverKnob = HitsKnob (e.getPosition());
}

void Knob::mouseExit (const juce::MouseEvent& e)
{
    juce::Slider::mouseExit (e);
    mouseOverKnob = false;
}

void Knob::mouseDown (const juce::MouseEvent& e)
{
    // The press is always passed to NotePress first, even a right press that is refused
    // afterwards.
    NotePress (e);

    if (IsRefusedRightClick (e))
        return;

    juce::Slider::mouseDown (e);

    const auto& mods = e.mods;
    // Only a plain left press on the knob area allows dragging. A press on the text box still
    // reaches the slider, but its drags are ignored.
    mouseDownAccepted = mods.isLeftButtonDown() && ! mods.isRightButtonDown() && ! mods.isMiddleButtonDown()
                        && HitsKnob (e.getPosition());
}

void Knob::mouseDrag (const juce::MouseEvent& e)
{
    NoteDrag (e);

    // A refused right press never sets mouseDownAccepted, but the right-button check here also
    // covers a drag that adds the right button later.
    if (mouseDownAccepted && IsEnabledWithParents() && ! IsRefusedRightClick (e))
        juce::Slider::mouseDrag (e);
}

void Knob::mouseUp (const juce::MouseEvent& e)
{
    if (! IsRefusedRightClick (e))
    {
        juce::Slider::mouseUp (e);
        mouseDownAccepted = false;
    }

    // StepOnRelease runs on every release, refused or not.
    StepOnRelease (e);
}

void Knob::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // Over the clear corners of a round knob the wheel does nothing, not even scroll the parent.
    if (! mouseOverKnob)
        return;

    // The framework slider moves when enabled and hands the wheel to the parent otherwise.
    juce::Slider::mouseWheelMove (e, wheel);
}

bool Knob::hitTest (int x, int y)
{
    auto* laf = dynamic_cast<GenericKnobLookAndFeel*> (&getLookAndFeel());

    if (laf == nullptr)
        return juce::Slider::hitTest (x, y);

    bool clicksSelf = false, clicksChildren = false;
    getInterceptsMouseClicks (clicksSelf, clicksChildren);

    // When the component is set not to intercept clicks itself, nothing hits.
    if (! clicksSelf)
        return false;

    return laf->HitTestKnob ({ x, y }, *this) || laf->HitTestTextBox ({ x, y }, *this);
}

} // namespace Corvane::Plexa
