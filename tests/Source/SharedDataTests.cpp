/*
 * Drives the shared data's start-up over scratch environments and checks which fatal errors are
 * collected into one message box, where the resource and firmware folders end up, and what the
 * support log records. Each test builds a ShellEnvironment, arranges folders, the registry file
 * and the developer folder, and only then calls Start, which creates the singleton. The
 * environment's destructor deletes the singleton and the logger, so every test and every loop pass
 * starts from nothing. Further tests cover panel builders, owned components, the quit block,
 * damaged settings files and launching the product manager.
 */
#include "ShellTestSupport.h"

#include <Calyra_Application.h>
#include <Calyra_SharedData.h>
#include <Pak.h>

using namespace Corvane::Products::Calyra;
using calyra::testing::ShellEnvironment;

namespace
{
// Says what the registry's ResPath names: nothing, a resource folder, a sound pack, a truncated
// pack, or a path that does not exist.
enum class ResPath { none, folder, pack, damagedPack, missing };

// Gives the label used in each loop pass's trace name.
const char* Describe (ResPath path)
{
    switch (path)
    {
        case ResPath::none:        return "no ResPath";
        case ResPath::folder:      return "ResPath folder";
        case ResPath::pack:        return "ResPath pack";
        case ResPath::damagedPack: return "ResPath damaged pack";
        case ResPath::missing:     return "ResPath missing";
    }

    // Reached only for a value outside the enumerators.
    return "";
}

// Each error line begins with a newline, so appending them in check order gives one line per
// failure.
const juce::String noResources = "\nCannot find pak or graphical resources.";
const juce::String noLog = "\nCannot create Support Logs folder or files";
const juce::String noFirmware = "\nMissing Firmware files folder.";

// Wraps the error lines in the box's header and footer; BoxText (noFirmware) is the header, the
// firmware line, then the install advice.
juce::String BoxText (const juce::String& errors)
{
    return "\nSome fatal error(s) occured while launching app:\n" + errors
         + "\n\nPlease check errors above and install again Calyra.";
}

// Packs a resource folder that has a panel but no firmware folder, writing the pack at the given
// path under the scratch folder; when damaged is true, the pack is truncated.
juce::File MakePack (ShellEnvironment& env, const juce::String& relative, bool damaged)
{
    const auto source = env.MakeResourceFolder ("pack-source", false);
    const auto pack = env.Folder (relative);
    // The parent folder is created first so that CreatePak has a place to write the pack.
    pack.getParentDirectory().createDirectory();
    EXPECT_TRUE (Corvane::Plexa::Pak::CreatePak (source, pack).wasOk());

    if (damaged)
    {
        // Cut inside the table: the header promises entries the file does not hold.
        juce::MemoryBlock bytes;
        pack.loadFileAsData (bytes);
        // Only the first 40 bytes are kept.
        pack.replaceWithData (bytes.getData(), 40);
    }

    return pack;
}
} // namespace

// Every combination of the environment's parts: the box lists exactly the failed checks, in order,
// and the folders follow where the resources were found.
TEST (SharedData, StartUpChecksOverEveryEnvironment)
{
    // Two developer-folder choices, five ResPath kinds, two log outcomes and two firmware choices
    // give 40 passes.
    for (const bool developerFolder : { false, true })
    for (const auto resPath : { ResPath::none, ResPath::folder, ResPath::pack, ResPath::damagedPack, ResPath::missing })
    for (const bool logStarts : { true, false })
    for (const bool firmware : { true, false })
    {
        const auto name = juce::String (developerFolder ? "developer folder, " : "no developer folder, ")
                        + Describe (resPath) + (logStarts ? ", log starts" : ", log fails")
                        + (firmware ? ", firmware folder" : ", no firmware folder");
        SCOPED_TRACE (name);

        // Each pass gets a fresh scratch environment; leaving the scope deletes the shared data
        // created by Start.
        ShellEnvironment env;

        if (developerFolder)
            env.SetDeveloperFolder (env.MakeResourceFolder ("developer", true));

        juce::File expectedResourceFolder;

        switch (resPath)
        {
            case ResPath::none:
                break;
            case ResPath::folder:
                expectedResourceFolder = env.MakeResourceFolder ("installed", firmware);
                env.SetResPath (expectedResourceFolder);
                break;
            case ResPath::pack:
            case ResPath::damagedPack:
            {
                const auto pack = MakePack (env, "installed/Calyra.pak", resPath == ResPath::damagedPack);
                // The folder holding the pack counts as the resource folder even when the pack is
                // damaged.
                expectedResourceFolder = pack.getParentDirectory();

                // For a pack, the firmware folder is created beside the pack, because the pack
                // source has none.
                if (firmware)
                    expectedResourceFolder.getChildFile ("Firmware").createDirectory();

                env.SetResPath (pack);
                break;
            }
            case ResPath::missing:
                env.SetResPath (env.Folder ("nowhere/Calyra.pak"));
                break;
        }

        // A plain file where the Support Logs folder belongs keeps the logger from creating its
        // folder.
        if (! logStarts)
        {
            env.SettingsFolder().createDirectory();
            env.SettingsFolder().getChildFile ("Support Logs").replaceWithText ("a file where the folder should be");
        }

        auto* shared = env.Start();
        ASSERT_NE (shared, nullptr);

        // A damaged pack or a missing path does not supply resources; only the developer folder or
        // a sound folder or pack does.
        const auto resourcesFound = developerFolder || resPath == ResPath::folder || resPath == ResPath::pack;
        // Firmware comes only from the ResPath location: with a developer folder, ResPath none and
        // firmware true, expectedResourceFolder is empty, so firmwareFound is false and the box
        // lists the firmware error.
        const auto firmwareFound = firmware && expectedResourceFolder != juce::File();
        juce::String errors;

        // The expected order of the lines is resources, then log, then firmware.
        if (! resourcesFound)  errors += noResources;
        if (! logStarts)       errors += noLog;
        if (! firmwareFound)   errors += noFirmware;

        EXPECT_EQ (shared->GetResourceFolder(), expectedResourceFolder);
        // The firmware folder is "Firmware" inside the resource folder, or an empty File when
        // there is no resource folder.
        EXPECT_EQ (shared->GetFirmwareFolder(), expectedResourceFolder == juce::File()
                                                    ? juce::File()
                                                    : expectedResourceFolder.getChildFile ("Firmware"));

        // A start with no failures shows no box; otherwise exactly one box holds every failure.
        if (errors.isEmpty())
            EXPECT_TRUE (env.fatalMessages.isEmpty());
        else
            EXPECT_EQ (env.fatalMessages, juce::StringArray (BoxText (errors)));

        // The shared data counts as initialised exactly when no check failed.
        EXPECT_EQ (shared->IsInitialised(), errors.isEmpty());

        // Resources are found in the developer folder first, then where ResPath points.
        EXPECT_EQ (shared->LoadPanelTree ("Empty.xml") != nullptr, resourcesFound);

        const auto log = env.LogLines();

        // A log that failed to start writes nothing at all, so the remaining log checks do not
        // apply.
        if (! logStarts)
        {
            EXPECT_TRUE (log.isEmpty());
            continue;
        }

        EXPECT_EQ (log.contains ("FATAL: Missing Firmware files folder."), ! firmwareFound);
        EXPECT_EQ (log.contains ("SharedData status: Initialised"), errors.isEmpty());
        EXPECT_EQ (log.contains ("SharedData status: FATAL ERROR: Not Initialised"), ! errors.isEmpty());
        EXPECT_EQ (log.joinIntoString ("\n").contains ("Some fatal error(s) occured while launching app:"), ! errors.isEmpty());

        // The damaged-pack line names the pack's full path, and it is expected only in the
        // damaged-pack case.
        const auto damagedLine = log.joinIntoString ("\n").contains ("SharedData: ERROR: the resource pack "
                                                                     + expectedResourceFolder.getChildFile ("Calyra.pak").getFullPathName()
                                                                     + " is damaged: ");
        EXPECT_EQ (damagedLine, resPath == ResPath::damagedPack);
    }
}

// An empty environment with a blocked log folder fails all three checks at once.
TEST (SharedData, AllThreeFailuresMakeOneBoxAndNoLogLines)
{
    ShellEnvironment env;
    env.SettingsFolder().createDirectory();
    env.SettingsFolder().getChildFile ("Support Logs").replaceWithText ("not a folder");

    auto* shared = env.Start();

    EXPECT_EQ (env.fatalMessages, juce::StringArray ("\nSome fatal error(s) occured while launching app:\n"
                                                     "\nCannot find pak or graphical resources."
                                                     "\nCannot create Support Logs folder or files"
                                                     "\nMissing Firmware files folder."
                                                     "\n\nPlease check errors above and install again Calyra."));
    EXPECT_FALSE (shared->IsInitialised());
    // The box still appears, but the log has no lines because it could not be created.
    EXPECT_TRUE (env.LogLines().isEmpty());
}

TEST (SharedData, OnlyTheDeveloperFolderLeavesNoFirmwareFolderAtTheRoot)
{
    ShellEnvironment env;
    env.SetDeveloperFolder (env.MakeResourceFolder ("developer", true));

    auto* shared = env.Start();

    // Resolving "Firmware" against the empty resource folder would find /Firmware.
    EXPECT_EQ (shared->GetResourceFolder(), juce::File());
    EXPECT_EQ (shared->GetFirmwareFolder(), juce::File());
    EXPECT_EQ (env.fatalMessages, juce::StringArray (BoxText (noFirmware)));
}

TEST (SharedData, SecondGetInstanceDuringConstructionGetsNull)
{
    ShellEnvironment env;
    // A non-null marker: finding null afterwards proves the handler ran and that getInstance
    // returned null inside it.
    SharedData* seenDuringConstruction = reinterpret_cast<SharedData*> (1);
    // The empty environment makes start-up fail, so the handler is called while the singleton is
    // still being constructed.
    SharedData::SetFatalErrorHandler ([&] (const juce::String&) { seenDuringConstruction = SharedData::getInstance(); });

    auto* shared = env.Start();

    EXPECT_NE (shared, nullptr);
    EXPECT_EQ (seenDuringConstruction, nullptr);
    // Once construction finishes, getInstance returns the same instance that Start returned.
    EXPECT_EQ (SharedData::getInstance(), shared);
}

TEST (SharedData, PanelsBuildersAndOwnedComponents)
{
    ShellEnvironment env;
    const auto installed = env.MakeResourceFolder ("installed", true);
    installed.getChildFile ("Panels/Broken.xml").replaceWithText ("no markup at all");
    // A panel with a self-referencing entity is meant to fail loading, just as the text with no
    // markup does.
    installed.getChildFile ("Panels/Entity.xml").replaceWithText ("<!DOCTYPE r [<!ENTITY a \"x&a;\">]><r v=\"&a;\"/>");
    env.SetResPath (installed);
    auto* shared = env.Start();
    ASSERT_TRUE (shared->IsInitialised());

    juce::Component parent;
    auto builder = shared->CreatePanelBuilder (&parent, "Empty.xml");
    ASSERT_NE (builder, nullptr);
    // The builder shares the shared data's resources, font cache and image cache, but gets no
    // image loader.
    EXPECT_EQ (builder->GetResources(), shared->GetResources());
    EXPECT_EQ (builder->GetFontCache(), shared->GetFontCache());
    EXPECT_EQ (builder->GetImageCache(), shared->GetImageCache());
    EXPECT_EQ (builder->GetImageLoader(), nullptr) << "the caller sets it";
    builder->Build();
    // Building sizes the parent from Empty.xml's Width of 10.
    EXPECT_EQ (parent.getWidth(), 10);

    for (const auto* missing : { "Missing.xml", "Broken.xml", "Entity.xml" })
    {
        // Each failed panel gives a null builder and a log line naming its Panels path.
        EXPECT_EQ (shared->CreatePanelBuilder (&parent, missing), nullptr) << missing;
        EXPECT_TRUE (env.LogLines().joinIntoString ("\n").contains (juce::String ("Panels/") + missing)) << missing;
    }

    auto* owned = shared->CreateOwnedComponent ("Kept");
    EXPECT_EQ (owned->getName(), "Kept");
    auto* child = new juce::Component();
    // The child is created by the test and only added to the owned component.
    owned->addAndMakeVisible (child);
    EXPECT_EQ (shared->AddOwnedComponent (std::make_unique<juce::Component> ("Second"))->getName(), "Second");
    // The shared data removes children before deleting the owners; the child is the test's.
    SharedData::deleteInstance();
    // After deleteInstance, the child has been detached from its deleted owner and is still a live
    // object the test must delete.
    EXPECT_EQ (child->getParentComponent(), nullptr);
    delete child;
}

TEST (SharedData, QuitBlockAndTheQuitRule)
{
    ShellEnvironment env;
    env.SetResPath (env.MakeResourceFolder ("installed", true));
    auto* shared = env.Start();

    // MayQuit allows quitting with no shared data, and with the block off; only an enabled block
    // refuses.
    EXPECT_TRUE (MayQuit (nullptr)) << "no shared data: quit";
    EXPECT_TRUE (MayQuit (shared)) << "block off: quit";

    shared->SetQuitApplicationBlock (true);
    EXPECT_TRUE (shared->IsQuitApplicationBlocked());
    EXPECT_FALSE (MayQuit (shared)) << "block on: refused";

    shared->SetQuitApplicationBlock (false);
    EXPECT_TRUE (MayQuit (shared));

    const auto log = env.LogLines();
    // Both changes to the block are logged as requests.
    EXPECT_TRUE (log.contains ("Requested QuitApplicationBlock ENABLED"));
    EXPECT_TRUE (log.contains ("Requested QuitApplicationBlock DISABLED"));
}

// A settings file the framework cannot read, or must not parse, is kept aside and the defaults
// are used; a sound one is read.
TEST (SharedData, DamagedSettingsFilesAreKeptAsideAndLogged)
{
    struct Case
    {
        const char* name;
        const char* content;
        bool damaged;
    };

    // Only "sound" is a well-formed properties file; each other case is expected to be set aside.
    const Case cases[] = {
        { "sound", "<?xml version=\"1.0\"?>\n<PROPERTIES><VALUE name=\"LinkToggleState\" val=\"0\"/></PROPERTIES>", false },
        { "recursive entity", "<!DOCTYPE r [<!ENTITY a \"x&a;\">]><r v=\"&a;\"/>", true },
        { "not XML", "this is not a settings file", true },
        { "other root element", "<SOMETHING/>", true },
        { "cut short", "<PROPERTIES><VALUE name=\"a\" val=\"b\"", true },
        { "not UTF-8", "<PROPERTIES>\xff\xfe</PROPERTIES>", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ShellEnvironment env;
        env.SetResPath (env.MakeResourceFolder ("installed", true));
        env.SettingsFolder().createDirectory();
        // The exact bytes, with no terminator, go to the file, including the invalid UTF-8 case.
        env.SettingsFile().replaceWithData (c.content, std::strlen (c.content));

        auto* shared = env.Start();
        ASSERT_TRUE (shared->IsInitialised());
        auto* settings = shared->GetApplicationProperties().getUserSettings();
        ASSERT_NE (settings, nullptr);
        // Even after a damaged file is set aside, the user settings still point at the usual
        // settings path.
        EXPECT_EQ (settings->getFile(), env.SettingsFile());

        const auto kept = env.SettingsFolder().getChildFile ("settings.properties.damaged");
        const auto logText = env.LogLines().joinIntoString ("\n");

        if (c.damaged)
        {
            EXPECT_TRUE (kept.existsAsFile());
            juce::MemoryBlock keptBytes;
            kept.loadFileAsData (keptBytes);
            // The file set aside must be a byte-for-byte copy of what was written.
            EXPECT_EQ (keptBytes, juce::MemoryBlock (c.content, std::strlen (c.content)));
            // The defaults are used, so the key written by the sound case is absent here.
            EXPECT_FALSE (settings->containsKey ("LinkToggleState"));
            EXPECT_TRUE (logText.contains ("SharedData: ERROR: the settings file " + env.SettingsFile().getFullPathName()));
        }
        else
        {
            EXPECT_FALSE (kept.exists());
            // The sound file is read as written, so the stored value "0" comes back.
            EXPECT_EQ (settings->getValue ("LinkToggleState"), "0");
            EXPECT_FALSE (logText.contains ("the settings file"));
        }
    }
}

// The product manager starts from the user's configured path; a missing path or program is logged.
TEST (SharedData, LaunchProductManagerStartsTheConfiguredProgram)
{
    ShellEnvironment env;
    env.SetResPath (env.MakeResourceFolder ("installed", true));
    auto* shared = env.Start();
    ASSERT_TRUE (shared->IsInitialised());

    const auto marker = env.Folder ("started");
    const auto program = env.Folder ("product-manager.sh");
    // The script only creates the marker file, so the marker's existence shows the program was
    // started.
    program.replaceWithText ("#!/bin/sh\ntouch '" + marker.getFullPathName() + "'\n", false, false, "\n");
    program.setExecutePermission (true);

    // Rewrites the registry with both keys; ResPath is kept so the shared data's resource path
    // stays valid.
    const auto configure = [&] (const juce::String& path)
    {
        env.RegistryFile().replaceWithText ("[SOFTWARE\\Corvane\\Calyra]\nResPath=" + env.Folder ("installed").getFullPathName()
                                            + "\n[SOFTWARE\\Corvane\\Product Manager]\nPath=" + path + "\n");
    };

    // An empty path and a path to a file that does not exist give the two different log lines.
    configure ("");
    shared->LaunchProductManager (nullptr);
    configure (env.Folder ("missing.sh").getFullPathName());
    shared->LaunchProductManager (nullptr);

    const auto log = env.LogLines();
    EXPECT_TRUE (log.contains ("SharedData: Can't find Corvane Product Manager path"));
    EXPECT_TRUE (log.contains ("SharedData: Can't start Corvane Product Manager"));
    EXPECT_FALSE (marker.exists());

    configure (program.getFullPathName());
    shared->LaunchProductManager (nullptr);
    // The program runs as its own process, so the test only polls for the marker and does not pump
    // messages.
    EXPECT_TRUE (calyra::testing::WaitWithoutMessageLoop ([&] { return marker.exists(); }));
}
