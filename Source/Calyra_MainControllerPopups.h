#pragma once

#include "Calyra_ModalConnectionComponent.h"
#include "Calyra_PopupMenuRecord.h"

#include <functional>
#include <memory>

namespace Corvane::Products::Calyra
{
namespace Models { class Base; }

namespace Controllers
{

// The main controller's popups, as free functions its members call.

/** Shows the connection popup for a new speaker in the view: replaces (and deletes) the popup
    held, registers the listener, and places it at 810, 500 (300 by 170), always on top. Does
    nothing when the model is not the application-state model. */
void ShowDeviceConnectedModal (std::unique_ptr<Widgets::ModalConnectionComponent>& connectionPopup,
                               Models::Base* model, juce::Component* view,
                               Widgets::ModalConnectionComponent::Listener* listener,
                               const HW::DeviceInfo& device);

/** Shows the menu tree at the target and waits until it closes, then calls the callback once with
    the chosen item's id, or 0 when the menu was dismissed. */
void ShowMenuTree (juce::Component* target, const PopupMenuRecord& root, const std::function<void (int)>& callback);

/** Hands the window to the modal-window collector at or above the view (the view itself first),
    which shows it centred over the view and owns it from then on. Without a collector the window is
    deleted here and null returned, so no window is left unowned. */
juce::Component* ShowInModalCollector (std::unique_ptr<juce::Component> window, juce::Component* view);

/** Takes the window out of the modal-window collector at or above the view, which deletes it;
    its close callback does not run. */
void RemoveFromModalCollector (juce::Component* window, juce::Component* view);

template <typename Window>
Window* ShowInModalCollector (std::unique_ptr<Window> window, juce::Component* view)
{
    auto* raw = window.get();
    return ShowInModalCollector (std::unique_ptr<juce::Component> (std::move (window)), view) != nullptr ? raw : nullptr;
}

/** The panel document of the connection popup. */
inline const juce::String deviceConnectedPanel { "DeviceConnected.xml" };

} // namespace Controllers
} // namespace Corvane::Products::Calyra
