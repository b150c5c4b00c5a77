#pragma once

#include "Meter.h"

#include <functional>

namespace Corvane::Plexa
{

/**
    A needle meter: the needle turns about a hinge from the min point (lowest value) to the max
    point (highest value), over an optional background image and under an optional overlay.

    The meter never animates itself: SetValue only stores, and whoever sets the value repaints.
    Each paint remembers the value it drew; when the next paint draws another one, the swept sector
    is filled with a faint, radially fading copy of the needle colour (the motion blur), and the
    needle fades towards its tip the faster it moved.

    Angles are radians clockwise from 12 o'clock on the screen, as in the framework's arcs.
*/
class AnalogMeter : public Meter
{
public:
    enum ColourIds
    {
        backgroundColourId = 0x20000600,
        foregroundColourId = 0x20000601,
        indicatorColourId  = 0x20000602
    };

    /** Where the needle stands, worked out at the start of every paint. */
    struct Geometry
    {
        double thetaMin = 0.0, sweep = 0.0;
        double currentOffset = 0.0, previousOffset = 0.0;
        juce::Point<float> tip;
        float length = 0.0f;
    };

    AnalogMeter();
    ~AnalogMeter() override;

    std::function<void (AnalogMeter*)> ResizedFunction;

    float GetValue() const override   { return value; }
    /** Clamps the value to the range; does not repaint. */
    void SetValue (float newValue) override;
    /** Keeps the current value as the previous one and rests the needle at the new range's start. */
    void SetRange (NonlinearRange newRange) override;

    float GetPreviousValue() const noexcept   { return previousValue; }
    const NonlinearRange& GetRange() const noexcept   { return range; }

    // None of these repaints.
    void SetHingePoint (juce::Point<float> p)        { hinge = p; }
    void SetMinPoint (juce::Point<float> p)          { minPoint = p; }
    void SetMaxPoint (juce::Point<float> p)          { maxPoint = p; }
    void SetIndicatorThickness (float t)             { indicatorThickness = t; }
    void SetMotionBlur (bool on)                     { motionBlur = on; }
    void SetMotionBlurParameters (float intensity, float alpha);
    void SetShadowOn (bool on)                       { shadowOn = on; }
    void SetShadow (juce::Colour colour, juce::Point<float> offset, float thickness);
    /** Refuses a rate of 0 or less, or not finite: the blur formula divides by its root. */
    void SetRefreshRate (float rate);
    void SetOverlayImageBounds (juce::Rectangle<int> bounds)   { overlayBounds = bounds; }
    /** Keeps a private copy of the pixels. */
    void SetOverlayImage (const juce::Image& image);
    void SetBackgroundImage (const juce::Image& image, juce::Rectangle<int> bounds);
    void SetIndicatorImage (const juce::Image& image, juce::Point<float> imageHinge, juce::Point<float> imageTip);

    juce::Point<float> GetHingePoint() const noexcept      { return hinge; }
    juce::Point<float> GetMinPoint() const noexcept        { return minPoint; }
    juce::Point<float> GetMaxPoint() const noexcept        { return maxPoint; }
    float GetIndicatorThickness() const noexcept           { return indicatorThickness; }
    bool GetMotionBlur() const noexcept                    { return motionBlur; }
    float GetMotionBlurIntensity() const noexcept          { return motionBlurIntensity; }
    float GetMotionBlurAlpha() const noexcept              { return motionBlurAlpha; }
    bool GetShadowOn() const noexcept                      { return shadowOn; }
    juce::Colour GetShadowColour() const noexcept          { return shadowColour; }
    juce::Point<float> GetShadowOffset() const noexcept    { return shadowOffset; }
    float GetShadowThickness() const noexcept              { return shadowThickness; }
    float GetRefreshRate() const noexcept                  { return refreshRate; }
    const juce::Image& GetOverlayImage() const noexcept    { return overlayImage; }
    juce::Rectangle<int> GetOverlayImageBounds() const noexcept   { return overlayBounds; }

    /** The needle's geometry for a value and a previous value. */
    static Geometry ComputeGeometry (juce::Point<float> hinge, juce::Point<float> minPoint, juce::Point<float> maxPoint,
                                     const NonlinearRange& range, float value, float previousValue);

    /** The blur's fade factor at the fraction t of the needle's length, for a needle that swept
        the angle since the last paint. */
    static float MotionBlurFactor (float intensity, float refreshRate, float length, double sweptAngle, float t);

    /** The alpha times the factor, rounded, at most 255. */
    static juce::Colour MultiplyAlpha (juce::Colour colour, float factor);

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    juce::ColourGradient FadingGradient (juce::Colour colour, juce::Point<float> centre, juce::Point<float> edge,
                                         const Geometry& geometry) const;

    NonlinearRange range { 0.0, 1.0 };
    float value = 0.0f;
    float previousValue = 0.0f;
    float indicatorThickness = 1.5f;
    bool motionBlur = true;
    float motionBlurIntensity = 1.0f;
    float motionBlurAlpha = 1.0f;
    bool shadowOn = false;
    juce::Point<float> shadowOffset { 2.0f, 2.0f };
    juce::Colour shadowColour = juce::Colours::black.withAlpha ((juce::uint8) 0x4C);
    float shadowThickness = 1.5f;
    juce::Point<float> hinge, minPoint, maxPoint;
    juce::Image backgroundImage, indicatorImage, overlayImage;
    juce::Rectangle<int> backgroundBounds, overlayBounds;
    juce::Point<float> indicatorImageHinge, indicatorImageTip;
    float refreshRate = 60.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AnalogMeter)
};

} // namespace Corvane::Plexa
