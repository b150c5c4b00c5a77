#include "Interface/Builder.h"
#include "JuceTestSupport.h"
#include "MeterImages.h"
#include "TestFactory.h"

#include "AnalogMeter.h"
#include "LedMeterPeak.h"
#include "MeterPeak.h"
#include "RotatableKnob.h"
#include "TunerDisplays.h"

#include <gtest/gtest.h>

using Corvane::PlexaLayout::Interface::Builder;
using calyra::testing::ScratchFolder;

namespace Toolkit = Corvane::Plexa;

namespace
{
void SavePng (const juce::Image& image, const juce::String& name)
{
    const auto file = juce::File (CALYRA_TEST_OUTPUT_DIR).getChildFile (name);
    ASSERT_TRUE (calyra::testing::WritePng (file, image));
}

/** The fixture panel of every meter and display, built with its images. */
struct MeterPanel
{
    MeterPanel()
    {
        EXPECT_TRUE (calyra::testing::WriteMeterImages (folder.Get().getChildFile (prefix)));
        resources->AddLocation (folder.Get().getChildFile (prefix));
        view.setOpaque (true);
        view.setBounds (0, 0, panel["Width"], panel["Height"]);
        builder.SetResources (resources);
        builder.SetImageCache (&images);
        builder.SetFontCache (&fonts);
        builder.Build();
    }

    template <typename T>
    T& Find (const char* id)
    {
        auto* widget = builder.FindComponentAs<T> (id);
        EXPECT_NE (widget, nullptr) << id;
        return *widget;
    }

    juce::Image Shoot()
    {
        juce::Image image (juce::Image::ARGB, view.getWidth(), view.getHeight(), true, juce::SoftwareImageType());
        juce::Graphics g (image);
        g.fillAll (juce::Colour (0xff16181c));
        view.paintEntireComponent (g, false);
        return image;
    }

    ScratchFolder folder;
    // Image names are cached process-wide: the folder's own name keeps them apart from other tests'.
    juce::String prefix = "meters-" + juce::Uuid().toString();
    Toolkit::Resources::Ptr resources { new Toolkit::Resources() };
    Toolkit::ImageCache images { resources };
    Toolkit::FontCache fonts { resources };
    juce::Component view;
    juce::ValueTree panel = calyra::testing::LoadFixture ("AllMetersDisplays.xml");
    Builder builder { &view, panel };
};

juce::Point<int> LedCentre (juce::Rectangle<int> meter, float degrees)
{
    const auto r = static_cast<float> (juce::jmin (meter.getWidth(), meter.getHeight())) * 0.45f;
    const auto a = juce::degreesToRadians (degrees);
    return meter.getPosition() + juce::Point<float> (meter.getWidth() * 0.5f + r * std::cos (a), meter.getHeight() * 0.5f + r * std::sin (a)).toInt();
}
} // namespace

// Saves build/tests/PlexaLayout/meters-displays.png for a person to look at.
TEST (MeterSnapshot, EveryMeterAndDisplayAtSetValues)
{
    MeterPanel p;

    auto& needle = p.Find<Toolkit::AnalogMeter> ("Needle");
    needle.SetValue (0.1f);
    p.Shoot();
    needle.SetValue (0.8f);

    p.Find<Toolkit::MeterPeak> ("Peak").SetValue (0.6f);
    p.Find<Toolkit::LedMeterPeak> ("LedBar").SetLevel (0.25f);
    p.Find<Toolkit::LedMeterPeak> ("LedRadial").SetLevel (0.75f);

    std::vector<float> history (Toolkit::TunerSeismograph::historySize, -1.0f);
    for (int i = 20; i < 180; ++i)
        history[static_cast<size_t> (i)] = i % 40 < 33 ? 0.4f * std::sin (static_cast<float> (i) * 0.15f) : -1.0f;
    p.Find<Toolkit::TunerSeismograph> ("Seismograph").SetHistory (history);

    std::vector<float> samples (200);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = 0.7f * std::sin (static_cast<float> (i) * 0.1f);
    p.Find<Toolkit::TunerOscilloscope> ("Oscilloscope").SetSamples (samples);

    auto& knob = p.Find<Toolkit::RotatableKnob> ("Knob");
    ASSERT_EQ (knob.GetNumFrames(), 16);
    knob.SetVerticalValue (0.7f, false);
    knob.SetHorizontalValue (1.0f);

    const auto shot = p.Shoot();
    SavePng (shot, "meters-displays.png");
    const auto rest = p.Shoot();

    // The needle jumped from 0.1 to 0.8: the swept sector shows straight above the hinge, and
    // is gone once the needle rests.
    EXPECT_NE (shot.getPixelAt (110, 70), rest.getPixelAt (110, 70));

    // Peak meter: the dark band up to the value 0.6, inside the bar on the right half.
    EXPECT_EQ (shot.getPixelAt (220 + 45, 10 + 180), juce::Colour (0xff006ae3));

    // LED bar at 0.25: LEDs 0 to 4 lit (LED 0 at the bottom), LED 10 dark.
    EXPECT_GT (shot.getPixelAt (300, 10 + 195).getGreen(), 150);
    EXPECT_GT (shot.getPixelAt (300, 10 + 155).getGreen(), 150);
    EXPECT_LT (shot.getPixelAt (300, 10 + 95).getGreen(), 100);

    // Radial LEDs at 0.75: the first (at 130 degrees, green) lit, the last (at 410, red) dark.
    const juce::Rectangle<int> radial (320, 10, 120, 120);
    const auto first = shot.getPixelAt (LedCentre (radial, 130.0f).x, LedCentre (radial, 130.0f).y);
    const auto last = shot.getPixelAt (LedCentre (radial, 410.0f).x, LedCentre (radial, 410.0f).y);
    EXPECT_GT (first.getGreen(), 150);
    EXPECT_LT (last.getRed(), 150);

    // The seismograph's trace (plain green, 0x80) runs through its middle, brighter than its band;
    // the oscilloscope's trace is drawn.
    auto traced = 0;
    for (int y = 220; y < 280; ++y)
        traced += shot.getPixelAt (250, y).getGreen() > 100 ? 1 : 0;
    EXPECT_GT (traced, 0);
    auto scoped = 0;
    for (int y = 290; y < 350; ++y)
        scoped += shot.getPixelAt (320, y).getGreen() > 150 ? 1 : 0;
    EXPECT_GT (scoped, 0);

    // The knob shows a frame, turned by 0.1 radians: its dial fills the middle, not the corner.
    EXPECT_NE (shot.getPixelAt (430 + 32, 220 + 32), juce::Colour (0xff16181c));
    EXPECT_EQ (shot.getPixelAt (430 + 1, 220 + 1), juce::Colour (0xff16181c));
}

// The snapshot tool sets meter values and LED levels as it sets control values.
TEST (MeterSnapshot, TheSnapshotToolSetsMeterValuesAndLedLevels)
{
    ScratchFolder folder;
    ASSERT_TRUE (calyra::testing::WriteMeterImages (folder.Get()));
    const auto out = folder.Get().getChildFile ("tool.png");

    juce::ChildProcess tool;
    ASSERT_TRUE (tool.start (juce::StringArray { CALYRA_LAYOUT_SNAPSHOT, "--resources", folder.Get().getFullPathName(),
                                                 "--panel", juce::File (CALYRA_LAYOUT_FIXTURES).getChildFile ("AllMetersDisplays.xml").getFullPathName(),
                                                 "--out", out.getFullPathName(), "--value", "LedBar=1", "--value", "Peak=0.6" }));
    const auto output = tool.readAllProcessOutput();
    ASSERT_TRUE (tool.waitForProcessToFinish (60000)) << output;
    ASSERT_EQ (tool.getExitCode(), 0u) << output;

    const auto image = juce::ImageFileFormat::loadFrom (out);
    ASSERT_TRUE (image.isValid());
    // Every LED of the bar lit, the top one (LED 19, red) included; the peak's band up to 0.6.
    EXPECT_GT (image.getPixelAt (300, 10 + 5).getRed(), 150);
    EXPECT_GT (image.getPixelAt (300, 10 + 195).getGreen(), 150);
    EXPECT_EQ (image.getPixelAt (220 + 45, 10 + 180), juce::Colour (0xff006ae3));
}
