// The product proxy against a fake middleware: start and stop, notification routing, and the get
// and set request jobs with their log lines, retries and deliveries.

#include "Calyra_DeviceCommandProxy.h"

#include "ProxyTestSupport.h"

#include <algorithm>
#include <regex>

using namespace calyra::testing::proxy;
using calyra::testing::DrainMessages;
using calyra::testing::PumpMessagesUntil;
using namespace Corvane::Products::Calyra;
namespace cs = corvane::shared;
namespace HW = Corvane::HW;
using Strings = std::vector<std::string>;

namespace
{

/** The controllers' side of the three managers: every notification, as text. */
class Controller : public Cadrin::DeviceManager::DeviceManagerListener,
                   public Gavet::DeviceManager::DeviceManagerListener,
                   public Dolvek::DeviceManager::DeviceManagerListener,
                   public DeviceManagerBase::DeviceManagerBaseListener
{
public:
    // Keeps a reference to the recorder, so the recorder must outlive this controller; the fixture
    // ensures that by declaring it first.
    explicit Controller (RecordingListener& sink) : out (sink) {}

    // Every recorded event has the form "family event code/serial/firmware". For example, a
    // mute/dim event for the Salvek test device reads "Cadrin mutedim 10 138/813/". The test
    // devices carry no firmware text, so each expected string ends at the last slash.
    void Add (const std::string& family, const std::string& event, const DeviceInfo& d)
    {
        out.Add (family + " " + event + " " + std::to_string (d.deviceCode) + "/" + d.serialNumber + "/" + d.fwVersion.text.toStdString());
    }

    // Only the Cadrin overload puts a settings field into the text. That lets a test confirm a
    // value read from the speaker reached this manager: an input delay of 1.5 is recorded as
    // "delay=1.5".
    void DeviceSettingsUpdated (const DeviceInfo& d, const cs::Cadrin::Settings& s) override
    {
        Add ("Cadrin", "settings delay=" + juce::String (s.input_delay_ms).toStdString(), d);
    }

    void DeviceSettingsUpdated (const DeviceInfo& d, const cs::Gavet::Settings&) override    { Add ("Gavet", "settings", d); }
    void DeviceSettingsUpdated (const DeviceInfo& d, const cs::Dolvek::Settings&) override   { Add ("Dolvek", "settings", d); }

    // Records index and value32 for both assets, plus the PRE asset's values[8192] element. With
    // the fake's data, index 1, value32 11 and element 10 for PRE, and index 3, value32 33 for EQ,
    // this gives "1:11:10 3:33".
    void CalibrationDataUpdated (const DeviceInfo& d, const cs::Cadrin::DspAsset& pre, const cs::Cadrin::DspAsset& eq) override
    {
        Add ("Cadrin", "calibration " + std::to_string (pre.index) + ":" + std::to_string (pre.value32) + ":"
                       + juce::String (pre.values[8192]).toStdString() + " " + std::to_string (eq.index) + ":"
                       + std::to_string (eq.value32), d);
    }

    void CalibrationDataUpdated (const DeviceInfo& d, const cs::Gavet::DspAsset&, const cs::Gavet::DspAsset&) override     { Add ("Gavet", "calibration", d); }
    void CalibrationDataUpdated (const DeviceInfo& d, const cs::Dolvek::DspAsset&, const cs::Dolvek::DspAsset&) override   { Add ("Dolvek", "calibration", d); }

    // The point and state are printed in that order. Gavet's state with point 2 and state 3
    // therefore becomes "state 2/3".
    void CalibrationStateChanged (const DeviceInfo& d, HW::CadrinFamily::CalibrationState s) override
    {
        Add ("Cadrin", "state " + std::to_string (s.point) + "/" + std::to_string (s.state), d);
    }

    void CalibrationStateChanged (const DeviceInfo& d, HW::GavetFamily::CalibrationState s) override
    {
        Add ("Gavet", "state " + std::to_string (s.point) + "/" + std::to_string (s.state), d);
    }

    void CalibrationStateChanged (const DeviceInfo& d, HW::DolvekFamily::CalibrationState) override   { Add ("Dolvek", "state", d); }

    // The mute/dim callback does not say which manager called it, so the family name is derived
    // from the device code. std::to_string of each bool gives "1" or "0", so mute on with dim off
    // reads "mutedim 10".
    void MuteDimStateUpdated (const DeviceInfo& d, bool mute, bool dim) override
    {
        Add (FamilyOf (d), "mutedim " + std::to_string (mute) + std::to_string (dim), d);
    }

    // The side identifier, such as "CurrentDeviceL", is recorded verbatim, followed by 1 or 0 for
    // success.
    void DeviceConnectionUpdated (juce::Identifier side, const DeviceInfo& d, bool success) override
    {
        Add (FamilyOf (d), "connection " + side.toString().toStdString() + " " + std::to_string (success), d);
    }

    // The boot-mode count comes from the hub rather than a family manager, so no device part is
    // appended.
    void DeviceDFUNumChanged (int count) override   { out.Add ("dfu " + std::to_string (count)); }

    // Code 191 maps to Gavet and 182 to Dolvek. Every other code maps to Cadrin, including 137,
    // 138 and any unmanaged code.
    static std::string FamilyOf (const DeviceInfo& d)
    {
        return d.deviceCode == 191 ? "Gavet" : d.deviceCode == 182 ? "Dolvek" : "Cadrin";
    }

    RecordingListener& out;
};

// Each test gets a new proxy wired to the fixture's listener and hub, with the controller
// registered on all three family managers and on the hub. Every notification therefore lands in
// delivered.
class DeviceCommandProxyTest : public ProxyTest
{
protected:
    void SetUp() override
    {
        ProxyTest::SetUp();
        // The proxy gets the fixture's hub and listener, so hub requests and blocking-job events
        // can be observed outside the proxy.
        productProxy = std::make_unique<DeviceCommandProxy> (nullptr, &listener, &hub);
        // The timing configuration from the base fixture is applied before any request runs, so
        // retries and waits follow it.
        productProxy->SetTiming (timing);
        // The firmware tests check that this exact folder reaches the middleware.
        productProxy->SetFirmwareFolder ("/tmp/firmware");
        productProxy->GetCadrinDeviceManager()->AddListener (&controller);
        productProxy->GetGavetDeviceManager()->AddListener (&controller);
        productProxy->GetDolvekDeviceManager()->AddListener (&controller);
        // The hub's boot-mode count is delivered to the controller through this registration, not
        // through a family manager.
        hub.AddListener (&controller);
    }

    void TearDown() override
    {
        // The controller is unregistered from the hub before the proxy is released and before the
        // base teardown runs.
        hub.RemoveListener (&controller);
        productProxy = nullptr;
        ProxyTest::TearDown();
    }

    // Valid only between SetUp and TearDown, while productProxy is set.
    DeviceCommandProxy& Proxy()   { return *productProxy; }

    /** The texts in this order, each matched by its beginning (timing lines end in a duration). */
    static ::testing::AssertionResult BeginsInOrder (const Strings& messages, const Strings& expected)
    {
        // A single cursor moves forward through the log, so the expected texts must appear in the
        // given order. Each match consumes one message, so repeating an expected text requires
        // that many separate matching lines.
        auto position = messages.begin();

        for (const auto& text : expected)
        {
            // rfind with start position 0 only checks for a match at offset 0, which makes this a
            // prefix test. That is how lines ending in a variable elapsed time can still match.
            position = std::find_if (position, messages.end(), [&text] (const std::string& m) { return m.rfind (text, 0) == 0; });

            if (position == messages.end())
                return ::testing::AssertionFailure() << "missing (in order): \"" << text << "\"";

            // Stepping past the match stops the next expected text from matching the same message.
            ++position;
        }

        return ::testing::AssertionSuccess();
    }

    // Counts log lines by prefix, which is needed for timing lines whose tail changes on every
    // run.
    int CountBeginning (const std::string& text)
    {
        const auto all = Log();
        return (int) std::count_if (all.begin(), all.end(), [&text] (const std::string& m) { return m.rfind (text, 0) == 0; });
    }

    // Declaration order matters: delivered must be constructed before controller binds a reference
    // to it. The proxy is declared last and is released first, both explicitly in TearDown and by
    // reverse destruction.
    DeviceManagerBase hub;
    RecordingListener delivered;
    Controller controller { delivered };
    std::unique_ptr<DeviceCommandProxy> productProxy;
};

// Four managed test devices (137 Rulvan, 138 Salvek, 191 Irvast, 182 Krendal) and one with code
// 150. Code 150 is not among the five codes registered at start, so its requests fail and the log
// names it "Unknown".
const DeviceInfo rulvan (137, "812"), salvek (138, "813"), irvast (191, "900"), krendal (182, "77"), stranger (150, "1");

//==============================================================================
TEST_F (DeviceCommandProxyTest, StartsWithTheFiveCodesAndOnlyWhenTheTestMessageAnswers)
{
    // Initialise registers the device codes with the middleware and then sends a test message. The
    // log checks confirm init comes before the communication test.
    Proxy().Initialise();
    ASSERT_TRUE (Proxy().IsInitialised());
    EXPECT_EQ (fake.deviceCodes, (std::vector<int> { 137, 138, 139, 182, 191 }));
    EXPECT_EQ (fake.testText, "test message");
    EXPECT_TRUE (ContainsInOrder (Log(), { "DeviceCommandProxy CustomInitialise", "Initialising lib_vexa", "init_lib_vexa() Result: ResultList Ok",
                                           "Testing lib_vexa comunication", "test_communication() Result: ResultList Ok" }));

    // Deinitialise must stop the dispatch thread as well as exit the middleware.
    Proxy().Deinitialise();
    EXPECT_TRUE (ContainsInOrder (Log(), { "DeviceCommandProxy CustomDeinitialise", "Exit lib_vexa", "exit_lib_vexa() Result: ResultList Ok" }));
    EXPECT_FALSE (Proxy().IsDispatchThreadRunning());

    // A started middleware whose test fails is no start, whatever init said.
    fake.testCommunicationResult = RESULTLIST_ERROR_INIT;
    // The code list is cleared first, so the expectation below proves the codes are registered
    // again on this second start even though it fails.
    fake.deviceCodes.clear();
    Proxy().Initialise();
    EXPECT_FALSE (Proxy().IsInitialised());
    EXPECT_FALSE (Proxy().IsDispatchThreadRunning());
    EXPECT_EQ (fake.deviceCodes, (std::vector<int> { 137, 138, 139, 182, 191 }));
    // Exactly one failed test line shows the communication test is not retried on start.
    EXPECT_EQ (CountOf (Log(), "test_communication() Result: ResultList Error init"), 1);
}

// Each notification is routed by its device code: 138 goes to the Cadrin manager, 182 to Dolvek
// and 191 to Gavet.
TEST_F (DeviceCommandProxyTest, NotificationsReachTheManagerOfTheSpeakersFamily)
{
    cs::Cadrin::msg::audio::AudioMuteDim muteDim;
    muteDim.mute = true;
    // The payload sets mute and leaves dim false, so the event expected below reads "mutedim 10".
    fake.Notify (138, "813", NOTIFICATION_AUDIO_MUTE_DIM, &muteDim);

    cs::Dolvek::msg::device::GlobalSettings dolvekSettings;
    fake.Notify (182, "77", NOTIFICATION_SET_GLOBAL_SETTINGS, &dolvekSettings);
    cs::Gavet::msg::device::GlobalSettings gavetSettings;
    fake.Notify (191, "900", NOTIFICATION_SET_GLOBAL_SETTINGS, &gavetSettings);
    cs::Gavet::msg::audio::CalibrationState state;
    state.point = 1;
    state.state = 4;
    fake.Notify (191, "900", NOTIFICATION_CALIBRATION_STATE, &state);

    // Unrouted codes and the base's device code 0 are logged only.
    fake.Notify (137, "812", NOTIFICATION_SYSTEM_STATE, &muteDim);
    // A notification from device code 0 is discarded with a log line and produces no event.
    fake.Notify (0, "", NOTIFICATION_TEST);

    // Notifications reach the managers through the message loop, so the loop is drained before the
    // events are read.
    ASSERT_TRUE (DrainMessages());
    // Only four events are expected, in arrival order. The system-state notification for 137 and
    // the code-0 notification add none.
    EXPECT_EQ (delivered.Events(), (Strings { "Cadrin mutedim 10 138/813/", "Dolvek settings 182/77/", "Gavet settings 191/900/",
                                             "Gavet state 1/4 191/900/" }));
    EXPECT_TRUE (ContainsInOrder (Log(), { "DeviceCommandProxy: CustomLibNotification handling", "", "LibVexaNotification:",
                                           "device: Salvek", "serial_number:813", "message:Notification Audio Mute Dim", "",
                                           "AUDIO MUTE DIM NOTIFICATION PAYLOAD device 813", "Mute: 1", "Dim: 0" }));
    EXPECT_TRUE (ContainsInOrder (Log(), { "message:Notification Set Global Settings", "message:Notification Set Global Settings",
                                           "message:Notification Calibration State",
                                           "Discarding notification from not managed device:", "LibVexaNotification:" }));
}

// Three notification kinds are sent to three families, each with a null payload: nine
// notifications that must each be logged once and never delivered.
TEST_F (DeviceCommandProxyTest, NotificationsWithoutTheirPayloadAreLoggedAndSkipped)
{
    for (const int code : { NOTIFICATION_AUDIO_MUTE_DIM, NOTIFICATION_CALIBRATION_STATE, NOTIFICATION_SET_GLOBAL_SETTINGS })
        for (const int device : { 137, 191, 182 })
            fake.Notify (device, "5", code, nullptr);

    ASSERT_TRUE (DrainMessages());
    EXPECT_TRUE (delivered.Events().empty());
    // 3 codes times 3 devices gives 9 skipped notifications, one log line each.
    EXPECT_EQ (CountBeginning ("DeviceCommandProxy: ERROR: notification without its payload skipped: "), 9);
}

//==============================================================================
TEST_F (DeviceCommandProxyTest, GetRequestsUseTheFamilysWrapperAndMessageIdAndDeliverToItsManager)
{
    // The four requests run in the order queued. Each calls its family's wrapper with that
    // family's message id and delivers the result to that family's manager.
    Proxy().Initialise();
    Proxy().RequestGetMuteDimState (krendal);
    Proxy().RequestGetMuteDimState (irvast);
    Proxy().RequestGetCalibrationState (irvast);
    Proxy().RequestGetMuteDimState (salvek);

    // Results come back through the message loop, so the loop is pumped until all four events have
    // arrived.
    ASSERT_TRUE (PumpMessagesUntil ([&] { return delivered.Events().size() == 4; }));
    // The fake returns mute on and dim off, and calibration point 2 with state 3. The third event
    // shows the calibration state reaching the Gavet manager.
    EXPECT_EQ (delivered.Events(), (Strings { "Dolvek mutedim 10 182/77/", "Gavet mutedim 10 191/900/", "Gavet state 2/3 191/900/",
                                             "Cadrin mutedim 10 138/813/" }));

    const auto calls = speakers.Calls();
    ASSERT_EQ (calls.size(), 4u);
    EXPECT_EQ (calls[0].family + " " + calls[0].function, "Dolvek get_audio_mute_dim");
    // The same mute/dim read uses 0x010F for Dolvek and 0x0110 for Gavet, so the id depends on the
    // family, not only on the function.
    EXPECT_EQ (calls[0].messageId, 0x010F);
    EXPECT_EQ (calls[1].family, "Gavet");
    EXPECT_EQ (calls[1].messageId, 0x0110);
    EXPECT_EQ (calls[2].function, "get_calibration_state");
    EXPECT_EQ (calls[2].messageId, 0x0106);
    EXPECT_EQ (calls[3].family, "Cadrin");
    EXPECT_EQ (calls[3].serial, "813");

    const std::string device = "device[ Krendal, 77,  ]";
    // Each job logs dispatch, the call, a timing line, the result, success and then the decoded
    // state. The timing line is matched by its prefix only.
    EXPECT_TRUE (BeginsInOrder (Log(), { "DeviceCommandProxy: Dispatching async RequestGetMuteDimState", "Calling get_audio_mute_dim for " + device,
                                         "get_audio_mute_dim for " + device + "\tTime elapsed: ", "get_audio_mute_dim() Result: ResultList Ok",
                                         "Success get_audio_mute_dim from " + device, "Received new AudioMuteDim state, Mute: YES, Dim: NO" }));
    EXPECT_TRUE (BeginsInOrder (Log(), { "DeviceCommandProxy: Dispatching async RequestGetCalibrationState",
                                         "Received calibration state change MEASURE Point: 2" }));
}

// A code outside the five registered ones is tried three times. Each try fails without reaching
// any wrapper, and then the command is cancelled.
TEST_F (DeviceCommandProxyTest, ARequestForAnUnmanagedCodeFailsThreeTimesWithoutACall)
{
    Proxy().Initialise();
    Proxy().RequestGetMuteDimState (stranger);
    // The cancel line is written once, after the last of the three tries.
    ASSERT_TRUE (WaitFor ([&] { return CountOf (Log(), "Next BG command: no more retries, silently cancel this command") == 1; }));

    EXPECT_TRUE (speakers.Calls().empty());
    EXPECT_EQ (CountOf (Log(), "get_audio_mute_dim() Result: ResultList Error"), 3);
    EXPECT_EQ (CountOf (Log(), "ERROR: FAILED get_audio_mute_dim from device[ Unknown, 1,  ]"), 3);
}

TEST_F (DeviceCommandProxyTest, ASettingsReadReportsAFailedConnectionOnlyWhenItsLastTryFails)
{
    // The connection result is reported for the side given with the request: success after the
    // settings once any try succeeds, and failure only once all three tries have failed.
    Proxy().Initialise();

    // Two failures, then success: no failure shown, the settings, then the connection.
    speakers.cadrinSettings = Cadrin::DeviceManager::DefaultSettings();
    speakers.cadrinSettings.input_delay_ms = 1.5f;
    // Script queues results for the next calls. Two DB errors followed by the default success make
    // three calls and two failure lines, and no failed connection is reported.
    speakers.Script ("get_global_settings", { RESULTLIST_ERROR_DB, RESULTLIST_ERROR_DB });
    Proxy().RequestGetGlobalSettings ("CurrentDeviceL", rulvan);
    ASSERT_TRUE (PumpMessagesUntil ([&] { return delivered.Events().size() >= 2; }));
    ASSERT_TRUE (DrainMessages());
    // The settings event comes before the connection event. The 1.5 delay shows the read values
    // were delivered.
    EXPECT_EQ (delivered.Events(), (Strings { "Cadrin settings delay=1.5 137/812/", "Cadrin connection CurrentDeviceL 1 137/812/" }));
    EXPECT_EQ (CountOf (Log(), "ERROR: FAILED get_global_settings from device[ Rulvan, 812,  ]"), 2);

    // Three failures: one report of the failed connection, for the request's side.
    delivered.Clear();
    // Three errors use up every try. The call count reaches 6, three from the first read and three
    // from this one.
    speakers.Script ("get_global_settings", { RESULTLIST_ERROR, RESULTLIST_ERROR, RESULTLIST_ERROR });
    Proxy().RequestGetGlobalSettings ("CurrentDeviceR", irvast);
    ASSERT_TRUE (PumpMessagesUntil ([&] { return ! delivered.Events().empty(); }));
    ASSERT_TRUE (WaitFor ([&] { return speakers.CallsOf ("get_global_settings").size() == 6u; }));
    ASSERT_TRUE (WaitFor ([&] { return CountOf (Log(), "Next BG command: no more retries, silently cancel this command") == 1; }));
    ASSERT_TRUE (DrainMessages());
    // Only the failed connection is delivered, for side CurrentDeviceR with success 0, and no
    // settings event.
    EXPECT_EQ (delivered.Events(), (Strings { "Gavet connection CurrentDeviceR 0 191/900/" }));
}

// A calibration read asks for the PRE asset (index 1) and then the EQ asset (index 3). Both are
// delivered in one event only after both reads succeed.
TEST_F (DeviceCommandProxyTest, CalibrationDataIsReadPreThenEqAndDeliveredTogether)
{
    Proxy().Initialise();
    Proxy().RequestGetCalibrationData (rulvan);
    ASSERT_TRUE (PumpMessagesUntil ([&] { return ! delivered.Events().empty(); }));
    ASSERT_TRUE (DrainMessages());

    // The numbers match the fake's assets: PRE with index 1 and value32 11, whose values[8192] is
    // 10, and EQ with index 3 and value32 33.
    EXPECT_TRUE (delivered.Has ("Cadrin calibration 1:11:10 3:33 137/812/"));
    const auto reads = speakers.CallsOf ("get_dsp_assets");
    ASSERT_EQ (reads.size(), 2u);
    EXPECT_EQ (reads[0].first, 1);
    EXPECT_EQ (reads[1].first, 3);
    EXPECT_EQ (reads[0].messageId, 0x010C);

    const std::string device = "device[ Rulvan, 812,  ]";
    EXPECT_TRUE (BeginsInOrder (Log(), { "Asking dsp asset calibration data PRE for device " + device, "Calling get_dsp_asset for " + device,
                                         "get_dsp_asset for " + device + "\tTime elapsed: ", "get_dsp_assets() Result: ResultList Ok",
                                         "Success get_dsp_assets from " + device, "Asking dsp asset calibration data EQ for device " + device,
                                         "Success get_dsp_assets from " + device, "Received calibration data asset" }));
    // Unlike the other get requests, this job writes no "Dispatching async" line.
    EXPECT_EQ (CountOf (Log(), "DeviceCommandProxy: Dispatching async RequestGetCalibrationData"), 0);

    // A Gavet speaker uses its own message id; an EQ read that fails once is retried whole.
    speakers.Script ("get_dsp_assets", { 0, RESULTLIST_ERROR_DB });
    Proxy().RequestGetCalibrationData (irvast);
    ASSERT_TRUE (PumpMessagesUntil ([&] { return delivered.Has ("Gavet calibration 191/900/"); }));
    const auto gavetReads = speakers.CallsOf ("get_dsp_assets");
    // Six reads in total: two for Rulvan, then PRE and EQ for Gavet, then PRE and EQ again on the
    // retry.
    ASSERT_EQ (gavetReads.size(), 6u);
    // Index 2 is Gavet's first read, which carries Gavet's own asset message id.
    EXPECT_EQ (gavetReads[2].messageId, 0x010D);
    EXPECT_EQ (gavetReads[4].first, 1) << "the retry starts again with PRE";
}

// A speaker that returns no calibration data must not fail the job. The job ends normally and the
// jobs queued after it still run.
TEST_F (DeviceCommandProxyTest, ASpeakerWithoutCalibrationDataDoesNotDiscardTheQueue)
{
    // A value32 of 0 for asset 1 makes the PRE read come back without data.
    speakers.assetValue32[1] = 0;

    // Queued before the thread runs: the read, then a settings write and an identify.
    Proxy().RequestGetCalibrationData (rulvan);
    Proxy().RequestSetIdentify (rulvan);
    Proxy().RequestSetGlobalSettings (rulvan, Cadrin::DeviceManager::DefaultSettings());
    Proxy().Initialise();

    // Waiting for the settings write, the last queued job, shows the identify and the write both
    // ran after the failed read.
    ASSERT_TRUE (WaitFor ([&] { return speakers.CallsOf ("set_global_settings").size() == 1u; }));
    ASSERT_TRUE (DrainMessages());

    EXPECT_EQ (speakers.CallsOf ("get_dsp_assets").size(), 1u) << "no EQ read after PRE had no data, and no retry";
    EXPECT_EQ (speakers.CallsOf ("set_identify").size(), 1u);
    EXPECT_EQ (CountOf (Log(), "Calibration Data not founded on Device: device[ Rulvan, 812,  ]"), 1);
    // BlockingEnded rather than BlockingFailed means the missing data ended the job without
    // discarding what was queued.
    EXPECT_FALSE (listener.Has ("BlockingFailed"));
    EXPECT_TRUE (listener.Has ("BlockingEnded"));
    const auto events = delivered.Events();
    EXPECT_TRUE (std::none_of (events.begin(), events.end(), [] (const std::string& e) { return e.find ("calibration") != std::string::npos; }));

    // The same for a missing EQ asset.
    speakers.assetValue32[1] = 5;
    // This time PRE has data (value32 5) and EQ has none, so both assets are read once. The count
    // goes from 1 to 3 with no retry.
    speakers.assetValue32[3] = 0;
    Proxy().RequestGetCalibrationData (rulvan);
    ASSERT_TRUE (WaitFor ([&] { return CountOf (Log(), "Calibration Data not founded on Device: device[ Rulvan, 812,  ]") == 2; }));
    ASSERT_TRUE (WaitFor ([&] { return listener.Count ("BlockingEnded") == 2; }));
    EXPECT_FALSE (listener.Has ("BlockingFailed"));
    EXPECT_EQ (speakers.CallsOf ("get_dsp_assets").size(), 3u);

    // A real wrapper error still fails and retries, and in the end discards what is queued.
    speakers.Script ("get_dsp_assets", { RESULTLIST_ERROR, RESULTLIST_ERROR, RESULTLIST_ERROR });
    Proxy().RequestGetCalibrationData (rulvan);
    ASSERT_TRUE (WaitFor ([&] { return listener.Has ("BlockingFailed"); }));
    EXPECT_EQ (speakers.CallsOf ("get_dsp_assets").size(), 6u);
}

// The hub's boot-mode request is answered by the proxy, and the count reaches the controller
// through the hub's listener.
TEST_F (DeviceCommandProxyTest, TheBootModeCountReachesTheHub)
{
    Proxy().Initialise();
    fake.dfuCount = 0;
    hub.RequestGetNumDevicesDFU();
    ASSERT_TRUE (PumpMessagesUntil ([&] { return delivered.Has ("dfu 0"); }));
    EXPECT_TRUE (ContainsInOrder (Log(), { "DeviceCommandProxy: Dispatching async RequestGetNumDevices", "Calling get_dfu_connected",
                                           "get_dfu_connected() Result: ResultList Ok" }));

    // The timing line keeps its label's trailing blank before the tab.
    const std::regex timingLine (R"(Searching for num devices in DFU\.\.\. \tTime elapsed: [0-9]+\.[0-9]{2} ms)");
    const auto log = Log();
    EXPECT_EQ (std::count_if (log.begin(), log.end(), [&] (const std::string& line) { return std::regex_match (line, timingLine); }), 1);

    // A second request with a new fake count shows the hub's stored count is replaced, not kept
    // from the first answer.
    fake.dfuCount = 2;
    hub.RequestGetNumDevicesDFU();
    ASSERT_TRUE (PumpMessagesUntil ([&] { return delivered.Has ("dfu 2"); }));
    EXPECT_EQ (hub.GetDFUDeviceCount(), 2);
}

//==============================================================================
TEST_F (DeviceCommandProxyTest, IdentifyAndMuteDimForAnUnmanagedCode)
{
    // For the unmanaged code, identify still writes its call and timing lines on each of the three
    // tries, although no wrapper is called.
    Proxy().Initialise();
    Proxy().RequestSetIdentify (stranger);
    ASSERT_TRUE (WaitFor ([&] { return CountOf (Log(), "Next BG command: no more retries, silently cancel this command") == 1; }));

    const std::string device = "device[ Unknown, 1,  ]";
    EXPECT_TRUE (BeginsInOrder (Log(), { "DeviceCommandProxy: Dispatching async RequestSetIdentify", "triggering identify for device " + device,
                                         "Calling set_identify for " + device, "trigger_identify for " + device + "\tTime elapsed: ",
                                         "trigger_identify() Result: ResultList Error", "ERROR: FAILED trigger_identify from " + device }));
    // Three timing lines, one per try.
    EXPECT_EQ (CountBeginning ("trigger_identify for " + device), 3);

    // A mute/dim set for the unmanaged code fails before its timed section, so no timing line
    // appears. Once its tries are used up it reports BlockingFailed.
    Proxy().RequestSetMuteDimState (stranger, true, false);
    ASSERT_TRUE (WaitFor ([&] { return listener.Has ("BlockingFailed"); }));
    EXPECT_EQ (CountOf (Log(), "set_audio_mute_dim() Result: ResultList Error"), 3);
    EXPECT_EQ (CountBeginning ("set_audio_mute_dim for "), 0);
    // Neither the identify job nor the mute/dim job reached a wrapper.
    EXPECT_TRUE (speakers.Calls().empty());
}

TEST_F (DeviceCommandProxyTest, AMuteDimSetRunsFirstAndUpdatesTheFamilysManager)
{
    // Queued while the thread is stopped, the blocking set runs before the earlier settings set.
    auto settings = Dolvek::DeviceManager::DefaultSettings();
    settings.input_delay_ms = 4.0f;
    Proxy().RequestSetGlobalSettings (krendal, settings);
    Proxy().RequestSetMuteDimState (krendal, false, true);
    // Changing the local after queuing must not affect the write: the call below still carries
    // 4.0.
    settings.input_delay_ms = 8.0f;   // the job carries its own copy
    Proxy().Initialise();

    // A successful mute/dim set updates the family's manager with the written state: mute off and
    // dim on gives "01".
    ASSERT_TRUE (PumpMessagesUntil ([&] { return delivered.Has ("Dolvek mutedim 01 182/77/"); }));
    ASSERT_TRUE (WaitFor ([&] { return speakers.Calls().size() == 2u; }));
    const auto calls = speakers.Calls();
    EXPECT_EQ (calls[0].function + " " + calls[0].family, "set_audio_mute_dim Dolvek");
    EXPECT_EQ (calls[0].messageId, 0x010F);
    // Mute and dim are passed as 0 and 1 in the call's first and second fields.
    EXPECT_EQ (calls[0].first, 0);
    EXPECT_EQ (calls[0].second, 1);
    EXPECT_EQ (calls[1].function, "set_global_settings");
    EXPECT_EQ (calls[1].messageId, 0x0101);
    EXPECT_EQ (calls[1].firstFloat, 4.0f);

    const std::string device = "device[ Krendal, 77,  ]";
    // The log is checked only after the settings write has reported success, because that job
    // finishes after the mute/dim event has been delivered.
    ASSERT_TRUE (WaitFor ([&] { return CountOf (Log(), "Success setting global settings from " + device) == 1; }));
    EXPECT_TRUE (BeginsInOrder (Log(), { "DeviceCommandProxy: Dispatching async RequestSetMuteDimState",
                                         "Writing new AudioMuteDim state for device " + device + " Mute: NO, Dim: YES",
                                         "Calling set_audio_mute_dim for " + device, "set_audio_mute_dim for " + device,
                                         "set_audio_mute_dim() Result: ResultList Ok", "Success set_audio_mute_dim from " + device,
                                         "DeviceCommandProxy: Dispatching async RequestSetGlobalSettings",
                                         "Writing global settings for device " + device, "[GlobalSettings]", "    Delay: 4 Ms",
                                         "Calling set_global_settings for " + device, "set_global_settings for " + device,
                                         "set_global_settings() Result: ResultList Ok", "Success setting global settings from " + device }));

    // A successful settings set reads nothing back and tells no manager.
    ASSERT_TRUE (DrainMessages());
    EXPECT_FALSE (delivered.Has ("Dolvek settings 182/77/"));

    // A mute/dim set for Gavet goes to the Gavet copy and manager.
    Proxy().RequestSetMuteDimState (irvast, true, true);
    // A Gavet speaker's set uses Gavet's message id, and the event reaches the Gavet manager.
    ASSERT_TRUE (PumpMessagesUntil ([&] { return delivered.Has ("Gavet mutedim 11 191/900/"); }));
    EXPECT_EQ (speakers.Calls().back().messageId, 0x0110);
}

TEST_F (DeviceCommandProxyTest, CalibrationCommandsAreSentInOrderWithAZeroSecondByte)
{
    using Command = HW::CadrinFamily::CalibrationCommand::Command;
    // Calibration commands go out in the order they were queued, with the command in the first
    // byte and 0 in the second.
    Proxy().Initialise();

    Proxy().RequestSetCalibrationCommand (rulvan, Command::END);
    Proxy().RequestSetCalibrationCommand (rulvan, Command::BEGIN);
    // A value outside the named commands is passed through as 7.
    Proxy().RequestSetCalibrationCommand (rulvan, static_cast<Command> (7));
    Proxy().RequestSetCalibrationCommand (irvast, HW::GavetFamily::CalibrationCommand::Command::MEASURE);
    ASSERT_TRUE (WaitFor ([&] { return speakers.CallsOf ("set_calibration").size() == 4u; }));

    const auto calls = speakers.CallsOf ("set_calibration");
    // END goes out as 2 and BEGIN as 0. Gavet's MEASURE uses Gavet's message id.
    EXPECT_EQ (calls[0].first, 2);
    EXPECT_EQ (calls[1].first, 0);
    EXPECT_EQ (calls[2].first, 7) << "sent unchanged";
    EXPECT_EQ (calls[3].family, "Gavet");
    EXPECT_EQ (calls[3].messageId, 0x0105);

    for (const auto& call : calls)
        EXPECT_EQ (call.second, 0);

    const std::string device = "device[ Rulvan, 812,  ]";
    // The log lines appear in queue order, one per command, each with the device it was sent to.
    EXPECT_TRUE (ContainsInOrder (Log(), { "Set calibration command for device " + device + " New command: END",
                                           "Set calibration command for device " + device + " New command: BEGIN",
                                           "Set calibration command for device " + device + " New command: MEASURE",
                                           "Set calibration command for device device[ Irvast, 900,  ] New command: MEASURE" }));
}

// Settings or calibration records of one family sent to a speaker of another family fail every try
// without any wrapper call. Each job is then cancelled.
TEST_F (DeviceCommandProxyTest, AFamilysRecordIsNeverSentToAnotherFamilysSpeaker)
{
    Proxy().Initialise();

    // Through the Cadrin overloads for a Gavet speaker, and the Dolvek ones for a Cadrin speaker.
    Proxy().RequestSetGlobalSettings (irvast, Cadrin::DeviceManager::DefaultSettings());
    Proxy().RequestSetCalibrationCommand (rulvan, HW::DolvekFamily::CalibrationCommand::Command::BEGIN);
    // Two cancel lines: one for each of the two mismatched requests.
    ASSERT_TRUE (WaitFor ([&] { return CountOf (Log(), "Next BG command: no more retries, silently cancel this command") == 2; }));

    EXPECT_TRUE (speakers.Calls().empty());
    EXPECT_EQ (CountOf (Log(), "set_global_settings() Result: ResultList Error"), 3);
    EXPECT_EQ (CountOf (Log(), "ERROR: FAILED settting global settings from device[ Irvast, 900,  ]"), 3);
    EXPECT_EQ (CountOf (Log(), "set_calibration() Result: ResultList Error"), 3);
}

// Firmware requests go through the hub and carry the folder set in SetUp and the device's code.
TEST_F (DeviceCommandProxyTest, FirmwareRequestsUseTheFirmwareFolder)
{
    Proxy().Initialise();
    fake.firmwareResult = RESULTLIST_ERROR_CHECK_VID_PID;
    // With that fake result the hub returns 2 for the upgrade request.
    EXPECT_EQ (hub.RequestFirmwareUpgrade (rulvan), 2);
    EXPECT_EQ (fake.firmwareFolder, "/tmp/firmware");
    EXPECT_EQ (fake.firmwareDevice, 137);

    fake.firmwareResult = 0;
    // A recovery with result 0 returns true. It leaves the proxy not updating and the dispatch
    // thread still running.
    EXPECT_TRUE (hub.RequestFirmwareRecovery());
    EXPECT_FALSE (Proxy().IsUpdating());
    EXPECT_TRUE (Proxy().IsDispatchThreadRunning());
}

} // namespace
