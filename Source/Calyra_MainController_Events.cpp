// What the main controller does when the device side, the model or the connection popup tells it
// something.

#include "Calyra_MainController.h"

#include "Calyra_AppStateIds.h"

#include <DDBGLogger/DDBGLogger.h>

namespace Corvane::Products::Calyra::Controllers
{

// Only logs the new devices; this handler does not call RefreshView or change anything on the
// panel.
void Main::DevicesConnected (std::vector<HW::DeviceInfo> devices)
{
    DDBG ("MainController: New devices connected: " + HW::DeviceListToString (devices));
}

// Only logs the lost devices; the panel is not refreshed from here.
void Main::DevicesDisconnected (std::vector<HW::DeviceInfo> devices)
{
    DDBG ("MainController: Devices disconnected: " + HW::DeviceListToString (devices));
}

// Hands straight over to RefreshView with no other work.
void Main::RefreshMainView()
{
    RefreshView();
}

//==============================================================================
void Main::MuteDimStateChanged (const HW::DeviceInfo&, bool, bool)
{
    // The device and the mute and dim flags are ignored; RefreshView rebuilds the whole panel from
    // the current state.
    DDBG ("AppState model Mute Dim state change received");
    RefreshView();
}

// Each family's overload drops its settings object and sends only the device on, so
// SettingsReported handles all three families on one path.
void Main::DeviceSettingsChanged (const HW::DeviceInfo& device, const DolvekSettings&)   { SettingsReported (device); }
void Main::DeviceSettingsChanged (const HW::DeviceInfo& device, const GavetSettings&)    { SettingsReported (device); }
void Main::DeviceSettingsChanged (const HW::DeviceInfo& device, const CadrinSettings&)   { SettingsReported (device); }

// The steps run in a fixed order: the alignment check, then the contour view's refresh, then the
// main refresh, which is skipped while a contour handle is dragged.
void Main::SettingsReported (const HW::DeviceInfo& device)
{
    DDBG ("AppState model settings change received");

    // A copy is judged by what its target reports: the source may well report first.
    if (alignmentCopyPending && device == alignmentCopyTarget)
    {
        // The window may have been closed meanwhile; the check then has no type to go by.
        const auto* shown = alertWindow.getComponent();
        // NoAlert is passed when no alert component is shown, so CloseMisalignmentAlertIfAligned
        // still runs, with no window type to go by.
        const auto type = shown != nullptr ? shown->GetType() : Windows::AlertType::NoAlert;
        CloseMisalignmentAlertIfAligned (type);
    }

    // The contour controller is refreshed only while the model says its view is visible; with no
    // model, both the contour refresh and the drag check are skipped.
    if (GetModel() != nullptr && static_cast<bool> (GetModel()->GetProperty (AppStateIds::ContourViewVisible, false)))
    {
        contourController->RefreshView();

        // While a handle is dragged the main panel keeps still; the drag's end refreshes it.
        if (contourController->IsDragging())
            return;
    }

    // Reached whenever the contour view is hidden, or shown but not being dragged.
    RefreshView();
}

// As with settings, each family's overload ignores both assets and passes only the device to
// CalibrationReported.
void Main::CalibrationDataChanged (const HW::DeviceInfo& device, const DolvekAsset&, const DolvekAsset&)   { CalibrationReported (device); }
void Main::CalibrationDataChanged (const HW::DeviceInfo& device, const GavetAsset&, const GavetAsset&)     { CalibrationReported (device); }
void Main::CalibrationDataChanged (const HW::DeviceInfo& device, const CadrinAsset&, const CadrinAsset&)   { CalibrationReported (device); }

// Turns on the before and after curves of the reporting speaker's side, but only when the user has
// no curve shown on either side.
void Main::CalibrationReported (const HW::DeviceInfo& device)
{
    DDBG ("AppState model calibration data change received");

    // A widget that is missing, or is not a button, counts as off.
    auto isOn = [this] (const char* id)
    {
        auto* button = dynamic_cast<juce::Button*> (FindWidget (id));
        return button != nullptr && button->getToggleState();
    };

    // All four buttons are checked across both sides, so any curve already on keeps the user's
    // choice and nothing is toggled.
    const auto anyShown = isOn ("BeforeButton1") || isOn ("AfterButton1") || isOn ("BeforeButton2") || isOn ("AfterButton2");

    if (anyShown)
    {
        DDBG ("Ignoring new calibration data notification, some curve already shown");
    }
    else
    {
        DDBG ("No calibration curve currently shown, toggle this curve as first one on");

        // The toggles use dontSendNotification so the buttons' listeners do not fire; the curves
        // follow from the RefreshView call at the end, which also disables and unticks these
        // buttons again if that side has no complete calibration data.
        auto switchOn = [this] (const char* id)
        {
            if (auto* button = dynamic_cast<juce::Button*> (FindWidget (id)))
                button->setToggleState (true, juce::dontSendNotification);
        };

        // A device that is neither side's current speaker matches no branch, so no button is
        // turned on.
        if (device == GetSideDevice (AppStateIds::CurrentDeviceL))
        {
            switchOn ("BeforeButton1");
            switchOn ("AfterButton1");
        }
        else if (device == GetSideDevice (AppStateIds::CurrentDeviceR))
        {
            switchOn ("BeforeButton2");
            switchOn ("AfterButton2");
        }
    }

    RefreshView();
}

//==============================================================================
void Main::ModelPropertyChanged (juce::Identifier property, juce::var value)
{
    // Each handled property returns once its branch is done; a property not listed here is
    // ignored.
    if (property == AppStateIds::CurrentDeviceL || property == AppStateIds::CurrentDeviceR)
    {
        // FromVar only receives the value if it is a string; any other value is replaced by an
        // empty var.
        deviceManager->SelectSpeaker (property, HW::DeviceInfo::FromVar (value.isString() ? value : juce::var()));
        return;
    }

    if (property == AppStateIds::ContourViewVisible)
    {
        // Only the view's visibility is changed; no panel refresh is made for this property.
        if (auto* contourView = contourController->GetView())
            contourView->setVisible (static_cast<bool> (value));

        return;
    }

    if (property == AppStateIds::CalibrationViewVisible)
    {
        const auto visible = static_cast<bool> (value);

        // While calibration is shown, mini view is forced off and its button disabled; on hiding,
        // the button comes back only if the window is not maximised, the same rule
        // componentMovedOrResized applies.
        if (visible)
        {
            SetMiniViewModeEnabled (false);
            topBar->SetMiniViewButtonEnabled (false);
        }
        else
        {
            topBar->SetMiniViewButtonEnabled (! IsWindowMaximised (GetView()));
        }

        // The top bar's Settings control is usable only while the calibration view is hidden.
        if (auto* topBarBuilder = topBar->GetBuilder())
            if (auto* settings = topBarBuilder->FindComponent ("Settings"))
                settings->setEnabled (! visible);

        if (auto* calibrationView = calibrationController->GetView())
            calibrationView->setVisible (visible);

        // On hiding, the calibration controller is given an empty device and sent back to the
        // Welcome step.
        if (! visible)
        {
            calibrationController->SetDevice (HW::DeviceInfo());
            calibrationController->GoToStep (Calibration::Welcome);
        }

        return;
    }

    if (property == AppStateIds::MiniViewModeEnabled)
        SetMiniViewModeEnabled (static_cast<bool> (value));
}

//==============================================================================
void Main::ConnectToRight (const HW::DeviceInfo& device)
{
    // Which side the device goes to depends only on which of the two methods is called; both pass
    // false as the third argument.
    deviceManager->ConnectSpeaker (AppStateIds::CurrentDeviceR, device, false);
}

void Main::ConnectToLeft (const HW::DeviceInfo& device)
{
    deviceManager->ConnectSpeaker (AppStateIds::CurrentDeviceL, device, false);
}

void Main::Dismissed()
{
    // Makes a second dismissal, or one with no popup open, do nothing.
    if (connectionPopup == nullptr)
        return;

    // The listener is removed and the popup hidden before the pointer is cleared.
    connectionPopup->RemoveListener (this);
    connectionPopup->setVisible (false);
    connectionPopup = nullptr;
}

void Main::ShowDeviceConnectedModal (const HW::DeviceInfo& device)
{
    Controllers::ShowDeviceConnectedModal (connectionPopup, GetModel(), GetView(), this, device);
}

} // namespace Corvane::Products::Calyra::Controllers
