/*
 * Helper functions the main controller uses to put popups on screen. The connection popup is added
 * straight into the view as a child component. A menu is built from a record tree, shown, and its
 * result is passed to a callback. Every other window goes to a modal-window collector found at the
 * view or among its parents. Showing and removing both find that collector through
 * FindModalCollector, so a window should be removed through a view that reaches the collector it
 * was shown in.
 */
#include "Calyra_MainControllerPopups.h"

#include "Calyra_AppState.h"

#include <DDBGLogger/DDBGLogger.h>
#include <ModalWindowCollector.h>

namespace Corvane::Products::Calyra::Controllers
{

void ShowDeviceConnectedModal (std::unique_ptr<Widgets::ModalConnectionComponent>& connectionPopup,
                               Models::Base* model, juce::Component* view,
                               Widgets::ModalConnectionComponent::Listener* listener,
                               const HW::DeviceInfo& device)
{
    auto* appState = dynamic_cast<Models::AppState*> (model);

    if (appState == nullptr)
        return;

    // Assigning to the caller's pointer destroys any popup it already held, so at most one
    // connection popup exists per pointer.
    connectionPopup = std::make_unique<Widgets::ModalConnectionComponent> (device, *appState, deviceConnectedPanel);
    connectionPopup->AddListener (listener);
    connectionPopup->setVisible (true);

    if (view != nullptr)
        view->addChildComponent (connectionPopup.get());

    // The size and position are fixed in the parent's coordinates, whatever the view's size.
    connectionPopup->setBounds (810, 500, 300, 170);
    connectionPopup->setAlwaysOnTop (true);
}

void ShowMenuTree (juce::Component* target, const PopupMenuRecord& root, const std::function<void (int)>& callback)
{
    juce::PopupMenu menu;
    BuildPopupMenu (menu, root);

    // The result is the chosen item's id, or 0 when the menu is dismissed, and the callback gets
    // it either way.
    const auto chosen = menu.showAt (target);

    if (callback != nullptr)
        callback (chosen);
}

namespace
{
    Plexa::ModalWindowCollector* FindModalCollector (juce::Component* view)
    {
        auto* collector = dynamic_cast<Plexa::ModalWindowCollector*> (view);

        // The view itself is checked first, so a view that is a collector never searches its
        // parents.
        if (collector == nullptr && view != nullptr)
            collector = Plexa::ModalWindowCollector::FindInParents (view);

        return collector;
    }
} // namespace

juce::Component* ShowInModalCollector (std::unique_ptr<juce::Component> window, juce::Component* view)
{
    auto* collector = FindModalCollector (view);

    // On this path the unique_ptr still owns the window, so returning deletes it.
    if (collector == nullptr || window == nullptr)
    {
        DDBG ("Main: ERROR: no modal-window collector at or above the main view, window not shown");
        return nullptr;
    }

    // Ownership leaves the unique_ptr before the collector takes the window; the collector owns it
    // from here.
    auto* shown = window.release();
    collector->AddModalWindow (shown, view);
    return shown;
}

void RemoveFromModalCollector (juce::Component* window, juce::Component* view)
{
    if (auto* collector = FindModalCollector (view))
        collector->RemoveModalWindow (window);
}

} // namespace Corvane::Products::Calyra::Controllers
