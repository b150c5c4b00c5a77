/*
 * Turns a tree of PopupMenuRecord nodes into a juce::PopupMenu. Records are built first with
 * AddChild, and then BuildPopupMenu walks them depth first. In child order it adds separators,
 * sub-menus, flattened unnamed groups and plain items.
 */
#include "Calyra_PopupMenuRecord.h"

namespace Corvane::Products::Calyra
{

// A separator drops the text and id it was given, so it never carries an item id.
PopupMenuRecord::PopupMenuRecord (juce::String itemText, int id, bool separator)
    : text (separator ? juce::String() : std::move (itemText)),
      itemId (separator ? 0 : id),
      isSeparator (separator)
{
}

PopupMenuRecord& PopupMenuRecord::AddChild (PopupMenuRecord child)
{
    children.push_back (std::make_unique<PopupMenuRecord> (std::move (child)));
    // Each child sits behind its own unique_ptr, so a later push_back moves only pointers and the
    // returned reference stays valid while the parent lives.
    return *children.back();
}

void BuildPopupMenu (juce::PopupMenu& menu, const PopupMenuRecord& node)
{
    if (node.isSeparator)
    {
        menu.addSeparator();
        return;
    }

    if (! node.children.empty())
    {
        // Children without text are added straight into this menu rather than under a sub-menu.
        if (node.text.isEmpty())
        {
            for (const auto& child : node.children)
                BuildPopupMenu (menu, *child);

            return;
        }

        juce::PopupMenu subMenu;

        for (const auto& child : node.children)
            BuildPopupMenu (subMenu, *child);

        menu.addSubMenu (node.text, subMenu, node.isEnabled, nullptr, node.isTicked, 0);
        return;
    }

    // A childless node without text adds nothing.
    if (node.text.isEmpty())
        return;

    juce::PopupMenu::Item item (node.text);
    item.itemID = node.itemId;
    item.isTicked = node.isTicked;
    item.isSectionHeader = node.isSectionHeader;
    item.isEnabled = node.isEnabled;

    if (! node.isEnabled)
        item.colour = disabledMenuItemColour;

    menu.addItem (std::move (item));
}

} // namespace Corvane::Products::Calyra
