/*
 * Runs a four-step room calibration wizard. It loads the panel layout and a step bar, shows one
 * step panel at a time, and turns button presses into requests that every listener receives with a
 * copy of the current device. Calibration states reported for each speaker family go through
 * HandleCalibrationState. They move the wizard to Room Analysis, set the analysis step's look and
 * its buttons, and close the wizard on OFF during a run. Two flags, calibrationRunning and
 * enterRequested, record whether a run is open; a device change, a close and SUCCESS clear them.
 * InitView must run first: before it there is no step bar and no view to hold a panel.
 */
#include "Calyra_CalibrationController.h"

#include "Calyra_AppStateIds.h"
#include "Calyra_SharedData.h"
#include "Calyra_WizardStyle.h"
#include "Calyra_WizardProgressBar.h"

#include <DDBGLogger/DDBGLogger.h>

namespace Corvane::Products::Calyra::Controllers
{

namespace
{
using namespace GUIHelpers::WizardColours;

// The layout InitView loads; PanelButton also names it when it logs a missing button.
constexpr const char* panelDocument = "CalibrationPanel.xml";

// The speaker-reported state values HandleCalibrationState compares against; values above
// stateSuccess are ignored there.
enum CalibrationStateValue
{
    stateOff = 0,
    stateSteady = 1,
    stateReady = 2,
    stateMeasure = 3,
    stateCompute = 4,
    stateError = 5,
    stateSuccess = 6
};

// The progress bar shows a little of the track on the first step, so the user sees where it leads.
constexpr float welcomeLead = 0.12f;

// The string is moved into the lambda, so each hook owns its text and draws it over the
// component's full local bounds on every paint.
Plexa::LambdaComponent::GraphicsHook TextPainter (juce::AttributedString text)
{
    return [text = std::move (text)] (Plexa::LambdaComponent* component, juce::Graphics& g)
    {
        text.draw (g, component->getLocalBounds().toFloat());
    };
}
} // namespace

Calibration::Calibration()
{
    // Progress values are the step bar's marker positions from 0 to 1. Welcome must stay first:
    // InitView starts the bar at front()'s progress and GetStep falls back to front() for unknown
    // ids.
    steps = {
        { Welcome, "Welcome", 0.0f, "CalibrationWelcome.xml" },
        { HardwareSetup, "Hardware\nSetup", 0.33f, "CalibrationSetup.xml" },
        { RoomAnalysis, "Room\nAnalysis", 0.66f, "CalibrationAnalysis.xml" },
        { Done, "Done", 1.0f, "CalibrationDone.xml" },
    };

    regularFont = GUIHelpers::SharedFont ("Fonts/Roboto-Regular.ttf", 14.0f);
    boldFont = GUIHelpers::SharedFont ("Fonts/Roboto-Bold.ttf", 14.0f);
    lightFont = GUIHelpers::SharedFont ("Fonts/Roboto-Light.ttf", 14.0f);
}

Calibration::~Calibration()
{
    // The step's widgets report to this controller; they go first. The model is left alone: the
    // application deletes it before its controllers, so its owner detaches what outlives it.
    stepComponent.reset();
}

void Calibration::AddListener (Listener* listener)
{
    listeners.Add (listener);
}

void Calibration::RemoveListener (Listener* listener)
{
    listeners.Remove (listener);
}

//==============================================================================
void Calibration::InitView()
{
    DDBG ("Initialising Calibration View");
    LoadLayout (panelDocument);

    auto* calibrationView = GetView();
    auto* shared = SharedData::getInstanceWithoutCreating();

    if (calibrationView != nullptr && shared != nullptr)
    {
        // Ownership of the bar passes to SharedData and stepBar keeps only a raw pointer. Without
        // a SharedData instance no bar is made, stepBar stays null, and every later use checks for
        // that.
        auto bar = std::make_unique<Widgets::WizardProgressBar>();
        bar->setComponentID ("WizardProgressBar");
        stepBar = bar.get();
        shared->AddOwnedComponent (std::move (bar));
        stepBar->setVisible (true);
        calibrationView->addAndMakeVisible (stepBar);
        stepBar->SetBarWidth (500);
        stepBar->setBounds (0, 20, 1140, 80);

        // One fixed marker per step at its progress; the labels' "\n" splits them over two lines.
        for (const auto& step : steps)
            stepBar->AddFixedStep (step.progress, step.label);

        // UpdateStepPanel (Welcome) then raises this by welcomeLead, so the bar first shows 0.0 +
        // 0.12 = 0.12.
        stepBar->SetProgress (steps.front().progress);
    }

    // Runs even without a view: the panel is then built but neither added nor attached.
    UpdateStepPanel (Welcome);
}

void Calibration::RefreshView()
{
    DDBG ("Refreshing Calibration View");
}

void Calibration::SetDevice (const HW::DeviceInfo& newDevice)
{
    // A run's bookkeeping belongs to its speaker: another speaker's OFF must not close the wizard.
    if (newDevice.deviceCode != device.deviceCode || newDevice.serialNumber != device.serialNumber)
    {
        calibrationRunning = false;
        enterRequested = false;
    }

    device = newDevice;
    RefreshView();
}

void Calibration::GoToStep (StepID step)
{
    currentStep = step;

    // For Welcome, UpdateStepPanel overrides this value with the progress plus welcomeLead.
    if (stepBar != nullptr)
        stepBar->SetProgress (GetStep (step).progress);

    UpdateStepPanel (step);
    RefreshView();
}

void Calibration::Cancel()
{
    CloseButtonPressed();
}

void Calibration::ResumeRun (int pointsMeasured)
{
    // ShowPointsMeasured needs the analysis panel that GoToStep builds, so the order matters. The
    // run counts as running only when a device is set.
    GoToStep (RoomAnalysis);
    ShowPointsMeasured (pointsMeasured);
    calibrationRunning = HasDevice();
}

bool Calibration::IsRunOpen() const
{
    // Without a device no run is ever open, whatever the flags say.
    return HasDevice() && (enterRequested || calibrationRunning);
}

void Calibration::ShowPointsMeasured (int points)
{
    // The cast is null unless the current panel is the Room Analysis one. Zero or negative points
    // leave the fresh Ready look.
    auto* analysis = dynamic_cast<AnalysisStep*> (stepComponent.get());

    if (points <= 0 || analysis == nullptr)
        return;

    analysis->SetCaptureButtonEnabled (true);
    analysis->GetState().stepState = PointState::Done;
    analysis->SetMeasuredPoints (points);
    analysis->repaint();
}

const Calibration::StepRecord& Calibration::GetStep (int id) const
{
    // Linear search over four records; an unknown id yields Welcome's record.
    for (const auto& step : steps)
        if (step.id == id)
            return step;

    return steps.front();
}

double Calibration::MeasuringDuration (std::int32_t deviceCode, int measuredPoints)
{
    // The Dolvek speaker measures longer, and longest for its last point.
    if (HW::DolvekFamily::Owns (deviceCode))
        return measuredPoints + 1 < 4 ? 22.5 : 75.0;

    return 10.0;
}

//==============================================================================
Plexa::LambdaButton* Calibration::PanelButton (const char* id) const
{
    // Null without a builder or when the layout lacks the id; ShowButton ignores null, so callers
    // need no check.
    auto* button = GetBuilder() != nullptr ? GetBuilder()->FindComponentAs<Plexa::LambdaButton> (id) : nullptr;

    if (button == nullptr)
        DDBG (juce::String ("ERROR: ") + panelDocument + " lacks " + id);

    return button;
}

void Calibration::ShowButton (Plexa::LambdaButton* button, bool shown, bool enabled)
{
    if (button == nullptr)
        return;

    button->setVisible (shown);
    button->setEnabled (enabled);
}

bool Calibration::HasDevice() const
{
    // A zero device code or an empty serial counts as no device; every request and every state
    // notification is then dropped.
    return device.deviceCode != 0 && ! device.serialNumber.empty();
}

void Calibration::UpdateStepPanel (StepID step)
{
    // Detaching first stops the old panel's widgets from reporting here. The old panel is
    // destroyed only when stepComponent is reassigned below.
    if (stepComponent != nullptr)
        DetachWidgets (*stepComponent);

    const auto& record = GetStep (step);
    auto* next = PanelButton ("NextButton");
    auto* cancel = PanelButton ("CancelButton");
    std::unique_ptr<GenericStep> newStep;

    switch (step)
    {
        case Welcome:
            if (stepBar != nullptr)
                stepBar->SetProgress (record.progress + welcomeLead);

            ShowButton (cancel, true, true);
            ShowButton (next, true, true);
            newStep = std::make_unique<GenericStep> (record.panelDocument);
            newStep->SetTextPainter (TextPainter (StepText (Welcome)));
            break;

        case HardwareSetup:
            ShowButton (cancel, true, true);
            ShowButton (next, true, true);
            newStep = std::make_unique<GenericStep> (record.panelDocument);

            if (auto* caption = newStep->RequireChild<Plexa::LambdaComponent> ("SetupInstructions"))
                caption->SetPaintFunction (TextPainter (SetupInstructionsText()));

            newStep->SetTextPainter (TextPainter (StepText (HardwareSetup)));
            break;

        case RoomAnalysis:
        {
            ShowButton (cancel, true, true);
            // Next stays visible but disabled on Room Analysis until SUCCESS enables it.
            ShowButton (next, true, false);
            auto analysis = std::make_unique<AnalysisStep> (record.panelDocument);
            analysis->SetTextPainter (TextPainter (StepText (RoomAnalysis)));

            // A fresh analysis panel starts Ready with no points measured, the blink animation
            // running and capture enabled.
            analysis->GetState().stepState = PointState::Ready;
            analysis->SetMeasuredPoints (0);
            analysis->GetState().blink = true;
            analysis->blinkAnimation.Start (1.0, 1.0);
            analysis->SetCaptureButtonEnabled (true);

            if (auto* status = analysis->RequireChild<Plexa::LambdaComponent> ("Progress"))
            {
                status->SetPaintFunction (analysis->MakeStatusPainter (boldFont));
                status->repaint();
            }

            newStep = std::move (analysis);
            break;
        }

        case Done:
            ShowButton (cancel, false, false);
            ShowButton (next, false, false);
            newStep = std::make_unique<GenericStep> (record.panelDocument);
            newStep->SetTextPainter (TextPainter (StepText (Done)));
            break;

        // For an id outside the four, no panel is made and the old one is shown and attached
        // again.
        default:
            break;
    }

    if (newStep != nullptr)
        stepComponent = std::move (newStep);

    auto* calibrationView = GetView();

    if (stepComponent == nullptr || calibrationView == nullptr)
        return;

    stepComponent->setVisible (true);
    calibrationView->addAndMakeVisible (*stepComponent);
    stepComponent->setTopLeftPosition (0, 0);

    // Putting the panel behind Next keeps the button above it, but only when Next is a direct
    // child of the view.
    if (next != nullptr && next->getParentComponent() == calibrationView)
        stepComponent->toBehind (next);

    AttachWidgets (*stepComponent);
}

//==============================================================================
void Calibration::WidgetValueChanged (juce::Identifier widgetId, juce::Component* component, juce::var newValue)
{
    LogWidgetValue ("Calibration: Received WidgetValueChanged: ", widgetId, newValue);

    // CANCEL and CLOSE end the run the same way.
    if (widgetId == juce::Identifier ("CancelButton") || widgetId == juce::Identifier ("CloseButton"))
    {
        CloseButtonPressed();
    }
    else if (widgetId == juce::Identifier ("NextButton"))
    {
        NextButtonPressed();
    }
    else if (widgetId == juce::Identifier ("CaptureButton"))
    {
        // One capture per press: the button comes back with the speaker's next state.
        if (HasDevice())
        {
            // The button is disabled and shown pressed only when a request can go out.
            // CaptureButtonPressed is called either way and sends nothing without a device; the
            // speaker's next state re-enables the button through SetCaptureButtonEnabled.
            if (auto* button = dynamic_cast<juce::Button*> (component))
            {
                button->setEnabled (false);
                button->setToggleState (true, juce::dontSendNotification);
            }
        }

        CaptureButtonPressed();
    }
}

void Calibration::NextButtonPressed()
{
    DDBG ("Next button pressed");

    switch (currentStep)
    {
        case Welcome:
        case RoomAnalysis:
            // The jlimit clamp keeps the id within 0..3: Welcome goes to Hardware Setup and Room
            // Analysis goes to Done. On Done, where Next is hidden, pressing it does nothing.
            GoToStep (static_cast<StepID> (juce::jlimit (0, 3, static_cast<int> (currentStep) + 1)));
            break;

        case HardwareSetup:
            // The speaker's STEADY with point 0 moves the wizard on.
            EnterCalibrationMode();
            break;

        default:
            break;
    }
}

void Calibration::CloseButtonPressed()
{
    DDBG ("Close button pressed");
    // The exit request goes out while the flags are still set. The model property then hides the
    // view, and Welcome is rebuilt for the next opening.
    ExitCalibrationMode();

    // The exit is requested: the speaker's OFF that answers it (or answers the END of a later
    // enter request) must not close the wizard again.
    calibrationRunning = false;
    enterRequested = false;

    if (auto* appModel = GetModel())
        appModel->SetProperty (AppStateIds::CalibrationViewVisible, false);

    GoToStep (Welcome);
}

void Calibration::CaptureButtonPressed()
{
    DDBG ("CalibrationStep button pressed");

    if (HasDevice())
    {
        // The copy gives every listener the same argument even if one of them changes the device
        // during the walk.
        const auto copy = device;
        listeners.Walk ([&copy] (Listener& l) { l.RequestCalibrationStep (copy); });
    }
}

void Calibration::EnterCalibrationMode()
{
    DDBG ("Entering Calibration mode");

    if (HasDevice())
    {
        // Set before the request goes out, so IsRunOpen reports the run while the speaker's answer
        // is still pending.
        enterRequested = true;
        const auto copy = device;
        listeners.Walk ([&copy] (Listener& l) { l.RequestEnterCalibration (copy); });
    }
}

void Calibration::ExitCalibrationMode()
{
    DDBG ("Exiting Calibration mode");

    if (HasDevice())
    {
        const auto copy = device;
        listeners.Walk ([&copy] (Listener& l) { l.RequestExitCalibration (copy); });
    }
}

//==============================================================================
void Calibration::CalibrationStateChanged (const HW::DeviceInfo& notifier, HW::CadrinFamily::CalibrationState state)
{
    // Each family's overload forwards only the point and the state, so all families share one
    // handler.
    HandleCalibrationState (notifier, state.point, state.state);
}

void Calibration::CalibrationStateChanged (const HW::DeviceInfo& notifier, HW::GavetFamily::CalibrationState state)
{
    HandleCalibrationState (notifier, state.point, state.state);
}

void Calibration::CalibrationStateChanged (const HW::DeviceInfo& notifier, HW::DolvekFamily::CalibrationState state)
{
    HandleCalibrationState (notifier, state.point, state.state);
}

void Calibration::HandleCalibrationState (const HW::DeviceInfo& notifier, int point, int state)
{
    DDBG ("Calibration: Received calibration state change " + juce::String (HW::GetCalibrationStateName (state)));

    // Notifications from any other speaker are dropped, and so is every notification while no
    // device is set.
    if (! HasDevice() || notifier.deviceCode != device.deviceCode || notifier.serialNumber != device.serialNumber)
    {
        DDBG ("Ignoring calibration notification from device not in calibration: " + notifier.ToString());
        return;
    }

    if (state > stateSuccess)
        return;

    // OFF closes the wizard only during a run. An OFF after an exit request or after SUCCESS finds
    // calibrationRunning false and is ignored.
    if (state == stateOff)
    {
        if (calibrationRunning)
            CloseButtonPressed();

        return;
    }

    // Every remaining state except SUCCESS marks the run as running; ERROR, for example, keeps it
    // running so that a later OFF still closes the wizard.
    calibrationRunning = state != stateSuccess;

    if (state == stateSuccess)
        enterRequested = false;

    auto* analysis = dynamic_cast<AnalysisStep*> (stepComponent.get());
    auto* cancel = PanelButton ("CancelButton");

    // The step's look for a state; the measured points come with it.
    const auto showStep = [analysis, point] (bool captureEnabled, int stepState)
    {
        analysis->SetCaptureButtonEnabled (captureEnabled);
        analysis->GetState().stepState = stepState;
        analysis->SetMeasuredPoints (point);
        analysis->repaint();
    };

    switch (state)
    {
        case stateSteady:
            // STEADY with point 0 answers the enter request and builds a fresh analysis panel. A
            // later STEADY marks the measured point Done and re-enables capture.
            if (point == 0)
                GoToStep (RoomAnalysis);
            else if (analysis != nullptr)
                showStep (true, PointState::Done);

            ShowButton (cancel, true, true);
            break;

        case stateReady:
            // READY shows the countdown with capture and cancel disabled.
            if (analysis != nullptr)
                showStep (false, PointState::Countdown);

            ShowButton (cancel, true, false);
            break;

        case stateMeasure:
            if (analysis != nullptr)
            {
                analysis->SetCaptureButtonEnabled (false);
                analysis->GetState().stepState = PointState::InProgress;
                analysis->GetState().measuringProgress = 0.0f;
                // The duration uses the point count from before this state's SetMeasuredPoints
                // call, so a Dolvek speaker's fourth point gets 75 s.
                analysis->measuringAnimation.duration = MeasuringDuration (device.deviceCode, analysis->GetState().measuredPoints);
                analysis->measuringAnimation.Start (0.0, 1.0);
                analysis->SetMeasuredPoints (point);
                analysis->repaint();
            }

            ShowButton (cancel, true, false);
            break;

        case stateCompute:
            if (analysis != nullptr)
                showStep (false, PointState::Calculating);

            ShowButton (cancel, true, false);
            break;

        case stateError:
            if (analysis != nullptr)
                showStep (true, PointState::Failed);

            ShowButton (cancel, true, true);
            break;

        case stateSuccess:
            if (analysis != nullptr)
            {
                // SUCCESS forces all four points Done whatever point was reported. Next appears so
                // the user can reach Done, and Cancel is hidden.
                analysis->SetCaptureButtonEnabled (false);
                analysis->GetState().stepState = PointState::Done;
                analysis->GetState().measuredPoints = 4;
                analysis->GetState().pointStates = { PointState::Done, PointState::Done, PointState::Done, PointState::Done };
                analysis->repaint();
            }

            ShowButton (PanelButton ("NextButton"), true, true);
            ShowButton (cancel, false, false);
            break;

        default:
            break;
    }
}

//==============================================================================
juce::AttributedString Calibration::StepText (StepID step) const
{
    juce::AttributedString text;
    text.setWordWrap (juce::AttributedString::byWord);
    // Only the Done text is centred at the top; every other step is top-left.
    text.setJustification (step == Done ? juce::Justification::centredTop : juce::Justification::topLeft);

    const juce::String bullet (juce::CharPointer_UTF8 ("\xe2\x80\xa2"));

    switch (step)
    {
        case Welcome:
            text.append ("Our setup assistant will guide you through the process of analyzing your room and optimizing your speaker's performance.\n\nClick ", regularFont, grey);
            text.append ("NEXT", boldFont, light);
            text.append (" to proceed.\n", regularFont, grey);
            break;

        case HardwareSetup:
            text.append ("1) Connect the Tovra microphone", boldFont, grey);
            text.append ("\nPlug the Tovra microphone into the TOVRA MIC IN on the back of the selected speaker.\n\n", lightFont, grey);
            text.append ("2) Position the microphone", boldFont.boldened(), grey);
            text.append ("\nPosition the microphone at the same height as your ears with the mic capsule facing upwards towards the ceiling. "
                         "For best results, use a mic stand with a boom arm extended as far from the stand as possible to minimize "
                         "reflections that could affect high frequencies analysis. Avoid standing or sitting near the microphone during "
                         "the measurement process.", lightFont, grey);
            break;

        case RoomAnalysis:
            text.append (bullet + " Position the microphone as indicated in the image, starting from Point 1. The mic position can be "
                         "approximate. Remember to mark the microphone position on the floor if you need to repeat the calibration for "
                         "the second speaker in a stereo setup.\n\n" + bullet + " Click ", lightFont, grey);
            text.append ("CAPTURE POINT", boldFont, light);
            text.append (" to start the measurement. When the capture is complete, the next point will start flashing.", lightFont, grey);
            break;

        case Done:
            text.append ("The calibration profile has been successfully stored on the speaker.\n\nClick ", regularFont, grey);
            text.append ("QUIT", boldFont, light);
            text.append (" to exit the calibration procedure.", lightFont, grey);
            break;

        default:
            break;
    }

    return text;
}

juce::AttributedString Calibration::SetupInstructionsText() const
{
    juce::AttributedString text;
    text.setJustification (juce::Justification::centredLeft);
    // A single bold green line, centred vertically at the left, drawn into the Hardware Setup
    // panel's "SetupInstructions" child.
    text.append ("Correct position and height", boldFont, green);
    return text;
}

} // namespace Corvane::Products::Calyra::Controllers
