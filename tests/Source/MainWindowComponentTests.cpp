/*
 * These tests cover the window-size arithmetic and the scale the main window keeps in the user
 * settings. WindowGeometry is checked as plain functions. Its functions parse and write the stored
 * GuiScale text, work out pivot points and scaled sizes, and place the full view back inside the
 * user area when leaving the mini view. MainWindowComponent is then built over a started shell
 * environment. Its constructor must restore the stored scale and log it, and its destructor must
 * save the scale it showed. The mini-view tests show that switching to the mini view saves the
 * full view's scale and changes the limits, and that closing the window in mini view saves
 * nothing.
 */
#include "ShellTestSupport.h"

#include <Calyra_AppStateIds.h>
#include <Calyra_MainWindowComponent.h>
#include <Calyra_UserSettings.h>
#include <Calyra_WindowGeometry.h>

using namespace Corvane::Products::Calyra;
using calyra::testing::ShellEnvironment;

// present means the text held a GuiScale element. damaged means a ratio in it was zero, negative,
// not a number or not finite. A missing attribute reads as 1, and a usable ratio is held within
// the bounds given, so 100 becomes 8 and 0.1 becomes 0.8.
TEST (WindowGeometry, StoredScaleRatiosMustBeFiniteAndAboveZero)
{
    struct Case
    {
        const char* text;
        bool present;
        bool damaged;
        float width, height;
    };

    const Case cases[] = {
        { "<GuiScale ScaleRatioWidth=\"1.25\" ScaleRatioHeight=\"1.25\"/>", true, false, 1.25f, 1.25f },
        { "<GuiScale ScaleRatioWidth=\"2\"/>", true, false, 2.0f, 1.0f },                     // missing attribute: 1
        { "<GuiScale/>", true, false, 1.0f, 1.0f },
        { "<GuiScale ScaleRatioWidth=\"100\" ScaleRatioHeight=\"1e30\"/>", true, false, 8.0f, 8.0f },   // huge: the maximum
        { "<GuiScale ScaleRatioWidth=\"0.1\" ScaleRatioHeight=\"0.5\"/>", true, false, 0.8f, 0.8f },    // tiny: the minimum
        { "<GuiScale ScaleRatioWidth=\"0\" ScaleRatioHeight=\"1\"/>", true, true, 1.0f, 1.0f },
        { "<GuiScale ScaleRatioWidth=\"-1.5\" ScaleRatioHeight=\"1\"/>", true, true, 1.0f, 1.0f },
        { "<GuiScale ScaleRatioWidth=\"1\" ScaleRatioHeight=\"abc\"/>", true, true, 1.0f, 1.0f },
        { "<GuiScale ScaleRatioWidth=\"nan\" ScaleRatioHeight=\"1\"/>", true, true, 1.0f, 1.0f },
        { "<GuiScale ScaleRatioWidth=\"inf\" ScaleRatioHeight=\"1\"/>", true, true, 1.0f, 1.0f },
        { "<GuiScale ScaleRatioWidth=\"1e999\" ScaleRatioHeight=\"1\"/>", true, true, 1.0f, 1.0f },
        { "", false, false, 1.0f, 1.0f },
        { "not xml", false, false, 1.0f, 1.0f },
        { "<!DOCTYPE r [<!ENTITY a \"x&a;\">]><r v=\"&a;\"/>", false, false, 1.0f, 1.0f },
    };

    for (const auto& c : cases)
    {
        const auto stored = WindowGeometry::ReadStoredScale (c.text, 0.8f, 8.0f);
        EXPECT_EQ (stored.present, c.present) << c.text;
        EXPECT_EQ (stored.damaged, c.damaged) << c.text;

        // Ratios are compared only for a usable entry; a damaged or absent one carries nothing to
        // check.
        if (c.present && ! c.damaged)
        {
            EXPECT_FLOAT_EQ (stored.ratios.width, c.width) << c.text;
            EXPECT_FLOAT_EQ (stored.ratios.height, c.height) << c.text;
        }
    }

    // Written back as one line without a declaration, read back the same.
    const auto text = WindowGeometry::WriteStoredScale ({ 1.25f, 1.5f });
    EXPECT_EQ (text, "<GuiScale ScaleRatioWidth=\"1.25\" ScaleRatioHeight=\"1.5\"/>");
}

TEST (WindowGeometry, PivotsAndPlacement)
{
    // The mini pivot is the frame's width and a tenth of its height, cut toward zero: 99 gives
    // (99, 9).
    EXPECT_EQ (WindowGeometry::MiniPivot ({ 485, 458, 170, 200 }), juce::Point<int> (170, 20));
    EXPECT_EQ (WindowGeometry::MiniPivot ({ 0, 0, 99, 99 }), juce::Point<int> (99, 9)) << "cut toward zero";
    // The window pivot is scaled and cut: 1070 times 1.25 is 1337.5, which gives 1337, and 23
    // times 1.25 is 28.75, which gives 28.
    EXPECT_EQ (WindowGeometry::WindowPivot ({ 1070, 23 }, { 1.25f, 1.25f }), juce::Point<int> (1337, 28));
    EXPECT_EQ (WindowGeometry::ScaledSize ({ 1140, 700 }, { 1.25f, 1.25f }), juce::Point<int> (1425, 875));
    EXPECT_EQ (WindowGeometry::ScaledSize ({ 1140, 700 }, { 0.8f, 0.8f }), juce::Point<int> (912, 560));
    // The mini view is placed so that its pivot lands on the point given: 1500 minus 170 is 1330,
    // and 300 minus 20 is 280.
    EXPECT_EQ (WindowGeometry::MiniViewBounds ({ 1500, 300 }, { 170, 20 }, 340, 400),
               juce::Rectangle<int> (1330, 280, 340, 400));
}

TEST (WindowGeometry, FullViewReturnsThroughThePivotAndStaysInTheUserArea)
{
    struct Case
    {
        const char* name;
        juce::Rectangle<int> current;
        juce::Point<int> size;
        juce::Rectangle<int> expected;
    };

    // With the pivots and ratio used below, the offset is -900 on x and -3 on y. The inside case:
    // 1000 - 900 = 100 and 300 - 3 = 297.
    const juce::Rectangle<int> area (0, 0, 1920, 1080);
    // Offset back: (170 - 1070) and (20 - 23) at ratio 1.
    const Case cases[] = {
        { "inside", { 1000, 300, 170, 200 }, { 1140, 700 }, { 100, 297, 1140, 700 } },
        { "past the right edge", { 1900, 300, 170, 200 }, { 1140, 700 }, { 780, 297, 1140, 700 } },
        { "past the bottom", { 1000, 900, 170, 200 }, { 1140, 700 }, { 100, 380, 1140, 700 } },
        { "left of the area", { 200, 300, 170, 200 }, { 1140, 700 }, { 0, 297, 1140, 700 } },
        { "above the area", { 1000, 0, 170, 200 }, { 1140, 700 }, { 100, 0, 1140, 700 } },
        { "larger than the area: left and top win", { 1000, 300, 170, 200 }, { 2000, 1200 }, { 0, 0, 2000, 1200 } },
        { "no size", { 1000, 300, 170, 200 }, { -5, 0 }, { 100, 297, 0, 0 } },
    };

    // Past the right edge gives 1000 + 1140 > 1920, so x becomes 1920 - 1140 = 780. Past the
    // bottom gives 897 + 700 > 1080, so y becomes 380. A size too large for the area is pinned at
    // the top-left corner, and a negative size becomes 0.
    for (const auto& c : cases)
        EXPECT_EQ (WindowGeometry::FullViewBounds (c.current, c.size, { 1070, 23 }, { 170, 20 }, { 1.0f, 1.0f }, area), c.expected)
            << c.name;

    // With a user area that does not start at the origin.
    EXPECT_EQ (WindowGeometry::FullViewBounds ({ 0, 0, 170, 200 }, { 1140, 700 }, { 1070, 23 }, { 170, 20 }, { 1.0f, 1.0f },
                                               { 100, 50, 1820, 1030 }),
               juce::Rectangle<int> (100, 50, 1140, 700));
}

TEST (WindowGeometry, MiniViewDragOffsetScalesThePressAndTheBorder)
{
    // 10 pixels right of the frame's left edge at a horizontal scale of 1.5, no border: -15.
    EXPECT_EQ (WindowGeometry::MiniViewDragOffset ({ 10.0f, 4.0f }, {}, 1.5f, 1.0f), juce::Point<int> (-15, -4));
    // The border counts before the scale; the result is cut toward zero.
    EXPECT_EQ (WindowGeometry::MiniViewDragOffset ({ 10.0f, 4.5f }, juce::BorderSize<int> (3, 2, 0, 0), 1.25f, 1.5f),
               juce::Point<int> (-15, -11));
    EXPECT_EQ (WindowGeometry::MiniViewDragOffset ({ 0.0f, 0.0f }, {}, 2.0f, 2.0f), juce::Point<int> (0, 0));
}

// The window scale is restored from and saved to the user settings.
TEST (MainWindowComponent, RestoresAndSavesTheWindowScale)
{
    struct Case
    {
        const char* name;
        juce::String stored;
        // Null means no "Restoring window size" line may appear. An empty string means such a line
        // must appear, but its text is not checked.
        const char* restoredLine;     // null: none
        bool damagedLine;
        int width, height;
    };

    const Case cases[] = {
        { "first start", {}, nullptr, false, 1140, 700 },
        { "1.25", "<GuiScale ScaleRatioWidth=\"1.25\" ScaleRatioHeight=\"1.25\"/>", "Restoring window size: 1425x875", false, 1425, 875 },
        { "zero", "<GuiScale ScaleRatioWidth=\"0\" ScaleRatioHeight=\"0\"/>", nullptr, true, 1140, 700 },
        { "not a number", "<GuiScale ScaleRatioWidth=\"x\" ScaleRatioHeight=\"1\"/>", nullptr, true, 1140, 700 },
        // Huge: held to the maximum scale, and then to what the display allows.
        { "huge", "<GuiScale ScaleRatioWidth=\"1e9\" ScaleRatioHeight=\"1e9\"/>", "", false, -1, -1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case has its own environment, so a scale one case saves is never the next case's
        // start.
        ShellEnvironment env;
        env.SetResPath (env.MakeResourceFolder ("installed", true));
        auto* shared = env.Start();
        ASSERT_TRUE (shared->IsInitialised());

        if (c.stored.isNotEmpty())
            Models::SetUserSetting (AppStateIds::GUIScale, c.stored);

        juce::Component view;
        // A width of -1 marks the huge case, where the size is taken from the scale manager and
        // only its range is checked.
        int width = c.width, height = c.height;
        {
            // The inner scope destroys the component before the log and the saved setting are
            // read, since destruction is what saves the scale.
            MainWindowComponent component (&view);
            const auto& scale = shared->GetScaleManager();

            if (c.width < 0)
            {
                // Within the scale limits, whatever the display then allows: a real window size.
                width = scale.GetScaledWidth();
                height = scale.GetScaledHeight();
                // The bounds are 700 × 0.8 = 560 and 700 × 8 = 5600 in height, and 1140 × 0.8 =
                // 912 in width.
                EXPECT_GE (height, 560);
                EXPECT_LE (height, 5600);
                EXPECT_GE (width, 912);
            }

            EXPECT_EQ (scale.GetScaledWidth(), width);
            EXPECT_EQ (scale.GetScaledHeight(), height);
            EXPECT_NE (view.getParentComponent(), nullptr) << "shown in the viewport";
        }

        EXPECT_EQ (view.getParentComponent(), nullptr) << "the viewport lets go of the view without deleting it";

        const auto log = env.LogLines();
        const auto restoring = log.joinIntoString ("\n").contains ("Restoring window size");
        EXPECT_EQ (restoring, c.restoredLine != nullptr);

        // The exact restore line is checked only where the size is known beforehand.
        if (c.restoredLine != nullptr && c.width > 0)
        {
            EXPECT_TRUE (log.contains (c.restoredLine));
        }

        int damaged = 0;

        for (const auto& line : log)
            if (line.startsWith ("MainWindowComponent: ERROR: ignoring damaged window size"))
                ++damaged;

        EXPECT_EQ (damaged, c.damagedLine ? 1 : 0);

        // Destroying it saved the scale it showed.
        const auto saved = WindowGeometry::ReadStoredScale (Models::GetUserSetting (AppStateIds::GUIScale, {}), 0.8f, 8.0f);
        ASSERT_TRUE (saved.present);
        EXPECT_EQ (WindowGeometry::ScaledSize ({ 1140, 700 }, saved.ratios), juce::Point<int> (width, height));
        EXPECT_TRUE (log.contains ("Saving window size: " + juce::String (width) + "x" + juce::String (height)));
    }
}

namespace
{
/** A sound environment whose saved window scale is 1.25. */
struct MiniView : ::testing::Test
{
    void SetUp() override
    {
        env.SetResPath (env.MakeResourceFolder ("installed", true));
        shared = env.Start();
        ASSERT_TRUE (shared->IsInitialised());
        // The scale is written after Start, so only a MainWindowComponent built afterwards reads
        // it.
        Models::SetUserSetting (AppStateIds::GUIScale, "<GuiScale ScaleRatioWidth=\"1.25\" ScaleRatioHeight=\"1.25\"/>");
    }

    ShellEnvironment env;
    SharedData* shared = nullptr;
};
} // namespace

TEST_F (MiniView, SwitchesLimitsAndNeverSavesItsScale)
{

    juce::Component view;
    view.setSize (1140, 700);
    auto component = std::make_unique<MainWindowComponent> (&view);

    // Asking for the mode already in force changes nothing and only logs.
    component->SetMiniViewMode (false);
    EXPECT_FALSE (component->IsMiniViewMode()) << "the same mode only logs";

    component->SetMiniViewMode (true);
    EXPECT_TRUE (component->IsMiniViewMode());
    EXPECT_EQ (shared->GetScaleManager().getMinimumWidth(), 170);
    // In mini view the width is held between 170 and 680.
    EXPECT_EQ (shared->GetScaleManager().getMaximumWidth(), 680);

    // Closing in mini view saves nothing: the full view's 1.25 stays.
    shared->GetScaleManager().SetScale (3.0f, 3.0f);
    component = nullptr;
    EXPECT_EQ (Models::GetUserSetting (AppStateIds::GUIScale, {}), "<GuiScale ScaleRatioWidth=\"1.25\" ScaleRatioHeight=\"1.25\"/>");

    const auto log = env.LogLines();
    // The OFF call's log line must come directly before the ON call's.
    EXPECT_EQ (log.indexOf ("MainWindowComponent: Called SetMiniViewMode OFF") + 1,
               log.indexOf ("MainWindowComponent: Called SetMiniViewMode ON"));
    EXPECT_TRUE (log.contains ("Saving window size: 1425x875")) << "switching on saves the full view's scale";
}

TEST_F (MiniView, BackToFullViewRestoresTheSavedSize)
{

    juce::Component view;
    MainWindowComponent component (&view);
    component.SetMiniViewMode (true);
    component.SetMiniViewMode (false);

    EXPECT_FALSE (component.IsMiniViewMode());
    // Leaving the mini view restores the saved 1.25 scale, 1425x875, and the full view's minimum
    // width of 1140 × 0.8 = 912.
    EXPECT_EQ (component.getWidth(), 1425);
    EXPECT_EQ (component.getHeight(), 875);
    EXPECT_EQ (shared->GetScaleManager().getMinimumWidth(), 912);
}
