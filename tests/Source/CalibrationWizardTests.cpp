// The calibration wizard on its own panels (the pack built from Res/) in a plain view, with a
// recording listener in place of the main controller: steps, requests, the speaker's states,
// the step texts, hostile notifications and a pack that lacks the wizard's widgets. Every step
// and state leaves a PNG in the build folder.

#include "CalibrationTestSupport.h"
#include "ShellTestSupport.h"

#include <Calyra_AppState.h>
#include <Calyra_AppStateIds.h>
#include <Calyra_CalibrationController.h>
#include <Calyra_LayoutFactory.h>
#include <Calyra_WizardProgressBar.h>
#include <SnapshotSupport.h>

using namespace Corvane::Products::Calyra;
using Controllers::AnalysisStep;
using Controllers::Calibration;
namespace HW = Corvane::HW;
namespace Plexa = Corvane::Plexa;
using HW::DeviceInfo;

namespace
{
using namespace calyra::testing::calibration::PointLetters;

// The speaker's state byte as Notify sends it, 0 to 6; the wire test treats every value above 6 as
// unknown.
enum { OFF = 0, STEADY, READY, MEASURE, COMPUTE, ERROR_, SUCCESS };

// cadrin and otherCadrin share device code 137 and differ only by serial, so tests can check that
// the wizard tells speakers apart by serial as well as by code; the codes of gavet and dolvek
// select the other message families in Notify.
const DeviceInfo cadrin { 137, "SN-L" };
const DeviceInfo otherCadrin { 137, "SN-R" };
const DeviceInfo gavet { 191, "SN-G" };
const DeviceInfo dolvek { 182, "SN-D" };

/** The main controller's part: records the wizard's three requests. */
struct RecordingListener : Calibration::Listener
{
    // Each request is recorded as its verb and the device's serial, so tests compare the whole
    // sequence, such as "exit SN-L" followed by "enter SN-L".
    void RequestCalibrationStep (const DeviceInfo& d) override    { requests.push_back ("step " + juce::String (d.serialNumber)); }
    void RequestEnterCalibration (const DeviceInfo& d) override   { requests.push_back ("enter " + juce::String (d.serialNumber)); }
    void RequestExitCalibration (const DeviceInfo& d) override    { requests.push_back ("exit " + juce::String (d.serialNumber)); }

    std::vector<juce::String> requests;
};

class Wizard : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The pack folder comes from the virtual ResourceLocation, so a derived fixture can swap
        // in its own panels before the environment starts.
        env.SetResPath (ResourceLocation());
        ASSERT_NE (env.Start(), nullptr);

        // The application's painters draw the panels' lambda buttons, as in the main view.
        Corvane::PlexaLayout::Interface::SetCustomFactory (std::make_unique<LookAndFeel::LayoutFactory>());

        view = std::make_unique<juce::Component>();
        view->setSize (1140, 655);
        model = std::make_unique<Models::AppState>();
        wizard = std::make_unique<Calibration>();
        // Requests are compared as whole vectors below, so a duplicate registration recording each
        // request twice would fail those checks.
        wizard->AddListener (&listener);
        wizard->AddListener (&listener);   // twice: still one registration
        wizard->SetModel (model.get());
        wizard->SetView (view.get());
    }

    void TearDown() override
    {
        // The wizard was given raw pointers to the model and the view, so it is detached from the
        // model and destroyed before either is released.
        wizard->SetModel (nullptr);
        wizard.reset();
        view.reset();
        model.reset();
    }

    virtual juce::File ResourceLocation()   { return juce::File (CALYRA_TEST_PACK); }

    juce::Button* Button (const char* id) const   { return calyra::testing::calibration::PanelButton (*wizard, id); }

    AnalysisStep* Analysis() const   { return calyra::testing::calibration::Analysis (*wizard); }

    juce::Button* StepButton (const char* id) const   { return calyra::testing::calibration::StepButton (*wizard, id); }

    static void Click (juce::Button* button)   { calyra::testing::calibration::Click (button); }

    // One Cadrin message is built and its point and state copied into the message type of the
    // family owning the sender's code, so each CalibrationStateChanged overload is reached; both
    // values are narrowed to a byte, which is why the wire test stops at 255.
    void Notify (int point, int state, const DeviceInfo& from = cadrin)
    {
        HW::CadrinFamily::CalibrationState message;
        message.point = static_cast<std::uint8_t> (point);
        message.state = static_cast<std::uint8_t> (state);

        if (HW::GavetFamily::Owns (from.deviceCode))
        {
            HW::GavetFamily::CalibrationState gavetMessage;
            gavetMessage.point = message.point;
            gavetMessage.state = message.state;
            wizard->CalibrationStateChanged (from, gavetMessage);
        }
        else if (HW::DolvekFamily::Owns (from.deviceCode))
        {
            HW::DolvekFamily::CalibrationState dolvekMessage;
            dolvekMessage.point = message.point;
            dolvekMessage.state = message.state;
            wizard->CalibrationStateChanged (from, dolvekMessage);
        }
        else
        {
            wizard->CalibrationStateChanged (from, message);
        }
    }

    /** Device set, Next twice (the enter request), and the speaker's STEADY with point 0. */
    void ToRoomAnalysis (const DeviceInfo& device = cadrin)
    {
        // The first Next goes from Welcome to HardwareSetup, the second sends the enter request,
        // and the speaker's STEADY for point 0 opens RoomAnalysis.
        wizard->SetDevice (device);
        Click (Button ("NextButton"));
        Click (Button ("NextButton"));
        Notify (0, STEADY, device);
        ASSERT_EQ (wizard->GetCurrentStep(), Calibration::RoomAnalysis);
        // The enter request is cleared so each test sees only the requests its own actions cause.
        listener.requests.clear();
    }

    /** The wizard's view with the step bar's glide and the ring's run driven to the given point. */
    juce::Image Snapshot (const juce::String& name)
    {
        // The helper advances the bar's animation by a full second before painting, so each PNG
        // shows the bar at its target.
        return calyra::testing::calibration::Snapshot (*wizard, *view, juce::File (CALYRA_TEST_OUTPUT_DIR), name);
    }

    // StringArray::contains matches whole lines, so a line carrying a changing tail is checked by
    // joining the log, as at the HardwareSetup check below.
    bool Logged (const juce::String& line) const   { return env.LogLines().contains (line); }

    calyra::testing::ShellEnvironment env;
    std::unique_ptr<juce::Component> view;
    std::unique_ptr<Models::AppState> model;
    std::unique_ptr<Calibration> wizard;
    RecordingListener listener;
};
} // namespace

TEST_F (Wizard, StartsOnWelcomeWithTheBarAtTwelvePercentAndNextLeadsToHardwareSetup)
{
    EXPECT_EQ (wizard->GetCurrentStep(), Calibration::Welcome);
    ASSERT_NE (wizard->GetStepBar(), nullptr);
    EXPECT_EQ (wizard->GetStepBar()->getComponentID(), "WizardProgressBar");
    EXPECT_EQ (wizard->GetStepBar()->getBounds(), juce::Rectangle<int> (0, 20, 1140, 80));
    // The bar's target is 0.12, 0.33, 0.66 and 1.0 for Welcome, HardwareSetup, RoomAnalysis and
    // Done, as this and later tests show.
    EXPECT_FLOAT_EQ (wizard->GetStepBar()->GetTargetProgress(), 0.12f);
    ASSERT_EQ (wizard->GetStepBar()->GetSteps().size(), 4u);
    EXPECT_EQ (wizard->GetStepBar()->GetSteps()[1]->label, "Hardware\nSetup");

    ASSERT_NE (wizard->GetStepComponent(), nullptr);
    EXPECT_EQ (wizard->GetStepComponent()->GetPanelDocument(), "CalibrationWelcome.xml");
    EXPECT_EQ (wizard->GetStepComponent()->getPosition(), juce::Point<int> (0, 0));
    EXPECT_TRUE (Button ("NextButton")->isVisible() && Button ("NextButton")->isEnabled());
    EXPECT_TRUE (Button ("CancelButton")->isVisible() && Button ("CancelButton")->isEnabled());
    EXPECT_TRUE (Logged ("Initialising Calibration View"));

    // The page lies under the wizard's buttons.
    const auto& children = view->getChildren();
    // A lower child index means the page is painted first, beneath the wizard's Next and Cancel
    // buttons.
    const auto indexOf = [&children] (juce::Component* c) { return children.indexOf (c); };
    EXPECT_LT (indexOf (wizard->GetStepComponent()), indexOf (Button ("NextButton")));
    EXPECT_LT (indexOf (wizard->GetStepComponent()), indexOf (Button ("CancelButton")));
    Snapshot ("calibration-1-welcome");

    Click (Button ("NextButton"));
    EXPECT_EQ (wizard->GetCurrentStep(), Calibration::HardwareSetup);
    EXPECT_FLOAT_EQ (wizard->GetStepBar()->GetTargetProgress(), 0.33f);
    EXPECT_EQ (wizard->GetStepComponent()->GetPanelDocument(), "CalibrationSetup.xml");
    // The log is joined with newlines and searched with a leading newline, so the match starts at
    // a line's beginning while the value after "aNewValue: " may be anything.
    EXPECT_TRUE (env.LogLines().joinIntoString ("\n").contains ("\nCalibration: Received WidgetValueChanged: aWidgetID: NextButton aNewValue: "));
    EXPECT_TRUE (Logged ("Next button pressed"));
    EXPECT_TRUE (listener.requests.empty());
    Snapshot ("calibration-2-hardware-setup");
}

TEST_F (Wizard, NextOnHardwareSetupAsksToEnterOnlyWithADeviceAndWaitsForTheSpeaker)
{
    Click (Button ("NextButton"));
    // Without a device this Next logs its attempt to enter but sends nothing and stays on
    // HardwareSetup.
    Click (Button ("NextButton"));
    EXPECT_TRUE (Logged ("Entering Calibration mode"));
    EXPECT_TRUE (listener.requests.empty()) << "no device: nothing sent";
    EXPECT_EQ (wizard->GetCurrentStep(), Calibration::HardwareSetup);

    wizard->SetDevice (cadrin);
    Click (Button ("NextButton"));
    EXPECT_EQ (listener.requests, (std::vector<juce::String> { "enter SN-L" }));
    EXPECT_EQ (wizard->GetCurrentStep(), Calibration::HardwareSetup) << "until the speaker answers";

    Notify (0, STEADY);
    EXPECT_EQ (wizard->GetCurrentStep(), Calibration::RoomAnalysis);
    EXPECT_FLOAT_EQ (wizard->GetStepBar()->GetTargetProgress(), 0.66f);
    auto& analysis = calyra::testing::Require (Analysis(), "the room analysis step");
    // On RoomAnalysis, Next is shown but disabled until the run succeeds, while Capture is enabled
    // and the blink animation runs.
    EXPECT_FALSE (Button ("NextButton")->isEnabled());
    EXPECT_TRUE (Button ("NextButton")->isVisible());
    EXPECT_TRUE (StepButton ("CaptureButton")->isEnabled());
    EXPECT_TRUE (analysis.GetState().blink);
    EXPECT_TRUE (analysis.blinkAnimation.IsRunning());
    Snapshot ("calibration-3-room-analysis");
}

TEST_F (Wizard, TheSpeakersStatesDriveTheRoomAnalysisStep)
{
    struct Row
    {
        int point, state;
        int stepState;
        std::array<int, 4> points;
        bool capture, nextShown, nextOn, cancelShown, cancelOn;
        const char* snapshot;
    };

    // Read across the rows: READY shows Countdown, MEASURE InProgress, COMPUTE Calculating and
    // ERROR Failed; only STEADY and ERROR leave Capture and Cancel enabled, and only SUCCESS
    // enables Next, hides Cancel and stops the running calibration. Point 9 with STEADY shows all
    // four points Done yet keeps Next disabled.
    const Row rows[] = {
        { 2, STEADY, D, { D, D, R, I }, true, true, false, true, true, "calibration-5-two-points-done" },
        { 1, READY, C, { D, C, I, I }, false, true, false, true, false, "calibration-4-countdown" },
        { 1, MEASURE, P, { D, P, I, I }, false, true, false, true, false, nullptr },
        { 3, COMPUTE, K, { D, D, D, K }, false, true, false, true, false, "calibration-4-calculating" },
        { 2, ERROR_, F, { D, D, F, I }, true, true, false, true, true, "calibration-4-failed" },
        { 4, SUCCESS, D, { D, D, D, D }, false, true, true, false, false, "calibration-6-four-points-done" },
        { 9, STEADY, D, { D, D, D, D }, true, true, false, true, true, nullptr },
    };

    for (const auto& row : rows)
    {
        // Each row restarts from Welcome, so no row sees the state left by the one before.
        wizard->GoToStep (Calibration::Welcome);
        ToRoomAnalysis();
        Notify (row.point, row.state);

        ASSERT_NE (Analysis(), nullptr) << row.state;
        EXPECT_EQ (wizard->GetCurrentStep(), Calibration::RoomAnalysis);
        EXPECT_EQ (Analysis()->GetState().stepState, row.stepState) << "state " << row.state;
        EXPECT_EQ (Analysis()->GetState().pointStates, row.points) << "state " << row.state;
        EXPECT_EQ (StepButton ("CaptureButton")->isEnabled(), row.capture) << "state " << row.state;
        EXPECT_FALSE (StepButton ("CaptureButton")->getToggleState());
        EXPECT_EQ (Button ("NextButton")->isVisible(), row.nextShown) << "state " << row.state;
        EXPECT_EQ (Button ("NextButton")->isEnabled(), row.nextOn) << "state " << row.state;
        EXPECT_EQ (Button ("CancelButton")->isVisible(), row.cancelShown) << "state " << row.state;
        EXPECT_EQ (Button ("CancelButton")->isEnabled(), row.cancelOn) << "state " << row.state;
        EXPECT_EQ (wizard->IsCalibrationRunning(), row.state != SUCCESS);
        EXPECT_TRUE (listener.requests.empty());

        if (row.snapshot != nullptr)
            Snapshot (row.snapshot);
    }

    // The ring runs 10 s for this family; the snapshot shows it a third of the way.
    wizard->GoToStep (Calibration::Welcome);
    ToRoomAnalysis();
    Notify (1, MEASURE);
    auto* analysis = Analysis();
    ASSERT_NE (analysis, nullptr);
    EXPECT_TRUE (analysis->measuringAnimation.IsRunning());
    EXPECT_EQ (analysis->measuringAnimation.duration, 10.0);
    analysis->measuringAnimation.Advance (10.0 / 3.0);
    EXPECT_NEAR (analysis->GetState().measuringProgress, 1.0f / 3.0f, 1e-5f);
    Snapshot ("calibration-4-ring");
    // Advancing far past the duration clamps progress at 1 rather than wrapping.
    analysis->measuringAnimation.Advance (60.0);
    EXPECT_EQ (analysis->GetState().measuringProgress, 1.0f) << "the ring stays full";
}

TEST_F (Wizard, CaptureAsksForOnePointAndSuccessLeadsToDone)
{
    ToRoomAnalysis();
    // Capture sends one step request and disables itself; the READY, MEASURE and COMPUTE that
    // follow keep it off, and only the speaker's next STEADY enables it again.
    Click (StepButton ("CaptureButton"));
    EXPECT_EQ (listener.requests, (std::vector<juce::String> { "step SN-L" }));
    EXPECT_FALSE (StepButton ("CaptureButton")->isEnabled()) << "one capture per press";
    EXPECT_TRUE (Logged ("CalibrationStep button pressed"));

    Notify (0, READY);
    Notify (0, MEASURE);
    Notify (0, COMPUTE);
    Notify (1, STEADY);
    EXPECT_TRUE (StepButton ("CaptureButton")->isEnabled());
    EXPECT_FALSE (StepButton ("CaptureButton")->getToggleState());

    // SUCCESS with 4 points is what enables Next, so this click can reach Done.
    Notify (4, SUCCESS);
    Click (Button ("NextButton"));
    EXPECT_EQ (wizard->GetCurrentStep(), Calibration::Done);
    EXPECT_FLOAT_EQ (wizard->GetStepBar()->GetTargetProgress(), 1.0f);
    EXPECT_FALSE (Button ("NextButton")->isVisible());
    EXPECT_FALSE (Button ("CancelButton")->isVisible());
    Snapshot ("calibration-7-done");

    // Next on Done does nothing; QUIT (the page's close button) leaves.
    model->SetProperty (AppStateIds::CalibrationViewVisible, true);
    listener.requests.clear();
    Click (StepButton ("CloseButton"));
    EXPECT_EQ (listener.requests, (std::vector<juce::String> { "exit SN-L" }));
    // The close clears the view's visibility flag, which was set true above so that the change can
    // be seen.
    EXPECT_FALSE (static_cast<bool> (model->GetProperty (AppStateIds::CalibrationViewVisible, true)));
    EXPECT_EQ (wizard->GetCurrentStep(), Calibration::Welcome);
    EXPECT_TRUE (Logged ("Close button pressed"));
    EXPECT_TRUE (Logged ("Exiting Calibration mode"));
}

TEST_F (Wizard, CaptureWithoutADeviceSendsNothing)
{
    // With no device set, the Next clicks would stop at HardwareSetup, so GoToStep reaches the
    // page directly.
    wizard->GoToStep (Calibration::RoomAnalysis);
    Click (StepButton ("CaptureButton"));
    EXPECT_TRUE (listener.requests.empty());
    EXPECT_TRUE (StepButton ("CaptureButton")->isEnabled()) << "the button is only taken while a speaker can answer";
    EXPECT_TRUE (Logged ("CalibrationStep button pressed"));
}

TEST_F (Wizard, ShowPointsMeasuredActsOnRoomAnalysisOnly)
{
    // Outside RoomAnalysis the call changes nothing, not even the step.
    wizard->ShowPointsMeasured (2);
    EXPECT_EQ (wizard->GetCurrentStep(), Calibration::Welcome);

    wizard->GoToStep (Calibration::RoomAnalysis);
    wizard->ShowPointsMeasured (0);
    EXPECT_EQ (Analysis()->GetState().stepState, R);

    // Capture is disabled first so the check below shows ShowPointsMeasured turning it back on.
    Analysis()->SetCaptureButtonEnabled (false);
    wizard->ShowPointsMeasured (2);
    EXPECT_EQ (Analysis()->GetState().stepState, D);
    EXPECT_EQ (Analysis()->GetState().pointStates, (std::array<int, 4> { D, D, R, I }));
    EXPECT_TRUE (StepButton ("CaptureButton")->isEnabled());
}

TEST_F (Wizard, DolvekMeasuresLongerAndLongestForItsLastPoint)
{
    // MeasuringDuration takes a device code and the points already done: 182 gives 22.5 s, or 75 s
    // with 3 done, when the last point is measured; the other codes give 10 s.
    EXPECT_EQ (Calibration::MeasuringDuration (182, 1), 22.5);
    EXPECT_EQ (Calibration::MeasuringDuration (182, 3), 75.0);
    EXPECT_EQ (Calibration::MeasuringDuration (137, 3), 10.0);
    EXPECT_EQ (Calibration::MeasuringDuration (191, 3), 10.0);

    const struct { DeviceInfo device; int done; double seconds; } cases[] = {
        { dolvek, 1, 22.5 }, { dolvek, 3, 75.0 }, { dolvek, 0, 22.5 }, { gavet, 3, 10.0 }, { cadrin, 1, 10.0 },
    };

    for (const auto& c : cases)
    {
        wizard->GoToStep (Calibration::Welcome);
        ToRoomAnalysis (c.device);
        // STEADY with the done count sets the measured points, and MEASURE then starts the ring
        // with the duration for that count, as dolvek with 0 done getting 22.5 s shows.
        Notify (c.done, STEADY, c.device);
        Notify (c.done, MEASURE, c.device);
        EXPECT_EQ (Analysis()->measuringAnimation.duration, c.seconds) << c.device.deviceCode << " with " << c.done << " done";
        EXPECT_EQ (Analysis()->GetState().stepState, P);
    }
}

TEST_F (Wizard, OffClosesOnlyWhileRunningAndOnceForTheSpeakersOwnExit)
{
    ToRoomAnalysis();
    wizard->SetDevice (cadrin);
    Notify (4, SUCCESS);
    Notify (0, OFF);
    EXPECT_EQ (wizard->GetCurrentStep(), Calibration::RoomAnalysis) << "OFF after SUCCESS does nothing";
    EXPECT_TRUE (listener.requests.empty());

    // The speaker leaves calibration by itself: the wizard closes and asks to exit once; the
    // speaker's OFF that answers that exit closes nothing again.
    wizard->GoToStep (Calibration::Welcome);
    ToRoomAnalysis();
    Notify (1, STEADY);
    // As with QUIT, closing clears this flag, so it is set true first.
    model->SetProperty (AppStateIds::CalibrationViewVisible, true);
    Notify (0, OFF);
    EXPECT_EQ (listener.requests, (std::vector<juce::String> { "exit SN-L" }));
    EXPECT_FALSE (static_cast<bool> (model->GetProperty (AppStateIds::CalibrationViewVisible, true)));
    EXPECT_EQ (wizard->GetCurrentStep(), Calibration::Welcome);
    // A second OFF, the speaker's answer to the exit, adds no request.
    Notify (0, OFF);
    EXPECT_EQ (listener.requests.size(), 1u);
}

TEST_F (Wizard, AReopenedWizardIsNotClosedByTheAnswerToItsOwnEnterRequest)
{
    ToRoomAnalysis();
    Notify (1, STEADY);
    // Cancel during the run sends the exit and marks calibration stopped; the OFF answering it
    // changes nothing.
    Click (Button ("CancelButton"));
    EXPECT_EQ (listener.requests, (std::vector<juce::String> { "exit SN-L" }));
    EXPECT_FALSE (wizard->IsCalibrationRunning());
    Notify (0, OFF);   // the answer to the exit

    // Opened again for the same speaker: enter sends END then BEGIN, the END answers OFF.
    wizard->SetDevice (cadrin);
    Click (Button ("NextButton"));
    Click (Button ("NextButton"));
    // This OFF answers the END part of the new enter, so it is not taken as the speaker leaving.
    Notify (0, OFF);
    EXPECT_EQ (wizard->GetCurrentStep(), Calibration::HardwareSetup) << "the wizard stays open";
    Notify (0, STEADY);
    EXPECT_EQ (wizard->GetCurrentStep(), Calibration::RoomAnalysis);
    EXPECT_EQ (listener.requests, (std::vector<juce::String> { "exit SN-L", "enter SN-L" }));

    // Another speaker ends the old run's bookkeeping too.
    Notify (1, STEADY);
    // Setting a different speaker, even one with the same code, clears the running flag for the
    // old one.
    wizard->SetDevice (otherCadrin);
    EXPECT_FALSE (wizard->IsCalibrationRunning());
}

// Whether a quit must end the run: from the enter request (its speaker may not have answered
// yet) until the speaker is seen leaving (SUCCESS, or OFF during the run) or is asked to leave.
TEST_F (Wizard, ARunIsOpenFromTheEnterRequestUntilTheSpeakerIsSeenLeaving)
{
    // Each entry starts from Welcome and clicks Next twice, so the enter request goes to whichever
    // device was set.
    const auto enter = [this] (const DeviceInfo& device)
    {
        wizard->GoToStep (Calibration::Welcome);
        wizard->SetDevice (device);
        Click (Button ("NextButton"));
        Click (Button ("NextButton"));
    };

    wizard->SetDevice (cadrin);
    EXPECT_FALSE (wizard->IsRunOpen()) << "the wizard shown, nothing asked";

    enter (cadrin);
    EXPECT_TRUE (wizard->IsRunOpen()) << "asked, no answer yet";
    Notify (0, OFF);
    EXPECT_TRUE (wizard->IsRunOpen()) << "the OFF answering the request's own END";
    Notify (0, STEADY);
    Notify (3, ERROR_);
    EXPECT_TRUE (wizard->IsRunOpen());
    Notify (4, SUCCESS);
    EXPECT_FALSE (wizard->IsRunOpen()) << "SUCCESS";

    enter (cadrin);
    Click (Button ("CancelButton"));
    EXPECT_FALSE (wizard->IsRunOpen()) << "CANCEL asked it to leave";

    enter (cadrin);
    Notify (0, STEADY);
    Notify (0, OFF);
    EXPECT_FALSE (wizard->IsRunOpen()) << "it left by itself";

    enter (cadrin);
    wizard->SetDevice (otherCadrin);
    EXPECT_FALSE (wizard->IsRunOpen()) << "another speaker set";

    enter (DeviceInfo());
    EXPECT_FALSE (wizard->IsRunOpen()) << "no speaker: nothing asked";

    // A run the speaker reports with the wizard closed is resumed as running: its OFF closes
    // the wizard with one exit request.
    listener.requests.clear();
    wizard->GoToStep (Calibration::Welcome);
    wizard->SetDevice (cadrin);
    // ResumeRun goes straight to RoomAnalysis with 2 points measured and the run open, sending no
    // enter request: the requests, cleared just before, later hold only the exit.
    wizard->ResumeRun (2);
    EXPECT_TRUE (wizard->IsRunOpen());
    EXPECT_EQ (wizard->GetCurrentStep(), Calibration::RoomAnalysis);
    ASSERT_NE (Analysis(), nullptr);
    EXPECT_EQ (Analysis()->GetState().measuredPoints, 2);
    Notify (0, OFF);
    EXPECT_FALSE (wizard->IsRunOpen());
    EXPECT_EQ (wizard->GetCurrentStep(), Calibration::Welcome);
    EXPECT_EQ (listener.requests, (std::vector<juce::String> { "exit SN-L" }));
}

TEST_F (Wizard, NotificationsOfOtherSpeakersOrBeforeADeviceChangeOnlyTheLog)
{
    // GoToStep skips SetDevice, so this notification finds no device in calibration and is only
    // logged.
    wizard->GoToStep (Calibration::RoomAnalysis);
    Notify (2, STEADY);
    EXPECT_EQ (Analysis()->GetState().stepState, R) << "no device yet";
    EXPECT_TRUE (Logged ("Ignoring calibration notification from device not in calibration: " + cadrin.ToString()));

    wizard->GoToStep (Calibration::Welcome);
    ToRoomAnalysis();

    for (const auto& stranger : { otherCadrin, DeviceInfo { 138, "SN-L" }, gavet, dolvek })
    {
        // The strangers differ from cadrin by serial only, by code only (138 with the same
        // serial), or by family; none of their ERROR or OFF notifications reach the page or the
        // listener.
        Notify (3, ERROR_, stranger);
        Notify (0, OFF, stranger);
        EXPECT_TRUE (Logged ("Ignoring calibration notification from device not in calibration: " + stranger.ToString()));
    }

    EXPECT_EQ (wizard->GetCurrentStep(), Calibration::RoomAnalysis);
    EXPECT_EQ (Analysis()->GetState().stepState, R);
    EXPECT_TRUE (listener.requests.empty());
    // The only ERROR sent in this test comes from strangers, so receipt is logged before the
    // sender is checked.
    EXPECT_TRUE (Logged ("Calibration: Received calibration state change ERROR"));
}

TEST_F (Wizard, EveryPointAndStateOffTheWireOnEveryStep)
{
    // Two bytes from the speaker: no pair crashes; states above 6 change nothing; points above
    // 4 show all four points Done.
    for (const auto step : { Calibration::Welcome, Calibration::HardwareSetup, Calibration::RoomAnalysis, Calibration::Done })
    {
        // Every state byte meets every point byte on each step, 65536 notifications per step;
        // device and step are reset per state, but the points of one state run in sequence, so an
        // earlier notification may already have moved the step.
        for (int state = 0; state < 256; ++state)
        {
            wizard->SetDevice (cadrin);
            wizard->GoToStep (step);

            for (int point = 0; point < 256; ++point)
            {
                const auto before = wizard->GetCurrentStep();
                // Step, page pointer, step state and points are taken before each notification;
                // without a page, -1 and an empty array are recorded but never compared.
                const auto* analysis = Analysis();
                const auto stateBefore = analysis != nullptr ? analysis->GetState().stepState : -1;
                const auto pointsBefore = analysis != nullptr ? analysis->GetState().pointStates : std::array<int, 4> {};

                Notify (point, state);

                // An unknown state must leave the step, the very same page object and its whole
                // state as they were.
                if (state > 6)
                {
                    ASSERT_EQ (wizard->GetCurrentStep(), before);
                    ASSERT_EQ (Analysis(), analysis);

                    if (analysis != nullptr)
                    {
                        ASSERT_EQ (analysis->GetState().stepState, stateBefore);
                        ASSERT_EQ (analysis->GetState().pointStates, pointsBefore);
                    }
                }
                else if (point > 4 && state >= 1 && Analysis() != nullptr)
                {
                    // For a known state other than OFF on the analysis page, a point above 4 shows
                    // all four points Done.
                    ASSERT_EQ (Analysis()->GetState().pointStates, (std::array<int, 4> { D, D, D, D })) << point << " " << state;
                }
            }
        }
    }
}

TEST_F (Wizard, StepTextsAreBuiltFromTheirRuns)
{
    using namespace calyra::testing::calibration::PageColours;
    const juce::Colour grey { 0xff808080 };

    // The run count is checked first so the loop never indexes past the expected runs; each run
    // must then match in text, colour and a 14-point height.
    const auto check = [] (const juce::AttributedString& text, std::vector<std::pair<juce::String, juce::Colour>> runs)
    {
        ASSERT_EQ (text.getNumAttributes(), (int) runs.size());

        for (int i = 0; i < text.getNumAttributes(); ++i)
        {
            const auto& a = text.getAttribute (i);
            EXPECT_EQ (text.getText().substring (a.range.getStart(), a.range.getEnd()), runs[(size_t) i].first);
            EXPECT_EQ (a.colour, runs[(size_t) i].second) << i;
            EXPECT_NEAR (a.font.getHeightInPoints(), 14.0f, 0.01f) << i;
        }
    };

    const auto welcome = wizard->StepText (Calibration::Welcome);
    check (welcome, { { "Our setup assistant will guide you through the process of analyzing your room and optimizing your speaker's performance.\n\nClick ", grey },
                      { "NEXT", light }, { " to proceed.\n", grey } });
    EXPECT_EQ (welcome.getJustification(), juce::Justification (juce::Justification::topLeft));

    const auto setup = wizard->StepText (Calibration::HardwareSetup);
    ASSERT_EQ (setup.getNumAttributes(), 4);
    // The setup text has four runs, the third of them bold.
    EXPECT_TRUE (setup.getText().startsWith ("1) Connect the Tovra microphone\nPlug the Tovra microphone into the TOVRA MIC IN on the back of the selected speaker.\n\n2) Position the microphone\n"));
    EXPECT_TRUE (setup.getText().endsWith ("to minimize reflections that could affect high frequencies analysis. Avoid standing or sitting near the microphone during the measurement process."));
    EXPECT_TRUE (setup.getAttribute (2).font.isBold());

    const auto analysis = wizard->StepText (Calibration::RoomAnalysis);
    ASSERT_EQ (analysis.getNumAttributes(), 3);
    // The expected strings go through CharPointer_UTF8 because they hold multi-byte UTF-8
    // sequences, which juce::String would not read as UTF-8 from a plain char pointer.
    EXPECT_TRUE (analysis.getText().startsWith (juce::String (juce::CharPointer_UTF8 ("\xe2\x80\xa2 Position the microphone as indicated in the image, starting from Point 1."))));
    EXPECT_TRUE (analysis.getText().contains (juce::String (juce::CharPointer_UTF8 ("\n\n\xe2\x80\xa2 Click CAPTURE POINT to start the measurement."))));
    EXPECT_EQ (analysis.getAttribute (1).colour, light);

    const auto done = wizard->StepText (Calibration::Done);
    check (done, { { "The calibration profile has been successfully stored on the speaker.\n\nClick ", grey }, { "QUIT", light },
                   { " to exit the calibration procedure.", grey } });
    EXPECT_EQ (done.getJustification(), juce::Justification (juce::Justification::centredTop));

    // The caption under the setup image is a single green run, left-aligned and vertically
    // centred.
    const auto caption = wizard->SetupInstructionsText();
    check (caption, { { "Correct position and height", green } });
    EXPECT_EQ (caption.getJustification(), juce::Justification (juce::Justification::centredLeft));
}

//==============================================================================
namespace
{
/** A resource folder whose calibration panels lack the widgets the wizard looks for. */
class WizardOnAStrippedPack : public Wizard
{
protected:
    juce::File ResourceLocation() override
    {
        // The folder holds hand-written panels, each a 1140 by 655 Panel around the given body;
        // SetUp calls this before the environment starts.
        const auto folder = env.MakeResourceFolder ("stripped", true);
        const auto write = [&folder] (const char* name, const char* body)
        {
            folder.getChildFile ("Panels").getChildFile (name).replaceWithText (juce::String ("<Panel Width=\"1140\" Height=\"655\">") + body + "</Panel>");
        };

        // NextButton of the wrong kind, CancelButton missing; the step pages lack every id.
        write ("CalibrationPanel.xml", "<TextButton Id=\"NextButton\" X=\"0\" Y=\"0\" Width=\"10\" Height=\"10\" Visible=\"1\"/>");
        write ("CalibrationWelcome.xml", "");
        write ("CalibrationSetup.xml", "");
        write ("CalibrationAnalysis.xml", "");
        return folder;   // CalibrationDone.xml is missing altogether
    }
};
} // namespace

TEST_F (WizardOnAStrippedPack, MissingWidgetsAreLoggedAndTheirStepsSkipped)
{
    // With no usable Next button the steps are reached through GoToStep; every state 0 to 7 is
    // sent, SUCCESS at point 4 and the rest at point 1, then ShowPointsMeasured and a trip to Done
    // and back, so each lookup of a missing widget runs.
    wizard->SetDevice (cadrin);
    wizard->GoToStep (Calibration::HardwareSetup);
    wizard->GoToStep (Calibration::RoomAnalysis);
    ASSERT_NE (Analysis(), nullptr);

    for (int state = 0; state <= 7; ++state)
        Notify (state == 6 ? 4 : 1, state);

    wizard->ShowPointsMeasured (2);
    wizard->GoToStep (Calibration::Done);
    wizard->GoToStep (Calibration::Welcome);

    // Each missing widget is logged with its panel's name; reaching these checks means no missing
    // widget stopped the test.
    for (const auto* line : { "ERROR: CalibrationPanel.xml lacks NextButton", "ERROR: CalibrationPanel.xml lacks CancelButton",
                              "ERROR: CalibrationWelcome.xml lacks Text", "ERROR: CalibrationSetup.xml lacks SetupInstructions",
                              "ERROR: CalibrationAnalysis.xml lacks Text", "ERROR: CalibrationAnalysis.xml lacks Points",
                              "ERROR: CalibrationAnalysis.xml lacks RoomBorder", "ERROR: CalibrationAnalysis.xml lacks Progress",
                              "ERROR: CalibrationAnalysis.xml lacks CaptureButton" })
        EXPECT_TRUE (Logged (line)) << line;

    // The Done panel's file is absent, which logs a load failure instead of missing widgets.
    EXPECT_TRUE (Logged ("ERROR: Unable to load calibration panel CalibrationDone.xml"));
}
