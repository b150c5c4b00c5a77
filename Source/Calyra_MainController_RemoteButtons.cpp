// The remote-control buttons of the main panel: labelled and lit from the speakers' settings,
// clicked to perform their function, and given a function by a right-click menu; and the voice
// button's caption.

#include "Calyra_MainController.h"

#include "Calyra_AppStateIds.h"
#include "Calyra_RemoteButtonFunctions.h"

#include <DDBGLogger/DDBGLogger.h>

namespace Corvane::Products::Calyra::Controllers
{

namespace
{
    const juce::String remoteButtonPrefix { "RemoteButton" };
    const juce::String remoteLabelPrefix { "RemoteFuncLabel" };
    const juce::String textPainter { "LambdaButtonTextPainter" };
    const juce::Identifier textProperty { "Text" };

    constexpr int buttonCount = 4;

    juce::String NumberedId (const juce::String& prefix, int index)
    {
        return prefix + juce::String (index + 1);
    }

    using Finder = std::function<juce::Component* (const juce::String&)>;

    /** Labels and lights the four buttons from one speaker's settings of the family, and its mute
        and dim state as the model holds it. */
    template <typename Family>
    void ShowRemoteFunctions (const Finder& find, Models::Base* model, const HW::DeviceInfo& device,
                              const typename Family::Settings* settingsOrNull, const juce::Image& litImage,
                              const juce::Image& unlitImage)
    {
        if (settingsOrNull == nullptr)
            return;

        const auto& settings = *settingsOrNull;
        const auto* appState = dynamic_cast<Models::AppState*> (model);
        const auto known = appState != nullptr && device.IsValid();
        const auto muted = known && appState->GetMuteState (device);
        const auto dimmed = known && appState->GetDimState (device);
        const auto shortNames = FamilyDeviceManager<Family>::GetVoiceNames (true);

        for (int index = 0; index < buttonCount; ++index)
        {
            auto* label = dynamic_cast<juce::Label*> (find (NumberedId (remoteLabelPrefix, index)));

            if (label == nullptr)
                continue;

            const auto i = static_cast<size_t> (index);
            const auto look = RemoteButtons::DescribeButton (settings.remote_function_button[i], settings.remote_voice_button[i],
                                                             settings.active_voice, settings.active_preset, muted, dimmed,
                                                             shortNames);

            if (look.hasLabel)
                label->setText (look.label, juce::dontSendNotification);

            if (auto* button = dynamic_cast<juce::ImageButton*> (find (NumberedId (remoteButtonPrefix, index))))
            {
                const auto& image = look.lit ? litImage : unlitImage;
                button->setImages (false, true, true, image, 1.0f, {}, image, 1.0f, {}, image, 1.0f, {}, 0.7f);
                button->setToggleState (look.lit, juce::dontSendNotification);
            }
        }
    }

    /** The toggle that a remote function performs on a speaker and, when valid, a second one. */
    void PerformToggle (DeviceManager& deviceManager, int function, const HW::DeviceInfo& first, const HW::DeviceInfo& second)
    {
        switch (function)
        {
            case RemoteButtons::TovraToggle:  deviceManager.ToggleCalibrationPreset (first, second); break;
            case RemoteButtons::Mute:         deviceManager.ToggleMute (first, second); break;
            case RemoteButtons::Dim:          deviceManager.ToggleDim (first, second); break;
            default:                          break;
        }
    }
} // namespace

//==============================================================================
std::optional<int> Main::RemoteButtonNumber (const juce::String& widgetId)
{
    if (! widgetId.startsWith (remoteButtonPrefix))
        return std::nullopt;

    return widgetId.substring (remoteButtonPrefix.length()).getIntValue();
}

void Main::RemoteButtonPressed (int buttonIndex)
{
    DDBG ("Pressed remote button " + juce::String (buttonIndex));

    if (dynamic_cast<Models::AppState*> (GetModel()) == nullptr || buttonIndex < 0 || buttonIndex >= buttonCount)
        return;

    const auto left = GetSideDevice (AppStateIds::CurrentDeviceL);
    const auto right = GetSideDevice (AppStateIds::CurrentDeviceR);

    if (dynamic_cast<juce::ImageButton*> (FindWidget (NumberedId (remoteButtonPrefix, buttonIndex))) == nullptr)
        return;

    // The pair's family serves both speakers; a record never goes to a speaker of another family.
    HW::WithPairFamily (left.deviceCode, right.deviceCode, [&] (auto family)
    {
        using Family = decltype (family);
        auto* manager = deviceManager->GetFamilyManager (family);
        auto leftSettings = deviceManager->GetCurrentSettings<Family> (left);
        auto rightSettings = deviceManager->GetCurrentSettings<Family> (right);
        const auto i = static_cast<size_t> (buttonIndex);

        if (left.IsValid())
        {
            if (leftSettings.remote_function_button[i] != RemoteButtons::SelectVoice)
            {
                PerformToggle (*deviceManager, leftSettings.remote_function_button[i], left, right);
            }
            else if (Family::Owns (left.deviceCode))
            {
                leftSettings.active_voice = leftSettings.remote_voice_button[i];
                manager->TriggerSetGlobalSettings (left, leftSettings);
            }
        }

        if (! right.IsValid())
            return;

        if (rightSettings.remote_function_button[i] != RemoteButtons::SelectVoice)
        {
            // With a left speaker its function has toggled both already.
            if (! left.IsValid())
                PerformToggle (*deviceManager, rightSettings.remote_function_button[i], right, {});

            return;
        }

        if (! Family::Owns (right.deviceCode))
            return;

        rightSettings.active_voice = rightSettings.remote_voice_button[i];
        manager->TriggerSetGlobalSettings (right, rightSettings);

        if (left.IsValid() && Models::CurrentAlertType (GetModel()) == Windows::ControlsMisalignment
            && HW::AreControlsEqual (leftSettings, rightSettings))
            SetTopBarAlert (Windows::NoAlert);
    });
}

void Main::ShowRemoteButtonFunctionSelectionMenu (int buttonIndex)
{
    DDBG ("Creating functions popup menu for RemoteButton " + juce::String (buttonIndex));

    if (buttonIndex < 0 || buttonIndex >= buttonCount)
        return;

    auto* label = FindWidget (NumberedId (remoteLabelPrefix, buttonIndex));
    const juce::Component::SafePointer<juce::Component> button (FindWidget (NumberedId (remoteButtonPrefix, buttonIndex)));
    const auto left = GetSideDevice (AppStateIds::CurrentDeviceL);
    const auto right = GetSideDevice (AppStateIds::CurrentDeviceR);

    HW::WithPairFamily (left.deviceCode, right.deviceCode, [&] (auto family)
    {
        using Family = decltype (family);
        using Manager = FamilyDeviceManager<Family>;

        if (left.IsValid())
            DDBG ("Current settings L:\n" + Manager::SettingsToString (deviceManager->GetCurrentSettings<Family> (left)));

        if (right.IsValid())
            DDBG ("Current settings R:\n" + Manager::SettingsToString (deviceManager->GetCurrentSettings<Family> (right)));

        if (! left.IsValid() && ! right.IsValid())
            return;

        const auto& shown = left.IsValid() ? left : right;
        const auto settings = deviceManager->GetCurrentSettings<Family> (shown);
        const auto i = static_cast<size_t> (buttonIndex);
        const auto menu = RemoteButtons::BuildFunctionMenu (shown.deviceCode, settings.remote_function_button[i],
                                                            settings.remote_voice_button[i]);

        remoteMenuShowing = true;
        ignoreNextBackgroundClick = true;

        if (button != nullptr)
            button->setInterceptsMouseClicks (false, false);

        ShowMenuTree (label != nullptr ? label : button.getComponent(), menu, [this, button, buttonIndex] (int chosenId)
        {
            remoteMenuShowing = false;
            ignoreNextBackgroundClick = false;

            if (button != nullptr)
                button->setInterceptsMouseClicks (true, true);

            ApplyRemoteButtonFunction (buttonIndex, chosenId);
        });
    });
}

void Main::ApplyRemoteButtonFunction (int buttonIndex, int chosenId)
{
    if (chosenId == 0)
    {
        DDBG ("Remote Functions popup menu canceled for button " + juce::String (buttonIndex));
        return;
    }

    const auto assignment = RemoteButtons::MapMenuId (chosenId);

    if (! assignment.valid || buttonIndex < 0 || buttonIndex >= buttonCount)
        return;

    const auto left = GetSideDevice (AppStateIds::CurrentDeviceL);
    const auto right = GetSideDevice (AppStateIds::CurrentDeviceR);

    HW::WithPairFamily (left.deviceCode, right.deviceCode, [&] (auto family)
    {
        using Family = decltype (family);
        auto* manager = deviceManager->GetFamilyManager (family);
        auto leftSettings = deviceManager->GetCurrentSettings<Family> (left);
        auto rightSettings = deviceManager->GetCurrentSettings<Family> (right);
        const auto i = static_cast<size_t> (buttonIndex);

        for (auto* settings : { &leftSettings, &rightSettings })
        {
            settings->remote_function_button[i] = static_cast<std::uint8_t> (assignment.function);

            if (assignment.function == RemoteButtons::SelectVoice)
                settings->remote_voice_button[i] = static_cast<std::uint8_t> (assignment.voice);
        }

        DDBG ("Selected new function for remote button " + juce::String (buttonIndex));

        const auto push = [&] (const HW::DeviceInfo& device, const typename Family::Settings& settings)
        {
            if (! device.IsValid() || ! Family::Owns (device.deviceCode))
                return;

            DDBG ("Pushing new remote function to " + device.ToString());
            manager->TriggerSetGlobalSettings (device, settings);
        };

        push (left, leftSettings);
        push (right, rightSettings);

        if (Models::CurrentAlertType (GetModel()) == Windows::ControlsMisalignment && left.IsValid() && right.IsValid()
            && HW::AreControlsEqual (leftSettings, rightSettings))
            SetTopBarAlert (Windows::NoAlert);
    });
}

//==============================================================================
void Main::UpdateRemoteButtons (const HW::DeviceInfo& device, const CadrinSettings* settings)
{
    ShowRemoteFunctions<HW::CadrinFamily> ([this] (const juce::String& id) { return FindWidget (id); }, GetModel(), device,
                                           settings, remoteOnImage, remoteOffImage);
}

void Main::UpdateRemoteButtons (const HW::DeviceInfo& device, const GavetSettings* settings)
{
    ShowRemoteFunctions<HW::GavetFamily> ([this] (const juce::String& id) { return FindWidget (id); }, GetModel(), device,
                                          settings, remoteOnImage, remoteOffImage);
}

void Main::UpdateRemoteButtons (const HW::DeviceInfo& device, const DolvekSettings* settings)
{
    ShowRemoteFunctions<HW::DolvekFamily> ([this] (const juce::String& id) { return FindWidget (id); }, GetModel(), device,
                                           settings, remoteOnImage, remoteOffImage);
}

void Main::SetVoiceButtonText (juce::Component* voiceButton, int voiceIndex, const HW::DeviceInfo& device)
{
    auto* panelBuilder = GetBuilder();

    if (voiceButton == nullptr || panelBuilder == nullptr)
        return;

    HW::WithFamily (device.deviceCode, [&] (auto family)
    {
        using Family = decltype (family);
        const auto voices = FamilyDeviceManager<Family>::GetVoiceNames (false);

        for (const auto& [index, name] : voices)
        {
            if (index != voiceIndex)
                continue;

            auto painter = panelBuilder->GetProperty (voiceButton->getComponentID(), textPainter);

            if (painter.isValid())
                painter.setProperty (textProperty, name, nullptr);

            voiceButton->repaint();
            return;
        }
    });
}

} // namespace Corvane::Products::Calyra::Controllers
