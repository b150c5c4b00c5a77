// The main controller's widget dispatch: every widget of the main panel, the top bar, the settings
// window and the open alert windows reaches WidgetValueChanged by its component ID; the slider
// drags carry the auto-standby and delay changes to the speakers when they end.

#include "Calyra_MainController.h"

#include "Calyra_AppState.h"
#include "Calyra_AppStateIds.h"
#include "Calyra_EQGraph.h"
#include "Calyra_EqualizerCurves.h"
#include "Calyra_SettingsWindow.h"
#include "Calyra_UserSettings.h"
#include "Calyra_MainControllerPopups.h"

#include <DDBGLogger/DDBGLogger.h>

#include <cmath>

namespace Corvane::Products::Calyra::Controllers
{

namespace
{
    namespace Ids
    {
        // Matched against the component IDs that the widgets send; most pairs end in L or R for
        // SideOf.
        const juce::Identifier topBarMiniViewButton { "TopBarMiniViewButton" };
        const juce::Identifier miniViewExitButton { "MiniViewExitButton" };
        const juce::Identifier contourButtonL { "ContourButtonL" }, contourButtonR { "ContourButtonR" };
        const juce::Identifier contourComboL { "ContourComboL" }, contourComboR { "ContourComboR" };
        const juce::Identifier calibrationButtonL { "CalibrationButtonL" }, calibrationButtonR { "CalibrationButtonR" };
        const juce::Identifier identifyButtonL { "IdentifyButtonL" }, identifyButtonR { "IdentifyButtonR" };
        const juce::Identifier calibOnOffButtonL { "CalibOnOffButtonL" }, calibOnOffButtonR { "CalibOnOffButtonR" };
        const juce::Identifier standbySliderL { "StandbySliderL" }, standbySliderR { "StandbySliderR" };
        const juce::Identifier delaySliderL { "DelaySliderL" }, delaySliderR { "DelaySliderR" };
        const juce::Identifier delayLockButtonL { "DelayLockButtonL" }, delayLockButtonR { "DelayLockButtonR" };
        const juce::Identifier linkButton { "LinkButton" };
        const juce::Identifier settings { "Settings" };
        const juce::Identifier forceFWUpdateToggle { "ForceFWUpdateToggle" };
        const juce::Identifier recoveryButton { "RecoveryButton" };
        const juce::Identifier loadSession { "LoadSession" }, saveSession { "SaveSession" };
        const juce::Identifier debugButton { "DebugButton" };
        const juce::Identifier smoothingSlider { "SmoothingSlider" };
    } // namespace Ids

    // Appended to a standby slider's ID to find its OFF label, so StandbySliderL finds
    // StandbySliderLOFFLabel.
    const juce::String offLabelSuffix { "OFFLabel" };

    /** One side of the panel: its widgets and the properties and settings keys they write. */
    struct PanelSide
    {
        const juce::Identifier& device;
        const juce::Identifier& otherDevice;
        const juce::Identifier& delayLock;
        const juce::Identifier& delayLockSetting;
        // Plain component IDs, looked up with FindWidget.
        const char* delaySlider;
        const char* otherContourButton;
    };

    // Each side pairs its own properties with the other side's device and contour button.
    const PanelSide leftSide { AppStateIds::CurrentDeviceL, AppStateIds::CurrentDeviceR, AppStateIds::WantDelayLockL,
                               AppStateIds::LockDelayL, "DelaySliderL", "ContourButtonR" };
    const PanelSide rightSide { AppStateIds::CurrentDeviceR, AppStateIds::CurrentDeviceL, AppStateIds::WantDelayLockR,
                                AppStateIds::LockDelayR, "DelaySliderR", "ContourButtonL" };

    /** The side a widget id names by its last letter. */
    const PanelSide& SideOf (const juce::Identifier& widgetId)
    {
        // Any ID that does not end in L is taken as the right side.
        return widgetId.toString().endsWithChar ('L') ? leftSide : rightSide;
    }
} // namespace

void Main::WidgetValueChanged (juce::Identifier widgetId, juce::Component* component, juce::var newValue)
{
    LogWidgetValue ("Main: Received WidgetValueChanged: ", widgetId, newValue);
    // Cleared on every event; only a remote-button press while the remote menu is showing sets it
    // again.
    ignoreNextBackgroundClick = false;

    // A window's button may close, and so delete, its window and itself: the sender is read
    // through a safe pointer from here on.
    const juce::Component::SafePointer<juce::Component> sender (component);

    // The open alert windows see every event first and ignore IDs that are not theirs. The
    // dispatch below still runs after them.
    if (alertWindow != nullptr)
        LinkAlertButtonPressed (widgetId, newValue);

    if (modalAlertWindow != nullptr)
        ModalAlertButtonPressed (widgetId, newValue);

    // From here on, component is null if handling the alert button deleted the sender.
    component = sender.getComponent();
    const auto id = widgetId.toString();

    if (widgetId == Ids::topBarMiniViewButton)
    {
        DDBG ("TopBar sent event mini mode button pressed");

        if (component != nullptr && topBar->GetView() != nullptr && GetView() != nullptr)
        {
            // The button's centre is given in the top bar's coordinates and is converted into the
            // main view's coordinates for the pivot.
            const auto centre = component->getBoundsInParent().getCentre();
            SetMiniViewPivotPoint (GetView()->getLocalPoint (topBar->GetView(), centre));
        }

        SetMiniViewModeEnabled (true);
    }
    else if (widgetId == Ids::miniViewExitButton)
    {
        DDBG ("MiniViewExitButton button pressed");
        SetMiniViewModeEnabled (false);
    }
    else if (widgetId == Ids::contourButtonL || widgetId == Ids::contourButtonR)
    {
        const auto& side = SideOf (widgetId);
        deviceManager->ValidateControlsAlignment();

        // The other side's button is untoggled without notification, so the contour view belongs
        // to one side at a time.
        if (auto* other = dynamic_cast<juce::Button*> (FindWidget (side.otherContourButton)))
            other->setToggleState (false, juce::dontSendNotification);

        const auto device = GetSideDevice (side.device);

        // A true value with a valid speaker shows the contour view; a false value or a missing
        // speaker hides it.
        if (device.IsValid() && static_cast<bool> (newValue))
            ShowContourView (device);
        else
            HideContourView();
    }
    else if (widgetId == Ids::contourComboL || widgetId == Ids::contourComboR)
    {
        deviceManager->ValidateControlsAlignment();
        const auto device = GetSideDevice (SideOf (widgetId).device);

        if (device.IsValid())
            ApplyContourPreset (newValue, device);
    }
    else if (widgetId == Ids::calibrationButtonL || widgetId == Ids::calibrationButtonR)
    {
        ShowCalibrationView (GetSideDevice (SideOf (widgetId).device));
    }
    else if (widgetId == Ids::identifyButtonL || widgetId == Ids::identifyButtonR)
    {
        const auto device = GetSideDevice (SideOf (widgetId).device);
        HW::WithFamily (device.deviceCode, [&] (auto family) { deviceManager->GetFamilyManager (family)->TriggerSetIdentify (device); });
    }
    else if (widgetId == Ids::calibOnOffButtonL || widgetId == Ids::calibOnOffButtonR)
    {
        const auto& side = SideOf (widgetId);
        deviceManager->ValidateControlsAlignment();
        const auto linked = static_cast<bool> (GetModel()->GetProperty (AppStateIds::WantLinkButtonOn, false));
        // With the link on, the other side's speaker is passed too; otherwise an empty DeviceInfo
        // is passed.
        deviceManager->ToggleCalibrationPreset (GetSideDevice (side.device),
                                                linked ? GetSideDevice (side.otherDevice) : HW::DeviceInfo());
    }
    else if (widgetId == Ids::standbySliderL || widgetId == Ids::standbySliderR)
    {
        // The OFF label shows only when the value is 0.
        if (auto* offLabel = FindWidget (id + offLabelSuffix))
            offLabel->setVisible (static_cast<int> (newValue) == 0);
    }
    else if (widgetId == Ids::delayLockButtonL || widgetId == Ids::delayLockButtonR)
    {
        const auto& side = SideOf (widgetId);
        GetModel()->SetProperty (side.delayLock, newValue);

        // The setting is saved only when the model is the application state, but the property is
        // set either way.
        if (dynamic_cast<Models::AppState*> (GetModel()) != nullptr)
            Models::SetUserSetting (side.delayLockSetting, static_cast<bool> (newValue) ? "1" : "0");

        // The lock is read back from the model rather than from newValue, and the slider follows
        // what the model holds.
        const auto locked = static_cast<bool> (GetModel()->GetProperty (side.delayLock, false));

        // A locked slider takes no mouse clicks, and neither do its children.
        if (auto* slider = FindWidget (side.delaySlider))
            slider->setInterceptsMouseClicks (! locked, ! locked);

        deviceManager->ValidateControlsAlignment();
    }
    else if (widgetId == Ids::linkButton)
    {
        GetModel()->SetProperty (AppStateIds::WantLinkButtonOn, newValue);

        if (dynamic_cast<Models::AppState*> (GetModel()) != nullptr)
            Models::SetUserSetting (AppStateIds::LinkToggleState, static_cast<bool> (newValue) ? "1" : "0");

        deviceManager->ValidateControlsAlignment();
    }
    else if (const auto number = RemoteButtonNumber (id))
    {
        if (remoteMenuShowing)
        {
            // While the remote menu is showing, the press is swallowed and the next background
            // click is ignored.
            ignoreNextBackgroundClick = true;
            return;
        }

        if (*number >= 1 && *number <= 4)
            RemoteButtonPressed (*number - 1);
    }
    else if (id.startsWith ("BeforeButton") || id.startsWith ("AfterButton"))
    {
        UpdateBeforeAfterCurves();
    }
    else if (widgetId == Ids::settings)
    {
        OpenSettingsWindow (component);
    }
    else if (widgetId == Ids::forceFWUpdateToggle)
    {
        // The toggle's state is kept in forceFirmwareUpdate, and OpenSettingsWindow restores it
        // when it builds the page.
        if (auto* button = dynamic_cast<juce::Button*> (component))
            forceFirmwareUpdate = button->getToggleState();
    }
    else if (widgetId == Ids::recoveryButton)
    {
        DDBG ("Recovery button pressed");
        DisplayFirmwareRecoveryWindow();
    }
    else if (widgetId == Ids::loadSession)
    {
        DDBG ("Load session button pressed");
        LoadSession();
    }
    else if (widgetId == Ids::saveSession)
    {
        DDBG ("Save session button pressed");
        SaveSession();
    }
    else if (widgetId == Ids::debugButton)
    {
        if (auto* button = dynamic_cast<juce::TextButton*> (component))
            ShowSettingsInfo (button->getToggleState());
    }
    else if (widgetId == Ids::smoothingSlider)
    {
        // Example: 3 octaves gives a fraction of about 0.333. A value of 0, a negative value,
        // infinity or NaN returns before any curve changes.
        const auto octaves = static_cast<double> (newValue);

        // Only a real fraction of an octave reaches the curves.
        if (! std::isfinite (octaves) || octaves <= 0.0)
            return;

        const auto fraction = static_cast<float> (1.0 / octaves);

        const std::pair<SmoothedCurveBase*, SmoothedCurveBase*> sides[] = { { responseCurveL, afterCurveL },
                                                                             { responseCurveR, afterCurveR } };

        for (const auto& [response, after] : sides)
        {
            // A side with either curve missing is skipped, so the two curves of a side always
            // share one smoothing.
            if (response == nullptr || after == nullptr)
                continue;

            response->SetSmoothing (fraction);
            after->SetSmoothing (fraction);
            response->Update();
            after->Update();
        }

        if (eqGraph != nullptr)
            eqGraph->RepaintCurves();
    }
}

void Main::OpenSettingsWindow (juce::Component* sender)
{
    auto window = std::make_unique<Windows::SettingsWindow>();
    auto& page = window->GetSessionComponent();

    // Set without notification, so restoring the toggle does not send a WidgetValueChanged event.
    if (auto* toggle = dynamic_cast<juce::Button*> (page.FindChild (Ids::forceFWUpdateToggle.toString())))
        toggle->setToggleState (forceFirmwareUpdate, juce::dontSendNotification);

    AttachWidgets (page);

    // A session can be saved only with a speaker on a side.
    if (auto* save = page.FindChild (Ids::saveSession.toString()))
        save->setEnabled (static_cast<bool> (GetModel()->GetProperty (AppStateIds::CurrentDeviceL, {}))
                          || static_cast<bool> (GetModel()->GetProperty (AppStateIds::CurrentDeviceR, {})));

    // The safe pointer guards against the page already being gone when the window closes.
    window->onClose = [this, pagePointer = juce::Component::SafePointer<juce::Component> (&page)]
    {
        if (pagePointer != nullptr)
            DetachWidgets (*pagePointer);
    };

    // The settings button is untoggled without notification once the window is built.
    if (auto* button = dynamic_cast<juce::Button*> (sender))
        button->setToggleState (false, juce::dontSendNotification);

    // The returned pointer is not kept; the collector owns the window, or deletes it when no
    // collector is found.
    ShowInModalCollector (std::move (window), GetView());
}

//==============================================================================
void Main::SliderDragStarted (juce::Slider* slider)
{
    const auto id = slider->getComponentID();

    // The OFF label is hidden while dragging; WidgetValueChanged shows it again when the value is
    // 0.
    if (id == Ids::standbySliderL.toString() || id == Ids::standbySliderR.toString())
        if (auto* offLabel = FindWidget (id + offLabelSuffix))
            offLabel->setVisible (false);
}

void Main::SliderDragEnded (juce::Slider* slider)
{
    const auto id = slider->getComponentID();
    const auto value = slider->getValue();

    // A value typed into a slider's box may be anything: only finite values reach a speaker.
    if (! std::isfinite (value))
        return;

    // Values reach the speaker only when a drag ends. The standby value is cut to an int, so 2.7
    // becomes 2.
    if (id == Ids::standbySliderL.toString() || id == Ids::standbySliderR.toString())
        deviceManager->SetAutoStandby (GetSideDevice (SideOf (juce::Identifier (id)).device), static_cast<int> (value));
    else if (id == Ids::delaySliderL.toString() || id == Ids::delaySliderR.toString())
        deviceManager->SetDelay (GetSideDevice (SideOf (juce::Identifier (id)).device), static_cast<float> (value));
}

} // namespace Corvane::Products::Calyra::Controllers
