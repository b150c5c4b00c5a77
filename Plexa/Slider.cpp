/*
 * Gates the base slider's mouse handling. A left press goes on to the base slider only if the
 * look-and-feel's hit test accepts it, and a drag then also needs movement and an enabled slider.
 * resized fits the drag sensitivity to the thumb's travel.
 */
#include "Slider.h"

#include "SliderLookAndFeels.h"

namespace Corvane::Plexa
{

Slider::Slider()
    : SteppingSlider (LinearVertical, 60)
{
}

void Slider::mouseDown (const juce::MouseEvent& e)
{
    // Every press is noted, whatever the button, before the left-button check.
    NotePress (e);

    if (! e.mods.isLeftButtonDown())
        return;

    // A rejected press never reaches the base slider, and mouseDrag checks this flag too, so no
    // drag starts.
    if (auto* laf = dynamic_cast<GenericSliderLookAndFeel*> (&getLookAndFeel()))
        mouseDownAccepted = laf->HitTest (e.getPosition(), *this);
    else
        mouseDownAccepted = true;

    if (mouseDownAccepted)
        juce::Slider::mouseDown (e);
}

void Slider::mouseDrag (const juce::MouseEvent& e)
{
    NoteDrag (e);

    if (e.mods.isLeftButtonDown() && mouseDownAccepted && MovedSincePress (e) && IsEnabledWithParents())
        juce::Slider::mouseDrag (e);
}

void Slider::mouseUp (const juce::MouseEvent& e)
{
    if (e.mods.isLeftButtonDown())
    {
        juce::Slider::mouseUp (e);
        mouseDownAccepted = false;
    }

    // Runs on every release, whatever the button.
    StepOnRelease (e);
}

void Slider::resized()
{
    juce::Slider::resized();

    auto* laf = dynamic_cast<SliderImageLookAndFeel*> (&getLookAndFeel());

    if (laf == nullptr)
        return;

    int extent = 0;

    if (getSliderStyle() == LinearVertical)
        extent = getHeight() - laf->GetThumbSize().y;
    else if (getSliderStyle() == LinearHorizontal)
        extent = getWidth() - laf->GetThumbSize().x;
    else
        return;

    // Height 200 with a 40-pixel thumb gives 160, so dragging 160 pixels spans the whole range and
    // the thumb keeps its offset from the pointer. With no travel, the earlier settings stay.
    if (extent > 0)
    {
        setMouseDragSensitivity (extent);
        setSliderSnapsToMousePosition (false);
    }
}

} // namespace Corvane::Plexa
