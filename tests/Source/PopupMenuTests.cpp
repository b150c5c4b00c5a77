/*
 * Checks that BuildPopupMenu turns a PopupMenuRecord tree into a juce::PopupMenu, and that
 * ShowMenuTree reports a dismissed menu as result 0. The first test builds one tree with a plain
 * item, a header, a separator, a disabled item, a ticked item, a sub-menu, an unnamed group and an
 * empty leaf. It reads the built menu back through Read into flat Entry values and compares them
 * by position. The second test puts a component on the desktop and schedules a delayed dismissal.
 * It then expects the callback to have received exactly one value, 0.
 */
#include "JuceTestSupport.h"

#include <Calyra_MainControllerPopups.h>
#include <Calyra_PopupMenuRecord.h>

#include <memory>

using namespace Corvane::Products::Calyra;

namespace
{
// The fields of one juce::PopupMenu::Item that the tests compare; subMenu only records whether a
// sub-menu exists, and its contents are read separately.
struct Entry
{
    juce::String text;
    int id;
    bool separator, ticked, enabled, header, subMenu;
    juce::Colour colour;
};

// Walks the top level only, since the iterator is built without recursive search, so items inside
// a sub-menu never appear in the result.
std::vector<Entry> Read (const juce::PopupMenu& menu)
{
    std::vector<Entry> entries;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        entries.push_back ({ item.text, item.itemID, item.isSeparator, item.isTicked, item.isEnabled,
                             item.isSectionHeader, item.subMenu != nullptr, item.colour });
    }

    return entries;
}
} // namespace

// The root has eight children but seven entries are expected: the unnamed group contributes only
// its child "Grouped", and the empty leaf with id 30 contributes nothing.
TEST (PopupMenuRecord, TreesBecomeMenus)
{
    PopupMenuRecord root;
    root.AddChild ({ "None", 1 });
    auto& header = root.AddChild ({ "Speakers", 2 });
    header.isSectionHeader = true;
    root.AddChild (PopupMenuRecord::Separator());
    auto& disabled = root.AddChild ({ "Greyed", 3 });
    disabled.isEnabled = false;
    auto& ticked = root.AddChild ({ "Chosen", 4 });
    ticked.isTicked = true;

    // Although it is given id 99, this parent record is expected to become a sub-menu item with id
    // 0 that still carries its ticked flag.
    auto& voices = root.AddChild ({ "Voices", 99 });
    voices.isTicked = true;
    voices.AddChild ({ "Vexa", 10 });
    voices.AddChild ({ "Comfort", 11 });

    // An unnamed group is flattened into its menu; an empty leaf adds nothing.
    auto& group = root.AddChild ({});
    group.AddChild ({ "Grouped", 20 });
    root.AddChild ({ "", 30 });

    juce::PopupMenu menu;
    BuildPopupMenu (menu, root);
    const auto entries = Read (menu);
    // ASSERT rather than EXPECT, so the indexed reads below never run past the end of the vector.
    ASSERT_EQ (entries.size(), 7u);

    EXPECT_EQ (entries[0].text, "None");
    EXPECT_EQ (entries[0].id, 1);
    EXPECT_TRUE (entries[0].enabled);
    EXPECT_EQ (entries[0].colour, juce::Colour());

    EXPECT_TRUE (entries[1].header);
    EXPECT_TRUE (entries[2].separator);

    EXPECT_EQ (entries[3].text, "Greyed");
    EXPECT_FALSE (entries[3].enabled);
    // Only the disabled entry is expected to carry this explicit colour; the enabled "None" keeps
    // the default juce::Colour().
    EXPECT_EQ (entries[3].colour, juce::Colour ((juce::uint8) 0xe6, (juce::uint8) 0xe6, (juce::uint8) 0xe6, (juce::uint8) 0x4c));

    EXPECT_TRUE (entries[4].ticked);

    EXPECT_EQ (entries[5].text, "Voices");
    EXPECT_TRUE (entries[5].subMenu);
    EXPECT_TRUE (entries[5].ticked);
    EXPECT_EQ (entries[5].id, 0) << "a sub-menu has no result id";

    EXPECT_EQ (entries[6].text, "Grouped");
    EXPECT_EQ (entries[6].id, 20);

    // The sub-menu holds its children in order.
    juce::PopupMenu::MenuItemIterator it (menu);
    // Six calls of next() leave the iterator on index 5, the "Voices" entry, whose subMenu pointer
    // is then read directly.
    for (int i = 0; i <= 5; ++i)
        it.next();
    const auto sub = Read (*it.getItem().subMenu);
    ASSERT_EQ (sub.size(), 2u);
    EXPECT_EQ (sub[0].text, "Vexa");
    EXPECT_EQ (sub[1].id, 11);

    // A root with empty text and three children: three top-level entries.
    PopupMenuRecord three;
    three.AddChild ({ "a", 1 });
    three.AddChild ({ "b", 2 });
    three.AddChild ({ "c", 3 });
    juce::PopupMenu flat;
    // The root's own empty text adds no entry, so only its three children reach the top level.
    BuildPopupMenu (flat, three);
    EXPECT_EQ (Read (flat).size(), 3u);
}

TEST (PopupMenuRecord, ADismissedMenuGivesZero)
{
    juce::Component target;
    target.setBounds (100, 100, 50, 20);
    // Puts the target on the desktop so the menu has an on-screen component to open against.
    target.addToDesktop (0);
    target.setVisible (true);

    PopupMenuRecord root;
    root.AddChild ({ "One", 1 });

    // The delayed call owns its timer until it runs: wait for it, or the timer outlives the test.
    auto dismissed = std::make_shared<bool> (false);
    // The 200 ms delay lets the menu open before dismissAllActiveMenus closes it; the flag lives
    // in a shared_ptr, so the lambda keeps it alive whenever it runs.
    juce::Timer::callAfterDelay (200, [dismissed] {
        *dismissed = true;
        juce::PopupMenu::dismissAllActiveMenus();
    });

    std::vector<int> results;
    // The result is checked right after this call without pumping messages, so the callback must
    // already have run by the time ShowMenuTree returns.
    Controllers::ShowMenuTree (&target, root, [&] (int chosen) { results.push_back (chosen); });
    EXPECT_EQ (results, std::vector<int> { 0 });
    EXPECT_TRUE (calyra::testing::PumpMessagesUntil ([&] { return *dismissed; }));
}
