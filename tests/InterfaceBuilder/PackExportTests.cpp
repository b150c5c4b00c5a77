/*
 * Tests the pack-folder row of the preferences: exporting a folder to a pack file, reporting a
 * failed export, and storing browsed, dropped and cleared folders in the shared settings under the
 * row's key. A copy of the application's resource folder, with extra files in sub-folders, an
 * empty file and hidden names, is the export source. The exported pack is opened with the pack
 * reader and compared entry by entry with the source.
 */
#include "CommonData.h"
#include "EditorTestSupport.h"
#include "FilePathPropertyComponent.h"
#include "Pak.h"

#include <gtest/gtest.h>

using Corvane::InterfaceBuilder::CommonData;
using Corvane::InterfaceBuilder::FilePathPropertyComponent;
using calyra::testing::ScratchFolder;
using calyra::testing::ScriptedPrompts;

namespace
{
// Reads through getInstance each time, so after deleteInstance it reads the settings file again.
juce::String Setting (const juce::String& key)
{
    return CommonData::getInstance()->GetProperties().getUserSettings()->getValue (key);
}

/** A copy of the application's resource folder with a few files added in sub-folders. */
juce::File CopyOfResources (const ScratchFolder& folder)
{
    const auto copy = folder.Get().getChildFile ("Res");
    // The resource folder is found three levels above the fixtures folder.
    EXPECT_TRUE (juce::File (CALYRA_EDITOR_FIXTURES).getParentDirectory().getParentDirectory().getParentDirectory()
                     .getChildFile ("Res").copyDirectoryTo (copy));
    folder.Write ("Res/Panels/Main.xml", "<Panel Width=\"10\" Height=\"10\"/>");
    folder.Write ("Res/Images/Buttons/ok.png", "not really a png");
    // A zero-length file checks how empty entries are exported.
    folder.Write ("Res/Fonts/empty.ttf", nullptr, 0);
    folder.Write ("Res/.hidden", "left out");
    // Dot-files at the top and in a sub-folder are both expected to be left out.
    folder.Write ("Res/Images/.secret.png", "left out");
    return copy;
}
} // namespace

TEST (PackExport, ExportedPackHoldsEveryVisibleFileByteForByte)
{
    ScratchFolder folder;
    ScriptedPrompts prompts;
    const auto source = CopyOfResources (folder);
    const auto destination = folder.Get().getChildFile ("out/Exported.pak");
    destination.getParentDirectory().createDirectory();

    FilePathPropertyComponent row (juce::Value (source.getFullPathName()), "Pak 1", "*", {});
    ASSERT_TRUE (row.GetExportButton().isEnabled());

    prompts.files.push_back (destination);
    row.buttonClicked (&row.GetExportButton());

    // One chooser title and one message show the export asked once for a destination and reported
    // success.
    EXPECT_EQ (prompts.asked, juce::StringArray ("Choose destination file"));
    EXPECT_EQ (prompts.messages, juce::StringArray ("Export complete: The operation was successful"));

    Corvane::Plexa::Pak pak (destination);
    EXPECT_TRUE (pak.GetProblems().isEmpty()) << pak.GetProblems().joinIntoString ("; ");

    juce::StringArray expected;

    // Walks the source recursively without following links and skips the same hidden names, so
    // expected lists exactly the files that should be packed.
    for (const auto& entry : juce::RangedDirectoryIterator (source, true, "*", juce::File::findFiles, juce::File::FollowSymlinks::no))
    {
        const auto file = entry.getFile();

        if (file.isHidden() || file.getFileName().startsWithChar ('.'))
            continue;

        // Entry names use forward slashes.
        const auto name = file.getRelativePathFrom (source).replaceCharacter ('\\', '/');
        expected.add (name);

        auto stream = pak.OpenEntry (name);
        juce::MemoryBlock packed, original;

        if (stream != nullptr)
            stream->readIntoMemoryBlock (packed);

        ASSERT_TRUE (file.loadFileAsData (original));
        // Only a zero-length file may lack an entry; every other entry must match its file byte
        // for byte.
        EXPECT_TRUE (stream != nullptr || original.isEmpty()) << name;
        EXPECT_EQ (packed, original) << name;
    }

    EXPECT_TRUE (expected.contains ("Images/Buttons/ok.png"));
    EXPECT_TRUE (expected.contains ("README.md"));
    // The index has exactly as many entries as visible files, and neither hidden file.
    EXPECT_EQ (static_cast<int> (pak.GetIndex().size()), expected.size());
    EXPECT_EQ (pak.GetIndex().count (".hidden"), 0u);
    EXPECT_EQ (pak.GetIndex().count ("Images/.secret.png"), 0u);
}

TEST (PackExport, FailedExportIsReportedAsAFailure)
{
    ScratchFolder folder;
    ScriptedPrompts prompts;
    const auto source = CopyOfResources (folder);
    // The destination's folder is never created, so writing fails and nothing is left behind.
    const auto destination = folder.Get().getChildFile ("missing-folder/Exported.pak");

    FilePathPropertyComponent row (juce::Value (source.getFullPathName()), "Pak 1", "*", {});
    prompts.files.push_back (destination);
    row.buttonClicked (&row.GetExportButton());

    ASSERT_EQ (prompts.messages.size(), 1);
    EXPECT_TRUE (prompts.messages[0].startsWith ("Export failed: Could not write " + destination.getFullPathName()));
    EXPECT_FALSE (destination.exists());

    // A cancelled chooser does nothing.
    row.buttonClicked (&row.GetExportButton());
    // The file queue is empty now, so the chooser returns an empty file and the export stops
    // without a message.
    EXPECT_EQ (prompts.messages.size(), 1);
}

TEST (PackExport, RowStoresBrowsedDroppedAndClearedFolders)
{
    ScratchFolder folder;
    ScriptedPrompts prompts;
    const auto packFolder = folder.Get().getChildFile ("pack");
    const auto inside = folder.Write ("pack/Images/a.png", "x");

    FilePathPropertyComponent row (juce::Value (juce::String()), "Pak 3", "*", {});
    EXPECT_FALSE (row.GetExportButton().isEnabled());

    prompts.files.push_back (packFolder);
    // Browse asks for a folder and stores it both in the row's value and in the settings under Pak
    // 3, which enables export.
    row.buttonClicked (&row.GetBrowseButton());
    EXPECT_EQ (prompts.asked, juce::StringArray ("Select directory"));
    EXPECT_EQ (row.GetValue().toString(), packFolder.getFullPathName());
    EXPECT_EQ (Setting ("Pak 3"), packFolder.getFullPathName());
    EXPECT_TRUE (row.GetExportButton().isEnabled());

    // Clear empties the setting and the editor and disables export again.
    row.buttonClicked (&row.GetClearButton());
    EXPECT_EQ (Setting ("Pak 3"), juce::String());
    EXPECT_EQ (row.GetEditor().getText(), juce::String());
    EXPECT_FALSE (row.GetExportButton().isEnabled());

    // A dropped file stores the folder that holds it; a dropped folder itself.
    EXPECT_TRUE (row.isInterestedInFileDrag (juce::StringArray (inside.getFullPathName())));
    // inside is a file, so its parent folder is stored.
    row.filesDropped (juce::StringArray (inside.getFullPathName()), 0, 0);
    EXPECT_EQ (Setting ("Pak 3"), inside.getParentDirectory().getFullPathName());
    row.filesDropped (juce::StringArray (packFolder.getFullPathName()), 0, 0);
    EXPECT_EQ (Setting ("Pak 3"), packFolder.getFullPathName());

    // Saved at once, so a restart reads it back.
    CommonData::deleteInstance();
    // The instance was dropped, so this reads the file, proving the drop was written at once.
    EXPECT_EQ (Setting ("Pak 3"), packFolder.getFullPathName());
    CommonData::getInstance()->GetProperties().getUserSettings()->removeValue ("Pak 3");
}
