/*
 * Controls the top bar panel. InitView loads its layout. Each setter finds a widget by id through
 * the panel's builder and changes it, doing nothing when the panel is not built, when the id is
 * absent or, for the alert, when the widget is not a lambda button. A command-click on the logo
 * opens a one-item menu through showMenu, and choosing that item exports the support log.
 */
#include "Calyra_TopBarController.h"

#include <DDBGLogger/DDBGLogger.h>
#include <LambdaButton.h>

namespace Corvane::Products::Calyra::Controllers
{

TopBar::TopBar()
{
    // JUCE 7.0.5's synchronous show() runs a nested modal loop, which is what the logo's menu wants.
    showMenu = [] (juce::PopupMenu& menu) { return menu.show(); };
}

TopBar::~TopBar() = default;

void TopBar::InitView()
{
    DDBG ("Initialising TopBar View");
    LoadLayout ("TopBarPanel.xml");
}

void TopBar::RefreshView()
{
    DDBG ("Refreshing TopBar View");
}

juce::Component* TopBar::Find (const char* id) const
{
    return GetBuilder() != nullptr ? GetBuilder()->FindComponent (id) : nullptr;
}

void TopBar::SetAlertAction (std::function<void()> action)
{
    // The action is moved into the click handler; an empty one makes the click do nothing.
    if (auto* alert = dynamic_cast<Plexa::LambdaButton*> (Find ("Alert")))
        alert->SetClickedFunction ([action = std::move (action)] (Plexa::LambdaButton*) { if (action) action(); });
}

void TopBar::SetAlertVisible (bool shouldBeVisible)
{
    if (auto* alert = dynamic_cast<Plexa::LambdaButton*> (Find ("Alert")))
        alert->setVisible (shouldBeVisible);
}

void TopBar::SetSettingsButtonEnabled (bool shouldBeEnabled)
{
    if (auto* settings = Find ("Settings"))
        settings->setEnabled (shouldBeEnabled);
}

void TopBar::SetMiniViewButtonEnabled (bool shouldBeEnabled)
{
    if (auto* miniView = Find ("TopBarMiniViewButton"))
        miniView->setEnabled (shouldBeEnabled);
}

void TopBar::WidgetValueChanged (juce::Identifier widgetId, juce::Component*, juce::var newValue)
{
    LogWidgetValue ("TopBar: Received WidgetValueChanged: ", widgetId, newValue);

    // The state recorded with the click, not a fresh look at the keyboard.
    if (widgetId != juce::Identifier ("NewCorvaneLogo") || ! juce::ModifierKeys::currentModifiers.isCommandDown())
        return;

    DDBG ("Logo with command pressed!");

    juce::PopupMenu menu;
    menu.addItem (1, "Export Support Log");

    // A cleared showMenu skips the menu. Any result but item 1, including 0 for a dismissed menu,
    // exports nothing, and so does a missing logger instance.
    if (showMenu != nullptr && showMenu (menu) == 1)
    {
        DDBG ("Exporting Support Log!");

        if (auto* logger = DDBGLogger::Logger::getInstance())
            logger->ExportSupportLogs();
    }
}

} // namespace Corvane::Products::Calyra::Controllers
