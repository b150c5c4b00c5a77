/*
 * Draws the needle meter. Each paint recomputes the needle geometry from the hinge, min and max
 * points, the range, and the current and previous values. It then draws the background image, then
 * the needle as an image, or as a motion-blurred line with its swept sector and optional shadow,
 * or as a plain line, and then the overlay. The previous value is updated at the end of paint, so
 * the blur depends on how many paints fall between value changes. Setters only store; only resized
 * repaints.
 */
#include "AnalogMeter.h"

namespace Corvane::Plexa
{

namespace
{
// Each fading gradient gets this many stops, evenly spaced from 0 to 1 in steps of 1/9.
constexpr int gradientStops = 10;

juce::Rectangle<float> TargetArea (juce::Rectangle<int> bounds, juce::Rectangle<int> whole)
{
    // Bounds narrower or shorter than 1 pixel fall back to the whole component, e.g. 0x0
    // background bounds stretch the image over the local bounds.
    return (bounds.getWidth() >= 1 && bounds.getHeight() >= 1 ? bounds : whole).toFloat();
}
} // namespace

AnalogMeter::AnalogMeter()
{
    setColour (backgroundColourId, juce::Colours::white);
    setColour (foregroundColourId, juce::Colours::black);
    setColour (indicatorColourId, juce::Colours::black);
}

AnalogMeter::~AnalogMeter() = default;

void AnalogMeter::SetValue (float newValue)
{
    // Clamping here keeps value inside the range at all times.
    value = static_cast<float> (range.Clamp (static_cast<double> (newValue)));
}

void AnalogMeter::SetRange (NonlinearRange newRange)
{
    range = std::move (newRange);
    // The old value becomes the previous one, so the next paint blurs from it to the new range's
    // start.
    previousValue = value;
    SetValue (static_cast<float> (range.GetStart()));
}

void AnalogMeter::SetMotionBlurParameters (float intensity, float alpha)
{
    motionBlurIntensity = intensity;
    motionBlurAlpha = alpha;
}

void AnalogMeter::SetShadow (juce::Colour colour, juce::Point<float> offset, float thickness)
{
    shadowColour = colour;
    shadowOffset = offset;
    shadowThickness = thickness;
}

void AnalogMeter::SetRefreshRate (float rate)
{
    if (std::isfinite (rate) && rate > 0.0f)
        refreshRate = rate;
    else
        juce::Logger::writeToLog ("AnalogMeter: ERROR: refresh rate " + juce::String (rate) + " refused");
}

void AnalogMeter::SetOverlayImage (const juce::Image& image)
{
    overlayImage = image.createCopy();
}

void AnalogMeter::SetBackgroundImage (const juce::Image& image, juce::Rectangle<int> bounds)
{
    backgroundImage = image;
    backgroundBounds = bounds;
}

void AnalogMeter::SetIndicatorImage (const juce::Image& image, juce::Point<float> imageHinge, juce::Point<float> imageTip)
{
    indicatorImage = image;
    indicatorImageHinge = imageHinge;
    indicatorImageTip = imageTip;
}

AnalogMeter::Geometry AnalogMeter::ComputeGeometry (juce::Point<float> hinge, juce::Point<float> minPoint,
                                                     juce::Point<float> maxPoint, const NonlinearRange& range,
                                                     float value, float previousValue)
{
    Geometry result;
    // atan2(dx, -dy) measures clockwise from 12 o'clock with y pointing down. A min point straight
    // left of the hinge gives -pi/2 and a max point straight right gives +pi/2, so the sweep is
    // pi.
    result.thetaMin = std::atan2 (static_cast<double> (minPoint.x - hinge.x), static_cast<double> (hinge.y - minPoint.y));
    const auto thetaMax = std::atan2 (static_cast<double> (maxPoint.x - hinge.x), static_cast<double> (hinge.y - maxPoint.y));
    result.sweep = thetaMax - result.thetaMin;

    // Offsets are the sweep times the range's position of the clamped value, e.g. position 0.5 on
    // a pi sweep gives pi/2.
    result.currentOffset = result.sweep * range.ValueToPosition (range.Clamp (static_cast<double> (value)));
    result.previousOffset = result.sweep * range.ValueToPosition (range.Clamp (static_cast<double> (previousValue)));

    // The tip is the min point rotated about the hinge by the current offset. So the needle length
    // is the hinge-to-min distance, and the max point only sets the sweep.
    const auto dx = static_cast<double> (minPoint.x - hinge.x), dy = static_cast<double> (minPoint.y - hinge.y);
    const auto a = result.currentOffset;
    result.tip = { hinge.x + static_cast<float> (dx * std::cos (a) - dy * std::sin (a)),
                   hinge.y + static_cast<float> (dy * std::cos (a) + dx * std::sin (a)) };
    result.length = hinge.getDistanceFrom (result.tip);
    return result;
}

float AnalogMeter::MotionBlurFactor (float intensity, float rate, float length, double sweptAngle, float t)
{
    // k falls with the square root of the refresh rate, and s is the arc swept by the point at
    // fraction t. With intensity 1 and rate 100, k is 1; with length 50, t 0.5 and swept angle
    // 0.4, s is 10 and the factor is 0.1.
    const auto k = intensity * 10.0f / std::sqrt (rate);
    const auto s = length * t * static_cast<float> (std::abs (sweptAngle));

    // The negated test also catches NaN, and a still needle or the hinge itself (t 0) stays fully
    // opaque.
    if (! (s > 0.0f))
        return 1.0f;

    return juce::jlimit (0.0f, 1.0f, k / s);
}

juce::Colour AnalogMeter::MultiplyAlpha (juce::Colour colour, float factor)
{
    // Rounding, then limiting to 0..255, keeps factors above 1 or below 0 within a byte.
    const auto alpha = juce::jmin (255, juce::roundToInt (static_cast<float> (colour.getAlpha()) * factor));
    return colour.withAlpha (static_cast<juce::uint8> (juce::jmax (0, alpha)));
}

juce::ColourGradient AnalogMeter::FadingGradient (juce::Colour colour, juce::Point<float> centre, juce::Point<float> edge,
                                                  const Geometry& geometry) const
{
    juce::ColourGradient gradient;
    gradient.point1 = centre;
    gradient.point2 = edge;
    gradient.isRadial = true;

    // This is the signed angle swept since the last paint; MotionBlurFactor uses its absolute
    // size.
    const auto swept = geometry.currentOffset - geometry.previousOffset;

    for (int i = 0; i < gradientStops; ++i)
    {
        const auto t = static_cast<float> (i) / static_cast<float> (gradientStops - 1);
        gradient.addColour (t, MultiplyAlpha (colour, MotionBlurFactor (motionBlurIntensity, refreshRate, geometry.length, swept, t)));
    }

    return gradient;
}

void AnalogMeter::paint (juce::Graphics& g)
{
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);

    if (backgroundImage.isValid())
        g.drawImage (backgroundImage, TargetArea (backgroundBounds, getLocalBounds()), juce::RectanglePlacement::stretchToFit);

    const auto geometry = ComputeGeometry (hinge, minPoint, maxPoint, range, value, previousValue);
    const auto colour = findColour (indicatorColourId);
    const auto angle = static_cast<float> (geometry.thetaMin + geometry.currentOffset);

    if (indicatorImage.isValid())
    {
        // The image angle uses the same clockwise-from-12 convention. The transform moves the
        // image hinge to the origin, turns the image's hinge-to-tip line onto the x axis, scales
        // it to the needle length, turns it to the needle angle, and moves it onto the hinge.
        const auto imageAngle = std::atan2 (indicatorImageTip.x - indicatorImageHinge.x, indicatorImageHinge.y - indicatorImageTip.y);
        const auto imageLength = indicatorImageHinge.getDistanceFrom (indicatorImageTip);
        // A zero-length image line gives scale 0, and then nothing is drawn.
        const auto scale = imageLength > 0.0f ? geometry.length / imageLength : 0.0f;

        if (! g.getClipBounds().isEmpty() && scale > 0.0f)
            g.drawImageTransformed (indicatorImage,
                                    juce::AffineTransform::translation (-indicatorImageHinge)
                                        .rotated (juce::MathConstants<float>::halfPi - imageAngle)
                                        .scaled (scale)
                                        .rotated (angle - juce::MathConstants<float>::halfPi)
                                        .translated (hinge));
    }
    else if (motionBlur)
    {
        juce::Path sector;
        sector.startNewSubPath (hinge);
        // The sector runs from the previous to the current needle angle, on an arc whose x and y
        // radii are the hinge's distances to the min and max points.
        sector.addCentredArc (hinge.x, hinge.y, minPoint.getDistanceFrom (hinge), maxPoint.getDistanceFrom (hinge), 0.0f,
                              static_cast<float> (geometry.thetaMin + geometry.previousOffset), angle, false);
        sector.closeSubPath();

        const auto needleGradient = FadingGradient (colour, hinge, maxPoint, geometry);

        if (shadowOn)
        {
            const auto w = shadowThickness;
            const auto e = w - indicatorThickness;
            // The bar is shadowThickness wide and reaches e past the needle length. For example, 3
            // and 1.5 give e 1.5: a 3-wide bar of height length+1.5, starting 0.75 behind the
            // hinge, with corner radius 1.5. It is built pointing down, so rotating by angle minus
            // pi lines it up with the needle.
            const auto height = e + geometry.length;

            if (w > 0.0f && height > 0.0f)
            {
                const auto corner = juce::jmax (0.0f, e);
                juce::Path bar;
                bar.addRoundedRectangle (hinge.x - w / 2.0f, hinge.y - e / 2.0f, w, height, corner, corner, true, true, true, true);
                bar.applyTransform (juce::AffineTransform::rotation (angle - juce::MathConstants<float>::pi, hinge.x, hinge.y)
                                        .translated (shadowOffset));

                g.setGradientFill (FadingGradient (shadowColour, hinge + shadowOffset, maxPoint + shadowOffset, geometry));
                g.fillPath (bar);
            }
        }

        auto sectorGradient = needleGradient;

        // The sector reuses the needle gradient, with every stop's alpha scaled again by
        // motionBlurAlpha.
        for (int i = 0; i < sectorGradient.getNumColours(); ++i)
            sectorGradient.setColour (i, MultiplyAlpha (sectorGradient.getColour (i), motionBlurAlpha));

        g.setGradientFill (sectorGradient);
        g.fillPath (sector);

        g.setGradientFill (needleGradient);
        g.drawLine ({ hinge, geometry.tip }, indicatorThickness);
    }
    else
    {
        g.setColour (colour);
        g.drawLine ({ hinge, geometry.tip }, indicatorThickness);
    }

    if (overlayImage.isValid())
    {
        g.setOpacity (1.0f);
        g.drawImage (overlayImage, TargetArea (overlayBounds, getLocalBounds()), juce::RectanglePlacement::stretchToFit);
    }

    // Remembers the value just drawn, so the next paint blurs only from here; values set between
    // paints leave no trail.
    previousValue = static_cast<float> (range.Clamp (static_cast<double> (value)));
}

void AnalogMeter::resized()
{
    // The callback runs before the repaint, so anything it sets is drawn at the new size.
    if (ResizedFunction)
        ResizedFunction (this);

    repaint();
}

} // namespace Corvane::Plexa
