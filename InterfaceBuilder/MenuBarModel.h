#pragma once

#include "ApplicationInterface.h"

namespace Corvane::InterfaceBuilder
{

/**
    The "File" and "Edit" menus shared by every document window. Owns the editor's command
    manager and watches it, so the menus follow the commands' states. Message thread only.
*/
class MenuBarModel : public juce::MenuBarModel
{
public:
    /** Item ids of the "Recent" sub-menu: 8198 + position in the recent list. */
    static constexpr int recentItemBase = 0x2006;
    static constexpr int maxRecentItems = 100;

    explicit MenuBarModel (ApplicationInterface* application);
    ~MenuBarModel() override;

    juce::ApplicationCommandManager& GetCommandManager() noexcept   { return commandManager; }

    juce::StringArray getMenuBarNames() override;
    juce::PopupMenu getMenuForIndex (int topLevelMenuIndex, const juce::String& menuName) override;
    void menuItemSelected (int menuItemID, int topLevelMenuIndex) override;

private:
    ApplicationInterface* application;
    juce::ApplicationCommandManager commandManager;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MenuBarModel)
};

} // namespace Corvane::InterfaceBuilder
