/*
 * Tests for the LED peak meter: how UpdateLeds sets LED fractions for each mode and level, where
 * the LEDs stand on a circle or along straight positions, how LED counts are bounded, and how
 * level, mode and the four LED images show up in painted pixels. Two helpers build expected
 * vectors: one runs UpdateLeds on LEDs that all start unlit, and the other marks an inclusive
 * index range as fully lit.
 */
#include "JuceTestSupport.h"
#include "LedMeterPeak.h"
#include "MeterTestSupport.h"

#include <gtest/gtest.h>

using Corvane::Plexa::LedMeterPeak;
using namespace calyra::testing;

namespace
{
/** The lit fractions of n LEDs, all unlit before, for a mode and level. */
std::vector<float> Lit (int mode, int n, float level, bool onlyFull = true)
{
    return LedMeterPeak::UpdateLeds (mode, level, onlyFull, 1.0f, std::vector<float> (static_cast<size_t> (n), 0.0f));
}

std::vector<float> Range (int n, int first, int last)
{
    std::vector<float> lit (static_cast<size_t> (n), 0.0f);
    // A last index below the first leaves every LED unlit, as the Meter case at level 0 uses.
    for (int i = first; i <= last; ++i)
        lit[static_cast<size_t> (i)] = 1.0f;
    return lit;
}
} // namespace

TEST (LedMeterPeak, ModesLightTheirLeds)
{
    struct Case { int mode, n; float level; std::vector<float> expected; };
    // Meter at 0.14 of 10 LEDs is 1.4 LEDs, so only one is fully lit. GRMeter at 0.25 lights like
    // Meter at 0.75. Stereo lights a single LED at the level's place, index 5 of 11 at 0.5.
    // StereoSpan spreads both ways from the centre, and BipolarMeter fills from centre LED 5
    // toward 0 or 10.
    const Case cases[] = {
        { LedMeterPeak::Meter, 10, 0.5f, Range (10, 0, 4) },
        { LedMeterPeak::Meter, 10, 1.0f, Range (10, 0, 9) },
        { LedMeterPeak::Meter, 10, 0.0f, Range (10, 0, -1) },
        { LedMeterPeak::Meter, 10, 0.14f, Range (10, 0, 0) },
        { LedMeterPeak::GRMeter, 10, 0.25f, Lit (LedMeterPeak::Meter, 10, 0.75f) },
        { LedMeterPeak::Stereo, 11, 0.5f, Range (11, 5, 5) },
        { LedMeterPeak::Stereo, 11, 0.0f, Range (11, 0, 0) },
        { LedMeterPeak::Stereo, 11, 1.0f, Range (11, 10, 10) },
        { LedMeterPeak::StereoSpan, 11, 0.0f, Range (11, 5, 5) },
        { LedMeterPeak::StereoSpan, 11, 0.5f, Range (11, 3, 7) },
        { LedMeterPeak::StereoSpan, 11, 1.0f, Range (11, 0, 10) },
        { LedMeterPeak::BipolarMeter, 11, 0.5f, Range (11, 5, 5) },
        { LedMeterPeak::BipolarMeter, 11, 1.0f, Range (11, 5, 10) },
        { LedMeterPeak::BipolarMeter, 11, 0.0f, Range (11, 0, 5) },
    };

    for (const auto& c : cases)
        EXPECT_EQ (Lit (c.mode, c.n, c.level), c.expected) << "mode " << c.mode << " level " << c.level;

    // With partial LEDs allowed, 0.25 of 10 LEDs is 2.5, so two are full and the third is half
    // lit.
    const auto partial = Lit (LedMeterPeak::Meter, 10, 0.25f, false);
    const float expectedPartial[] = { 1, 1, 0.5f, 0, 0, 0, 0, 0, 0, 0 };
    for (size_t i = 0; i < partial.size(); ++i)
        EXPECT_NEAR (partial[i], expectedPartial[i], 1e-5f) << i;
    // An unknown mode leaves the LEDs as they are.
    EXPECT_EQ (LedMeterPeak::UpdateLeds (9, 1.0f, true, 1.0f, { 0.5f, 0.0f }), (std::vector<float> { 0.5f, 0.0f }));
}

TEST (LedMeterPeak, RadialLedsStandOnACircleFromStartToEnd)
{
    LedMeterPeak meter;
    meter.setBounds (0, 0, 200, 100);
    meter.SetRadial (true);
    meter.SetStartAngle (130);
    meter.SetEndAngle (410);
    meter.SetNumGreenLeds (8);

    // A radius of 45, which is 0.9 of half the 100-pixel side, around the centre (100, 50) of the
    // 200x100 bounds.
    const auto r = 100.0f * 0.9f * 0.5f;

    for (int j = 0; j < 8; ++j)
    {
        // Eight LEDs from 130 to 410 degrees sit (410 - 130) / 7 = 40 degrees apart, with the
        // first and last on the ends.
        const auto angle = juce::degreesToRadians (130.0f + 40.0f * static_cast<float> (j));
        EXPECT_NEAR (meter.GetLed (j).x, 100.0f + r * std::cos (angle), 1e-3f) << j;
        EXPECT_NEAR (meter.GetLed (j).y, 50.0f + r * std::sin (angle), 1e-3f) << j;
    }

    // One LED alone stands at the start angle.
    meter.SetNumGreenLeds (1);
    EXPECT_NEAR (meter.GetLed (0).x, 100.0f + r * std::cos (juce::degreesToRadians (130.0f)), 1e-3f);
    // A single LED leaves no gap to divide the arc into, yet its position must stay finite.
    EXPECT_TRUE (std::isfinite (meter.GetLed (0).y));
}

TEST (LedMeterPeak, StraightLedsFollowTheirPositionsAndTheListGrows)
{
    LedMeterPeak meter;
    meter.setBounds (0, 0, 21, 300);
    meter.SetNumGreenLeds (2);
    meter.SetNumRedLeds (1);
    meter.SetLedPosition (0, 10);
    meter.SetLedPosition (1, 30);
    meter.SetLedPosition (2, 50);
    // Vertical by default: x is the centre, 21 / 2 = 10, and y is the position set for the LED,
    // 50.
    EXPECT_EQ (meter.GetLed (2).x, 10.0f);
    EXPECT_EQ (meter.GetLed (2).y, 50.0f);

    meter.SetVertical (false);
    EXPECT_EQ (meter.GetLed (1).x, 30.0f);
    // Horizontal: the position becomes x and y is the centre, 300 / 2 = 150.
    EXPECT_EQ (meter.GetLed (1).y, 150.0f);

    // 150 LEDs: the positions past the first hundred default to 0 and a far index lands where asked.
    meter.SetNumGreenLeds (150);
    EXPECT_EQ (meter.GetLed (120).x, 0.0f);
    meter.SetLedPosition (140, 77);
    EXPECT_EQ (meter.GetLedPosition (140), 77);
    EXPECT_EQ (meter.GetLedPosition (130), 0);
    EXPECT_EQ (meter.GetLed (140).x, 77.0f);
    meter.SetLedPosition (-1, 5);
    // Out-of-range indices are ignored, and reading an invalid index gives 0.
    meter.SetLedPosition (1 << 30, 5);
    EXPECT_EQ (meter.GetLedPosition (-1), 0);
}

TEST (LedMeterPeak, CountsAreBounded)
{
    LedMeterPeak meter;
    meter.SetNumGreenLeds (-5);
    EXPECT_EQ (meter.GetNumLeds(), 0);
    meter.SetNumGreenLeds (std::numeric_limits<int>::max());
    meter.SetNumRedLeds (std::numeric_limits<int>::max());
    // Counts are clamped: a negative green count gives 0, and two maximal counts give maxLeds
    // rather than a wrapped sum.
    EXPECT_EQ (meter.GetNumLeds(), LedMeterPeak::maxLeds);
}

TEST (LedMeterPeak, LevelsModesAndImagesReachThePicture)
{
    LedMeterPeak meter;
    meter.setBounds (0, 0, 20, 100);
    meter.SetLedWidth (10);
    meter.SetLedHeight (10);
    meter.SetOffGreenImage (SolidImage (juce::Colours::darkgreen, 4, 4));
    meter.SetOnGreenImage (SolidImage (juce::Colours::lime, 4, 4));
    meter.SetOffRedImage (SolidImage (juce::Colours::black, 4, 4));
    meter.SetOnRedImage (SolidImage (juce::Colours::red, 4, 4));
    meter.SetNumGreenLeds (2);
    meter.SetNumRedLeds (2);
    for (int i = 0; i < 4; ++i)
        meter.SetLedPosition (i, 90 - 20 * i);

    // Level 0.5 of 4 LEDs lights two, both green, and the red LEDs show their off image, black.
    meter.SetLevel (0.5f);
    auto image = PaintToImage (meter);
    EXPECT_EQ (image.getPixelAt (10, 90), juce::Colours::lime);
    EXPECT_EQ (image.getPixelAt (10, 70), juce::Colours::lime);
    EXPECT_EQ (image.getPixelAt (10, 50), juce::Colours::black);
    EXPECT_EQ (image.getPixelAt (10, 30), juce::Colours::black);

    // The same level in another mode relights at once.
    meter.SetMode (LedMeterPeak::GRMeter);
    meter.SetLevel (0.5f);
    // Stereo at the stored 0.5 lights only the red LED at 50, so the green one at 70 shows its off
    // image.
    meter.SetMode (LedMeterPeak::Stereo);
    image = PaintToImage (meter);
    EXPECT_EQ (image.getPixelAt (10, 70), juce::Colours::darkgreen);
    EXPECT_EQ (image.getPixelAt (10, 50), juce::Colours::red);

    // A half-lit LED: the off image with the on image over it at half opacity.
    meter.SetMode (LedMeterPeak::Meter);
    meter.SetOnlyFullLeds (false);
    // 0.125 of 4 LEDs is half of one LED, so LED 0 blends its off and on images halfway, within a
    // tolerance of 3.
    meter.SetLevel (0.125f);
    EXPECT_FLOAT_EQ (meter.GetLed (0).lit, 0.5f);
    const auto half = PaintToImage (meter).getPixelAt (10, 90);
    const auto expected = juce::Colours::darkgreen.interpolatedWith (juce::Colours::lime, 0.5f);
    EXPECT_NEAR (half.getGreen(), expected.getGreen(), 3);
    EXPECT_NEAR (half.getRed(), expected.getRed(), 3);

    meter.SetLedWidth (0);
    // With a zero LED width nothing is drawn, and the pixel stays transparent.
    EXPECT_EQ (PaintToImage (meter).getPixelAt (10, 90).getAlpha(), 0);
}
