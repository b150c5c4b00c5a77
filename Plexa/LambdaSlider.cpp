/*
 * Routes the slider's framework callbacks to the owner's callables. Where a hook is empty,
 * painting, hit testing and text conversion fall back to the framework's slider. Each press goes
 * through the mouse-down hook, whose answer is kept and then gates the drag and release of that
 * gesture, and through the right-click filter.
 */
#include "LambdaSlider.h"

namespace Corvane::Plexa
{

LambdaSlider::~LambdaSlider()
{
    // The owned objects go first: hooks may refer to them.
    ownedObjects.Clear();
}

void LambdaSlider::SetPaintFunction (std::function<void (Self*, juce::Graphics&)> hook)
{
    PaintFunction = std::move (hook);
    repaint();
}

bool LambdaSlider::IsRefusedRightClick (const juce::MouseEvent& e) const noexcept
{
    return ! rightClickEnabled && e.mods.isRightButtonDown();
}

void LambdaSlider::mouseDown (const juce::MouseEvent& e)
{
    // A refused press also refuses the drag and release that follow it.
    if (MouseDownFunction)
        mouseDownAccepted = MouseDownFunction (this, e);

    // Without a mouse-down hook the flag keeps its previous value, which is true until a hook has
    // refused a press.
    if (mouseDownAccepted && ! IsRefusedRightClick (e))
        juce::Slider::mouseDown (e);
}

void LambdaSlider::mouseDrag (const juce::MouseEvent& e)
{
    // A disabled slider also ignores drags, even after a press it accepted.
    if (mouseDownAccepted && ! IsRefusedRightClick (e) && isEnabled())
        juce::Slider::mouseDrag (e);
}

void LambdaSlider::mouseUp (const juce::MouseEvent& e)
{
    if (mouseDownAccepted && ! IsRefusedRightClick (e))
        juce::Slider::mouseUp (e);
}

void LambdaSlider::visibilityChanged()
{
    if (VisibilityChangedFunction)
        VisibilityChangedFunction (this);
}

bool LambdaSlider::hitTest (int x, int y)
{
    return HitTestFunction ? HitTestFunction (this, x, y) : juce::Slider::hitTest (x, y);
}

void LambdaSlider::enablementChanged()
{
    juce::Slider::enablementChanged();

    if (EnablementChangedFunction)
        EnablementChangedFunction (this);
}

void LambdaSlider::paint (juce::Graphics& g)
{
    if (PaintFunction)
        PaintFunction (this, g);
    else
        juce::Slider::paint (g);
}

void LambdaSlider::resized()
{
    // The framework lays out the slider and its text box first, so the hook sees the final layout.
    juce::Slider::resized();

    if (ResizedFunction)
        ResizedFunction (this);
}

void LambdaSlider::moved()               { if (ResizedFunction) ResizedFunction (this); }
void LambdaSlider::colourChanged()       { repaint(); }
void LambdaSlider::startedDragging()     { if (StartedDraggingFunction) StartedDraggingFunction (this); }
void LambdaSlider::stoppedDragging()     { if (StoppedDraggingFunction) StoppedDraggingFunction (this); }
void LambdaSlider::valueChanged()        { if (ValueChangedFunction) ValueChangedFunction (this); }

double LambdaSlider::getValueFromText (const juce::String& text)
{
    return TextToValue ? (double) TextToValue (text) : juce::Slider::getValueFromText (text);
}

juce::String LambdaSlider::getTextFromValue (double value)
{
    // The hook works in float, so the value is narrowed before it is formatted.
    return ValueToText ? ValueToText ((float) value) : juce::Slider::getTextFromValue (value);
}

} // namespace Corvane::Plexa
