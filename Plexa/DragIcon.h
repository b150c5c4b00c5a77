#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Corvane::Plexa::Widgets
{

/**
    An image the user drags inside an area of its parent, along x, y or both, keeping its
    normalised position (0 to 1 on each axis) in two values that others may follow. While a drag
    lasts a timer places the icon from those values, so a value changed from outside moves it too.
    Message thread only.
*/
class DragIcon : public juce::Component,
                 private juce::Timer
{
public:
    enum Mode { horizontal = 0, vertical = 1, both = 2 };

    /** Called from the last listener added to the first. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void DragIconDragStarted (DragIcon*) {}
        virtual void DragIconDragged (DragIcon*) {}
        virtual void DragIconDragEnded (DragIcon*) {}
    };

    DragIcon();
    ~DragIcon() override;

    /** The picture, drawn at its natural size; the icon takes that size. */
    void SetImage (const juce::Image& newImage);
    const juce::Image& GetImage() const noexcept   { return image; }

    /** The area of the parent the icon moves in (x, y, width, height). */
    void SetArea (juce::Rectangle<int> newArea) noexcept   { area = newArea; }
    juce::Rectangle<int> GetArea() const noexcept          { return area; }

    void SetMode (Mode newMode) noexcept   { mode = newMode; }
    Mode GetMode() const noexcept          { return mode; }

    juce::Value& GetXValue() noexcept   { return xValue; }
    juce::Value& GetYValue() noexcept   { return yValue; }

    /** How often the icon follows its values during a drag. */
    void SetFollowPeriod (int milliseconds) noexcept   { followPeriodMs = milliseconds; }

    void AddListener (Listener* listener)      { if (listener != nullptr) listeners.addIfNotAlreadyThere (listener); }
    void RemoveListener (Listener* listener)   { listeners.removeFirstMatchingValue (listener); }

    bool IsDragging() const noexcept   { return isTimerRunning(); }

    /** Places the icon from the values on each active axis, at its natural size. */
    void FollowValues();

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

private:
    void timerCallback() override   { FollowValues(); }
    template <typename Callback>
    void Tell (Callback&& callback);

    bool MovesX() const noexcept   { return mode != vertical; }
    bool MovesY() const noexcept   { return mode != horizontal; }

    /** The room the icon's position has on an axis: the area's extent less half the icon. */
    static float Travel (int extent, int iconSize) noexcept   { return (float) (extent - iconSize / 2); }

    juce::Image image;
    juce::Rectangle<int> area;
    Mode mode = both;
    juce::Value xValue { 0.0 }, yValue { 0.0 };
    juce::Point<int> pressPosition;
    juce::Point<float> pressScreenPosition;
    int followPeriodMs = 20;
    // Not juce::ListenerList: GCC 12 flags its 7.0.5 iterator (-Wdangling-pointer).
    juce::Array<Listener*> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DragIcon)
};

} // namespace Corvane::Plexa::Widgets
