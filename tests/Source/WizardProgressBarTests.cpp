// The calibration wizard's step bar: progress clamping, the current step and its label colours,
// the eased glide of the track, the label layout, and PNGs at 0.12, 0.5 and 1.0.

#include "ShellTestSupport.h"

#include <Calyra_WizardProgressBar.h>
#include <SnapshotSupport.h>

#include <cmath>
#include <limits>

using namespace Corvane::Products::Calyra;
using calyra::testing::PixelNear;

namespace
{
// Label colours the tests expect by state: pending for steps the progress has not reached, reached
// for the current step, passed for steps behind it. The snapshot probes also look for pending and
// reached on the track and its dots.
const juce::Colour pending { 0xff444444 };
const juce::Colour reached { 0xfff26522 };
const juce::Colour passed { 0xffb3b3b3 };

/** The bar as the wizard sets it up, with the shared data (icon and font) from the pack. */
class StepBar : public ::testing::Test
{
protected:
    // ASSERT_NE makes SetUp fail fatally when Start returns null, and gtest then skips the test
    // body. The resource path is set before Start so the pack's shared data can load.
    void SetUp() override
    {
        env.SetResPath (juce::File (CALYRA_TEST_PACK));
        ASSERT_NE (env.Start(), nullptr);
        bar = std::make_unique<Widgets::WizardProgressBar>();
        bar->SetBarWidth (500);
        // The 500-wide track in 1140-wide bounds leaves a margin of (1140 - 500) / 2 = 320, so a
        // position p sits at x = 320 + 500 p; the layout and pixel checks rely on this.
        bar->setBounds (0, 20, 1140, 80);

        // With steps at 0, 0.33, 0.66 and 1.0, the current step is the last one whose position is
        // at most the progress: 0.5 gives step 1, Hardware Setup.
        for (const auto& [position, label] : { std::pair { 0.0f, "Welcome" }, { 0.33f, "Hardware\nSetup" },
                                               { 0.66f, "Room\nAnalysis" }, { 1.0f, "Done" } })
            bar->AddFixedStep (position, label);
    }

    void TearDown() override   { bar.reset(); }

    /** Runs the glide to its end through the animation's seam. */
    void Settle()   { bar->GetAnimation().Advance (1.0); }

    // Paints the whole bar over an opaque dark fill, the colour the end-marker probe expects. It
    // writes the image as a PNG under the case's name to the test output folder and returns it for
    // pixel probes.
    juce::Image Snapshot (const juce::String& name)
    {
        juce::Image image (juce::Image::ARGB, bar->getWidth(), bar->getHeight(), true);
        {
            // The Graphics lives in its own scope, so it is gone before the image is saved and
            // probed.
            juce::Graphics g (image);
            g.fillAll (juce::Colour (0xff1b1b1b));
            bar->paintEntireComponent (g, true);
        }
        calyra::testing::SavePng (juce::File (CALYRA_TEST_OUTPUT_DIR), name, image);
        return image;
    }

    // Colour of the step at this index in the bar's position-ordered list; the index must be 0 to
    // 3, the four steps SetUp adds.
    juce::Colour Label (int index) const   { return bar->LabelColour (*bar->GetSteps()[(size_t) index]); }

    calyra::testing::ShellEnvironment env;
    std::unique_ptr<Widgets::WizardProgressBar> bar;
};
} // namespace

TEST_F (StepBar, HalfWayMakesHardwareSetupCurrentAndTheTrackGlidesWithEaseInOut)
{
    bar->SetProgress (0.5f);

    EXPECT_EQ (bar->GetCurrentStep(), 1);
    EXPECT_EQ (Label (0), passed);
    EXPECT_EQ (Label (1), reached);
    EXPECT_EQ (Label (2), pending);
    EXPECT_EQ (Label (3), pending);

    // The labels change at once; the track follows over 0.25 s: half the time, half the way.
    EXPECT_EQ (bar->GetDisplayedProgress(), 0.0f);
    // Half of the 0.25 s glide: the symmetric ease puts the track at half of 0.5.
    bar->GetAnimation().Advance (0.125);
    EXPECT_NEAR (bar->GetDisplayedProgress(), 0.25f, 1e-6f);
    // At three quarters of the time the eased fraction is 0.875, so the track shows 0.5 * 0.875 =
    // 0.4375.
    bar->GetAnimation().Advance (0.0625);
    EXPECT_NEAR (bar->GetDisplayedProgress(), 0.5f * 0.875f, 1e-6f);
    bar->GetAnimation().Advance (0.0625);
    // At the full 0.25 s the track lands exactly on the target and the animation stops.
    EXPECT_EQ (bar->GetDisplayedProgress(), 0.5f);
    EXPECT_FALSE (bar->GetAnimation().IsRunning());

    // The next glide starts where the track is.
    bar->SetProgress (1.0f);
    // Gliding from the settled 0.5 toward 1.0, half the time gives the midpoint 0.75.
    bar->GetAnimation().Advance (0.125);
    EXPECT_NEAR (bar->GetDisplayedProgress(), 0.75f, 1e-6f);
}

TEST_F (StepBar, ProgressIsClampedIntoZeroToOne)
{
    // 0.66 equals a step's position and makes that step current; 0.329, just below 0.33, leaves
    // step 0 current; NaN ends up at 0 like a negative value.
    const struct { float given, target; int step; } cases[] = {
        { 1.5f, 1.0f, 3 }, { -0.2f, 0.0f, 0 }, { std::numeric_limits<float>::quiet_NaN(), 0.0f, 0 },
        { 0.66f, 0.66f, 2 }, { 0.12f, 0.12f, 0 }, { 0.329f, 0.329f, 0 },
    };

    for (const auto& c : cases)
    {
        bar->SetProgress (c.given);
        EXPECT_EQ (bar->GetTargetProgress(), c.target) << c.given;
        EXPECT_EQ (bar->GetCurrentStep(), c.step) << c.given;
        // Each case's glide starts from the previous case's settled value; Advance (1.0) outlasts
        // the 0.25 s glide.
        Settle();
        EXPECT_EQ (bar->GetDisplayedProgress(), c.target) << c.given;
    }
}

TEST_F (StepBar, StepsAddedOutOfOrderAreKeptInPositionOrderAndLaidOutAboveTheTrack)
{
    Widgets::WizardProgressBar shuffled;
    shuffled.SetBarWidth (500);

    for (const auto& [position, label] : { std::pair { 1.0f, "Done" }, { 0.33f, "Hardware\nSetup" }, { 0.0f, "Welcome" }, { 0.66f, "Room\nAnalysis" } })
        shuffled.AddFixedStep (position, label);

    shuffled.setBounds (0, 0, 1140, 80);

    // margin (1140 - 500) / 2 = 320; y = trunc (80 - 10.6665 - 5.833 - 25) = 38.
    const struct { const char* label; juce::Rectangle<int> bounds; } expected[] = {
        { "Welcome", { 220, 13, 200, 50 } },
        { "Hardware\nSetup", { 385, 13, 200, 50 } },
        { "Room\nAnalysis", { 550, 13, 200, 50 } },
        { "Done", { 720, 13, 200, 50 } },
    };

    // Labels are 200 by 50, centred on x = 320 + 500 p and on y 38. So 0.33 gives 485 - 100 = 385,
    // 1.0 gives 820 - 100 = 720, and the top is 38 - 25 = 13.
    ASSERT_EQ (shuffled.GetSteps().size(), 4u);

    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ (shuffled.GetSteps()[i]->label, expected[i].label);
        EXPECT_EQ (shuffled.GetSteps()[i]->labelComponent.getBounds(), expected[i].bounds) << expected[i].label;
        EXPECT_EQ (shuffled.GetSteps()[i]->labelComponent.getParentComponent(), &shuffled);
    }

    // 0.7 lies between Room Analysis at 0.66 and Done at 1.0, so step 2 is current in the sorted
    // order.
    shuffled.SetProgress (0.7f);
    EXPECT_EQ (shuffled.GetCurrentStep(), 2);
}

TEST_F (StepBar, SnapshotsAtTheWizardsPositions)
{
    // Track centre line y = 80 - 10.6665; track from x 320 to 820; end marker disc around x 820.
    const int y = 69;

    // 0.12 fills the track to 320 + 0.12 * 500 = 380: x 340 is inside the fill and 420 is beyond
    // it.
    bar->SetProgress (0.12f);
    Settle();
    auto image = Snapshot ("wizard-bar-0.12");
    EXPECT_TRUE (PixelNear (image, 340, y, reached, 16)) << "filled up to 320 + 60";
    EXPECT_TRUE (PixelNear (image, 420, y, pending, 16));
    EXPECT_TRUE (PixelNear (image, 320, y, reached, 16)) << "the Welcome dot is reached";
    EXPECT_TRUE (PixelNear (image, 485, y, pending, 16)) << "the Hardware Setup dot is not";
    EXPECT_TRUE (PixelNear (image, 823, 73, juce::Colour (0xff1b1b1b), 16)) << "the end marker's dark disc, beside the tick";

    // 0.5 fills to 570: 560 is inside, 600 beyond, and the Room Analysis dot at 320 + 0.66 * 500 =
    // 650 stays pending.
    bar->SetProgress (0.5f);
    Settle();
    image = Snapshot ("wizard-bar-0.5");
    EXPECT_TRUE (PixelNear (image, 485, y, reached, 16));
    EXPECT_TRUE (PixelNear (image, 560, y, reached, 16));
    EXPECT_TRUE (PixelNear (image, 600, y, pending, 16));
    EXPECT_TRUE (PixelNear (image, 650, y, pending, 16)) << "the Room Analysis dot";

    bar->SetProgress (1.0f);
    Settle();
    image = Snapshot ("wizard-bar-1.0");
    EXPECT_TRUE (PixelNear (image, 650, y, reached, 16));
    EXPECT_TRUE (PixelNear (image, 780, y, reached, 16));
    // The 17 by 17 box from (812, 61) surrounds the end marker at about (820, 69).
    EXPECT_GT (calyra::testing::CountPixelsNear (image, { 812, 61, 17, 17 }, reached, 24), 40)
        << "the end marker's ring and tick are orange";
}
