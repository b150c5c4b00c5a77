#pragma once

#include "LambdaOwnedObjects.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace Corvane::Plexa
{

/**
    A button whose painting and behaviour are callables set by its owner. The paint hook gets only
    the button and the graphics context: a painter asks the button for its state itself.
    Right clicks can be switched off, so that a right press neither presses nor clicks.
*/
class LambdaButton : public juce::Button
{
public:
    using Self = LambdaButton;
    using GraphicsHook = std::function<void (Self*, juce::Graphics&)>;
    using PlainHook = std::function<void (Self*)>;

    explicit LambdaButton (const juce::String& buttonName = {});
    ~LambdaButton() override;

    GraphicsHook PaintFunction;
    PlainHook ClickedFunction;
    PlainHook ButtonStateChangedFunction;
    PlainHook ResizedFunction;            // runs for a resize and for a move
    PlainHook VisibilityChangedFunction;
    std::function<bool (Self*, int, int)> HitTestFunction;
    PlainHook EnablementChangedFunction;

    /** Replaces the paint hook and repaints. */
    void SetPaintFunction (GraphicsHook hook);
    void SetClickedFunction (PlainHook hook)           { ClickedFunction = std::move (hook); }
    void SetRightClickEnabled (bool enabled) noexcept  { rightClickEnabled = enabled; }
    bool IsRightClickEnabled() const noexcept          { return rightClickEnabled; }

    /** Takes ownership of the object (a null pointer is ignored); deleted with the button. */
    template <typename Object>
    void AddOwnedObject (Object* object)               { ownedObjects.Add (object); }

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void visibilityChanged() override;
    bool hitTest (int x, int y) override;
    void enablementChanged() override;
    void resized() override;
    void moved() override;
    void colourChanged() override;
    void clicked() override;
    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void buttonStateChanged() override;

private:
    bool IsRefusedRightClick (const juce::MouseEvent& e) const noexcept;

    LambdaOwnedObjects ownedObjects;
    bool rightClickEnabled = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LambdaButton)
};

} // namespace Corvane::Plexa
