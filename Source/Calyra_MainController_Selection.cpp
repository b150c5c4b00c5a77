// The speaker and voice menus, what a choice does, and the speaker buttons' captions.

#include "Calyra_MainController.h"

#include "Calyra_AppStateIds.h"
#include "Calyra_FirmwareRules.h"
#include "Calyra_UserSettings.h"
#include "Calyra_VoiceMenu.h"

#include <DDBGLogger/DDBGLogger.h>

#include <algorithm>

namespace Corvane::Products::Calyra::Controllers
{

// When pickMenuItem is set, it picks the item at once instead of a popup, and the callback gets
// its answer straight away.
void Main::ShowMenuTree (juce::Component* target, const PopupMenuRecord& root, const std::function<void (int)>& callback)
{
    if (pickMenuItem != nullptr)
    {
        const auto chosen = pickMenuItem (target, root);

        if (callback != nullptr)
            callback (chosen);

        return;
    }

    Controllers::ShowMenuTree (target, root, callback);
}

//==============================================================================
juce::String Main::GetSpeakerNamePrefix (const HW::DeviceInfo& device)
{
    const juce::String productName (HW::GetProductName (device.deviceCode));
    // The prefix is left out when the product name already contains it, so the name never carries
    // it twice.
    return productName.contains ("Brisa ") ? juce::String() : juce::String ("Brisa ");
}

juce::String Main::GetSpeakerDescription (const HW::DeviceInfo& device)
{
    return GetSpeakerNamePrefix (device) + HW::GetProductName (device.deviceCode) + ", SN: " + juce::String (device.serialNumber);
}

void Main::ShowSpeakerSelectionPopupMenu (Plexa::LambdaButton* button, juce::Identifier side)
{
    const auto& other = side == AppStateIds::CurrentDeviceL ? AppStateIds::CurrentDeviceR : AppStateIds::CurrentDeviceL;
    const auto thisSpeaker = GetSideDevice (side);
    const auto otherSpeaker = GetSideDevice (other);

    // The entries in menu-id order.
    const auto& entries = deviceManager->GetSpeakerMenuItems();
    // Copied and sorted by id, so the menu lists its entries in ascending id order.
    std::vector<std::pair<std::int32_t, HW::DeviceInfo>> ordered (entries.begin(), entries.end());
    std::sort (ordered.begin(), ordered.end(), [] (const auto& a, const auto& b) { return a.first < b.first; });

    PopupMenuRecord root;

    for (const auto& [id, device] : ordered)
    {
        // Id 1 is always the "None" entry, whatever device it maps to.
        if (id == 1)
        {
            root.AddChild ({ "None", 1 });
            continue;
        }

        // The speaker on the other side is left out, so one speaker cannot be chosen for both
        // sides.
        if (! device.IsValid() || device == otherSpeaker)
            continue;

        auto text = GetSpeakerDescription (device);

        if (IsFirmwareUpdateRequired (device))
            text += " (FW update needed)";

        auto& item = root.AddChild ({ text, id });
        item.isTicked = device == thisSpeaker;
        // Enabled only when the other side is empty (device code 0) or of the same model. For
        // example, with a model X on the other side, only model X speakers can be picked.
        item.isEnabled = otherSpeaker.deviceCode == 0 || otherSpeaker.deviceCode == device.deviceCode;
    }

    ShowMenuTree (button, root, [this, side] (int chosen) { ApplySpeakerSelection (side, chosen); });
}

void Main::ApplySpeakerSelection (juce::Identifier side, int chosenId)
{
    // 0 means the menu was cancelled.
    if (chosenId == 0)
        return;

    // Any real choice clears a FailureMode alert, even before the id is looked up.
    if (auto* appState = dynamic_cast<Models::AppState*> (GetModel()); appState != nullptr && appState->currentAlertType == Windows::FailureMode)
        SetTopBarAlert (Windows::NoAlert);

    const auto& entries = deviceManager->GetSpeakerMenuItems();
    const auto entry = entries.find (chosenId);

    if (entry == entries.end())
        return;

    const auto device = entry->second;

    // "None" removes the side's current device and clears its user setting. ConnectSpeaker still
    // runs afterwards with the None entry's device.
    if (chosenId == 1)
    {
        if (GetSideDevice (side).IsValid())
            deviceManager->GetCurrentDevices().erase (DeviceManager::SideKey (side));

        Models::SetUserSetting (side, {});
    }

    deviceManager->ConnectSpeaker (side, device, forceFirmwareUpdate);
}

void Main::UpdateSpeakerSelectionButton (Plexa::LambdaButton* button, juce::Identifier side)
{
    if (button == nullptr)
        return;

    const auto speaker = GetSideDevice (side);
    juce::String caption;

    if (speaker.IsValid())
    {
        caption = GetSpeakerNamePrefix (speaker) + HW::GetProductName (speaker.deviceCode);
        button->setTooltip (GetSpeakerDescription (speaker));
    }
    else
    {
        // With no speaker, the caption asks for one and the tooltip is cleared.
        caption = side == AppStateIds::CurrentDeviceL ? "Select L speaker" : "Select R speaker";
        button->setTooltip ({});
    }

    if (auto* panelBuilder = GetBuilder())
    {
        auto painter = panelBuilder->GetProperty (button->getComponentID(), "LambdaButtonTextPainter");

        if (painter.isValid())
            painter.setProperty ("Text", caption, nullptr);
    }

    button->repaint();
}

//==============================================================================
void Main::ShowVoiceSelectionPopupMenu (Plexa::LambdaButton* button)
{
    // The left speaker leads and the right is the fallback, as in the remote button menu.
    auto speaker = GetSideDevice (AppStateIds::CurrentDeviceL);

    if (! speaker.IsValid())
        speaker = GetSideDevice (AppStateIds::CurrentDeviceR);

    if (! speaker.IsValid())
        return;

    auto currentVoice = -1;

    // A speaker of no family gets no menu.
    if (! HW::WithFamily (speaker.deviceCode, [&] (auto family)
        {
            currentVoice = deviceManager->GetCurrentSettings<decltype (family)> (speaker).active_voice;
        }))
        return;

    PopupMenuRecord root;
    AddVoiceGroups (root, speaker.deviceCode, currentVoice, 1);

    ShowMenuTree (button, root, [this] (int chosen) { ChangeActiveVoice (chosen); });
}

void Main::ChangeActiveVoice (int chosenId)
{
    // Menu ids are one above the voice number, so id 1 is voice 0. A cancel (0) gives -1 and is
    // ignored.
    const auto voice = chosenId - 1;

    if (voice < 0)
        return;

    DDBG ("Changing active voice to " + juce::String (voice));

    const auto left = GetSideDevice (AppStateIds::CurrentDeviceL);
    const auto right = GetSideDevice (AppStateIds::CurrentDeviceR);

    // Both speakers get the same voice number, each through its own family's manager.
    for (const auto& speaker : { left, right })
    {
        if (! speaker.IsValid())
            continue;

        HW::WithFamily (speaker.deviceCode, [&] (auto family)
        {
            using Family = decltype (family);
            auto settings = deviceManager->GetCurrentSettings<Family> (speaker);
            settings.active_voice = static_cast<std::uint8_t> (voice);

            if (auto* manager = ManagerOf<Family>())
                manager->TriggerSetGlobalSettings (speaker, settings);
        });
    }

    auto* appState = dynamic_cast<Models::AppState*> (GetModel());

    // The alert check runs only while a ControlsMisalignment alert shows and both sides hold a
    // speaker.
    if (appState == nullptr || appState->currentAlertType != Windows::ControlsMisalignment || ! left.IsValid() || ! right.IsValid())
        return;

    // As the two new settings: the alert goes when the remote buttons agree as well.
    HW::WithPairFamily (left.deviceCode, right.deviceCode, [&] (auto family)
    {
        using Family = decltype (family);
        // The current settings are re-read and given the new voice, as just pushed, and then
        // compared.
        auto a = deviceManager->GetCurrentSettings<Family> (left);
        auto b = deviceManager->GetCurrentSettings<Family> (right);
        a.active_voice = b.active_voice = static_cast<std::uint8_t> (voice);

        if (HW::AreControlsEqual (a, b))
            SetTopBarAlert (Windows::NoAlert);
    });
}

} // namespace Corvane::Products::Calyra::Controllers
