// The calibration wizard end to end: the application's model, main view, main controller and
// main window made by the application's own construction code (the main-stack harness), the real
// middleware and device command proxy, and simulated speakers running the calibration procedure
// on pseudo-terminals, under Xvfb. The buttons found in the panels are pressed
// ("CalibrationButtonL" opens the wizard); every step and state leaves a PNG in
// build/tests/Source/calibration/.

#include "CalibrationTestSupport.h"
#include "MainStackHarness.h"

#include <Calyra_AppState.h>
#include <Calyra_CalibrationController.h>
#include <Calyra_DeviceManagerController.h>
#include <Calyra_EqualizerCurves.h>
#include <Calyra_ModalConnectionComponent.h>
#include <Calyra_WizardProgressBar.h>
#include <SyntheticRoom.h>

using namespace Corvane::Products::Calyra;
using calyra::testing::PumpMessagesUntil;
using Controllers::AnalysisStep;
using Controllers::Calibration;
using Corvane::HW::DeviceInfo;
namespace HW = Corvane::HW;
namespace Plexa = Corvane::Plexa;
namespace cs = corvane::shared;

namespace
{
constexpr std::uint8_t BEGIN = 0, MEASURE = 1, END = 2;

class CalibrationEndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (stack.tree.isValid());
        ASSERT_TRUE (stack.left != nullptr && stack.right != nullptr);

        for (auto* speaker : { stack.left.get(), stack.right.get() })
        {
            speaker->setCalibrationMode (calyra::sim::CalibrationMode::Procedure);
            speaker->setCalibrationPauseMs (60);
        }

        ASSERT_TRUE (stack.Start());
        wizard = stack.main->GetCalibrationController();
        controller = stack.main->GetDeviceManager();
        ASSERT_NE (wizard, nullptr);
        ASSERT_NE (wizard->GetView(), nullptr);
        ASSERT_TRUE (stack.WaitListed());
    }

    /** The wizard's view, which the main controller shows and hides. */
    juce::Component& View() const   { return *wizard->GetView(); }

    DeviceInfo Listed (const std::string& serial) const   { return stack.Listed (serial); }

    DeviceInfo Side (const juce::Identifier& side) const   { return stack.Side (side); }

    /** Chooses the speaker for the left side and waits until it is confirmed there. */
    DeviceInfo ConnectLeft()
    {
        controller->ConnectSpeaker (AppStateIds::CurrentDeviceL, Listed ("SN-L"), false);
        EXPECT_TRUE (PumpMessagesUntil ([&] { return Side (AppStateIds::CurrentDeviceL).serialNumber == "SN-L"; }, 20000));
        return Side (AppStateIds::CurrentDeviceL);
    }

    /** Chooses the speaker for the right side and waits until it is confirmed there. */
    DeviceInfo ConnectRight()
    {
        controller->ConnectSpeaker (AppStateIds::CurrentDeviceR, Listed ("SN-R"), false);
        EXPECT_TRUE (PumpMessagesUntil ([&] { return Side (AppStateIds::CurrentDeviceR).serialNumber == "SN-R"; }, 20000));
        return Side (AppStateIds::CurrentDeviceR);
    }

    juce::Button* Button (const char* id) const   { return calyra::testing::calibration::PanelButton (*wizard, id); }

    juce::Button* StepButton (const char* id) const   { return calyra::testing::calibration::StepButton (*wizard, id); }

    AnalysisStep* Analysis() const   { return calyra::testing::calibration::Analysis (*wizard); }

    static void Click (juce::Button* button)   { calyra::testing::calibration::Click (button); }

    bool WaitStep (Calibration::StepID step)   { return PumpMessagesUntil ([&] { return wizard->GetCurrentStep() == step; }, 20000); }

    /** Waits for the room-analysis page to show the step state with the measured points. */
    bool WaitAnalysis (int stepState, int measuredPoints)
    {
        return PumpMessagesUntil ([&] {
            return Analysis() != nullptr && Analysis()->GetState().stepState == stepState
                && Analysis()->GetState().measuredPoints == measuredPoints;
        }, 20000);
    }

    void Snapshot (const juce::String& name)
    {
        calyra::testing::calibration::Snapshot (*wizard, View(), juce::File (CALYRA_TEST_OUTPUT_DIR), name);
    }

    /** Opens the wizard for the speaker of the side and runs it to Room Analysis through Next twice. */
    void OpenAndEnter (const DeviceInfo& speaker, const char* snapshotPrefix = nullptr,
                       const juce::Identifier& side = AppStateIds::CurrentDeviceL)
    {
        ASSERT_EQ (Side (side), speaker);
        Click (MainButton (side == AppStateIds::CurrentDeviceL ? "CalibrationButtonL" : "CalibrationButtonR"));
        ASSERT_TRUE (View().isVisible());
        ASSERT_EQ (wizard->GetDevice(), speaker);
        ASSERT_EQ (wizard->GetCurrentStep(), Calibration::Welcome);

        if (snapshotPrefix != nullptr)
            Snapshot (juce::String (snapshotPrefix) + "-1-welcome");

        Click (Button ("NextButton"));
        ASSERT_EQ (wizard->GetCurrentStep(), Calibration::HardwareSetup);

        if (snapshotPrefix != nullptr)
            Snapshot (juce::String (snapshotPrefix) + "-2-hardware-setup");

        Click (Button ("NextButton"));
        ASSERT_TRUE (WaitStep (Calibration::RoomAnalysis));
    }

    /** Presses CAPTURE POINT and waits for the speaker's answer to end in the point measured. */
    void CapturePoint (int pointsBefore)
    {
        Click (StepButton ("CaptureButton"));
        ASSERT_TRUE (pointsBefore < 3 ? WaitAnalysis (PointState::Done, pointsBefore + 1) : WaitAnalysis (PointState::Done, 4));
    }

    /** The calibration commands of the kind a speaker (the left one unless named) has received. */
    int Count (std::uint8_t command) const   { return Count (*stack.left, command); }

    static int Count (const calyra::sim::SpeakerSim& speaker, std::uint8_t command)
    {
        const auto commands = speaker.calibrationCommands();
        return static_cast<int> (std::count (commands.begin(), commands.end(), command));
    }

    /** A button of the main panel, as the user finds it. */
    juce::Button* MainButton (const char* id) const   { return stack.Widget<juce::Button> (id); }

    calyra::testing::MainStack stack;
    Calibration* wizard = nullptr;
    Controllers::DeviceManager* controller = nullptr;
};
} // namespace

TEST_F (CalibrationEndToEnd, AFullRunOnACadrinSpeakerStoresTheRoomResponse)
{
    const auto speaker = ConnectLeft();
    OpenAndEnter (speaker, "e2e");
    EXPECT_EQ (stack.left->calibrationCommands(), (std::vector<std::uint8_t> { END, BEGIN }));
    Snapshot ("e2e-3-room-analysis");

    for (int n = 0; n < 4; ++n)
    {
        // The second point is slow enough to catch each of its states in a picture.
        stack.left->setCalibrationPauseMs (n == 1 ? 1500 : 60);
        Click (StepButton ("CaptureButton"));

        if (n == 1)
        {
            ASSERT_TRUE (WaitAnalysis (PointState::Countdown, 1));
            EXPECT_FALSE (Button ("CancelButton")->isEnabled());
            Snapshot ("e2e-4-countdown");
            ASSERT_TRUE (WaitAnalysis (PointState::InProgress, 1));
            Analysis()->measuringAnimation.Advance (4.0);
            Snapshot ("e2e-4-ring");
            ASSERT_TRUE (WaitAnalysis (PointState::Calculating, 1));
            Snapshot ("e2e-4-calculating");
        }

        ASSERT_TRUE (WaitAnalysis (PointState::Done, n + 1)) << "point " << n + 1;

        if (n == 1)
            Snapshot ("e2e-5-two-points-done");
    }

    // SUCCESS: Next on, Cancel hidden, and the device side reads the two assets back.
    EXPECT_TRUE (Button ("NextButton")->isEnabled());
    EXPECT_FALSE (Button ("CancelButton")->isVisible());
    EXPECT_EQ (Analysis()->GetState().pointStates, (std::array<int, 4> { 12, 12, 12, 12 }));
    Snapshot ("e2e-6-four-points-done");

    ASSERT_TRUE (PumpMessagesUntil ([&] {
        const auto* response = stack.model->GetCalibrationAsset1<HW::CadrinFamily> (speaker);
        return response != nullptr && response->value32 == 8193;
    }, 20000));

    const auto room = calyra::sim::MakeSyntheticRoom();
    const auto* response = stack.model->GetCalibrationAsset1<HW::CadrinFamily> (speaker);
    const auto* correction = stack.model->GetCalibrationAsset2<HW::CadrinFamily> (speaker);
    ASSERT_NE (correction, nullptr);
    EXPECT_TRUE (std::equal (room.response.begin(), room.response.end(), response->values.begin()));
    EXPECT_TRUE (std::equal (room.correction.begin(), room.correction.end(), correction->values.begin()));

    // The main graph shows the room: both left curves come on and hold what fresh curves make of
    // the speaker's own assets.
    ASSERT_TRUE (PumpMessagesUntil ([&] {
        return MainButton ("BeforeButton1")->getToggleState() && MainButton ("AfterButton1")->getToggleState();
    }, 20000));

    const auto asset = [this] (std::uint8_t index)
    {
        const auto body = stack.left->dspAssetBody (index);
        auto message = cs::MakeMessage<cs::Cadrin::msg::audio::DspAsset>();
        cs::Deserializer reader { body.data(), body.size(), 0 };
        EXPECT_TRUE (reader.Read (*message).ok());
        return message;
    };
    const auto measured = asset (1);
    const auto eq = asset (3);
    ASSERT_EQ (measured->asset.value32, 8193u);

    auto* shownGraph = stack.main->GetEQGraph();
    Widgets::EQGraph fresh;
    fresh.setBounds (shownGraph->getLocalBounds());
    fresh.SetFrequencyRange (30.0f, 20000.0f);
    auto* freshResponse = new Controllers::SmoothedResponseCurve();
    auto* freshAfter = new Controllers::SmoothedAfterCurve (stack.main->GetVoiceCurve());
    fresh.AddCurve (1, freshResponse);
    fresh.AddCurve (3, freshAfter);

    for (auto* curve : std::initializer_list<Controllers::SmoothedCurveBase*> { freshResponse, freshAfter })
        curve->SetSmoothing (1.0f / 3.0f);

    freshResponse->SetData (measured->asset.values.data(), 8193, 48000.0f);
    freshAfter->SetData (measured->asset.values.data(), 8193, 48000.0f, eq->asset.values.data());
    freshResponse->Update();
    freshAfter->Update();

    ASSERT_FALSE (freshResponse->GetValues().empty());
    EXPECT_EQ (stack.main->GetResponseCurve (true)->GetValues(), freshResponse->GetValues());
    EXPECT_EQ (stack.main->GetAfterCurve (true)->GetValues(), freshAfter->GetValues());
    ASSERT_TRUE (shownGraph->GetCurve (1) != nullptr && shownGraph->GetCurve (3) != nullptr);
    EXPECT_TRUE (shownGraph->GetCurve (1)->visible && shownGraph->GetCurve (3)->visible);

    Click (Button ("NextButton"));
    EXPECT_EQ (wizard->GetCurrentStep(), Calibration::Done);
    Snapshot ("e2e-7-done");

    Click (StepButton ("CloseButton"));
    ASSERT_TRUE (PumpMessagesUntil ([&] { return Count (END) == 2; }, 20000));
    EXPECT_EQ (stack.left->calibrationCommands(), (std::vector<std::uint8_t> { END, BEGIN, MEASURE, MEASURE, MEASURE, MEASURE, END }));
    EXPECT_FALSE (View().isVisible());
    EXPECT_EQ (wizard->GetCurrentStep(), Calibration::Welcome);
    EXPECT_FALSE (wizard->GetDevice().IsValid());
    EXPECT_TRUE (stack.right->calibrationCommands().empty());

    calyra::testing::SavePng (juce::File (CALYRA_TEST_OUTPUT_DIR), "e2e-8-main-view-with-room-curves",
                              calyra::testing::PaintComponent (*stack.view));
}

TEST_F (CalibrationEndToEnd, AFailedPointIsCapturedAgain)
{
    stack.left->setFailingPoint (3);
    const auto speaker = ConnectLeft();
    OpenAndEnter (speaker);

    CapturePoint (0);
    CapturePoint (1);
    Click (StepButton ("CaptureButton"));
    ASSERT_TRUE (WaitAnalysis (PointState::Failed, 2));
    EXPECT_EQ (AnalysisStep::StatusText (PointState::Failed, 2, juce::Font()).getText(),
               "Point 3 measurement failed\nPlease check the connections.\nClick CAPTURE POINT to retry.");
    EXPECT_TRUE (StepButton ("CaptureButton")->isEnabled());
    EXPECT_TRUE (Button ("CancelButton")->isEnabled());
    Snapshot ("e2e-4-failed");

    CapturePoint (2);
    CapturePoint (3);
    EXPECT_TRUE (Button ("NextButton")->isEnabled());
    EXPECT_EQ (Count (MEASURE), 5);
}

TEST_F (CalibrationEndToEnd, CancelAfterTwoPointsAndAReopenedWizardRunsToSuccess)
{
    const auto speaker = ConnectLeft();
    OpenAndEnter (speaker);
    CapturePoint (0);
    CapturePoint (1);

    Click (Button ("CancelButton"));
    ASSERT_TRUE (PumpMessagesUntil ([&] { return Count (END) == 2; }, 20000));
    EXPECT_FALSE (View().isVisible());
    EXPECT_EQ (wizard->GetCurrentStep(), Calibration::Welcome);
    EXPECT_FALSE (wizard->GetDevice().IsValid());
    ASSERT_TRUE (PumpMessagesUntil ([&] { return ! stack.left->isCalibrating(); }, 20000));

    // Opened again: the OFF that answers the END of the enter request must not close it.
    OpenAndEnter (speaker);

    for (int n = 0; n < 4; ++n)
        CapturePoint (n);

    EXPECT_TRUE (Button ("NextButton")->isEnabled());
    EXPECT_TRUE (View().isVisible());
    EXPECT_EQ (Count (BEGIN), 2);
}

TEST_F (CalibrationEndToEnd, CloseDuringAMeasurementLeavesCalibration)
{
    stack.left->setCalibrationPauseMs (1500);
    const auto speaker = ConnectLeft();
    OpenAndEnter (speaker);
    Click (StepButton ("CaptureButton"));
    ASSERT_TRUE (WaitAnalysis (PointState::InProgress, 0));
    EXPECT_FALSE (Button ("CancelButton")->isEnabled());

    Click (Button ("CloseButton"));
    ASSERT_TRUE (PumpMessagesUntil ([&] { return Count (END) == 2; }, 20000));
    EXPECT_FALSE (View().isVisible());
    EXPECT_EQ (wizard->GetCurrentStep(), Calibration::Welcome);
}

TEST_F (CalibrationEndToEnd, UnpluggedDuringPointTwoThenPluggedBackAndRunFromWelcome)
{
    stack.left->setCalibrationPauseMs (1500);
    const auto speaker = ConnectLeft();
    OpenAndEnter (speaker);
    CapturePoint (0);
    Click (StepButton ("CaptureButton"));
    ASSERT_TRUE (WaitAnalysis (PointState::Countdown, 1));

    const auto before = stack.left->calibrationCommands();
    stack.left->unplug();
    ASSERT_TRUE (PumpMessagesUntil ([&] { return ! Side (AppStateIds::CurrentDeviceL).IsValid(); }, 20000));
    ASSERT_TRUE (PumpMessagesUntil ([&] { return ! View().isVisible(); }, 20000));
    EXPECT_EQ (wizard->GetCurrentStep(), Calibration::Welcome);
    EXPECT_FALSE (wizard->GetDevice().IsValid());
    ASSERT_TRUE (calyra::testing::DrainMessages());
    EXPECT_EQ (stack.left->calibrationCommands(), before) << "nothing is sent to the gone speaker";

    // Back on its port: restored to its side, and the wizard runs again from Welcome.
    stack.left->setCalibrationPauseMs (60);
    stack.left->replug();
    ASSERT_TRUE (PumpMessagesUntil ([&] { return Side (AppStateIds::CurrentDeviceL).serialNumber == "SN-L"; }, 30000));
    OpenAndEnter (Side (AppStateIds::CurrentDeviceL));

    for (int n = 0; n < 4; ++n)
        CapturePoint (n);

    EXPECT_TRUE (Button ("NextButton")->isEnabled());
}

TEST_F (CalibrationEndToEnd, TheSpeakerLeavingCalibrationClosesTheWizardWithOneEnd)
{
    const auto speaker = ConnectLeft();
    OpenAndEnter (speaker);
    CapturePoint (0);

    const auto countOffs = [this] {
        const auto lines = stack.env.LogLines();
        return std::count (lines.begin(), lines.end(), juce::String ("Calibration: Received calibration state change OFF"));
    };
    // The speaker drops the OFF answering the enter request's END when the BEGIN comes before it
    // is sent (a busy machine): count the OFFs from here.
    const auto offsBefore = countOffs();

    stack.left->sendCalibrationState (1, 0);
    ASSERT_TRUE (PumpMessagesUntil ([&] { return ! View().isVisible(); }, 20000));
    EXPECT_EQ (wizard->GetCurrentStep(), Calibration::Welcome);

    // The speaker answers the exit with OFF again; that second OFF closes nothing more.
    ASSERT_TRUE (PumpMessagesUntil ([&] { return Count (END) == 2 && countOffs() >= offsBefore + 2; }, 20000));
    ASSERT_TRUE (calyra::testing::DrainMessages());
    EXPECT_EQ (Count (END), 2) << "the enter request's END and one exit";
}

TEST_F (CalibrationEndToEnd, TheOtherSpeakersStatesAreLoggedAndIgnored)
{
    const auto speaker = ConnectLeft();
    const auto other = ConnectRight();
    stack.model->SetProperty (AppStateIds::WantLinkButtonOn, true);

    OpenAndEnter (speaker);
    CapturePoint (0);

    stack.right->sendCalibrationState (2, 5);
    stack.right->sendCalibrationState (0, 0);
    // The notification names the speaker without its firmware version.
    const auto ignored = "Ignoring calibration notification from device not in calibration: " + DeviceInfo (other.deviceCode, other.serialNumber).ToString();
    ASSERT_TRUE (PumpMessagesUntil ([&] {
        const auto lines = stack.env.LogLines();
        return std::count (lines.begin(), lines.end(), ignored) >= 2;
    }, 20000));

    EXPECT_EQ (wizard->GetCurrentStep(), Calibration::RoomAnalysis);
    auto* analysis = Analysis();
    ASSERT_NE (analysis, nullptr);
    EXPECT_EQ (analysis->GetState().stepState, PointState::Done);
    EXPECT_EQ (analysis->GetState().measuredPoints, 1);
    EXPECT_TRUE (View().isVisible());
    EXPECT_TRUE (stack.right->calibrationCommands().empty());
}

TEST_F (CalibrationEndToEnd, TheRightSpeakerUnpluggedAndPluggedBackLeavesTheLeftRunAlone)
{
    const auto speaker = ConnectLeft();
    ConnectRight();
    OpenAndEnter (speaker);
    CapturePoint (0);

    // The right side empties and is restored while the left speaker calibrates.
    stack.right->unplug();
    ASSERT_TRUE (PumpMessagesUntil ([&] { return ! Side (AppStateIds::CurrentDeviceR).IsValid(); }, 20000));
    ASSERT_TRUE (calyra::testing::DrainMessages());
    EXPECT_TRUE (View().isVisible());
    EXPECT_EQ (wizard->GetDevice(), speaker);

    stack.right->replug();
    ASSERT_TRUE (PumpMessagesUntil ([&] { return Side (AppStateIds::CurrentDeviceR).serialNumber == "SN-R"; }, 30000));
    ASSERT_TRUE (calyra::testing::DrainMessages());
    EXPECT_TRUE (View().isVisible());
    EXPECT_EQ (wizard->GetDevice(), speaker);
    ASSERT_EQ (wizard->GetCurrentStep(), Calibration::RoomAnalysis);

    // The run goes on to its end, and quitting it takes the speaker out of calibration mode.
    for (int n = 1; n < 4; ++n)
        CapturePoint (n);

    Click (Button ("NextButton"));
    ASSERT_EQ (wizard->GetCurrentStep(), Calibration::Done);
    Click (StepButton ("CloseButton"));
    ASSERT_TRUE (PumpMessagesUntil ([&] { return Count (END) == 2; }, 20000));
    EXPECT_EQ (stack.left->calibrationCommands(), (std::vector<std::uint8_t> { END, BEGIN, MEASURE, MEASURE, MEASURE, MEASURE, END }));
    EXPECT_FALSE (View().isVisible());
    EXPECT_TRUE (stack.right->calibrationCommands().empty());
}

TEST_F (CalibrationEndToEnd, AStillCalibratingSpeakerReopensTheWizardForItself)
{
    const auto speaker = ConnectLeft();
    OpenAndEnter (speaker);
    CapturePoint (0);

    // Its own speaker gone from its side closes the wizard; no END can reach it.
    stack.left->unplug();
    ASSERT_TRUE (PumpMessagesUntil ([&] { return ! View().isVisible(); }, 20000));
    EXPECT_FALSE (wizard->GetDevice().IsValid());
    stack.left->replug();
    ASSERT_TRUE (PumpMessagesUntil ([&] { return Side (AppStateIds::CurrentDeviceL).serialNumber == "SN-L"; }, 30000));
    ASSERT_TRUE (calyra::testing::DrainMessages());
    ASSERT_FALSE (View().isVisible());
    const auto before = Count (END);

    // Back on its side, it reports its first point measured: the wizard opens on it again.
    stack.left->sendCalibrationState (1, 1);
    ASSERT_TRUE (PumpMessagesUntil ([&] { return View().isVisible(); }, 20000));
    EXPECT_EQ (wizard->GetDevice(), speaker);
    EXPECT_EQ (wizard->GetCurrentStep(), Calibration::RoomAnalysis);
    auto* analysis = Analysis();
    ASSERT_NE (analysis, nullptr);
    EXPECT_EQ (analysis->GetState().measuredPoints, 1);

    Click (Button ("CancelButton"));
    ASSERT_TRUE (PumpMessagesUntil ([&] { return Count (END) == before + 1; }, 20000));
    EXPECT_FALSE (View().isVisible());
}

TEST_F (CalibrationEndToEnd, GivingTheWizardsSideToAnotherSpeakerEndsTheCalibrationOfTheOneStillConnected)
{
    ConnectLeft();
    const auto speaker = ConnectRight();
    ASSERT_TRUE (PumpMessagesUntil ([&] { return controller->IsStartupComplete(); }, 20000));
    OpenAndEnter (speaker, nullptr, AppStateIds::CurrentDeviceR);
    CapturePoint (0);
    ASSERT_TRUE (stack.right->isCalibrating());
    const auto endsBefore = Count (*stack.right, END);

    // A third speaker of the model: the connection pop-up, on top of the wizard, offers the right
    // side, and the user takes it.
    auto& third = stack.PlugAnother (speaker.deviceCode, "SN-T");
    ASSERT_TRUE (PumpMessagesUntil ([&] {
        const auto* popup = stack.main->GetConnectionPopup();
        return popup != nullptr && popup->GetDevice().serialNumber == "SN-T";
    }, 30000));
    auto* popup = stack.main->GetConnectionPopup();
    ASSERT_NE (popup->GetBuilder(), nullptr);
    Click (popup->GetBuilder()->FindComponentAs<juce::Button> (Widgets::ModalConnectionComponent::connectToRightId));
    ASSERT_TRUE (PumpMessagesUntil ([&] { return Side (AppStateIds::CurrentDeviceR).serialNumber == "SN-T"; }, 30000));

    // The wizard closes, and the old right speaker, still connected, hears the END that CANCEL
    // sends: it is not left calibrating with no wizard to end it.
    ASSERT_TRUE (PumpMessagesUntil ([&] { return ! View().isVisible(); }, 20000));
    EXPECT_EQ (wizard->GetCurrentStep(), Calibration::Welcome);
    EXPECT_FALSE (wizard->GetDevice().IsValid());
    ASSERT_TRUE (PumpMessagesUntil ([&] { return ! stack.right->isCalibrating(); }, 20000));
    ASSERT_TRUE (calyra::testing::DrainMessages());
    EXPECT_EQ (Count (*stack.right, END), endsBefore + 1);
    EXPECT_TRUE (third.calibrationCommands().empty());
    EXPECT_TRUE (stack.left->calibrationCommands().empty());
    EXPECT_FALSE (View().isVisible()) << "the speaker's OFF in answer reopens nothing";
}

//==============================================================================
// Quitting the application while its speaker calibrates. A speaker left in calibration mode stays
// there until it is power-cycled: the quit ends the run as CANCEL does, before the middleware
// stops, whenever the wizard has asked its speaker into calibration and not seen it leave.
namespace
{
/** The support log's lines from the index on that send a calibration command. */
int CalibrationCommandsLogged (const juce::StringArray& lines, int from)
{
    int sent = 0;

    for (int i = from; i < lines.size(); ++i)
        if (lines[i].startsWith ("Calling set_calibration for "))
            ++sent;

    return sent;
}
} // namespace

TEST_F (CalibrationEndToEnd, AQuitDuringARunEndsItOnTheSpeaker)
{
    const auto speaker = ConnectLeft();
    ConnectRight();
    OpenAndEnter (speaker);
    CapturePoint (0);
    ASSERT_TRUE (stack.left->isCalibrating());

    ASSERT_TRUE (stack.Quit());
    ASSERT_TRUE (PumpMessagesUntil ([&] { return ! stack.left->isCalibrating(); }, 20000));
    EXPECT_EQ (stack.left->calibrationCommands(), (std::vector<std::uint8_t> { END, BEGIN, MEASURE, END }));
    EXPECT_TRUE (stack.right->calibrationCommands().empty());
}

TEST_F (CalibrationEndToEnd, AQuitRightAfterTheEnterRequestEndsTheRun)
{
    const auto speaker = ConnectLeft();
    Click (MainButton ("CalibrationButtonL"));
    ASSERT_EQ (wizard->GetDevice(), speaker);
    Click (Button ("NextButton"));
    ASSERT_EQ (wizard->GetCurrentStep(), Calibration::HardwareSetup);

    // Next as its click reports it, and then no message handled: the speaker has entered
    // calibration, but its STEADY has not reached the wizard when the quit comes.
    static_cast<juce::Button::Listener&> (*wizard).buttonClicked (Button ("NextButton"));
    ASSERT_TRUE (calyra::testing::WaitWithoutMessageLoop ([&] { return stack.left->isCalibrating(); }, 20000));
    ASSERT_EQ (wizard->GetCurrentStep(), Calibration::HardwareSetup);

    ASSERT_TRUE (stack.Quit());
    ASSERT_TRUE (PumpMessagesUntil ([&] { return ! stack.left->isCalibrating(); }, 20000));
    EXPECT_EQ (stack.left->calibrationCommands(), (std::vector<std::uint8_t> { END, BEGIN, END }));
}

TEST_F (CalibrationEndToEnd, AQuitInAWizardTheSpeakerReopenedEndsItsRun)
{
    const auto speaker = ConnectLeft();

    // The speaker enters calibration with the wizard closed (as one still calibrating when it
    // comes back reports itself): its STEADY opens the wizard on it.
    controller->GetCadrinManager()->TriggerSetCalibrationCommand (speaker, HW::CadrinFamily::CalibrationCommand::Command::BEGIN);
    ASSERT_TRUE (PumpMessagesUntil ([&] { return View().isVisible(); }, 20000));
    ASSERT_EQ (wizard->GetDevice(), speaker);
    ASSERT_EQ (wizard->GetCurrentStep(), Calibration::RoomAnalysis);
    ASSERT_TRUE (stack.left->isCalibrating());

    ASSERT_TRUE (stack.Quit());
    ASSERT_TRUE (PumpMessagesUntil ([&] { return ! stack.left->isCalibrating(); }, 20000));
    EXPECT_EQ (stack.left->calibrationCommands(), (std::vector<std::uint8_t> { BEGIN, END }));
}

TEST_F (CalibrationEndToEnd, AQuitWithTheWizardClosedSendsNoCalibrationCommand)
{
    const auto speaker = ConnectLeft();
    OpenAndEnter (speaker);
    CapturePoint (0);
    Click (Button ("CancelButton"));
    ASSERT_TRUE (PumpMessagesUntil ([&] { return ! stack.left->isCalibrating() && Count (END) == 2; }, 20000));
    ASSERT_TRUE (calyra::testing::DrainMessages());
    const auto before = stack.left->calibrationCommands();
    const auto linesBefore = stack.env.LogLines().size();

    ASSERT_TRUE (stack.Quit());
    // The quit's END would be written before the quit returns: the log already names it.
    EXPECT_EQ (CalibrationCommandsLogged (stack.env.LogLines(), linesBefore), 0);
    EXPECT_EQ (stack.left->calibrationCommands(), before);
}

TEST_F (CalibrationEndToEnd, AQuitRefusedWhileAFirmwareJobHoldsTheQuitBlockSendsNothing)
{
    const auto speaker = ConnectLeft();
    OpenAndEnter (speaker);
    CapturePoint (0);
    const auto before = stack.left->calibrationCommands();
    const auto identifies = stack.left->identifyCount();
    const auto linesBefore = stack.env.LogLines().size();

    stack.shared->SetQuitApplicationBlock (true);
    EXPECT_FALSE (stack.Quit());
    stack.shared->SetQuitApplicationBlock (false);

    // A request made after the refused quit has reached the speaker, so anything the quit had
    // sent or queued would have too.
    controller->GetCadrinManager()->TriggerSetIdentify (speaker);
    ASSERT_TRUE (PumpMessagesUntil ([&] { return stack.left->identifyCount() > identifies; }, 20000));
    EXPECT_EQ (CalibrationCommandsLogged (stack.env.LogLines(), linesBefore), 0);
    EXPECT_EQ (stack.left->calibrationCommands(), before);
    EXPECT_TRUE (stack.left->isCalibrating());
    EXPECT_TRUE (View().isVisible());
    EXPECT_EQ (wizard->GetCurrentStep(), Calibration::RoomAnalysis);
}
