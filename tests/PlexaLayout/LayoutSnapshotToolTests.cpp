// The layout-snapshot tool, run as a child process.

#include "JuceTestSupport.h"
#include "SnapshotSupport.h"
#include "ToolkitResources.h"

#include <gtest/gtest.h>

using namespace calyra::testing;

namespace
{
ToolRun Snapshot (const juce::StringArray& arguments)
{
    return RunTool (CALYRA_LAYOUT_SNAPSHOT_TOOL, arguments);
}
} // namespace

TEST (LayoutSnapshotTool, SavesThePanelWithAttributesAndValuesSet)
{
    ScratchFolder folder;
    WriteToolkitResources (folder.Get());
    const auto out = folder.Get().getChildFile ("out/panel.png");

    const auto run = Snapshot ({ "--resources", folder.Get().getFullPathName(),
                                 "--panel", juce::File (CALYRA_LAYOUT_FIXTURES).getChildFile ("AllToolkitControls.xml").getFullPathName(),
                                 "--out", out.getFullPathName(),
                                 "--set", "Name.LabelBackgroundColor=ff00ff00",
                                 "--value", "Gain=1", "--value", "Delay=-7" });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    const auto image = juce::ImageFileFormat::loadFrom (out);
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), 480);
    EXPECT_EQ (image.getPixelAt (35, 50), KnobFrameColour (knobFrames - 1));
    EXPECT_EQ (image.getPixelAt (24, 184), juce::Colour (0xff00ff00u));
}

TEST (LayoutSnapshotTool, ABadDocumentOrOptionSaysSoAndFails)
{
    ScratchFolder folder;
    const auto bad = folder.Write ("bad.xml", "<Panel><PlexaKnob");
    const auto out = folder.Get().getChildFile ("panel.png");

    struct Case { juce::StringArray arguments; const char* message; };
    const Case cases[] = {
        { { "--resources", folder.Get().getFullPathName(), "--panel", bad.getFullPathName(), "--out", out.getFullPathName() },
          "is not a layout document" },
        { { "--resources", folder.Get().getFullPathName(), "--panel", "missing.xml", "--out", out.getFullPathName() },
          "cannot read" },
        { { "--panel" }, "needs a value" },
        { { "--resources", folder.Get().getFullPathName(), "--panel",
            juce::File (CALYRA_LAYOUT_FIXTURES).getChildFile ("AllToolkitControls.xml").getFullPathName(),
            "--out", out.getFullPathName(), "--value", "Nobody=3" }, "cannot apply --value" },
    };

    for (const auto& c : cases)
    {
        const auto run = Snapshot (c.arguments);
        EXPECT_NE (run.exitCode, 0) << c.message;
        EXPECT_TRUE (run.output.contains (c.message)) << run.output;
    }

    EXPECT_FALSE (out.existsAsFile());
}

// As README shows it: a server of its own under xvfb-run, with no window manager and no other
// client that made the window-manager atoms (as this test program's own server has), over the
// application's resources. The tool used to die there of BadAtom and write nothing.
TEST (LayoutSnapshotTool, RunsOnABareXServerAsReadmeShows)
{
    ScratchFolder folder;
    const auto out = folder.Get().getChildFile ("x.png");

    const auto run = RunTool ("xvfb-run", { "-a", CALYRA_LAYOUT_SNAPSHOT_TOOL, "--resources", CALYRA_APP_RESOURCES,
                                            "--panel", juce::File (CALYRA_LAYOUT_FIXTURES).getChildFile ("AllToolkitControls.xml").getFullPathName(),
                                            "--out", out.getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_FALSE (run.output.contains ("X Error")) << run.output;
    EXPECT_FALSE (run.output.contains ("not found")) << "every picture the document names is there: " << run.output;

    // The panel's size, and the controls that need no image from the resources as the document sets them.
    const auto image = juce::ImageFileFormat::loadFrom (out);
    ASSERT_TRUE (image.isValid()) << run.output;
    EXPECT_EQ (image.getWidth(), 480);
    EXPECT_EQ (image.getHeight(), 300);
    EXPECT_EQ (image.getPixelAt (24, 184), juce::Colour (0xff30343au)) << "the centred label's background";
    calyra::testing::SavePng (juce::File (CALYRA_TEST_OUTPUT_DIR), "toolkit-controls-app-resources", image);
}
