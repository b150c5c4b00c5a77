/*
 * Tests that RegistryKey finds string values in an INI-style registry text and reads them from
 * files picked by root number. FindValue is checked against raw text for section scoping, case,
 * line endings, comments and a byte limit on values. ReadString is checked against the XDG config
 * dirs for root 0, the user's config home for root 1, and an override file named by
 * CALYRA_REGISTRY_FILE that stands for both roots. The platform folder helpers are checked with
 * their variables unset. Each test sets and unsets variables through a ScopedEnvironment and
 * writes its files under a ScratchFolder.
 */
#include "ShellTestSupport.h"

#include <Calyra_RegistryKey.h>
#include <platform/Calyra_LinuxEnvironment.h>

using namespace Corvane::Products::Calyra;
using calyra::testing::ScopedEnvironment;
using calyra::testing::ScratchFolder;

namespace
{
// Section header for the key every FindValue case searches; its trailing newline lets value lines
// be appended directly.
const juce::String calyraKey = "[SOFTWARE\\Corvane\\Calyra]\n";

// One row of the FindValue table: found is the expected return, and value is what the output must
// hold after the call, with "untouched" meaning it was never written.
struct FindCase
{
    const char* name;
    juce::String text;
    bool found;
    std::string value;
};

bool Read (const RegistryKey& key, const std::string& valueName, std::string& value)
{
    // Presetting the output shows whether a failed read leaves the caller's string alone, since
    // each failing check below expects "untouched".
    value = "untouched";
    return key.ReadString (valueName, value);
}
} // namespace

TEST (RegistryKey, FindsValuesOnlyUnderTheirKeyAndBelowTheBufferLimit)
{
    // 511 bytes is the longest value that is found and 512 the shortest refused, so the limit
    // falls between them.
    const juce::String of511 = juce::String::repeatedString ("a", 511);
    const juce::String of512 = juce::String::repeatedString ("a", 512);
    // Two-byte characters count as two bytes: 255 of them and one ASCII byte make 511 bytes.
    const juce::String wide511 = juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), 255) + "a";
    // 256 two-byte characters make 512 bytes but only 256 characters, so refusing this value shows
    // the limit counts bytes rather than characters.
    const juce::String wide512 = juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), 256);

    // A later section header ends the key's scope ("value after another key"), and a value above
    // the header belongs to no key, so both are missed.
    const FindCase cases[] = {
        { "plain value", calyraKey + "ResPath=/opt/calyra/Calyra.pak\n", true, "/opt/calyra/Calyra.pak" },
        { "key and name ignore case", "[software\\corvane\\CALYRA]\nrespath = /x\n", true, "/x" },
        { "CR LF lines", "[SOFTWARE\\Corvane\\Calyra]\r\nResPath=/y\r\n", true, "/y" },
        { "comments skipped", calyraKey + "; ResPath=/no\n# ResPath=/no\nResPath=/yes\n", true, "/yes" },
        { "other key", "[SOFTWARE\\Corvane\\Other]\nResPath=/x\n", false, "untouched" },
        { "value after another key", calyraKey + "[SOFTWARE\\Corvane\\Other]\nResPath=/x\n", false, "untouched" },
        { "value before any key", "ResPath=/x\n" + calyraKey, false, "untouched" },
        { "other value name", calyraKey + "ResPathX=/x\n", false, "untouched" },
        { "no equals sign", calyraKey + "ResPath\n", false, "untouched" },
        { "empty value is read", calyraKey + "ResPath=\n", true, "" },
        { "empty file", "", false, "untouched" },
        { "511 bytes fit", calyraKey + "ResPath=" + of511 + "\n", true, of511.toStdString() },
        { "512 bytes do not", calyraKey + "ResPath=" + of512 + "\n", false, "untouched" },
        { "511 bytes of wide characters fit", calyraKey + "ResPath=" + wide511 + "\n", true, wide511.toStdString() },
        { "512 bytes of wide characters do not", calyraKey + "ResPath=" + wide512 + "\n", false, "untouched" },
        { "unterminated key line", "[SOFTWARE\\Corvane\\Calyra\nResPath=/x\n", false, "untouched" },
    };

    for (const auto& c : cases)
    {
        // Reset for each row, so a value written by one case cannot pass the next case's check.
        std::string value = "untouched";
        EXPECT_EQ (RegistryKey::FindValue (c.text, "SOFTWARE\\Corvane\\Calyra", "ResPath", value), c.found) << c.name;
        EXPECT_EQ (value, c.value) << c.name;
    }
}

TEST (RegistryKey, ReadsEachRootFromItsOwnFileAndTheOverrideReplacesBoth)
{
    ScratchFolder scratch;
    ScopedEnvironment environment;
    // xdg-a is never given a file, so root 0 has to skip the first entry of XDG_CONFIG_DIRS and
    // read the file in xdg-b.
    const auto machineDirs = scratch.Get().getChildFile ("xdg-a");
    const auto secondDirs = scratch.Get().getChildFile ("xdg-b");
    const auto userHome = scratch.Get().getChildFile ("user");

    // create() makes the missing parent folder, which replaceWithText needs before it can write.
    secondDirs.getChildFile ("Corvane/registry.conf").create();
    secondDirs.getChildFile ("Corvane/registry.conf").replaceWithText (calyraKey + "ResPath=/machine\n");
    userHome.getChildFile ("Corvane").createDirectory();
    userHome.getChildFile ("Corvane/registry.conf").replaceWithText ("[SOFTWARE\\Corvane\\Product Manager]\nPath=/user/pm\n");

    // Unset first so that an override left in the test's environment cannot hide the XDG files.
    environment.Unset ("CALYRA_REGISTRY_FILE");
    environment.Set ("XDG_CONFIG_DIRS", machineDirs.getFullPathName() + ":" + secondDirs.getFullPathName());
    environment.Set ("XDG_CONFIG_HOME", userHome.getFullPathName());

    // The key path is SOFTWARE, then the third argument, then the second, as the section headers
    // written above show; root 0 is the machine file and root 1 the user's.
    const RegistryKey machine { 0, "Calyra", "Corvane" };
    const RegistryKey user { 1, "Product Manager", "Corvane" };
    std::string value;

    // Root 0 from the first config dir that has the file, root 1 from the user's.
    EXPECT_TRUE (Read (machine, "ResPath", value));
    EXPECT_EQ (value, "/machine");
    EXPECT_TRUE (Read (user, "Path", value));
    EXPECT_EQ (value, "/user/pm");
    // Root 1 reads only the user file, which holds only the other key, so the machine file's value
    // is not found.
    EXPECT_FALSE (Read ({ 1, "Calyra", "Corvane" }, "ResPath", value)) << "the user's file has no such key";
    EXPECT_EQ (value, "untouched");

    // Roots other than 0 and 1 read no file at all.
    for (const int root : { -1, 2, 1000 })
        EXPECT_FALSE (Read ({ root, "Calyra", "Corvane" }, "ResPath", value)) << root;

    // The override stands for both roots.
    const auto override = scratch.Get().getChildFile ("override.conf");
    // One override file holds both sections, so each root finds its own key in it.
    override.replaceWithText (calyraKey + "ResPath=/override\n[SOFTWARE\\Corvane\\Product Manager]\nPath=/pm\n");
    environment.Set ("CALYRA_REGISTRY_FILE", override.getFullPathName());
    EXPECT_TRUE (Read (machine, "ResPath", value));
    EXPECT_EQ (value, "/override");
    EXPECT_TRUE (Read (user, "Path", value));
    EXPECT_EQ (value, "/pm");

    // Missing pieces are not read, silently.
    environment.Set ("CALYRA_REGISTRY_FILE", scratch.Get().getChildFile ("missing.conf").getFullPathName());
    // The machine file in xdg-b still exists, so a failed override does not fall back to it.
    EXPECT_FALSE (Read (machine, "ResPath", value));
    // A variable that is set but empty still counts as an override and reads nothing.
    environment.Set ("CALYRA_REGISTRY_FILE", "");
    EXPECT_FALSE (Read (machine, "ResPath", value));
    environment.Set ("CALYRA_REGISTRY_FILE", scratch.Get().getFullPathName());
    EXPECT_FALSE (Read (machine, "ResPath", value)) << "a folder is no file";
    EXPECT_EQ (value, "untouched");

    // Without the variables: /etc/xdg and ~/.config.
    environment.Unset ("CALYRA_REGISTRY_FILE");
    environment.Unset ("XDG_CONFIG_DIRS");
    environment.Unset ("XDG_CONFIG_HOME");
    // HOME points at the scratch user folder, so the ~/.config default resolves there rather than
    // in the real home.
    environment.Set ("HOME", userHome.getFullPathName());
    EXPECT_EQ (Platform::GetConfigDirs().getFirst(), juce::File ("/etc/xdg"));
    EXPECT_EQ (Platform::GetRegistryFile (1), userHome.getChildFile (".config/Corvane/registry.conf"));
    EXPECT_EQ (Platform::GetUserSettingsFolder(), userHome.getChildFile (".config/Corvane/Calyra"));
}

TEST (RegistryKey, DeveloperFolderFollowsItsVariable)
{
    ScopedEnvironment environment;

    environment.Unset ("CALYRA_DEVELOPER_RES");
    // Unset, the folder is the CALYRA_SOURCE_RES_DIR build macro; set but empty, it is a default
    // juce::File rather than that folder.
    EXPECT_EQ (Platform::GetDeveloperResourceFolder(), juce::File (CALYRA_SOURCE_RES_DIR));

    environment.Set ("CALYRA_DEVELOPER_RES", "");
    EXPECT_EQ (Platform::GetDeveloperResourceFolder(), juce::File());

    environment.Set ("CALYRA_DEVELOPER_RES", "/tmp/some-res");
    EXPECT_EQ (Platform::GetDeveloperResourceFolder(), juce::File ("/tmp/some-res"));
}

// A relative path in either variable names a file from the working directory, as a path given to
// any program does; README starts the application with CALYRA_REGISTRY_FILE=build/bin/registry.conf.
TEST (RegistryKey, RelativePathsAreTakenFromTheWorkingDirectory)
{
    ScratchFolder scratch;
    ScopedEnvironment environment;
    // Kept so the last line can restore the process-wide working directory for later tests.
    const auto previous = juce::File::getCurrentWorkingDirectory();
    ASSERT_TRUE (scratch.Get().setAsCurrentWorkingDirectory());

    scratch.Get().getChildFile ("build/bin").createDirectory();
    scratch.Get().getChildFile ("build/bin/registry.conf").replaceWithText (calyraKey + "ResPath=/relative\n");
    std::string value;

    // The second path has "." and ".." segments that must resolve to the same file.
    for (const auto* path : { "build/bin/registry.conf", "./build/../build/bin/registry.conf" })
    {
        environment.Set ("CALYRA_REGISTRY_FILE", path);
        EXPECT_TRUE (Read ({ 0, "Calyra", "Corvane" }, "ResPath", value)) << path;
        EXPECT_EQ (value, "/relative") << path;
    }

    // A relative developer folder resolves against the working directory, just as the registry
    // path does.
    environment.Set ("CALYRA_DEVELOPER_RES", "Res");
    EXPECT_EQ (Platform::GetDeveloperResourceFolder(), scratch.Get().getChildFile ("Res"));

    previous.setAsCurrentWorkingDirectory();
}
