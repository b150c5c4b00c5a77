/*
 * Checks how Resources answers a name from an ordered list of locations, either packs built by
 * PackBuilder::V3 or loose folders, all written into a ScratchFolder. The first location that
 * holds a name wins. Locations that are missing, that repeat a path by letter case, or that cannot
 * be read are skipped, and pack names must match exactly. Folder lookups refuse names that climb
 * out of the folder or point at a folder, and a weak reference clears once the last Resources::Ptr
 * lets go.
 */
#include "JuceTestSupport.h"
#include "PackBuilder.h"
#include "Resources.h"

#include <gtest/gtest.h>

using Corvane::Plexa::Pak;
using Corvane::Plexa::Resources;
using calyra::testing::PackBuilder;
using calyra::testing::ScratchFolder;

namespace
{
// Turns a missing stream into the text "<null>", so a failed lookup shows up as a readable
// mismatch in EXPECT_EQ instead of a null dereference.
juce::String Read (const Resources& resources, const juce::String& name)
{
    auto stream = resources.GetStream (name);
    return stream != nullptr ? stream->readEntireStreamAsString() : juce::String ("<null>");
}

// A pack and a folder that both have "shared.txt", and one name each of their own.
struct PackAndFolder
{
    ScratchFolder scratch;
    // Both paths sit inside scratch; getChildFile only names the loose folder, and the files in it
    // come from the writes below.
    juce::File pack, folder;

    PackAndFolder()
    {
        // The pack has three names and the folder two, so pack-only.txt shows a lookup falling
        // through past a folder that lacks the name.
        pack = scratch.Write ("res.pak", PackBuilder::V3 ({ { "shared.txt", "from the pack" },
                                                             { "Fonts/Roboto-Regular.ttf", "pack font" },
                                                             { "pack-only.txt", "pack only" } }).Get());
        folder = scratch.Get().getChildFile ("loose");
        scratch.Write ("loose/shared.txt", "from the folder");
        scratch.Write ("loose/Fonts/Roboto-Regular.ttf", "folder font");
    }
};
} // namespace

TEST (Resources, TheFirstLocationThatHasANameWins)
{
    PackAndFolder files;

    Resources folderFirst;
    folderFirst.AddLocation (files.folder);
    folderFirst.AddLocation (files.pack);
    EXPECT_EQ (Read (folderFirst, "shared.txt"), "from the folder");
    EXPECT_EQ (Read (folderFirst, "Fonts/Roboto-Regular.ttf"), "folder font");
    // The folder comes first but has no pack-only.txt, so the lookup moves on to the pack.
    EXPECT_EQ (Read (folderFirst, "pack-only.txt"), "pack only");

    Resources packFirst;
    packFirst.AddLocation (files.pack);
    packFirst.AddLocation (files.folder);
    EXPECT_EQ (Read (packFirst, "shared.txt"), "from the pack");
    EXPECT_EQ (Read (packFirst, "Fonts/Roboto-Regular.ttf"), "pack font");
}

TEST (Resources, PackNamesAreExactAndMissingNamesGiveNull)
{
    PackAndFolder files;
    Resources resources;
    EXPECT_EQ (resources.GetStream ("shared.txt"), nullptr);

    resources.AddLocation (files.pack);
    // Each of these misses although the same bytes sit under Fonts/Roboto-Regular.ttf: letter
    // case, a leading slash and a backslash separator are not folded away.
    EXPECT_EQ (resources.GetStream ("fonts/roboto-regular.ttf"), nullptr);
    EXPECT_EQ (resources.GetStream ("/Fonts/Roboto-Regular.ttf"), nullptr);
    EXPECT_EQ (resources.GetStream ("Fonts\\Roboto-Regular.ttf"), nullptr);
    EXPECT_EQ (resources.GetStream ("nothing.txt"), nullptr);
    EXPECT_EQ (Read (resources, "Fonts/Roboto-Regular.ttf"), "pack font");
}

TEST (Resources, MissingAndDuplicateLocationsAreIgnored)
{
    ScratchFolder scratch;
    const auto lower = scratch.Write ("res.pak", PackBuilder::V3 ({ { "a.txt", "lower" } }).Get());
    const auto upper = scratch.Write ("RES.PAK", PackBuilder::V3 ({ { "a.txt", "upper" }, { "b.txt", "upper only" } }).Get());

    Resources resources;
    resources.AddLocation (juce::File());
    resources.AddLocation (scratch.Get().getChildFile ("missing.pak"));
    resources.AddLocation (lower);
    resources.AddLocation (upper);   // the same path but for letter case: ignored
    resources.AddLocation (scratch.Write ("notes.txt", "not a pack"));

    EXPECT_EQ (Read (resources, "a.txt"), "lower");
    // b.txt exists only in the upper-case pack, so a null here shows that pack was never added.
    EXPECT_EQ (resources.GetStream ("b.txt"), nullptr);
}

TEST (Resources, AnUnreadablePackIsPassedOver)
{
    ScratchFolder scratch;
    const auto broken = scratch.Write ("broken.pak", "not a pack at all");
    scratch.Write ("loose/a.txt", "from the folder");

    Resources resources;
    // The broken pack sits first, so getting the folder's text proves the lookup went past it
    // rather than stopping there.
    resources.AddLocation (broken);
    resources.AddLocation (scratch.Get().getChildFile ("loose"));
    EXPECT_EQ (Read (resources, "a.txt"), "from the folder");
}

TEST (Resources, FolderNamesStayInsideTheFolder)
{
    ScratchFolder scratch;
    scratch.Write ("secret.txt", "outside");
    scratch.Write ("loose/sub/inner.txt", "inside");
    const auto outside = scratch.Get().getChildFile ("secret.txt").getFullPathName();

    Resources resources;
    resources.AddLocation (scratch.Get().getChildFile ("loose"));

    struct Case
    {
        juce::String name;
        bool found;
    };

    // Only names that stay under loose and end at a file are found: even sub/../sub/inner.txt,
    // which would land back inside, is refused, as are absolute paths, a leading ~, backslash
    // climbs, the empty name and the folder sub itself.
    const Case cases[] {
        { "sub/inner.txt", true },
        { "./sub/inner.txt", true },
        { "sub/../sub/inner.txt", false },
        { "../secret.txt", false },
        { "sub/../../secret.txt", false },
        { "sub\\..\\..\\secret.txt", false },
        { outside, false },
        { "~/secret.txt", false },
        { "", false },
        { "sub", false },
    };

    for (const auto& test : cases)
    {
        SCOPED_TRACE (test.name);
        EXPECT_EQ (resources.GetStream (test.name) != nullptr, test.found);
    }
}

TEST (Resources, WeakReferencesClearWhenDestroyed)
{
    Resources::Ptr resources (new Resources());
    juce::WeakReference<Resources> weak (resources.get());
    EXPECT_EQ (weak.get(), resources.get());

    // The Ptr was the only owner, so dropping it destroys the Resources and the weak reference
    // reads null.
    resources = nullptr;
    EXPECT_EQ (weak.get(), nullptr);
}
