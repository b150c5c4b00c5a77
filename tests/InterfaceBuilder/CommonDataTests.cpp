/*
 * Tests the editor's shared settings singleton through its public calls. The checks cover where
 * the settings file lies, how the recent-document list orders, caps and saves paths, the default
 * swatch palette and its round trip through a restart, the fallbacks for a damaged or odd file,
 * and that the clipboard holds copies. Every test starts and ends with no instance and no settings
 * file. Restart inside a test drops the instance, so the next getInstance rebuilds it only from
 * what the file holds.
 */
#include "CommonData.h"
#include "EditorTestSupport.h"

#include <gtest/gtest.h>

using Corvane::InterfaceBuilder::CommonData;
using calyra::testing::EditorScratchRoot;

namespace
{
/** Drops the editor's common data as the framework does at shutdown, so the next use reads the
    settings file again, as after a restart. */
void Restart()
{
    CommonData::deleteInstance();
}

// The expected path is under the scratch root's config folder, which the support code sets as
// XDG_CONFIG_HOME before any test runs.
juce::File SettingsFile()
{
    return EditorScratchRoot().getChildFile ("config/Corvane/InterfaceBuilder/Preferences.options");
}

class CommonDataTest : public ::testing::Test
{
protected:
    // Restart first drops an instance left by an earlier test. Each test then gets a folder named
    // by a fresh UUID, so its recent paths never match another test's.
    void SetUp() override
    {
        Restart();
        SettingsFile().deleteFile();
        folder = EditorScratchRoot().getChildFile ("recent-" + juce::Uuid().toString());
        folder.createDirectory();
    }

    // The instance is dropped before the file is deleted because dropping it writes the swatches
    // out, as the swatch test shows. In the other order the file would survive into the next test.
    void TearDown() override
    {
        Restart();
        SettingsFile().deleteFile();
        folder.deleteRecursively();
    }

    // Real files are needed because the recent list drops paths that no longer exist when it is
    // loaded.
    juce::File MakeFile (const juce::String& name) const
    {
        const auto file = folder.getChildFile (name);
        EXPECT_TRUE (file.replaceWithText ("<Panel/>"));
        return file;
    }

    // Goes through getInstance on each call, so after Restart it reads from a new instance; index
    // 0 is the newest entry.
    juce::StringArray RecentPaths() const
    {
        juce::StringArray paths;
        auto* recent = CommonData::getInstance()->GetRecentFiles();

        for (int i = 0; i < recent->getNumFiles(); ++i)
            paths.add (recent->getFile (i).getFullPathName());

        return paths;
    }

    juce::File folder;
};
} // namespace

TEST_F (CommonDataTest, SettingsFileLiesInTheXdgConfigFolder)
{
    auto* common = CommonData::getInstance();
    common->AddRecentDocument (MakeFile ("a.xml"));

    EXPECT_TRUE (SettingsFile().existsAsFile()) << SettingsFile().getFullPathName();
    EXPECT_EQ (common->GetProperties().getUserSettings()->getFile(), SettingsFile());
}

TEST_F (CommonDataTest, RecentListMovesToTheTopKeepsTenAndComparesExactly)
{
    auto* common = CommonData::getInstance();
    juce::Array<juce::File> files;

    for (int i = 0; i < 11; ++i)
        files.add (MakeFile ("doc" + juce::String (i) + ".xml"));

    for (int i = 0; i < 11; ++i)
        common->AddRecentDocument (files[i]);

    // The eleventh distinct path drops the oldest.
    auto paths = RecentPaths();
    // Eleven adds go into a list of at most ten. files[0] came first and is the one pushed out;
    // files[10] came last and sits at index 0.
    ASSERT_EQ (paths.size(), 10);
    EXPECT_EQ (paths[0], files[10].getFullPathName());
    EXPECT_FALSE (paths.contains (files[0].getFullPathName()));

    // A path already listed moves to the top instead of standing twice.
    common->AddRecentDocument (files[5]);
    paths = RecentPaths();
    EXPECT_EQ (paths.size(), 10);
    EXPECT_EQ (paths[0], files[5].getFullPathName());
    paths.removeString (files[5].getFullPathName());
    // Nine left after one removal proves files[5] was moved, not listed twice.
    EXPECT_EQ (paths.size(), 9);

    // The same path in other letters is another file on Linux.
    const auto upper = MakeFile ("DOC5.xml");
    common->AddRecentDocument (upper);
    paths = RecentPaths();
    EXPECT_EQ (paths[0], upper.getFullPathName());
    // DOC5.xml and doc5.xml differ only in case, yet both stay, newest first.
    EXPECT_EQ (paths[1], files[5].getFullPathName());

    // Saved at once, newest first, one path per line.
    Restart();
    // Nothing saved the list explicitly, so AddRecentDocument writes the file on each call.
    EXPECT_EQ (RecentPaths()[0], upper.getFullPathName());
    EXPECT_EQ (RecentPaths()[1], files[5].getFullPathName());
}

TEST_F (CommonDataTest, DeletedFilesLeaveTheRecentListAtTheNextStart)
{
    const auto kept = MakeFile ("kept.xml");
    const auto gone = MakeFile ("gone.xml");
    CommonData::getInstance()->AddRecentDocument (kept);
    CommonData::getInstance()->AddRecentDocument (gone);

    gone.deleteFile();
    // gone is the newest entry, yet after the restart only kept is listed.
    Restart();

    EXPECT_EQ (RecentPaths(), juce::StringArray (kept.getFullPathName()));
}

TEST_F (CommonDataTest, SwatchesDefaultAndSurviveARestart)
{
    auto* swatches = CommonData::getInstance()->GetSwatchColours();
    ASSERT_EQ (swatches->size(), 24);

    const std::pair<int, juce::uint32> defaults[] = {
        { 0, 0xff000000 }, { 1, 0xffffffff }, { 2, 0xff0000ff }, { 3, 0xff808080 }, { 6, 0xffffff00 },
        { 7, 0xfff0f8ff }, { 15, 0xff8a2be2 }, { 23, 0xfffff8dc }
    };

    for (const auto& [index, argb] : defaults)
        EXPECT_EQ (swatches->getReference (index).getARGB(), argb) << "swatch " << index;

    // The colour picker changes the list in place; the change is written at shutdown.
    swatches->set (4, juce::Colour (0x80123456));
    // set changes the list the instance owns. Restart writes it, and the new instance reads index
    // 4 back with its alpha byte unchanged.
    Restart();

    EXPECT_EQ (CommonData::getInstance()->GetSwatchColours()->getReference (4).getARGB(), 0x80123456u);
    // Untouched swatches are written too, as lowercase hex under a key made of swatchColour and
    // the index.
    EXPECT_EQ (CommonData::getInstance()->GetProperties().getUserSettings()->getValue ("swatchColour0"), "ff000000");
}

TEST_F (CommonDataTest, DamagedSettingsFileGivesTheDefaults)
{
    SettingsFile().getParentDirectory().createDirectory();
    // The text stops inside an attribute, so it does not parse. Every value then falls back: an
    // empty recent list, the default first swatch and no Pak 1 setting.
    ASSERT_TRUE (SettingsFile().replaceWithText ("<?xml version=\"1.0\"?><PROPERTIES><VALUE name=\"swatchColour0\" val"));

    auto* common = CommonData::getInstance();
    EXPECT_EQ (common->GetRecentFiles()->getNumFiles(), 0);
    EXPECT_EQ (common->GetSwatchColours()->getReference (0).getARGB(), 0xff000000u);
    EXPECT_EQ (common->GetProperties().getUserSettings()->getValue ("Pak 1"), juce::String());
}

TEST_F (CommonDataTest, StoredSwatchThatIsNotHexadecimalKeepsItsDigits)
{
    SettingsFile().getParentDirectory().createDirectory();
    ASSERT_TRUE (SettingsFile().replaceWithText (
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n"
        "  <VALUE name=\"swatchColour2\" val=\"zz\"/>\n"
        "  <VALUE name=\"swatchColour3\" val=\"f-f\"/>\n</PROPERTIES>\n"));

    auto* swatches = CommonData::getInstance()->GetSwatchColours();
    // zz yields 0 and f-f yields 0xff, so non-hex characters are dropped from a stored swatch and
    // its remaining digits are read, rather than the whole value being rejected.
    EXPECT_EQ (swatches->getReference (2).getARGB(), 0u);
    EXPECT_EQ (swatches->getReference (3).getARGB(), 0xffu);
}

TEST_F (CommonDataTest, ClipboardKeepsTheValuesOfTheMomentOfTheCopy)
{
    juce::ValueTree widget ("Label");
    widget.setProperty ("X", 10, nullptr);
    widget.appendChild (juce::ValueTree ("CustomProperties").setProperty ("speed", 3, nullptr), nullptr);

    CommonData::getInstance()->SetClipboard ({ widget });
    // The widget and its child change after SetClipboard, yet the clipboard still holds X 10 and
    // speed 3. So SetClipboard stores a deep copy taken at the call.
    widget.setProperty ("X", 99, nullptr);
    widget.getChild (0).setProperty ("speed", 7, nullptr);

    const auto clipboard = CommonData::getInstance()->GetClipboard();
    ASSERT_EQ (clipboard.size(), 1);
    EXPECT_EQ (static_cast<int> (clipboard[0]["X"]), 10);
    EXPECT_EQ (static_cast<int> (clipboard[0].getChild (0)["speed"]), 3);
}
