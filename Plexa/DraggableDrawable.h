#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace Corvane::Plexa
{

/**
    A draggable handle drawn from up to three drawables (normal, under the mouse, pressed). Its
    position follows two values holding proportions, and dragging writes the proportions back,
    within 0..1 before any mapping. The wheel moves a third value. The component centres itself
    on its computed point and takes the size of its current look.
*/
class DraggableDrawable : public juce::Component,
                          private juce::Value::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void DragStarted (DraggableDrawable*) {}
        virtual void Dragged (DraggableDrawable*) {}
        virtual void DragEnded (DraggableDrawable*) {}
        virtual void MouseDown (DraggableDrawable*) {}
        virtual void DoubleClicked (DraggableDrawable*) {}
        virtual void RightMouseDown (DraggableDrawable*) {}
        virtual void WheelMoved (DraggableDrawable*, float /*deltaY*/) {}
    };

    using Mapping = std::function<float (float)>;

    /** Any of the looks may be null. */
    DraggableDrawable (std::unique_ptr<juce::Drawable> normal, std::unique_ptr<juce::Drawable> over,
                       std::unique_ptr<juce::Drawable> down);
    ~DraggableDrawable() override;

    juce::Value& GetXValue() noexcept       { return xValue; }
    juce::Value& GetYValue() noexcept       { return yValue; }
    juce::Value& GetWheelValue() noexcept   { return wheelValue; }

    /** Pixel position of proportion 0 in the parent, and the travel for 0..1 (0 or less: fixed). */
    void SetXTravel (int offset, int range);
    void SetYTravel (int offset, int range);
    /** Mappings between drag proportion and value; either may be empty. */
    void SetXMapping (Mapping fromProportion, Mapping toProportion);
    void SetYMapping (Mapping fromProportion, Mapping toProportion);
    /** No clamp when the maximum is below the minimum. */
    void SetWheelRange (float minimum, float maximum);

    void AddListener (Listener* l)      { listeners.addIfNotAlreadyThere (l); }
    void RemoveListener (Listener* l)   { listeners.removeAllInstancesOf (l); }

    bool IsDragging() const noexcept       { return dragging; }
    bool WasWheelTouched() const noexcept  { return wheelTouched; }

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override {}
    void paint (juce::Graphics&) override;

    void UpdateLooks();
    void UpdatePosition();

private:
    void valueChanged (juce::Value&) override;
    template <typename Callback>
    void Notify (Callback&& callback);
    juce::Drawable* ActiveLook() const;

    juce::Value xValue;
    int xOffset = 0, yOffset = 0;
    int xRange = 0, yRange = 0;
    juce::Array<Listener*> listeners;
    Mapping xFromProportion, xToProportion, yFromProportion, yToProportion;
    juce::Point<float> mouseDownOffset;
    bool dragging = false;
    juce::Value yValue;
    juce::Value wheelValue;
    float wheelMinimum = 0.0f, wheelMaximum = 1.0f;
    std::unique_ptr<juce::Drawable> normalLook, overLook, downLook;
    bool mouseOver = false;
    bool wheelTouched = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DraggableDrawable)
};

} // namespace Corvane::Plexa
