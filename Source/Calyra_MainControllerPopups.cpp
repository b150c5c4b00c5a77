#include "Calyra_MainControllerPopups.h"

#include "Calyra_AppState.h"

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

    connectionPopup = std::make_unique<Widgets::ModalConnectionComponent> (device, *appState, deviceConnectedPanel);
    connectionPopup->AddListener (listener);
    connectionPopup->setVisible (true);

    if (view != nullptr)
        view->addChildComponent (connectionPopup.get());

    connectionPopup->setBounds (810, 500, 300, 170);
    connectionPopup->setAlwaysOnTop (true);
}

void ShowMenuTree (juce::Component* target, const PopupMenuRecord& root, const std::function<void (int)>& callback)
{
    juce::PopupMenu menu;
    BuildPopupMenu (menu, root);

    const auto chosen = menu.showAt (target);

    if (callback != nullptr)
        callback (chosen);
}

} // namespace Corvane::Products::Calyra::Controllers
