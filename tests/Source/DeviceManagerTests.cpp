// The family managers: updates posted to the message thread in order, triggers reaching the
// listeners at once, log lines, and listeners that come and go.

#include "Calyra_DeviceManager.h"

#include "ProxyTestSupport.h"

#include <memory>
#include <thread>

using namespace calyra::testing::proxy;
using calyra::testing::DrainMessages;
using calyra::testing::PumpMessagesUntil;
using namespace Corvane::Products::Calyra;
namespace cs = corvane::shared;
namespace HW = Corvane::HW;

namespace
{

/** Records every notification and request of all three families, with a name. */
class FamilyRecorder : public Cadrin::DeviceManager::DeviceManagerListener,
                       public Gavet::DeviceManager::DeviceManagerListener,
                       public Dolvek::DeviceManager::DeviceManagerListener
{
public:
    // Each recorded event is prefixed with the recorder's name so that several recorders can share
    // one sink and the tests can check their relative order. requestsToo decides whether identify
    // and get-settings requests are recorded; calibrationOnly leaves only calibration state
    // changes, plus any requests, recorded.
    FamilyRecorder (std::string nameToUse, RecordingListener& sink, bool requestsToo = true, bool calibrationOnly = false)
        : name (std::move (nameToUse)), out (sink), requests (requestsToo), onlyCalibration (calibrationOnly) {}

    // The name and the event are joined by one space: the name "proxy" and the event "identify
    // 812" give "proxy identify 812".
    void Add (const std::string& event)   { out.Add (name + " " + event); }

    // Only the Cadrin calibration operations are recorded; the others keep their defaults.
    using Gavet::DeviceManager::DeviceManagerListener::CalibrationStateChanged;
    using Dolvek::DeviceManager::DeviceManagerListener::CalibrationStateChanged;
    using Gavet::DeviceManager::DeviceManagerListener::CalibrationDataUpdated;
    using Dolvek::DeviceManager::DeviceManagerListener::CalibrationDataUpdated;

    void DeviceSettingsUpdated (const DeviceInfo& d, const cs::Cadrin::Settings& s) override
    {
        // The delay is formatted through juce::String, so 2.5f comes out as "delay 2.5" in the
        // worker-thread test.
        if (! onlyCalibration) Add ("settings " + d.serialNumber + " delay " + juce::String (s.input_delay_ms).toStdString());
    }

    void DeviceSettingsUpdated (const DeviceInfo& d, const cs::Gavet::Settings&) override   { if (! onlyCalibration) Add ("gavet settings " + d.serialNumber); }
    void DeviceSettingsUpdated (const DeviceInfo& d, const cs::Dolvek::Settings&) override  { if (! onlyCalibration) Add ("dolvek settings " + d.serialNumber); }

    void CalibrationDataUpdated (const DeviceInfo& d, const cs::Cadrin::DspAsset& pre, const cs::Cadrin::DspAsset& eq) override
    {
        if (! onlyCalibration)
            Add ("calibration data " + d.serialNumber + " " + std::to_string (pre.index) + "/" + std::to_string (eq.index));
    }

    // This one ignores onlyCalibration, so a calibration-only recorder still sees every state
    // change.
    void CalibrationStateChanged (const DeviceInfo& d, HW::CadrinFamily::CalibrationState s) override
    {
        Add ("state " + d.serialNumber + " " + std::to_string (s.point) + "/" + std::to_string (s.state));
    }

    void MuteDimStateUpdated (const DeviceInfo& d, bool mute, bool dim) override
    {
        // std::to_string of a bool gives "1" or "0", so mute on and dim off are recorded as "10".
        if (! onlyCalibration) Add ("mutedim " + d.serialNumber + " " + std::to_string (mute) + std::to_string (dim));
    }

    void DeviceConnectionUpdated (juce::Identifier side, const DeviceInfo& d, bool success) override
    {
        // The side is the identifier's text, for example "CurrentDeviceR", and success is recorded
        // as 1 or 0.
        if (! onlyCalibration) Add ("connection " + side.toString().toStdString() + " " + d.serialNumber + " " + std::to_string (success));
    }

    // Requests are recorded only when the requests flag is set; recorders built with false stay
    // silent on triggers.
    void RequestSetIdentify (const DeviceInfo& d) override                 { if (requests) Add ("identify " + d.serialNumber); }
    void RequestGetGlobalSettings (juce::Identifier side, const DeviceInfo& d) override
    {
        if (requests) Add ("get settings " + side.toString().toStdString() + " " + d.serialNumber);
    }

    const std::string name;
    RecordingListener& out;
    // out is a reference, so the sink must outlive every recorder that writes to it.
    const bool requests, onlyCalibration;
};

// The three family managers share one hub. The listener sink and Log() that the tests read come
// from ProxyTest.
class DeviceManagerTest : public ProxyTest
{
protected:
    DeviceManagerBase hub;
    Cadrin::DeviceManager cadrin { &hub };
    Gavet::DeviceManager gavet { &hub };
    Dolvek::DeviceManager dolvek { &hub };
    // Family code 137 with serial "812"; the serial is what appears in the expected event strings.
    const DeviceInfo speaker { 137, "812" };
};

//==============================================================================
TEST_F (DeviceManagerTest, UpdatesOnTheMessageThreadNotifyAtOnceLastRegisteredFirst)
{
    // requester records requests, controller does not, and calibration records only state changes,
    // so each event shows which listeners it reached.
    FamilyRecorder requester ("proxy", listener, true), controller ("controller", listener, false),
        calibration ("calibration", listener, false, true);
    cadrin.AddListener (&requester);
    cadrin.AddListener (&controller);
    cadrin.AddListener (&calibration);

    HW::CadrinFamily::CalibrationState state;
    state.point = 255;
    state.state = 7;
    // Called on the message thread, the update reaches the listeners at once, last registered
    // first: calibration, controller, then proxy. Point 255 is logged as INVALID, and the
    // calibration-only recorder skips the mute/dim update.
    cadrin.UpdateCalibrationState (speaker, state);
    cadrin.UpdateMuteDimState (speaker, true, false);

    EXPECT_EQ (listener.Events(), (std::vector<std::string> { "calibration state 812 255/7", "controller state 812 255/7",
                                                              "proxy state 812 255/7", "controller mutedim 812 10",
                                                              "proxy mutedim 812 10" }));
    EXPECT_TRUE (ContainsInOrder (Log(), { "Received calibration state change INVALID Point: 255",
                                           "Received new AudioMuteDim state, Mute: YES, Dim: NO" }));

    // Triggers call every listener at once, in the same order.
    listener.Clear();
    // Triggers also run at once, but only the requester records requests, so exactly two events
    // remain.
    cadrin.TriggerSetIdentify (speaker);
    cadrin.TriggerGetGlobalSettings ("CurrentDeviceL", speaker);
    EXPECT_EQ (listener.Events(), (std::vector<std::string> { "proxy identify 812", "proxy get settings CurrentDeviceL 812" }));

    cadrin.RemoveListener (&calibration);
    cadrin.RemoveListener (&controller);
    cadrin.RemoveListener (&requester);
}

TEST_F (DeviceManagerTest, UpdatesFromAWorkerArriveLaterInPostingOrder)
{
    FamilyRecorder controller ("controller", listener);
    cadrin.AddListener (&controller);

    auto settings = Cadrin::DeviceManager::DefaultSettings();
    settings.input_delay_ms = 2.5f;
    cs::Cadrin::DspAsset pre, eq;
    pre.index = 1;
    eq.index = 3;

    // Updates posted from a worker thread are not delivered on it; the empty event list after join
    // shows that nothing ran before the messages were drained.
    std::thread dispatch ([&]
    {
        cadrin.UpdateDeviceSettings (speaker, settings);
        cadrin.UpdateDeviceConnected ("CurrentDeviceR", speaker, true);
        cadrin.UpdateCalibrationData (speaker, pre, eq);
        cadrin.UpdateMuteDimState (speaker, false, true);
        cadrin.UpdateMuteDimState (speaker, false, true);
    });
    dispatch.join();
    settings.input_delay_ms = 9.0f;   // the post carries its own copy
    EXPECT_TRUE (listener.Events().empty());

    // Draining runs the posts in the order they were made, and the second identical mute/dim
    // update is delivered again rather than merged.
    ASSERT_TRUE (DrainMessages());
    EXPECT_EQ (listener.Events(), (std::vector<std::string> { "controller settings 812 delay 2.5", "controller connection CurrentDeviceR 812 1",
                                                              "controller calibration data 812 1/3", "controller mutedim 812 01",
                                                              "controller mutedim 812 01" }));
    EXPECT_TRUE (ContainsInOrder (Log(), { "Received global settings", "[GlobalSettings]", "    LPF: 5 Hz",
                                           "Update Device Connection", "Received calibration data asset" }));
    cadrin.RemoveListener (&controller);
}

TEST_F (DeviceManagerTest, ListenersChangedBetweenPostAndRunAndAManagerGoneWithCallsQueued)
{
    FamilyRecorder early ("early", listener), late ("late", listener);
    gavet.AddListener (&early);

    // The post is made while early is registered, yet the listeners are looked up when it runs, so
    // only late receives it.
    std::thread ([&] { gavet.UpdateMuteDimState (DeviceInfo (191, "900"), true, true); }).join();
    gavet.RemoveListener (&early);
    gavet.AddListener (&late);
    ASSERT_TRUE (DrainMessages());
    EXPECT_EQ (listener.Events(), (std::vector<std::string> { "late mutedim 900 11" }));

    // A manager destroyed with a call queued calls nobody afterwards.
    listener.Clear();
    {
        // The manager is destroyed at the end of this block while its post is still queued;
        // draining afterwards must call nobody, including late.
        auto doomed = std::make_unique<Dolvek::DeviceManager> (&hub);
        doomed->AddListener (&late);
        std::thread ([&] { doomed->UpdateMuteDimState (DeviceInfo (182, "77"), true, false); }).join();
        doomed->RemoveListener (&late);
    }
    ASSERT_TRUE (DrainMessages());
    EXPECT_TRUE (listener.Events().empty());
    gavet.RemoveListener (&late);
}

TEST_F (DeviceManagerTest, NoListenerStillLogsAndOnlyDolvekLogsItsSettingsTrigger)
{
    // With no listener attached, the Cadrin and Gavet settings triggers write no "Triggering Get
    // Global Settings!" line, while the Dolvek one writes exactly one.
    cadrin.TriggerGetGlobalSettings ("CurrentDeviceL", speaker);
    gavet.TriggerGetGlobalSettings ("CurrentDeviceL", DeviceInfo (191, "900"));
    EXPECT_EQ (CountOf (Log(), "Triggering Get Global Settings!"), 0);

    dolvek.TriggerGetGlobalSettings ("CurrentDeviceL", DeviceInfo (182, "77"));
    EXPECT_EQ (CountOf (Log(), "Triggering Get Global Settings!"), 1);

    // A connection update made on the message thread logs once, even with nobody listening.
    dolvek.UpdateDeviceConnected ("CurrentDeviceL", DeviceInfo (182, "77"), false);
    EXPECT_EQ (CountOf (Log(), "Update Device Connection"), 1);
}

TEST_F (DeviceManagerTest, RemovingDuringAWalkNeitherSkipsNorRepeats)
{
    // This recorder removes another listener and then itself from inside its own callback, while
    // the manager is still walking its list.
    struct SelfRemover : FamilyRecorder
    {
        using FamilyRecorder::FamilyRecorder;
        Cadrin::DeviceManager* manager = nullptr;
        Cadrin::DeviceManager::DeviceManagerListener* alsoRemove = nullptr;

        void RequestSetIdentify (const DeviceInfo& d) override
        {
            FamilyRecorder::RequestSetIdentify (d);
            manager->RemoveListener (alsoRemove);
            manager->RemoveListener (this);
        }
    };

    // The four are added in order a, b, c, d, so the walk visits d, c, b, then a. When c runs, it
    // removes a, which has not been reached yet, and itself; b is still called once, a is never
    // called, and nothing repeats.
    FamilyRecorder a ("a", listener), b ("b", listener), d ("d", listener);
    SelfRemover c ("c", listener);
    c.manager = &cadrin;
    c.alsoRemove = &a;

    for (auto* l : std::initializer_list<Cadrin::DeviceManager::DeviceManagerListener*> { &a, &b, &c, &d })
        cadrin.AddListener (l);

    cadrin.TriggerSetIdentify (speaker);
    EXPECT_EQ (listener.Events(), (std::vector<std::string> { "d identify 812", "c identify 812", "b identify 812" }));

    // a and c were already removed from within c's callback, so only b and d are left to remove.
    cadrin.RemoveListener (&b);
    cadrin.RemoveListener (&d);
}

} // namespace
