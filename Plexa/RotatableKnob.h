#pragma once

#include "ImageCache.h"
#include "ImageLoader.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace Corvane::Plexa
{

/**
    A control drawn from a film strip: the vertical value picks the frame, the horizontal value
    turns it between the start and end angles. Vertical dragging moves the vertical value,
    horizontal dragging the horizontal one (finer with shift), the wheel steps the vertical value
    and a control-click restores both defaults. Only pixels the current frame covers react to the
    mouse; without a frame the whole knob does.
*/
class RotatableKnob : public juce::Component
{
public:
    /** The most frames one strip may hold: a layout's count is untrusted. */
    static constexpr int maxFrames = 1024;
    static constexpr int maxImageInset = 1 << 20;

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void RotatableKnobValueChanged (RotatableKnob* knob) = 0;
    };

    RotatableKnob() = default;

    void AddListener (Listener* l)      { listeners.add (l); }
    void RemoveListener (Listener* l)   { listeners.remove (l); }

    /** Stored unclamped; listeners hear of it when asked to. Repaints. */
    void SetVerticalValue (float value, bool notify);
    /** Stored unclamped; listeners always hear of it. Repaints. */
    void SetHorizontalValue (float value);
    float GetVerticalValue() const noexcept     { return verticalValue; }
    float GetHorizontalValue() const noexcept   { return horizontalValue; }

    void SetVerticalRange (float start, float end);
    void SetHorizontalRange (float start, float end);
    void SetStartAngle (float radians);
    void SetEndAngle (float radians);
    void SetImageInset (int pixels);
    void SetDragSensitivity (float pixelsPerUnit)   { dragSensitivity = pixelsPerUnit; }
    void SetVelocity (float factor)                 { velocity = factor; }
    void SetRightClickEnabled (bool enabled)        { rightClickEnabled = enabled; }
    void SetDefaults (float vertical, float horizontal);
    /** First frame 0, last frame n; neither reloads nor repaints. */
    void SetLastFrame (int n);

    float GetStartAngle() const noexcept      { return startAngle; }
    float GetEndAngle() const noexcept        { return endAngle; }
    float GetDragSensitivity() const noexcept { return dragSensitivity; }
    float GetVelocity() const noexcept        { return velocity; }
    bool IsRightClickEnabled() const noexcept { return rightClickEnabled; }
    int GetImageInset() const noexcept        { return imageInset; }
    int GetFirstFrame() const noexcept        { return firstFrame; }
    int GetLastFrame() const noexcept         { return lastFrame; }
    juce::Range<float> GetVerticalRange() const noexcept     { return { verticalStart, verticalEnd }; }
    juce::Range<float> GetHorizontalRange() const noexcept   { return { horizontalStart, horizontalEnd }; }
    int GetNumFrames() const noexcept         { return static_cast<int> (frames.size()); }

    /** The frame the vertical value picks, or a null image. */
    juce::Image GetCurrentFrame() const;
    /** The rotation the horizontal value gives, in radians. */
    float GetAngle() const;

    /** Replaces the frames with folder/base_N.ext for N from the first to the last frame, N
        written with a number format of the form %d or %0<width>d. Each image comes from the
        loader, else from the cache; without either, or for a name neither has, the frame is a null
        image. A format of another form loads nothing. */
    void LoadFrames (juce::String folder, const juce::String& baseName, const juce::String& numberFormat,
                     juce::String extension, ImageLoader* loader, ImageCache* cache = nullptr);

    /** The frame number written in the format, or an empty text for a format of another form. */
    static juce::String FormatFrameNumber (const juce::String& numberFormat, int number);

    /** Whether the current frame covers the pixel; true everywhere without a frame. */
    bool IsOpaqueAt (int x, int y) const;

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

private:
    void DrawFrame (juce::Graphics&, const juce::Image& frame) const;
    void NotifyListeners();

    float verticalValue = 0.5f, horizontalValue = 0.5f;
    float verticalAtPress = 0.0f, horizontalAtPress = 0.0f;
    float verticalStart = 0.0f, verticalEnd = 1.0f;
    float horizontalStart = 0.0f, horizontalEnd = 1.0f;
    float verticalDefault = 0.5f, horizontalDefault = 0.5f;
    float startAngle = -0.1f, endAngle = 0.1f;
    float dragSensitivity = 100.0f;
    float velocity = 5.0f;
    int firstFrame = 1, lastFrame = 11;
    int imageInset = 0;
    bool dragging = false;
    bool rightClickEnabled = true;
    std::vector<juce::Image> frames;
    juce::ListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RotatableKnob)
};

} // namespace Corvane::Plexa
