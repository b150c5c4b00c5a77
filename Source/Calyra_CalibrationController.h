#pragma once

#include "Calyra_CalibrationSteps.h"
#include "Calyra_ControllerBase.h"
#include "Calyra_DeviceInfo.h"
#include "Calyra_DeviceManager.h"
#include "Calyra_ListenerSet.h"

#include <LambdaButton.h>

#include <memory>
#include <vector>

namespace Corvane::Products::Calyra
{

namespace Widgets
{
class WizardProgressBar;
}

namespace Controllers
{

/**
    The room calibration wizard: Welcome, Hardware Setup, Room Analysis and Done, one step panel at
    a time below a step bar. The speaker measures the room itself; the wizard asks its listeners
    (the main controller) to enter calibration mode, capture a point or leave, and follows the
    calibration states the speaker reports through its family's device manager. It sends nothing to
    a speaker and reads no calibration data itself. Message thread only.
*/
class Calibration : public Base,
                    public Cadrin::DeviceManager::DeviceManagerListener,
                    public Gavet::DeviceManager::DeviceManagerListener,
                    public Dolvek::DeviceManager::DeviceManagerListener
{
public:
    /** The wizard's requests; the main controller turns them into calibration commands. */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** Capture one measurement point. */
        virtual void RequestCalibrationStep (const HW::DeviceInfo& device) = 0;
        /** Start calibration mode. */
        virtual void RequestEnterCalibration (const HW::DeviceInfo& device) = 0;
        /** Leave calibration mode. */
        virtual void RequestExitCalibration (const HW::DeviceInfo& device) = 0;
    };

    enum StepID
    {
        Welcome = 0,
        HardwareSetup = 1,
        RoomAnalysis = 2,
        Done = 3
    };

    /** One wizard step: its id, the step bar's label and position, and its panel document. */
    struct StepRecord
    {
        StepID id;
        juce::String label;
        float progress;
        juce::String panelDocument;
    };

    Calibration();
    ~Calibration() override;

    /** Adding a listener already registered does nothing. */
    void AddListener (Listener* listener);
    void RemoveListener (Listener* listener);

    void InitView() override;
    void RefreshView() override;

    /** The speaker to calibrate; another device than before ends the old run's bookkeeping. */
    void SetDevice (const HW::DeviceInfo& device);

    /** Shows the step and moves the step bar to it. */
    void GoToStep (StepID step);

    /** Leaves the run as CANCEL does: the speaker is asked to leave calibration mode, the view
        closes and the wizard goes back to Welcome. */
    void Cancel();

    /** On Room Analysis with points above 0: those points Done and capture enabled. */
    void ShowPointsMeasured (int points);

    /** The speaker set reports a run of its own (the wizard had been closed meanwhile): Room
        Analysis with its points measured, and the run counted as running. */
    void ResumeRun (int pointsMeasured);

    /** Whether the speaker set was asked to enter calibration, or reported a run, and has not
        been seen leaving it (SUCCESS, or OFF during the run) nor asked to leave: a quit must
        then end its run. */
    bool IsRunOpen() const;

    void CalibrationStateChanged (const HW::DeviceInfo& device, HW::CadrinFamily::CalibrationState state) override;
    void CalibrationStateChanged (const HW::DeviceInfo& device, HW::GavetFamily::CalibrationState state) override;
    void CalibrationStateChanged (const HW::DeviceInfo& device, HW::DolvekFamily::CalibrationState state) override;

    //==============================================================================
    const HW::DeviceInfo& GetDevice() const noexcept           { return device; }
    StepID GetCurrentStep() const noexcept                     { return currentStep; }
    bool IsCalibrationRunning() const noexcept                 { return calibrationRunning; }
    GenericStep* GetStepComponent() const noexcept             { return stepComponent.get(); }
    Widgets::WizardProgressBar* GetStepBar() const noexcept    { return stepBar; }
    const std::vector<StepRecord>& GetSteps() const noexcept   { return steps; }

    /** The step's record; the first record for an unknown id. */
    const StepRecord& GetStep (int id) const;

    /** The instructions of each step as drawn into its "Text" child. */
    juce::AttributedString StepText (StepID step) const;
    /** The Hardware Setup panel's caption under the microphone picture. */
    juce::AttributedString SetupInstructionsText() const;

    /** Seconds the progress ring takes for a measurement of the family with points measured. */
    static double MeasuringDuration (std::int32_t deviceCode, int measuredPoints);

protected:
    void WidgetValueChanged (juce::Identifier widgetId, juce::Component* component, juce::var newValue) override;

private:
    void UpdateStepPanel (StepID step);
    void NextButtonPressed();
    void CloseButtonPressed();
    void CaptureButtonPressed();
    void EnterCalibrationMode();
    void ExitCalibrationMode();
    void HandleCalibrationState (const HW::DeviceInfo& notifier, int point, int state);

    bool HasDevice() const;
    Plexa::LambdaButton* PanelButton (const char* id) const;
    static void ShowButton (Plexa::LambdaButton* button, bool shown, bool enabled);

    HW::DeviceInfo device;
    ListenerSet<Listener> listeners;
    Widgets::WizardProgressBar* stepBar = nullptr;
    std::vector<StepRecord> steps;
    StepID currentStep = Welcome;
    std::unique_ptr<GenericStep> stepComponent;
    bool calibrationRunning = false;

    // Set by the enter request until the speaker is seen leaving or asked to leave: its answer
    // may not have arrived yet, and the OFF that answers the request's own END says nothing.
    bool enterRequested = false;
    juce::Font regularFont, boldFont, lightFont;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Calibration)
};

} // namespace Controllers

} // namespace Corvane::Products::Calyra
