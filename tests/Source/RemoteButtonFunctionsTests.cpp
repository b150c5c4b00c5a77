// The remote buttons' rules: what a button shows, its function menu, and what a function-menu
// choice assigns.

#include <Calyra_DeviceManager.h>
#include <Calyra_RemoteButtonFunctions.h>

#include <gtest/gtest.h>

using namespace Corvane::Products::Calyra;
using namespace Corvane::Products::Calyra::RemoteButtons;

namespace
{
// Flattens one menu level into its texts, with separators as "--", so a whole level can be
// compared with a single StringArray.
juce::StringArray Texts (const PopupMenuRecord& node)
{
    juce::StringArray texts;

    for (const auto& child : node.children)
        texts.add (child->isSeparator ? juce::String ("--") : child->text);

    return texts;
}

// Searches direct children only and returns the first whose text matches exactly, or nullptr;
// nested submenus are not searched.
const PopupMenuRecord* Child (const PopupMenuRecord& node, const juce::String& text)
{
    for (const auto& child : node.children)
        if (child->text == text)
            return child.get();

    return nullptr;
}

/** The child with the text; a missing one fails the test and reads as an empty submenu. */
const PopupMenuRecord& Submenu (const PopupMenuRecord& node, const juce::String& text)
{
    if (const auto* child = Child (node, text))
        return *child;

    ADD_FAILURE() << "no item \"" << text << "\"";
    // A function-local static outlives the call, so the returned reference stays valid; its empty
    // children make loops over it do nothing and size checks fail.
    static const PopupMenuRecord none;
    return none;
}
} // namespace

TEST (RemoteButtons, LabelAndLightFollowTheFunction)
{
    // Short names keyed by voice number; voice 7 is left out so the "not in the list" row gets no
    // label.
    const VoiceNames shortNames { { 0, "Vexa" }, { 1, "Comf." }, { 5, "HiFi Coax" } };

    // One DescribeButton input set with the label and light it must produce; storedVoice is the
    // button's voice, activeVoice and activePreset are the device's current state.
    struct Case
    {
        const char* name;
        int function, storedVoice, activeVoice, activePreset;
        bool muted, dimmed;
        bool hasLabel;
        const char* label;
        bool lit;
    };

    // SelectVoice is lit only when storedVoice equals activeVoice (5 and 5 lit, 1 and 0 not). Dim
    // follows only dimmed, Mute only muted, and TovraToggle is lit only on preset 1. Functions 4
    // and 255 give no label and no light even with every flag set.
    const Case cases[] = {
        { "stored voice active", SelectVoice, 5, 5, 0, false, false, true, "HiFi Coax", true },
        { "stored voice not active", SelectVoice, 1, 0, 0, false, false, true, "Comf.", false },
        { "stored voice not in the list", SelectVoice, 7, 7, 0, false, false, false, "", false },
        { "dim, dimmed", Dim, 0, 0, 0, false, true, true, "Dim", true },
        { "dim, not dimmed but muted", Dim, 0, 0, 0, true, false, true, "Dim", false },
        { "mute, muted", Mute, 0, 0, 0, true, false, true, "Mute", true },
        { "mute, only dimmed", Mute, 0, 0, 0, false, true, true, "Mute", false },
        { "TOVRA on the calibrated preset", TovraToggle, 0, 0, 1, false, false, true, "TOVRA", true },
        { "TOVRA on the desk preset", TovraToggle, 0, 0, 2, false, false, true, "TOVRA", false },
        { "TOVRA on flat", TovraToggle, 0, 0, 0, true, true, true, "TOVRA", false },
        { "unknown function", 4, 0, 0, 1, true, true, false, "", false },
        { "unknown function 255", 255, 0, 0, 1, true, true, false, "", false },
    };

    for (const auto& c : cases)
    {
        const auto look = DescribeButton (c.function, c.storedVoice, c.activeVoice, c.activePreset, c.muted, c.dimmed, shortNames);
        EXPECT_EQ (look.hasLabel, c.hasLabel) << c.name;
        EXPECT_EQ (look.label, juce::String (c.label)) << c.name;
        EXPECT_EQ (look.lit, c.lit) << c.name;
    }
}

TEST (RemoteButtons, FunctionMenuOfACadrinPair)
{
    // Device code 137 with SelectVoice and stored voice 12: three function items, a separator and
    // the Voices submenu.
    const auto menu = BuildFunctionMenu (137, SelectVoice, 12);

    EXPECT_EQ (Texts (menu), juce::StringArray ({ "TOVRA Toggle", "Mute", "Dim", "--", "Voices" }));
    EXPECT_EQ (menu.children[0]->itemId, TovraItem);
    EXPECT_EQ (menu.children[1]->itemId, MuteItem);
    EXPECT_EQ (menu.children[2]->itemId, DimItem);

    // With a voice function stored, none of the three function items is ticked.
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE (menu.children[(size_t) i]->isTicked) << i;

    const auto* voicesMenu = Child (menu, "Voices");
    ASSERT_NE (voicesMenu, nullptr);
    // Ticked because the stored function is SelectVoice; the Mute case below shows Voices unticked
    // although a voice is stored.
    EXPECT_TRUE (voicesMenu->isTicked);
    EXPECT_EQ (voicesMenu->itemId, VoicesItem);
    EXPECT_EQ (Texts (*voicesMenu), juce::StringArray ({ "Vexa", "Comfort", "HF Presence", "Wide Dispersion", "--",
                                                         "Studio Monitors", "--", "Hi-Fi", "--", "Multimedia" }));
    // Voice items carry 1000 plus the voice number, so "Comfort" is voice 1 and id 1001.
    EXPECT_EQ (voicesMenu->children[1]->itemId, 1001);

    const auto* studio = Child (*voicesMenu, "Studio Monitors");
    ASSERT_NE (studio, nullptr);
    // Group and header ids (300, 301, and 101 for Hi-Fi) stay below 1000, where MapMenuId rejects
    // them.
    EXPECT_EQ (studio->itemId, 300);
    // The section header plus 20 more entries for this device code; the code 191 menu below has 16
    // children.
    ASSERT_EQ (studio->children.size(), 21u);
    EXPECT_TRUE (studio->children[0]->isSectionHeader);
    EXPECT_EQ (studio->children[0]->text, "Models based on");
    EXPECT_EQ (studio->children[0]->itemId, 301);
    EXPECT_EQ (studio->children[1]->text, "Small Alu-29");
    EXPECT_EQ (studio->children[1]->itemId, 1010);
    EXPECT_EQ (studio->children[3]->text, "Coaxial 3-Way");
    // Voice 12 ticks its own item and also ticks the group holding it.
    EXPECT_TRUE (studio->children[3]->isTicked) << "the stored voice 12";
    EXPECT_TRUE (studio->isTicked);

    const auto* hiFi = Child (*voicesMenu, "Hi-Fi");
    ASSERT_NE (hiFi, nullptr);
    EXPECT_EQ (Texts (*hiFi), juce::StringArray ({ "Models based on", "Hi-Fi BW Bookshelf 6", "Hi-Fi Coaxial", "Hi-Fi Floorstanding" }));
    EXPECT_EQ (hiFi->children[0]->itemId, 101);
    EXPECT_FALSE (hiFi->isTicked);

    const auto* multimedia = Child (*voicesMenu, "Multimedia");
    ASSERT_NE (multimedia, nullptr);
    EXPECT_EQ (Texts (*multimedia), juce::StringArray ({ "49 inch TV", "Portable BT Speaker", "Smartphone" }));
    // "49 inch TV" is voice 7 by its id; this group starts with no section header, unlike the
    // other two.
    EXPECT_EQ (multimedia->children[0]->itemId, 1007);
}

TEST (RemoteButtons, FunctionMenuTicksAndGroupsOfTheOtherFamilies)
{
    // A Gavet button on mute: only "Mute" ticked, no voice.
    const auto gavet = BuildFunctionMenu (191, Mute, 3);
    EXPECT_TRUE (gavet.children[1]->isTicked);
    EXPECT_FALSE (gavet.children[0]->isTicked);
    EXPECT_FALSE (gavet.children[2]->isTicked);
    const auto* gavetVoices = Child (gavet, "Voices");
    ASSERT_NE (gavetVoices, nullptr);
    EXPECT_FALSE (gavetVoices->isTicked);
    // Device code 191 has one top-level voice and a 16-entry studio group, but the same Hi-Fi list
    // as code 137.
    EXPECT_EQ (Texts (*gavetVoices), juce::StringArray ({ "Irvast", "--", "Studio Monitors", "--", "Hi-Fi", "--", "Multimedia" }));
    EXPECT_EQ (Submenu (*gavetVoices, "Studio Monitors").children.size(), 16u);
    EXPECT_EQ (Texts (Submenu (*gavetVoices, "Hi-Fi")),
               juce::StringArray ({ "Models based on", "Hi-Fi BW Bookshelf 6", "Hi-Fi Coaxial", "Hi-Fi Floorstanding" }));
    for (const auto& voice : Submenu (*gavetVoices, "Studio Monitors").children)
        EXPECT_FALSE (voice->isTicked);

    // A Dolvek button with voice 13 ("Hi-Fi Coaxial"): the voice and "Hi-Fi" ticked.
    const auto dolvek = BuildFunctionMenu (182, SelectVoice, 13);
    const auto* dolvekVoices = Child (dolvek, "Voices");
    ASSERT_NE (dolvekVoices, nullptr);
    const auto* hiFi = Child (*dolvekVoices, "Hi-Fi");
    ASSERT_NE (hiFi, nullptr);
    EXPECT_EQ (Texts (*hiFi), juce::StringArray ({ "Models based on", "Hi-Fi BW Bookshelf 6", "Hi-Fi Coaxial" }));
    EXPECT_TRUE (hiFi->isTicked);
    EXPECT_TRUE (hiFi->children[2]->isTicked);
    EXPECT_EQ (hiFi->children[2]->itemId, 1013);
    EXPECT_FALSE (Submenu (*dolvekVoices, "Studio Monitors").isTicked);
    EXPECT_EQ (Texts (Submenu (*dolvekVoices, "Multimedia")), juce::StringArray ({ "49 inch TV", "Portable BT Speaker", "Smartphone" }));

    // A top-level voice ticks itself only.
    const auto top = BuildFunctionMenu (137, SelectVoice, 1);
    const auto* topVoices = Child (top, "Voices");
    ASSERT_NE (topVoices, nullptr);
    // Asserted first so that indexing children[1] cannot run past the end.
    ASSERT_GT (topVoices->children.size(), 1u);
    EXPECT_TRUE (topVoices->children[1]->isTicked);
    for (const auto* group : { "Studio Monitors", "Hi-Fi", "Multimedia" })
        EXPECT_FALSE (Submenu (*topVoices, group).isTicked) << group;
}

TEST (RemoteButtons, MenuIdsMapToFunctions)
{
    struct Case
    {
        int id;
        bool valid;
        int function, voice;
    };

    // Ids 1, 2 and 3 give TovraToggle, Dim and Mute; 1000 to 1255 give SelectVoice with voice id
    // minus 1000, so 1029 is voice 29. Every other id is invalid, including 0, 4, negatives, 1256
    // and the group and header ids 100 to 301.
    const Case cases[] = {
        { 0, false, 0, -1 },   { 1, true, TovraToggle, -1 }, { 2, true, Dim, -1 },    { 3, true, Mute, -1 },
        { 4, false, 0, -1 },   { 50, false, 0, -1 },         { 100, false, 0, -1 },   { 101, false, 0, -1 },
        { 200, false, 0, -1 }, { 300, false, 0, -1 },        { 301, false, 0, -1 },   { 999, false, 0, -1 },
        { 1000, true, SelectVoice, 0 }, { 1005, true, SelectVoice, 5 }, { 1029, true, SelectVoice, 29 },
        { 1255, true, SelectVoice, 255 }, { 1256, false, 0, -1 }, { -1, false, 0, -1 },
    };

    for (const auto& c : cases)
    {
        const auto assignment = MapMenuId (c.id);
        EXPECT_EQ (assignment.valid, c.valid) << c.id;

        // Function and voice are compared only for valid ids; the 0 and -1 in invalid rows are
        // never checked.
        if (c.valid)
        {
            EXPECT_EQ (assignment.function, c.function) << c.id;
            EXPECT_EQ (assignment.voice, c.voice) << c.id;
        }
    }
}
