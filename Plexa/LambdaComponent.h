/*
 * Declares a component driven wholly by public callables. The owner assigns hooks directly or
 * through the setters, and the overridden callbacks look them up on each call. Objects a hook
 * depends on can be handed to the component, which deletes them in its destructor body, before the
 * hooks themselves are destroyed.
 */
#pragma once

#include "LambdaOwnedObjects.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace Corvane::Plexa
{

/**
    A plain component whose drawing and event handling are callables set by its owner. Each hook
    gets the component as its first argument; an empty hook gives the framework's behaviour, a set
    one replaces it.
*/
class LambdaComponent : public juce::Component
{
public:
    using Self = LambdaComponent;
    using GraphicsHook = std::function<void (Self*, juce::Graphics&)>;
    using PlainHook = std::function<void (Self*)>;
    using MouseHook = std::function<void (Self*, const juce::MouseEvent&)>;

    LambdaComponent() = default;
    ~LambdaComponent() override;

    GraphicsHook PaintFunction;
    GraphicsHook PaintOverChildrenFunction;
    // Runs only for a resize; unlike the button's and slider's hooks of the same name, a move does
    // not call it.
    PlainHook ResizedFunction;
    MouseHook MouseMoveFunction;
    MouseHook MouseEnterFunction;
    MouseHook MouseExitFunction;
    // The mouse hooks return nothing, so unlike the slider's mouse-down hook they cannot refuse a
    // press.
    MouseHook MouseDownFunction;
    MouseHook MouseDragFunction;
    MouseHook MouseUpFunction;
    MouseHook MouseDoubleClickFunction;
    // Setting this keeps the wheel from the framework's handler, which would otherwise pass it on
    // to the parent.
    std::function<void (Self*, const juce::MouseEvent&, const juce::MouseWheelDetails&)> MouseWheelMoveFunction;
    std::function<bool (Self*, const juce::KeyPress&)> KeyPressedFunction;
    std::function<bool (Self*, bool)> KeyStateChangedFunction;
    std::function<void (Self*, const juce::ModifierKeys&)> ModifierKeysChangedFunction;
    PlainHook VisibilityChangedFunction;
    // Gets coordinates relative to this component; returning false lets the click go to whatever
    // lies beneath.
    std::function<bool (Self*, int, int)> HitTestFunction;
    PlainHook EnablementChangedFunction;

    /** Replaces the paint hook and repaints. */
    void SetPaintFunction (GraphicsHook hook);
    /** Replaces the resized hook and runs it at once for the current size. */
    void SetResizedFunction (PlainHook hook);
    void SetMouseDownFunction (MouseHook hook)   { MouseDownFunction = std::move (hook); }
    void SetMouseDragFunction (MouseHook hook)   { MouseDragFunction = std::move (hook); }
    void SetMouseUpFunction (MouseHook hook)     { MouseUpFunction = std::move (hook); }

    // Takes ownership of a heap object and ignores null; the objects are deleted with the
    // component, the last added first.
    template <typename Object>
    void AddOwnedObject (Object* object)          { ownedObjects.Add (object); }

    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void visibilityChanged() override;
    bool hitTest (int x, int y) override;
    void enablementChanged() override;
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    bool keyStateChanged (bool isKeyDown) override;
    void modifierKeysChanged (const juce::ModifierKeys&) override;
    void resized() override;

private:
    LambdaOwnedObjects ownedObjects;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LambdaComponent)
};

} // namespace Corvane::Plexa
