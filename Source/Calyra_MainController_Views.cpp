// Opening and closing the contour and calibration views, the before/after curves that follow
// their toggles, and the debug settings view.

#include "Calyra_MainController.h"

#include "Calyra_AppStateIds.h"
#include "Calyra_CustomWidget.h"
#include "Calyra_EQGraph.h"

#include <DDBGLogger/DDBGLogger.h>

namespace Corvane::Products::Calyra::Controllers
{

// An invalid device leaves the contour controller and the ContourViewVisible flag as they were, so
// the view is not opened.
void Main::ShowContourView (HW::DeviceInfo device)
{
    DDBG ("Showing contour view for device " + device.ToString());

    if (! device.IsValid())
        return;

    contourController->SetDevice (device);

    if (auto* appModel = GetModel())
        appModel->SetProperty (AppStateIds::ContourViewVisible, true);
}

void Main::HideContourView()
{
    DDBG ("Hiding contour view");

    // Setting the device refreshes the contour view.
    contourController->SetDevice (HW::DeviceInfo());

    // Both contour toggles are cleared with dontSendNotification, so resetting them does not fire
    // their click handling again; a missing or non-button widget is skipped.
    for (const auto* id : { "ContourButtonL", "ContourButtonR" })
        if (auto* button = dynamic_cast<juce::Button*> (FindWidget (id)))
            button->setToggleState (false, juce::dontSendNotification);

    if (auto* appModel = GetModel())
        appModel->SetProperty (AppStateIds::ContourViewVisible, false);
}

void Main::ShowCalibrationView (HW::DeviceInfo device)
{
    DDBG ("Showing Calibration view for device " + device.ToString());

    if (! device.IsValid())
        return;

    // Unlike the contour controller, the calibration controller is refreshed explicitly after each
    // device change, both when showing and when hiding.
    calibrationController->SetDevice (device);
    calibrationController->RefreshView();

    if (auto* appModel = GetModel())
        appModel->SetProperty (AppStateIds::CalibrationViewVisible, true);
}

void Main::HideCalibrationView()
{
    DDBG ("Hiding Calibration view");

    // An empty DeviceInfo clears the calibration controller's device before the view is hidden.
    calibrationController->SetDevice (HW::DeviceInfo());
    calibrationController->RefreshView();

    if (auto* appModel = GetModel())
        appModel->SetProperty (AppStateIds::CalibrationViewVisible, false);
}

void Main::UpdateBeforeAfterCurves()
{
    if (eqGraph == nullptr)
        return;

    // Maps each toggle to a curve index of the graph: the before curves are 1 and 2, the after
    // curves 3 and 4.
    static constexpr std::pair<const char*, int> curveButtons[] {
        { "BeforeButton1", 1 }, { "BeforeButton2", 2 }, { "AfterButton1", 3 }, { "AfterButton2", 4 }
    };

    for (const auto& [id, curve] : curveButtons)
    {
        auto* button = dynamic_cast<juce::Button*> (FindWidget (id));
        // A missing button hides its curve rather than leaving it as it was.
        eqGraph->SetCurveVisible (curve, button != nullptr && button->getToggleState());
    }

    // All four visibilities are set first, then the graph repaints once.
    eqGraph->RepaintCurves();
}

void Main::ShowSettingsInfo (bool show)
{
    // With either dump missing nothing changes, not even visibility.
    if (settingsDumpL == nullptr || settingsDumpR == nullptr)
        return;

    settingsDumpL->setVisible (show);
    settingsDumpR->setVisible (show);

    auto* appState = dynamic_cast<Models::AppState*> (GetModel());

    // Hiding only hides the dumps; their text is filled only when showing with an AppState model.
    if (! show || appState == nullptr)
        return;

    const std::pair<juce::Identifier, Widgets::MessageDump*> sides[] {
        { AppStateIds::CurrentDeviceL, settingsDumpL }, { AppStateIds::CurrentDeviceR, settingsDumpR }
    };

    for (const auto& [side, dump] : sides)
    {
        const auto device = GetSideDevice (side);

        if (! device.IsValid())
        {
            dump->SetValue ("No device selected");
            continue;
        }

        // The lambda's parameter type follows the device code, so settings lookup and formatting
        // are chosen per family at compile time.
        HW::WithFamily (device.deviceCode, [&, display = dump] (auto family)
        {
            using Family = decltype (family);

            // Without settings the dump shows a placeholder rather than keeping earlier text.
            if (const auto* settings = appState->GetDeviceSettings<Family> (device))
                display->SetValue (FamilyDeviceManager<Family>::SettingsToString (*settings));
            else
                display->SetValue ("No settings available");
        });
    }
}

} // namespace Corvane::Products::Calyra::Controllers
