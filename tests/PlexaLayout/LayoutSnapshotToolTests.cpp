// The layout-snapshot tool, run as a child process.

#include "JuceTestSupport.h"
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
