/*
 * Tests the analog meter in two ways. Its static helpers for geometry, blur factor and alpha are
 * checked against worked numbers. Meters built by HalfCircleMeter are painted to images and single
 * pixels are checked. The painting tests depend on call order: the first paint after SetValue
 * shows the move as a blurred sector, and the paint after that shows the needle at rest.
 */
#include "AnalogMeter.h"
#include "JuceTestSupport.h"
#include "MeterTestSupport.h"

#include <gtest/gtest.h>

using Corvane::Plexa::AnalogMeter;
using Corvane::Plexa::NonlinearRange;
using namespace calyra::testing;

namespace
{
constexpr auto pi = juce::MathConstants<double>::pi;

// Builds a 200 by 120 meter whose hinge sits 80 px from both end points on one horizontal line.
// Values 0, 0.5 and 1 therefore point to 9, 12 and 3 o'clock.
std::unique_ptr<AnalogMeter> HalfCircleMeter()
{
    auto meter = std::make_unique<AnalogMeter>();
    meter->setBounds (0, 0, 200, 120);
    meter->SetRange (UnitRange());
    meter->SetHingePoint ({ 100.0f, 100.0f });
    meter->SetMinPoint ({ 20.0f, 100.0f });
    meter->SetMaxPoint ({ 180.0f, 100.0f });
    meter->setColour (AnalogMeter::indicatorColourId, juce::Colours::red);
    return meter;
}
} // namespace

TEST (AnalogMeter, GeometryOfAHalfCircle)
{
    struct Case { float value; juce::Point<float> tip; };
    // Each tip lies 80 px from the hinge (100, 100): 80 px to the left, 80 px up, or 80 px to the
    // right.
    const Case cases[] = { { 0.0f, { 20.0f, 100.0f } }, { 0.5f, { 100.0f, 20.0f } }, { 1.0f, { 180.0f, 100.0f } } };

    for (const auto& c : cases)
    {
        const auto g = AnalogMeter::ComputeGeometry ({ 100, 100 }, { 20, 100 }, { 180, 100 }, UnitRange(), c.value, 0.0f);
        // The expected angles fit angles measured clockwise from straight up, so the left point is
        // at -pi/2 and the right point at +pi/2, which gives a sweep of pi.
        EXPECT_NEAR (g.thetaMin, -pi / 2, 1e-9);
        EXPECT_NEAR (g.sweep, pi, 1e-9);
        EXPECT_NEAR (g.tip.x, c.tip.x, 1e-3) << c.value;
        EXPECT_NEAR (g.tip.y, c.tip.y, 1e-3) << c.value;
        // The needle length is the hinge-to-minimum distance, sqrt(80² + 0²) = 80.
        EXPECT_NEAR (g.length, 80.0f, 1e-3);
    }

    // From 7 o'clock to 5 o'clock the needle sweeps 300 degrees through the top, without wrapping.
    const auto wide = AnalogMeter::ComputeGeometry ({ 100, 100 }, { 50, 100 + 50 * std::sqrt (3.0f) }, { 150, 100 + 50 * std::sqrt (3.0f) },
                                                   UnitRange(), 0.0f, 0.0f);
    // In that convention 7 o'clock is at -150° and 5 o'clock is at +150°, so the sweep is 300° =
    // 5pi/3.
    EXPECT_NEAR (wide.sweep, 5.0 * pi / 3.0, 1e-5);
}

TEST (AnalogMeter, BlurFactorFadesWithTheDistanceSwept)
{
    // Intensity 12, refresh rate 25: k = 24; a needle of 100 that moved 0.5 rad.
    EXPECT_NEAR (AnalogMeter::MotionBlurFactor (12.0f, 25.0f, 100.0f, 0.5, 1.0f), 0.48f, 1e-6f);

    // The expected 0.48 equals k = 24 divided by the 50 px the tip travels (100 × 0.5). If the
    // last argument is a fraction of the needle, a point at 4/9 travels about 22 px, which is
    // under 24, so the factor caps at 1. At 5/9 it travels about 28 px and drops below 1.
    for (int i = 0; i <= 4; ++i)
        EXPECT_EQ (AnalogMeter::MotionBlurFactor (12.0f, 25.0f, 100.0f, 0.5, i / 9.0f), 1.0f) << i;

    EXPECT_LT (AnalogMeter::MotionBlurFactor (12.0f, 25.0f, 100.0f, 0.5, 5 / 9.0f), 1.0f);
    // A needle that did not move gets no blur.
    EXPECT_EQ (AnalogMeter::MotionBlurFactor (12.0f, 25.0f, 100.0f, 0.0, 1.0f), 1.0f);
    // Alpha 0xc8 is 200, and 200 × 0.48 = 96.
    EXPECT_EQ (AnalogMeter::MultiplyAlpha (juce::Colour (0xc8102030), 0.48f).getAlpha(), 96);
    // A factor above 1 saturates the alpha at 255 instead of overflowing.
    EXPECT_EQ (AnalogMeter::MultiplyAlpha (juce::Colour (0xc8102030), 2.0f).getAlpha(), 255);
}

TEST (AnalogMeter, ValuesAreClampedAndRangesRestTheNeedle)
{
    AnalogMeter meter;
    meter.SetRange (UnitRange());
    // Values outside the unit range are clamped to its ends.
    meter.SetValue (2.0f);
    EXPECT_EQ (meter.GetValue(), 1.0f);
    meter.SetValue (-1.0f);
    EXPECT_EQ (meter.GetValue(), 0.0f);

    meter.SetValue (0.7f);
    meter.SetRange (NonlinearRange (-20.0, 3.0));
    // Changing the range puts the needle at the new range's start, -20, but keeps the earlier
    // value as the previous one.
    EXPECT_EQ (meter.GetValue(), -20.0f);
    EXPECT_EQ (meter.GetPreviousValue(), 0.7f);

    meter.SetRefreshRate (0.0f);
    meter.SetRefreshRate (std::numeric_limits<float>::quiet_NaN());
    // Neither zero nor NaN is accepted, so the refresh rate stays at 60.
    EXPECT_EQ (meter.GetRefreshRate(), 60.0f);
}

TEST (AnalogMeter, AJumpDrawsTheBlurSectorAndRestDrawsTheFullNeedle)
{
    auto meter = HalfCircleMeter();
    meter->SetMotionBlurParameters (12.0f, 0.5f);
    meter->SetRefreshRate (25.0f);
    meter->SetIndicatorThickness (3.0f);

    // The first paint records value 0 as the previous value, so that setting 0.5 next is seen as a
    // jump.
    PaintToImage (*meter);
    meter->SetValue (0.5f);
    const auto moving = PaintToImage (*meter);
    SaveSnapshot (moving, "AnalogMeterJump");

    // Inside the swept quarter (from 9 to 12 o'clock), away from the needle: a faint red.
    const auto inSector = moving.getPixelAt (70, 70);
    // (70, 70) lies between 9 and 12 o'clock, away from both needle positions.
    EXPECT_GT (inSector.getAlpha(), 0);
    EXPECT_LT (inSector.getAlpha(), 200);
    EXPECT_GT (inSector.getRed(), inSector.getGreen());
    // The other quarter was not swept.
    EXPECT_EQ (moving.getPixelAt (130, 70).getAlpha(), 0);
    // The needle near the hinge keeps its colour, near its tip it has faded.
    EXPECT_GT (moving.getPixelAt (100, 90).getAlpha(), moving.getPixelAt (100, 25).getAlpha());
    // Painting records the shown value, so the next paint sees no motion.
    EXPECT_EQ (meter->GetPreviousValue(), 0.5f);

    // There was no move since the last paint, so there is no sector and the tip is fully red.
    const auto resting = PaintToImage (*meter);
    EXPECT_EQ (resting.getPixelAt (70, 70).getAlpha(), 0);
    EXPECT_EQ (resting.getPixelAt (100, 25), juce::Colours::red);
}

TEST (AnalogMeter, ShadowOnlyWithBlurAndNothingBesideAnIndicatorImage)
{
    auto meter = HalfCircleMeter();
    meter->SetMotionBlurParameters (12.0f, 0.0f);
    meter->SetShadowOn (true);
    meter->SetShadow (juce::Colours::blue, { 10.0f, 0.0f }, 4.0f);
    meter->SetValue (0.5f);
    // This paint draws the jump from 0 to 0.5, and the checked paint after it draws the needle at
    // rest.
    PaintToImage (*meter);

    // Needle straight up at x 100; its shadow ten pixels to the right.
    EXPECT_GT (PaintToImage (*meter).getPixelAt (110, 60).getBlue(), 0);

    meter->SetMotionBlur (false);
    // With motion blur off, the shadow is gone even though SetShadowOn is still true.
    EXPECT_EQ (PaintToImage (*meter).getPixelAt (110, 60).getAlpha(), 0);

    // An indicator image: no sector, no shadow, whatever the settings.
    meter->SetMotionBlur (true);
    // A 4 by 40 green image is anchored at its bottom centre (2, 40), with (2, 0) toward the tip.
    meter->SetIndicatorImage (SolidImage (juce::Colours::green, 4, 40), { 2.0f, 40.0f }, { 2.0f, 0.0f });
    meter->SetValue (0.0f);
    const auto image = PaintToImage (*meter);
    // The jump back from 0.5 to 0 would sweep the quarter that holds (70, 70), yet no sector is
    // drawn.
    EXPECT_EQ (image.getPixelAt (70, 70).getAlpha(), 0);
    // The image lies along the needle, now pointing to 9 o'clock.
    EXPECT_EQ (image.getPixelAt (60, 100), juce::Colours::green);
    // (100, 60) is on the old upright needle, and it stays empty.
    EXPECT_EQ (image.getPixelAt (100, 60).getAlpha(), 0);
}

TEST (AnalogMeter, OverlayIsAPrivateCopyStretchedOverAnEmptyRectangle)
{
    auto meter = HalfCircleMeter();
    auto overlay = SolidImage (juce::Colours::yellow, 2, 2);
    // Clearing the caller's image after handing it over leaves the meter's overlay yellow.
    meter->SetOverlayImage (overlay);
    overlay.clear (overlay.getBounds(), juce::Colours::black);
    // A zero-width rectangle stretches the overlay over the whole meter, so (150, 110) is covered.
    meter->SetOverlayImageBounds ({ 0, 0, 0, 50 });
    EXPECT_EQ (PaintToImage (*meter).getPixelAt (150, 110), juce::Colours::yellow);

    meter->SetOverlayImageBounds ({ 10, 10, 20, 20 });
    const auto placed = PaintToImage (*meter);
    EXPECT_EQ (placed.getPixelAt (15, 15), juce::Colours::yellow);
    // Once real bounds are given, pixels outside them get no overlay.
    EXPECT_EQ (placed.getPixelAt (150, 110).getAlpha(), 0);
}
