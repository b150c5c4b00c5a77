#pragma once

#include "Calyra_AppState.h"
#include "Calyra_BackgroundJob.h"
#include "Calyra_CalibrationController.h"
#include "Calyra_ContourController.h"
#include "Calyra_ContourPresets.h"
#include "Calyra_ControllerBase.h"
#include "Calyra_CustomAlertWindow.h"
#include "Calyra_DeviceManagerController.h"
#include "Calyra_MainControllerPopups.h"
#include "Calyra_ModalAlertWindow.h"
#include "Calyra_ModalConnectionComponent.h"
#include "Calyra_TopBarController.h"

#include <LambdaButton.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace Corvane::Products::Calyra
{
namespace Widgets { class EQGraph; class MessageDump; }
namespace Windows { class SettingsWindow; class FirmwareUpdateWindow; class FirmwareRecoveryWindow; }

namespace Controllers
{
class VoiceCurve;
class SmoothedResponseCurve;
class SmoothedAfterCurve;

/**
    The controller of the main view. It owns the top bar, the device-manager controller and the
    other sub-controllers, builds the main panel with its EQ graph and curves, reacts to every
    widget of the main panel, the top bar and the open alert windows, refreshes the panel from the
    model and the speakers' settings, and turns the sub-controllers' wishes into requests to the
    speakers. The application creates one, gives it the model, then the main view. Message thread
    only; nothing here takes a lock.
*/
class Main : public Base,
             public Models::AppState::AppStateListener,
             public Contour::Listener,
             public juce::MouseListener,
             public BackgroundJobHolder,
             public Calibration::Listener,
             public DeviceManager::Listener,
             public juce::ComponentListener,
             public Widgets::ModalConnectionComponent::Listener
{
public:
    using CadrinSettings = HW::CadrinFamily::Settings;
    using GavetSettings = HW::GavetFamily::Settings;
    using DolvekSettings = HW::DolvekFamily::Settings;
    using CadrinAsset = HW::CadrinFamily::DspAssetRecord;
    using GavetAsset = HW::GavetFamily::DspAssetRecord;
    using DolvekAsset = HW::DolvekFamily::DspAssetRecord;

    //==============================================================================
    // Construction, the model and the view set-up.

    /** Creates the sub-controllers and the device side with the product's waits. */
    Main();
    /** The same with the device side's waits given (tests shorten them). */
    explicit Main (DeviceManager::Timing timing);
    ~Main() override;

    /** Binds the model here and in every sub-controller, and restores the remembered speakers. */
    void SetModel (Models::Base* newModel) override;

    /** Builds the main panel, the top bar, the graph with its curves and the sub-views. */
    void InitView() override;

    //==============================================================================
    // The view refresh.

    /** Brings every widget of the main panel up to date from the model and the speakers. */
    void RefreshView() override;

    //==============================================================================
    // The widget dispatch.

    void SliderDragStarted (juce::Slider* slider) override;
    void SliderDragEnded (juce::Slider* slider) override;

    //==============================================================================
    // Calibration and contour requests, and the firmware windows' refresh.

    void RequestCalibrationStep (const HW::DeviceInfo& device) override;
    void RequestEnterCalibration (const HW::DeviceInfo& device) override;
    void RequestExitCalibration (const HW::DeviceInfo& device) override;

    /** For a quit that goes ahead, before anything is taken down: a calibration run the wizard
        holds open is ended on its speaker, if still connected, as CANCEL ends it (END), and the
        device side then runs nothing more. Nothing without an open run. */
    void EndCalibrationBeforeQuit();

    void ContourSettingsChanged (const HW::DeviceInfo& device, const DolvekSettings& settings) override;
    void ContourSettingsChanged (const HW::DeviceInfo& device, const GavetSettings& settings) override;
    void ContourSettingsChanged (const HW::DeviceInfo& device, const CadrinSettings& settings) override;

    void RefreshFirmwareUpdateWindow() override;
    void RefreshFirmwareRecoveryWindow() override;

    //==============================================================================
    // Alerts and the modal alert windows.

    void ShowTopBarAlert (Windows::AlertType type) override;
    void ShowConnectionErrorAlert (Windows::AlertType type, const HW::DeviceInfo& device) override;
    void ShowAlertWindow (Windows::AlertType type) override;
    void UpdateFirmwareAlert (bool softwareUpdateRequired, bool firmwareUpdateRequired) override;

    void SetTopBarAlert (Windows::AlertType type);
    void CloseAlertWindow();
    void CloseModalAlertWindow();
    void LinkAlertButtonPressed (juce::Identifier widgetId, juce::var value);
    void ModalAlertButtonPressed (juce::Identifier widgetId, juce::var value);

    /** Copies the source speaker's mute and dim, and for alerts 2 and 3 its settings or controls,
        to the target; the check follows when the target reports its settings. */
    void AlignMuteDimState (Windows::AlertType type, const HW::DeviceInfo& source, const HW::DeviceInfo& target);
    void CloseMisalignmentAlertIfAligned (Windows::AlertType type);

    //==============================================================================
    // The mini view, the mouse on the main view and the main window's size.

    void SetMiniViewModeEnabled (bool on);
    void SetMiniViewFrame (juce::Rectangle<int> frame);
    void SetMiniViewPivotPoint (juce::Point<int> pivot);

    /** Whether the window of the component fills its display's user area. */
    static bool IsWindowMaximised (juce::Component* component);
    /** The rule itself: the window's screen bounds, grown by 2 on every side, hold the user area
        less the window frame. */
    static bool IsWindowMaximised (juce::Rectangle<int> windowBounds, juce::BorderSize<int> frame,
                                   juce::Rectangle<int> userArea);

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;

    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;

    //==============================================================================
    // The remote buttons and the voice button's caption.

    /** The number after "RemoteButton" in a widget id (not checked against the buttons' count);
        none when the id names no remote button. */
    static std::optional<int> RemoteButtonNumber (const juce::String& widgetId);

    void RemoteButtonPressed (int buttonIndex);
    void ShowRemoteButtonFunctionSelectionMenu (int buttonIndex);
    void ApplyRemoteButtonFunction (int buttonIndex, int chosenId);

    /** Labels and lights the four remote buttons from the speaker's settings (none: nothing). */
    void UpdateRemoteButtons (const HW::DeviceInfo& device, const CadrinSettings* settings);
    void UpdateRemoteButtons (const HW::DeviceInfo& device, const GavetSettings* settings);
    void UpdateRemoteButtons (const HW::DeviceInfo& device, const DolvekSettings* settings);

    void SetVoiceButtonText (juce::Component* voiceButton, int voiceIndex, const HW::DeviceInfo& device);

    /** Shows the menu at the target and calls the callback with the chosen id (0: dismissed). */
    void ShowMenuTree (juce::Component* target, const PopupMenuRecord& root, const std::function<void (int)>& callback);

    /** When set, menus are not shown: this picks the id a user would have chosen (tests). */
    std::function<int (juce::Component* target, const PopupMenuRecord& root)> pickMenuItem;

    //==============================================================================
    // Device and model events.

    void DevicesConnected (std::vector<HW::DeviceInfo> devices) override;
    void DevicesDisconnected (std::vector<HW::DeviceInfo> devices) override;
    void RefreshMainView() override;

    void MuteDimStateChanged (const HW::DeviceInfo& device, bool mute, bool dim) override;
    void DeviceSettingsChanged (const HW::DeviceInfo& device, const DolvekSettings& settings) override;
    void DeviceSettingsChanged (const HW::DeviceInfo& device, const GavetSettings& settings) override;
    void DeviceSettingsChanged (const HW::DeviceInfo& device, const CadrinSettings& settings) override;
    void CalibrationDataChanged (const HW::DeviceInfo& device, const DolvekAsset& first, const DolvekAsset& second) override;
    void CalibrationDataChanged (const HW::DeviceInfo& device, const GavetAsset& first, const GavetAsset& second) override;
    void CalibrationDataChanged (const HW::DeviceInfo& device, const CadrinAsset& first, const CadrinAsset& second) override;

    void ModelPropertyChanged (juce::Identifier property, juce::var value) override;

    void ConnectToRight (const HW::DeviceInfo& device) override;
    void ConnectToLeft (const HW::DeviceInfo& device) override;
    void Dismissed() override;

    /** Shows the popup that offers a newly connected speaker for a side. */
    void ShowDeviceConnectedModal (const HW::DeviceInfo& device) override;

    //==============================================================================
    // Contour presets.

    void ApplyContourPreset (juce::var itemId, const HW::DeviceInfo& device);

    static bool PresetMatchesSettings (const ContourPreset& preset, const CadrinSettings& settings);
    static bool PresetMatchesSettings (const ContourPreset& preset, const GavetSettings& settings);
    static bool PresetMatchesSettings (const ContourPreset& preset, const DolvekSettings& settings);

    /** Frequency, gain and q equal once truncated to three decimals in 32-bit floats; NaN never
        equals. */
    static bool EqualTruncated3 (const corvane::shared::Filter& a, const corvane::shared::Filter& b);

    //==============================================================================
    // Session files.

    juce::ValueTree SerializeSession();
    void DeserializeSession (const juce::ValueTree& session);
    void SaveSession();
    void LoadSession();

    /** When set, the session file choosers are not shown: this returns the file a user would have
        chosen, or an empty file for a cancelled chooser (tests). */
    std::function<juce::File (bool forSaving)> chooseSessionFile;

    //==============================================================================
    // Speaker and voice selection.

    void ShowSpeakerSelectionPopupMenu (Plexa::LambdaButton* button, juce::Identifier side);
    void ApplySpeakerSelection (juce::Identifier side, int chosenId);
    void ShowVoiceSelectionPopupMenu (Plexa::LambdaButton* button);
    void ChangeActiveVoice (int chosenId);
    void UpdateSpeakerSelectionButton (Plexa::LambdaButton* button, juce::Identifier side);

    /** "Brisa " unless the product name already holds it. */
    static juce::String GetSpeakerNamePrefix (const HW::DeviceInfo& device);
    /** Prefix, product name, ", SN: " and the serial number. */
    static juce::String GetSpeakerDescription (const HW::DeviceInfo& device);

    //==============================================================================
    // The contour and calibration views, the before/after curves and the debug view.

    void ShowContourView (HW::DeviceInfo device);
    void HideContourView() override;
    void ShowCalibrationView (HW::DeviceInfo device);
    void HideCalibrationView() override;
    void UpdateBeforeAfterCurves();
    void ShowSettingsInfo (bool show);

    //==============================================================================
    // Firmware update and recovery.

    void DisplayFirmwareUpdateWindow (std::vector<HW::DeviceInfo> devices, std::vector<juce::Identifier> sides) override;
    void DisplayFirmwareRecoveryWindow() override;

    /** True, with a log line, while a firmware window is open: both kinds keep their job in this
        controller's one slot, where a second job would end the first. */
    bool RefuseSecondFirmwareWindow() const;

    //==============================================================================
    // What tests and the application read.

    TopBar* GetTopBar() const noexcept                           { return topBar.get(); }
    Contour* GetContourController() const noexcept               { return contourController.get(); }
    Calibration* GetCalibrationController() const noexcept       { return calibrationController.get(); }
    DeviceManager* GetDeviceManager() const noexcept             { return deviceManager.get(); }
    Widgets::EQGraph* GetEQGraph() const noexcept                { return eqGraph; }
    Windows::CustomAlertWindow* GetAlertWindow() const noexcept  { return alertWindow.getComponent(); }
    Windows::ModalAlertWindow* GetModalAlertWindow() const noexcept   { return modalAlertWindow.getComponent(); }
    Widgets::ModalConnectionComponent* GetConnectionPopup() const noexcept { return connectionPopup.get(); }
    bool IsMiniViewActive() const noexcept                       { return miniViewActive; }
    bool IsAlignmentCopyPending() const noexcept                 { return alignmentCopyPending; }
    juce::File GetSessionFolder() const                          { return sessionFolder; }
    bool IsRemoteMenuShowing() const noexcept                    { return remoteMenuShowing; }
    bool IsIgnoringNextBackgroundClick() const noexcept          { return ignoreNextBackgroundClick; }
    bool IsForcingFirmwareUpdate() const noexcept                { return forceFirmwareUpdate; }
    juce::Point<int> GetDragOffset() const noexcept              { return dragOffset; }
    juce::BorderSize<int> GetWindowBorder() const noexcept       { return windowBorder; }
    Windows::FirmwareUpdateWindow* GetFirmwareUpdateWindow() const;
    Windows::FirmwareRecoveryWindow* GetFirmwareRecoveryWindow() const;
    VoiceCurve* GetVoiceCurve() const noexcept                   { return voiceCurve; }
    SmoothedResponseCurve* GetResponseCurve (bool left) const noexcept   { return left ? responseCurveL : responseCurveR; }
    SmoothedAfterCurve* GetAfterCurve (bool left) const noexcept         { return left ? afterCurveL : afterCurveR; }
    const juce::Image& GetRemoteImage (bool lit) const noexcept  { return lit ? remoteOnImage : remoteOffImage; }

    /** Gives the debug view its two settings displays (none by default; not owned). */
    void SetSettingsDumps (Widgets::MessageDump* left, Widgets::MessageDump* right) noexcept
    {
        settingsDumpL = left;
        settingsDumpR = right;
    }

    /** The left or right speaker as the model holds it; the empty device when there is none. */
    HW::DeviceInfo GetSideDevice (const juce::Identifier& side) const;

    /** The manager of a family (HW::CadrinFamily, ...). */
    template <typename Family>
    FamilyDeviceManager<Family>* ManagerOf() const noexcept
    {
        if constexpr (std::is_same_v<Family, HW::CadrinFamily>)
            return cadrinManager;
        else if constexpr (std::is_same_v<Family, HW::GavetFamily>)
            return gavetManager;
        else
            return dolvekManager;
    }

protected:
    void WidgetValueChanged (juce::Identifier widgetId, juce::Component* component, juce::var newValue) override;

private:
    //==============================================================================
    // Set-up and refresh steps.
    void CreateSubControllers (DeviceManager::Timing timing);
    void SetUpGraph();
    void SetUpButtons();
    void SetUpSliders();
    void SetUpRemoteButtons();
    void SetUpSpeakerPictures();
    void SetUpSubViews();
    void SetUpMiniViewComponents();
    void PaintSpeakerPicture (juce::Graphics& g, juce::Component& button, const juce::Identifier& side);
    void OpenSettingsWindow (juce::Component* sender);

    void RefreshContourPresets (const HW::DeviceInfo& left, const HW::DeviceInfo& right);
    void SendCalibrationCommands (const char* logText, const HW::DeviceInfo& device,
                                  std::initializer_list<std::uint8_t> commands);
    template <typename Settings>
    void PushContourSettings (const HW::DeviceInfo& device, const Settings& settings);

    // The model's reports, whatever the speaker's family.
    void SettingsReported (const HW::DeviceInfo& device);
    void CalibrationReported (const HW::DeviceInfo& device);

    /** A widget of the main panel by id, or null (logged once as a gap in the panel). */
    juce::Component* FindWidget (const juce::String& id) const;

    //==============================================================================
    juce::Point<int> dragOffset;
    juce::BorderSize<int> windowBorder;
    std::unordered_map<int, juce::Image> leftSpeakerImages;
    std::unordered_map<int, juce::Image> rightSpeakerImages;
    std::unique_ptr<TopBar> topBar;
    std::unique_ptr<Contour> contourController;
    std::unique_ptr<Calibration> calibrationController;
    std::unique_ptr<DeviceManager> deviceManager;
    DeviceManagerBase* deviceManagerBase = nullptr;
    Cadrin::DeviceManager* cadrinManager = nullptr;
    Gavet::DeviceManager* gavetManager = nullptr;
    Dolvek::DeviceManager* dolvekManager = nullptr;
    Widgets::MessageDump* settingsDumpL = nullptr;
    Widgets::MessageDump* settingsDumpR = nullptr;
    Widgets::EQGraph* eqGraph = nullptr;
    VoiceCurve* voiceCurve = nullptr;
    SmoothedResponseCurve* responseCurveL = nullptr;
    SmoothedResponseCurve* responseCurveR = nullptr;
    SmoothedAfterCurve* afterCurveL = nullptr;
    SmoothedAfterCurve* afterCurveR = nullptr;

    // The windows belong to the main view's modal-window collector, which deletes them when they
    // close; these pointers go null with them.
    juce::Component::SafePointer<Windows::CustomAlertWindow> alertWindow;
    // The firmware windows are held as components: GetFirmware...Window gives their own type.
    juce::Component::SafePointer<juce::Component> firmwareRecoveryWindow;
    juce::Component::SafePointer<juce::Component> firmwareUpdateWindow;
    juce::Component::SafePointer<Windows::ModalAlertWindow> modalAlertWindow;

    std::unique_ptr<Widgets::ModalConnectionComponent> connectionPopup;
    bool remoteMenuShowing = false;
    bool forceFirmwareUpdate = false;
    bool ignoreNextBackgroundClick = false;
    bool miniViewActive = false;
    bool alignmentCopyPending = false;
    HW::DeviceInfo alignmentCopyTarget;   // the speaker whose report the pending copy waits for
    juce::File sessionFolder;
    juce::Image remoteOnImage;
    juce::Image remoteOffImage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Main)
};

} // namespace Controllers
} // namespace Corvane::Products::Calyra
