#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace Corvane::Products::Calyra
{

/**
    One node of a popup menu described as a tree: an item, a separator, a sub-menu (a node with
    text and children) or an unnamed group (children without text, flattened into its menu).
    A node owns its children.
*/
struct PopupMenuRecord
{
    PopupMenuRecord() = default;
    PopupMenuRecord (juce::String itemText, int id, bool separator = false);

    /** Appends a child and returns it. */
    PopupMenuRecord& AddChild (PopupMenuRecord child);

    static PopupMenuRecord Separator()   { return { {}, 0, true }; }

    juce::String text;
    int itemId = 0;
    bool isSeparator = false;
    bool isTicked = false;
    bool isEnabled = true;
    bool isSectionHeader = false;
    std::vector<std::unique_ptr<PopupMenuRecord>> children;
};

/** The text colour of a disabled item. */
inline const juce::Colour disabledMenuItemColour { 0x4ce6e6e6 };

/** Adds the node and its subtree to the menu. */
void BuildPopupMenu (juce::PopupMenu& menu, const PopupMenuRecord& node);

} // namespace Corvane::Products::Calyra
