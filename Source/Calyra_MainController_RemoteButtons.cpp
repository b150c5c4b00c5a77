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
    // Widget ids are a prefix plus a one-based number, so the four buttons are RemoteButton1 to
    // RemoteButton4 and their labels RemoteFuncLabel1 to RemoteFuncLabel4; NumberedId builds these
    // ids and RemoteButtonNumber reads the number back.
    const juce::String remoteButtonPrefix { "RemoteButton" };
    const juce::String remoteLabelPrefix { "RemoteFuncLabel" };
    // The builder property that holds a button's caption painter, and the key on that painter that
    // holds its text; SetVoiceButtonText writes the caption through them.
    const juce::String textPainter { "LambdaButtonTextPainter" };
    const juce::Identifier textProperty { "Text" };

    // Every entry point checks an index against this before it indexes the settings'
    // remote_function_button and remote_voice_button arrays.
    constexpr int buttonCount = 4;

    juce::String NumberedId (const juce::String& prefix, int index)
    {
        // Turns a zero-based index into the one-based id, so index 0 with the button prefix gives
        // "RemoteButton1".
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
        // With no settings record the buttons keep whatever labels and images they already show.
        if (settingsOrNull == nullptr)
            return;

        const auto& settings = *settingsOrNull;
        const auto* appState = dynamic_cast<Models::AppState*> (model);
        // Mute and dim are read only when the model is an AppState and the device is valid;
        // otherwise both are false and DescribeButton sees them as off.
        const auto known = appState != nullptr && device.IsValid();
        const auto muted = known && appState->GetMuteState (device);
        const auto dimmed = known && appState->GetDimState (device);
        // Short voice names, so a voice fits the button's label; the voice button caption uses the
        // long names instead.
        const auto shortNames = FamilyDeviceManager<Family>::GetVoiceNames (true);

        for (int index = 0; index < buttonCount; ++index)
        {
            auto* label = dynamic_cast<juce::Label*> (find (NumberedId (remoteLabelPrefix, index)));

            // A missing label skips the whole button, so its image and toggle state are not
            // updated either.
            if (label == nullptr)
                continue;

            const auto i = static_cast<size_t> (index);
            const auto look = RemoteButtons::DescribeButton (settings.remote_function_button[i], settings.remote_voice_button[i],
                                                             settings.active_voice, settings.active_preset, muted, dimmed,
                                                             shortNames);

            // When DescribeButton gives no label, the label keeps its previous text.
            if (look.hasLabel)
                label->setText (look.label, juce::dontSendNotification);

            if (auto* button = dynamic_cast<juce::ImageButton*> (find (NumberedId (remoteButtonPrefix, index))))
            {
                const auto& image = look.lit ? litImage : unlitImage;
                // The same image serves the normal, over and down states, with no overlay colour;
                // the last argument is JUCE's hit-test alpha threshold, so only pixels more opaque
                // than 0.7 take clicks.
                button->setImages (false, true, true, image, 1.0f, {}, image, 1.0f, {}, image, 1.0f, {}, 0.7f);
                // dontSendNotification keeps this display update from notifying the button's
                // listeners.
                button->setToggleState (look.lit, juce::dontSendNotification);
            }
        }
    }

    /** Calls f with the speaker's current settings, a record of its own family, and that family's
        manager; nothing for a speaker of no family. A pair of two families never shares a record. */
    template <typename Function>
    void WithOwnSettings (DeviceManager& deviceManager, const HW::DeviceInfo& device, Function&& f)
    {
        // WithFamily calls the lambda with a tag of the device's family, and does not call it at
        // all for a device code of no known family, so f never runs then.
        HW::WithFamily (device.deviceCode, [&] (auto family)
        {
            f (deviceManager.GetCurrentSettings<decltype (family)> (device), *deviceManager.GetFamilyManager (family));
        });
    }

    /** The settings after a click on a button that selects its stored voice. */
    template <typename Settings>
    Settings AfterVoicePress (Settings settings, size_t index)
    {
        // Only a SelectVoice button changes the settings: active_voice becomes the voice stored
        // for that button. Any other function returns the copy unchanged.
        if (settings.remote_function_button[index] == RemoteButtons::SelectVoice)
            settings.active_voice = settings.remote_voice_button[index];

        return settings;
    }

    /** Whether the two speakers' settings, each changed by the function given, have equal controls;
        never for speakers of two families. */
    template <typename Change>
    bool HaveEqualControls (DeviceManager& deviceManager, const HW::DeviceInfo& first, const HW::DeviceInfo& second,
                            Change&& change)
    {
        // Stays false when either speaker has no family or the two are of different families.
        auto equal = false;

        WithOwnSettings (deviceManager, first, [&] (const auto& a, auto&)
        {
            WithOwnSettings (deviceManager, second, [&] (const auto& b, auto&)
            {
                // The family check is made at compile time. For a mixed pair this body compiles to
                // nothing, so AreControlsEqual only ever compares two records of one type.
                if constexpr (std::is_same_v<std::decay_t<decltype (a)>, std::decay_t<decltype (b)>>)
                    equal = HW::AreControlsEqual (change (a), change (b));
            });
        });

        return equal;
    }

    /** The toggle that a remote function performs on a speaker and, when valid, a second one. */
    void PerformToggle (DeviceManager& deviceManager, int function, const HW::DeviceInfo& first, const HW::DeviceInfo& second)
    {
        // The second device may be an empty DeviceInfo when only one speaker is selected.
        // SelectVoice and any unlisted function fall through and do nothing.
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
    // For example, "RemoteButton3" gives 3, the one-based number as written in the id, and any
    // other id gives nullopt. A non-numeric suffix parses as 0.
    if (! widgetId.startsWith (remoteButtonPrefix))
        return std::nullopt;

    return widgetId.substring (remoteButtonPrefix.length()).getIntValue();
}

void Main::RemoteButtonPressed (int buttonIndex)
{
    DDBG ("Pressed remote button " + juce::String (buttonIndex));

    // buttonIndex is zero-based, from 0 to 3.
    if (dynamic_cast<Models::AppState*> (GetModel()) == nullptr || buttonIndex < 0 || buttonIndex >= buttonCount)
        return;

    const auto left = GetSideDevice (AppStateIds::CurrentDeviceL);
    const auto right = GetSideDevice (AppStateIds::CurrentDeviceR);

    // Only the button's presence is checked; the pointer itself is not used.
    if (dynamic_cast<juce::ImageButton*> (FindWidget (NumberedId (remoteButtonPrefix, buttonIndex))) == nullptr)
        return;

    const auto i = static_cast<size_t> (buttonIndex);
    const auto functionOf = [&] (const HW::DeviceInfo& device)
    {
        // Stays -1 for a speaker of no family, an invalid one included.
        auto function = -1;
        WithOwnSettings (*deviceManager, device, [&] (const auto& settings, auto&) { function = settings.remote_function_button[i]; });
        return function;
    };

    const auto selectStoredVoice = [&] (const HW::DeviceInfo& device)
    {
        // The settings arrive by value, so AfterVoicePress changes this copy, which is then pushed
        // to the speaker.
        WithOwnSettings (*deviceManager, device, [&] (auto settings, auto& manager)
        {
            manager.TriggerSetGlobalSettings (device, AfterVoicePress (settings, i));
        });
    };

    // Both functions are read before either speaker is changed.
    const auto leftFunction = functionOf (left);
    const auto rightFunction = functionOf (right);

    // The left speaker leads: its toggle is performed on both speakers at once.
    if (left.IsValid())
    {
        if (leftFunction == RemoteButtons::SelectVoice)
            selectStoredVoice (left);
        else
            PerformToggle (*deviceManager, leftFunction, left, right);
    }

    // With a valid right speaker whose function is not SelectVoice, its toggle runs only when
    // there is no left speaker. For example, if the left button is SelectVoice and the right one
    // is Mute, the right speaker's mute is not toggled.
    if (! right.IsValid())
        return;

    if (rightFunction != RemoteButtons::SelectVoice)
    {
        // With a left speaker its function has toggled both already.
        if (! left.IsValid())
            PerformToggle (*deviceManager, rightFunction, right, {});

        return;
    }

    // The right speaker selects its own stored voice, independently of the left speaker's
    // function.
    selectStoredVoice (right);

    // The settings are compared as the press makes them, rebuilt from the current settings with
    // AfterVoicePress. The misalignment alert clears only if the pair's controls then match.
    if (left.IsValid() && Models::CurrentAlertType (GetModel()) == Windows::ControlsMisalignment
        && HaveEqualControls (*deviceManager, left, right, [i] (auto settings) { return AfterVoicePress (settings, i); }))
        SetTopBarAlert (Windows::NoAlert);
}

void Main::ShowRemoteButtonFunctionSelectionMenu (int buttonIndex)
{
    DDBG ("Creating functions popup menu for RemoteButton " + juce::String (buttonIndex));

    // Rejects an index outside 0 to 3 before any widget lookup.
    if (buttonIndex < 0 || buttonIndex >= buttonCount)
        return;

    auto* label = FindWidget (NumberedId (remoteLabelPrefix, buttonIndex));
    // A SafePointer, so the menu callback sees nullptr if the button is deleted while the menu is
    // open.
    const juce::Component::SafePointer<juce::Component> button (FindWidget (NumberedId (remoteButtonPrefix, buttonIndex)));
    const auto left = GetSideDevice (AppStateIds::CurrentDeviceL);
    const auto right = GetSideDevice (AppStateIds::CurrentDeviceR);

    // Only logs each valid side's current settings.
    for (const auto& [device, letter] : { std::pair { left, "L" }, std::pair { right, "R" } })
        if (device.IsValid())
            WithOwnSettings (*deviceManager, device, [letter = letter] (const auto& settings, auto& manager)
            {
                DDBG ("Current settings " + juce::String (letter) + ":\n" + manager.SettingsToString (settings));
            });

    if (! left.IsValid() && ! right.IsValid())
        return;

    // The menu shows, and offers the voices of, the speaker that leads the panel.
    const auto& shown = left.IsValid() ? left : right;

    WithOwnSettings (*deviceManager, shown, [&] (const auto& settings, auto&)
    {
        const auto i = static_cast<size_t> (buttonIndex);
        // The menu is built from the shown speaker's current function and voice for this button.
        const auto menu = RemoteButtons::BuildFunctionMenu (shown.deviceCode, settings.remote_function_button[i],
                                                            settings.remote_voice_button[i]);

        // Both flags stay set, and the button stops taking mouse clicks, until the menu's callback
        // runs.
        remoteMenuShowing = true;
        ignoreNextBackgroundClick = true;

        if (button != nullptr)
            button->setInterceptsMouseClicks (false, false);

        // The menu is anchored at the label when there is one, otherwise at the button. A
        // cancelled menu passes 0, which ApplyRemoteButtonFunction ignores.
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
    // An id of 0 means the menu was cancelled.
    if (chosenId == 0)
    {
        DDBG ("Remote Functions popup menu canceled for button " + juce::String (buttonIndex));
        return;
    }

    // Maps the menu id to a function and, for SelectVoice, a voice. An id it does not know gives
    // an invalid assignment, which is ignored.
    const auto assignment = RemoteButtons::MapMenuId (chosenId);

    if (! assignment.valid || buttonIndex < 0 || buttonIndex >= buttonCount)
        return;

    const auto left = GetSideDevice (AppStateIds::CurrentDeviceL);
    const auto right = GetSideDevice (AppStateIds::CurrentDeviceR);

    // WithFamily with an empty lambda serves only as a test of whether a code has a family. If
    // neither side has one, nothing is assigned.
    if (! HW::WithFamily (left.deviceCode, [] (auto) {}) && ! HW::WithFamily (right.deviceCode, [] (auto) {}))
        return;

    const auto i = static_cast<size_t> (buttonIndex);
    // Chosen by the same rule as the menu, so the voice number is read against the speaker whose
    // voices the menu listed.
    const auto& shown = left.IsValid() ? left : right;

    // A voice number belongs to the voice list of the menu's speaker: another family's speaker
    // would take it for another voice, so it keeps that button as it is.
    const auto assigns = [&] (const HW::DeviceInfo& device)
    {
        return assignment.function != RemoteButtons::SelectVoice || HW::SameFamily (device.deviceCode, shown.deviceCode);
    };

    // Takes the settings by value and returns the changed copy; the voice field changes only for
    // SelectVoice.
    const auto assigned = [&] (auto settings)
    {
        settings.remote_function_button[i] = static_cast<std::uint8_t> (assignment.function);

        if (assignment.function == RemoteButtons::SelectVoice)
            settings.remote_voice_button[i] = static_cast<std::uint8_t> (assignment.voice);

        return settings;
    };

    DDBG ("Selected new function for remote button " + juce::String (buttonIndex));

    // Each valid side gets the assignment in its own family's record, through its own family's
    // manager.
    for (const auto* device : { &left, &right })
    {
        if (! device->IsValid())
            continue;

        if (! assigns (*device))
        {
            DDBG ("Voice of another speaker family not assigned to " + device->ToString());
            continue;
        }

        WithOwnSettings (*deviceManager, *device, [&] (const auto& settings, auto& manager)
        {
            DDBG ("Pushing new remote function to " + device->ToString());
            manager.TriggerSetGlobalSettings (*device, assigned (settings));
        });
    }

    // The alert clears only when both sides took the assignment and their settings, with it
    // applied, have equal controls.
    if (Models::CurrentAlertType (GetModel()) == Windows::ControlsMisalignment && left.IsValid() && right.IsValid()
        && assigns (left) && assigns (right) && HaveEqualControls (*deviceManager, left, right, assigned))
        SetTopBarAlert (Windows::NoAlert);
}

//==============================================================================
void Main::UpdateRemoteButtons (const HW::DeviceInfo& device, const CadrinSettings* settings)
{
    // One overload per family: the settings type picks the Family that ShowRemoteFunctions is
    // instantiated with.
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

    // Without a button or a builder, the caption is left unchanged.
    if (voiceButton == nullptr || panelBuilder == nullptr)
        return;

    HW::WithFamily (device.deviceCode, [&] (auto family)
    {
        using Family = decltype (family);
        // Long voice names, as opposed to the short ones the remote labels use.
        const auto voices = FamilyDeviceManager<Family>::GetVoiceNames (false);

        // Searches the family's voice list for voiceIndex. The first match sets the caption and
        // stops; with no match the caption is unchanged and nothing is repainted.
        for (const auto& [index, name] : voices)
        {
            if (index != voiceIndex)
                continue;

            // The painter lives in the builder's properties for this component. If it is missing,
            // only the repaint happens.
            auto painter = panelBuilder->GetProperty (voiceButton->getComponentID(), textPainter);

            if (painter.isValid())
                painter.setProperty (textProperty, name, nullptr);

            voiceButton->repaint();
            return;
        }
    });
}

} // namespace Corvane::Products::Calyra::Controllers
