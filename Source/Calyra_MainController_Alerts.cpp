// The main controller's alerts: the top bar's alert button, the alert windows with their copy
// buttons and the check after a copy, and the connection-error message box.

#include "Calyra_MainController.h"

#include "Calyra_AppState.h"
#include "Calyra_AppStateIds.h"
#include "Calyra_MainControllerPopups.h"
#include "Calyra_SharedData.h"
#include "Calyra_UserSettings.h"

#include <DDBGLogger/DDBGLogger.h>

namespace Corvane::Products::Calyra::Controllers
{

namespace
{
    // Component IDs of the alert windows' buttons. They are matched in LinkAlertButtonPressed and
    // ModalAlertButtonPressed against the widgetId that WidgetValueChanged forwards.
    const juce::Identifier copyLeftToRight { "CopyLeftToRight" };
    const juce::Identifier copyRightToLeft { "CopyRightToLeft" };
    const juce::Identifier turnOffLink { "TurnOffLink" };
    const juce::Identifier cancelId { "Cancel" };
    const juce::Identifier closeButton { "CloseButton" };
    const juce::Identifier productManager { "ProductManager" };
    const juce::Identifier okButton { "OkButton" };
    const juce::Identifier cancelButton { "CancelButton" };

    const juce::String modalAlertPanel { "ModalAlert.xml" };

    // Returns false for a null model and for a property that is not set, because the default read
    // is false.
    bool IsOn (Models::Base* model, const juce::Identifier& property)
    {
        return model != nullptr && static_cast<bool> (model->GetProperty (property, false));
    }
} // namespace

//==============================================================================
void Main::ShowTopBarAlert (Windows::AlertType type)
{
    SetTopBarAlert (type);
}

void Main::SetTopBarAlert (Windows::AlertType type)
{
    // The type is stored in the application state so that Models::CurrentAlertType can read it
    // back, which UpdateFirmwareAlert relies on. With any other model the top bar still changes,
    // but the type is not stored.
    if (auto* appState = dynamic_cast<Models::AppState*> (GetModel()))
        appState->currentAlertType = type;

    switch (type)
    {
        case Windows::NoAlert:
            topBar->SetAlertVisible (false);
            topBar->SetAlertAction (nullptr);
            break;

        case Windows::FirmwareUpdateNeeded:
        case Windows::ControlsMisalignment:
        case Windows::FailureMode:
        case Windows::SoftwareUpdateNeeded:
            topBar->SetAlertVisible (true);
            // The action captures the type, so pressing the alert button reopens the window of the
            // alert that was set, not of a later one.
            topBar->SetAlertAction ([this, type] { ShowAlertWindow (type); });
            break;

        // The link alert opens its window directly; it leaves the top bar as it is.
        case Windows::LinkMisalignment:
        default:
            break;
    }

    RefreshView();
}

void Main::UpdateFirmwareAlert (bool softwareUpdateRequired, bool firmwareUpdateRequired)
{
    // Firmware results never overwrite a misalignment or failure alert.
    const auto current = Models::CurrentAlertType (GetModel());

    // Example: with current NoAlert, software true and firmware true gives SoftwareUpdateNeeded.
    // Both false gives NoAlert, which clears an earlier update alert. With current
    // ControlsMisalignment nothing is set.
    if (current == Windows::NoAlert || current == Windows::FirmwareUpdateNeeded || current == Windows::SoftwareUpdateNeeded)
        SetTopBarAlert (softwareUpdateRequired ? Windows::SoftwareUpdateNeeded
                        : firmwareUpdateRequired ? Windows::FirmwareUpdateNeeded
                                                 : Windows::NoAlert);

    RefreshView();
}

//==============================================================================
void Main::ShowAlertWindow (Windows::AlertType type)
{
    // A second request for the type already on screen is ignored, but a request for a different
    // type replaces the open window.
    if (const auto* shown = alertWindow.getComponent(); shown != nullptr && shown->GetType() == type)
    {
        DDBG ("Alert already visible, skip show window: " + juce::String (static_cast<int> (type)));
        return;
    }

    // Closing first keeps at most one alert window, and leaving mini view shows the window over
    // the full view.
    CloseAlertWindow();
    SetMiniViewModeEnabled (false);
    DDBG ("Show Alert Window");

    auto window = std::make_unique<Windows::CustomAlertWindow> (type);

    // Attaching the content's widgets routes its buttons through WidgetValueChanged to
    // LinkAlertButtonPressed.
    if (auto* content = window->GetContent())
        AttachWidgets (*content);

    // alertWindow stays null when no collector is found, because the window is then deleted.
    alertWindow = ShowInModalCollector (std::move (window), GetView());
}

void Main::CloseAlertWindow()
{
    auto* window = alertWindow.getComponent();

    if (window == nullptr)
        return;

    DDBG ("Close Alert Window");

    // Closing deletes the window: forget it first and never touch it again.
    alertWindow = nullptr;

    // A copy made from it has nothing left to be judged against.
    alignmentCopyPending = false;

    // The widgets are detached before the window goes, so nothing still holds on to widgets that
    // are about to be deleted.
    if (auto* content = window->GetContent())
        DetachWidgets (*content);

    window->closeButtonPressed();
}

void Main::LinkAlertButtonPressed (juce::Identifier widgetId, juce::var)
{
    auto* window = alertWindow.getComponent();

    if (window == nullptr)
        return;

    // A copy needs a valid speaker on both sides; otherwise the press does nothing and the window
    // stays open.
    if (widgetId == copyLeftToRight || widgetId == copyRightToLeft)
    {
        const auto left = GetSideDevice (AppStateIds::CurrentDeviceL);
        const auto right = GetSideDevice (AppStateIds::CurrentDeviceR);

        if (! left.IsValid() || ! right.IsValid())
            return;

        DDBG ("Copying Settings: " + widgetId.toString());
        const auto leftToRight = widgetId == copyLeftToRight;
        AlignMuteDimState (window->GetType(), leftToRight ? left : right, leftToRight ? right : left);
    }
    else if (widgetId == turnOffLink)
    {
        DDBG ("Turning Off Link");
        // Turning the link off clears both the live property and the saved setting. The window
        // closes, and the alignment check then runs again against the unlinked state.
        GetModel()->SetProperty (AppStateIds::WantLinkButtonOn, false);
        Models::SetUserSetting (AppStateIds::LinkToggleState, "0");
        CloseAlertWindow();
        deviceManager->ValidateControlsAlignment();
        RefreshView();
    }
    else if (widgetId == cancelId || widgetId == closeButton)
    {
        CloseAlertWindow();
    }
    else if (widgetId == productManager)
    {
        CloseAlertWindow();
        // The alert window is closed before the product manager is launched over the view.
        SharedData::getInstance()->LaunchProductManager (GetView());
    }
}

//==============================================================================
void Main::AlignMuteDimState (Windows::AlertType type, const HW::DeviceInfo& source, const HW::DeviceInfo& target)
{
    // The family comes from the source's device code, and the lambda runs with that family's tag
    // type.
    HW::WithFamily (source.deviceCode, [&] (auto family)
    {
        using Family = decltype (family);
        auto a = deviceManager->GetCurrentSettings<Family> (source);
        auto b = deviceManager->GetCurrentSettings<Family> (target);
        auto* manager = deviceManager->GetFamilyManager (family);

        DDBG ("Aligning Mute/Dim State");
        const auto* appState = dynamic_cast<Models::AppState*> (GetModel());
        // Mute and dim go to the target before the family check, for either alert type. They are
        // sent as off when the model is not the application state.
        manager->TriggerSetMuteDimState (target, appState != nullptr && appState->GetMuteState (source),
                                         appState != nullptr && appState->GetDimState (source));

        // A record of one family never reaches a speaker of another.
        if (! Family::Owns (target.deviceCode))
            return;

        // Link misalignment sends the whole source record to the target. Controls misalignment
        // copies only the controls from the source into the target's own record and sends that, so
        // the target keeps the rest of its settings.
        if (type == Windows::LinkMisalignment)
        {
            // A locked side keeps its own delay.
            if (IsOn (GetModel(), AppStateIds::WantDelayLockL) || IsOn (GetModel(), AppStateIds::WantDelayLockR))
                a.input_delay_ms = b.input_delay_ms;

            // The pending flag and the target are for CloseMisalignmentAlertIfAligned, which
            // judges the copy once the speaker answers.
            alignmentCopyPending = true;
            alignmentCopyTarget = target;
            manager->TriggerSetGlobalSettings (target, a);
        }
        else if (type == Windows::ControlsMisalignment)
        {
            HW::CopyControls (a, b);
            alignmentCopyPending = true;
            alignmentCopyTarget = target;
            manager->TriggerSetGlobalSettings (target, b);
        }
    });
}

void Main::CloseMisalignmentAlertIfAligned (Windows::AlertType type)
{
    // The check is due once, whatever it finds.
    const juce::ScopedValueSetter<bool> clearPending (alignmentCopyPending, alignmentCopyPending, false);

    // The user may have closed the window, or a speaker gone, before the speaker answered.
    if (alertWindow == nullptr)
    {
        DDBG ("Copy check skipped: the alert window was closed");
        return;
    }

    const auto left = GetSideDevice (AppStateIds::CurrentDeviceL);
    const auto right = GetSideDevice (AppStateIds::CurrentDeviceR);
    const auto* appState = dynamic_cast<Models::AppState*> (GetModel());

    HW::WithPairFamily (left.deviceCode, right.deviceCode, [&] (auto family)
    {
        using Family = decltype (family);

        if (appState == nullptr || appState->GetDeviceSettings<Family> (left) == nullptr
            || appState->GetDeviceSettings<Family> (right) == nullptr)
        {
            DDBG ("Copy check skipped: the settings of the pair are not known");
            return;
        }

        bool aligned = false;

        // With a delay lock the copy kept the target's delay, so the delay tells nothing here.
        if (type == Windows::LinkMisalignment)
            aligned = deviceManager->AreLinkableSettingsEqual (left, right);
        else if (type == Windows::ControlsMisalignment)
            aligned = deviceManager->AreVoiceAndRemoteSettingsEqual (left, right);
        else
            return;

        // Only a controls-misalignment alert is cleared from the top bar, so an update alert shown
        // there stays.
        if (aligned)
        {
            if (Models::CurrentAlertType (GetModel()) == Windows::ControlsMisalignment)
                SetTopBarAlert (Windows::NoAlert);

            CloseAlertWindow();
            return;
        }

        DDBG ("I/O ERROR: Copying Settings");
        // A failed copy turns the link off in both the property and the saved setting. It then
        // raises the controls-misalignment alert and closes the window.
        GetModel()->SetProperty (AppStateIds::WantLinkButtonOn, false);
        Models::SetUserSetting (AppStateIds::LinkToggleState, "0");
        SetTopBarAlert (Windows::ControlsMisalignment);
        CloseAlertWindow();
    });
}

//==============================================================================
void Main::ShowConnectionErrorAlert (Windows::AlertType type, const HW::DeviceInfo& device)
{
    // Only FailureMode opens a message box; any other type only refreshes the view.
    if (type == Windows::FailureMode)
    {
        // One message box at a time, so modalAlertWindow always names the one on screen.
        CloseModalAlertWindow();

        auto window = std::make_unique<Windows::ModalAlertWindow> (modalAlertPanel);
        window->setName ("Device connection error");
        window->SetDescription ("Unable to connect to the speaker " + juce::String (device.serialNumber)
                                + "\nPlease turn off and on the speaker and try again.\n"
                                  "If the problem persists, please contact support.");
        window->SetButtonText ("OK");
        AttachWidgets (window->GetContent());
        // modalAlertWindow stays null when no collector is found.
        modalAlertWindow = ShowInModalCollector (std::move (window), GetView());
    }

    RefreshView();
}

void Main::CloseModalAlertWindow()
{
    auto* window = modalAlertWindow.getComponent();

    if (window == nullptr)
        return;

    DDBG ("Close Modal Alert Window");
    // As in CloseAlertWindow, the pointer is forgotten before the close deletes the window.
    modalAlertWindow = nullptr;
    DetachWidgets (window->GetContent());
    window->closeButtonPressed();
}

void Main::ModalAlertButtonPressed (juce::Identifier widgetId, juce::var)
{
    // Only the box's OK and Cancel IDs close it; any other widget ID is ignored here.
    if (modalAlertWindow != nullptr && (widgetId == okButton || widgetId == cancelButton))
        CloseModalAlertWindow();
}

} // namespace Corvane::Products::Calyra::Controllers
