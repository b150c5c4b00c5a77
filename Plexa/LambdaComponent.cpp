/*
 * Forwards each of the component's framework callbacks to the matching callable when one is set,
 * passing the component and the event's arguments. Mouse, paint, visibility and enablement calls
 * do nothing without a hook. Wheel, hit-test and modifier-key calls fall back to the framework,
 * and key calls report the key as not handled. The paint and resize setters act at once, so a hook
 * set after the component is shown takes effect without waiting for the next repaint or resize.
 */
#include "LambdaComponent.h"

namespace Corvane::Plexa
{

LambdaComponent::~LambdaComponent()
{
    // The owned objects go first: hooks may refer to them.
    ownedObjects.Clear();
}

void LambdaComponent::SetPaintFunction (GraphicsHook hook)
{
    PaintFunction = std::move (hook);
    // Without this, the new painter would show only at the next repaint the framework happens to
    // schedule.
    repaint();
}

void LambdaComponent::SetResizedFunction (PlainHook hook)
{
    ResizedFunction = std::move (hook);
    // resized() runs only when the size changes, so the hook would otherwise miss the current
    // bounds until the next change; with an empty hook this call does nothing.
    resized();
}

void LambdaComponent::mouseMove (const juce::MouseEvent& e)          { if (MouseMoveFunction) MouseMoveFunction (this, e); }
void LambdaComponent::mouseEnter (const juce::MouseEvent& e)         { if (MouseEnterFunction) MouseEnterFunction (this, e); }
void LambdaComponent::mouseExit (const juce::MouseEvent& e)          { if (MouseExitFunction) MouseExitFunction (this, e); }
void LambdaComponent::mouseDown (const juce::MouseEvent& e)          { if (MouseDownFunction) MouseDownFunction (this, e); }
void LambdaComponent::mouseDrag (const juce::MouseEvent& e)          { if (MouseDragFunction) MouseDragFunction (this, e); }
void LambdaComponent::mouseUp (const juce::MouseEvent& e)            { if (MouseUpFunction) MouseUpFunction (this, e); }
void LambdaComponent::mouseDoubleClick (const juce::MouseEvent& e)   { if (MouseDoubleClickFunction) MouseDoubleClickFunction (this, e); }
void LambdaComponent::visibilityChanged()                            { if (VisibilityChangedFunction) VisibilityChangedFunction (this); }
void LambdaComponent::enablementChanged()                            { if (EnablementChangedFunction) EnablementChangedFunction (this); }
void LambdaComponent::paint (juce::Graphics& g)                      { if (PaintFunction) PaintFunction (this, g); }
void LambdaComponent::paintOverChildren (juce::Graphics& g)          { if (PaintOverChildrenFunction) PaintOverChildrenFunction (this, g); }
void LambdaComponent::resized()                                      { if (ResizedFunction) ResizedFunction (this); }

void LambdaComponent::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (MouseWheelMoveFunction)
        MouseWheelMoveFunction (this, e, wheel);
    else
        juce::Component::mouseWheelMove (e, wheel);
}

bool LambdaComponent::hitTest (int x, int y)
{
    return HitTestFunction ? HitTestFunction (this, x, y) : juce::Component::hitTest (x, y);
}

bool LambdaComponent::keyPressed (const juce::KeyPress& key)
{
    // Returning false leaves the key unconsumed, so the framework offers it to other listeners and
    // to the parents.
    return KeyPressedFunction ? KeyPressedFunction (this, key) : false;
}

bool LambdaComponent::keyStateChanged (bool isKeyDown)
{
    return KeyStateChangedFunction ? KeyStateChangedFunction (this, isKeyDown) : false;
}

void LambdaComponent::modifierKeysChanged (const juce::ModifierKeys& modifiers)
{
    if (ModifierKeysChangedFunction)
        ModifierKeysChangedFunction (this, modifiers);
    else
        juce::Component::modifierKeysChanged (modifiers);
}

} // namespace Corvane::Plexa
