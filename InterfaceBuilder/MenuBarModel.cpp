/*
 * Builds the File and Edit menus from command ids of the owned command manager, plus a Recent
 * sub-menu filled from the shared recent-files list. menuItemSelected maps a selected id back to a
 * position in that list and ignores ids outside the Recent range.
 */
#include "MenuBarModel.h"

#include "CommandIds.h"
#include "CommonData.h"

namespace Corvane::InterfaceBuilder
{

MenuBarModel::MenuBarModel (ApplicationInterface* applicationToUse)
    : application (applicationToUse)
{
    // Watching the manager rebuilds the menus when command states change. The destructor stops
    // watching before the manager is destroyed.
    setApplicationCommandManagerToWatch (&commandManager);
}

MenuBarModel::~MenuBarModel()
{
    setApplicationCommandManagerToWatch (nullptr);
}

juce::StringArray MenuBarModel::getMenuBarNames()
{
    return { "File", "Edit" };
}

juce::PopupMenu MenuBarModel::getMenuForIndex (int topLevelMenuIndex, const juce::String&)
{
    juce::PopupMenu menu;
    auto* commands = &commandManager;

    if (topLevelMenuIndex == 0)
    {
        menu.addCommandItem (commands, CommandIds::newDocument);
        menu.addCommandItem (commands, CommandIds::open);

        juce::PopupMenu recent;
        CommonData::getInstance()->GetRecentFiles()->createPopupMenuItems (recent, recentItemBase, true, true);
        menu.addSubMenu ("Recent", recent);

        menu.addCommandItem (commands, CommandIds::save);
        menu.addCommandItem (commands, CommandIds::saveAs);
        menu.addSeparator();
        menu.addCommandItem (commands, CommandIds::preferences);
        menu.addSeparator();
        menu.addCommandItem (commands, CommandIds::runTest);
    }
    else if (topLevelMenuIndex == 1)
    {
        menu.addCommandItem (commands, CommandIds::undo);
        menu.addCommandItem (commands, CommandIds::redo);
        menu.addSeparator();
        menu.addCommandItem (commands, CommandIds::deleteSelected);
        menu.addSeparator();
        menu.addCommandItem (commands, CommandIds::copy);
        menu.addCommandItem (commands, CommandIds::paste);
        menu.addSeparator();
        menu.addCommandItem (commands, CommandIds::addCustomProperty);
        menu.addSeparator();
        menu.addCommandItem (commands, CommandIds::showInspector);
        menu.addCommandItem (commands, CommandIds::showHexConverter);
    }

    return menu;
}

void MenuBarModel::menuItemSelected (int menuItemID, int)
{
    // Example: id recentItemBase + 3 gives position 3, the fourth recent file. Command ids below
    // the base give a negative position and are ignored.
    const auto position = menuItemID - recentItemBase;

    if (position < 0 || position >= maxRecentItems)
        return;

    auto* recent = CommonData::getInstance()->GetRecentFiles();

    // The list may hold fewer files than the id range allows.
    if (position < recent->getNumFiles())
        application->OpenDocument (recent->getFile (position));
}

} // namespace Corvane::InterfaceBuilder
