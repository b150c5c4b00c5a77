/*
 * Routes the button's framework callbacks to the owner's callables, each called with the button
 * itself. Presses and releases pass a right-click filter before the framework's button logic,
 * which drives the pressed state and the click; visibility and enablement changes run the
 * framework's handling before the hook.
 */
#include "LambdaButton.h"

namespace Corvane::Plexa
{

LambdaButton::LambdaButton (const juce::String& buttonName)
    : juce::Button (buttonName)
{
}

LambdaButton::~LambdaButton()
{
    // The owned objects go first: hooks may refer to them.
    ownedObjects.Clear();
}

void LambdaButton::SetPaintFunction (GraphicsHook hook)
{
    PaintFunction = std::move (hook);
    repaint();
}

bool LambdaButton::IsRefusedRightClick (const juce::MouseEvent& e) const noexcept
{
    // A press is refused only while right clicks are off and the right button is held; left and
    // middle presses always pass.
    return ! rightClickEnabled && e.mods.isRightButtonDown();
}

void LambdaButton::mouseDown (const juce::MouseEvent& e)
{
    if (! IsRefusedRightClick (e))
        juce::Button::mouseDown (e);
}

void LambdaButton::mouseUp (const juce::MouseEvent& e)
{
    if (! IsRefusedRightClick (e))
        juce::Button::mouseUp (e);
}

void LambdaButton::visibilityChanged()
{
    juce::Button::visibilityChanged();

    if (VisibilityChangedFunction)
        VisibilityChangedFunction (this);
}

bool LambdaButton::hitTest (int x, int y)
{
    return HitTestFunction ? HitTestFunction (this, x, y) : juce::Button::hitTest (x, y);
}

void LambdaButton::enablementChanged()
{
    juce::Button::enablementChanged();

    if (EnablementChangedFunction)
        EnablementChangedFunction (this);
}

void LambdaButton::resized()                 { if (ResizedFunction) ResizedFunction (this); }
// A move runs the same hook as a resize.
void LambdaButton::moved()                   { if (ResizedFunction) ResizedFunction (this); }
// A colour change only schedules a repaint, so the paint hook draws with the new colours.
void LambdaButton::colourChanged()           { repaint(); }
void LambdaButton::clicked()                 { if (ClickedFunction) ClickedFunction (this); }
void LambdaButton::buttonStateChanged()      { if (ButtonStateChangedFunction) ButtonStateChangedFunction (this); }

void LambdaButton::paintButton (juce::Graphics& g, bool, bool)
{
    if (PaintFunction)
        PaintFunction (this, g);
}

} // namespace Corvane::Plexa
