#pragma once

#include "LambdaOwnedObjects.h"
#include "ValueFormatter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace Corvane::Plexa
{

/**
    A slider whose painting and behaviour are callables set by its owner; without a paint hook it
    draws as the framework's slider. The mouse-down hook may refuse a press, which then also blocks
    the drag and release that follow. Its text conversions come from the formatter's callables.
*/
class LambdaSlider : public juce::Slider,
                     public ValueFormatter
{
public:
    using Self = LambdaSlider;
    using PlainHook = std::function<void (Self*)>;

    LambdaSlider() = default;
    ~LambdaSlider() override;

    PlainHook StartedDraggingFunction;
    PlainHook ValueChangedFunction;
    PlainHook StoppedDraggingFunction;
    std::function<void (Self*, juce::Graphics&)> PaintFunction;
    PlainHook ResizedFunction;            // after the framework's layout; also runs for a move
    PlainHook VisibilityChangedFunction;
    std::function<bool (Self*, int, int)> HitTestFunction;
    PlainHook EnablementChangedFunction;
    std::function<bool (Self*, const juce::MouseEvent&)> MouseDownFunction;

    /** Replaces the paint hook and repaints. */
    void SetPaintFunction (std::function<void (Self*, juce::Graphics&)> hook);
    void SetRightClickEnabled (bool enabled) noexcept   { rightClickEnabled = enabled; }
    bool IsMouseDownAccepted() const noexcept           { return mouseDownAccepted; }

    template <typename Object>
    void AddOwnedObject (Object* object)                { ownedObjects.Add (object); }

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void visibilityChanged() override;
    bool hitTest (int x, int y) override;
    void enablementChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void moved() override;
    void colourChanged() override;
    void startedDragging() override;
    void stoppedDragging() override;
    void valueChanged() override;
    double getValueFromText (const juce::String& text) override;
    juce::String getTextFromValue (double value) override;

private:
    bool IsRefusedRightClick (const juce::MouseEvent& e) const noexcept;

    LambdaOwnedObjects ownedObjects;
    bool rightClickEnabled = true;
    bool mouseDownAccepted = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LambdaSlider)
};

} // namespace Corvane::Plexa
