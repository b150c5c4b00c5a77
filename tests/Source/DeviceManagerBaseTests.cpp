// The hub of connected speakers: posting to its listeners, the boot-mode count, and the firmware
// requests and progress that cross threads.

#include "Calyra_DeviceManagerBase.h"

#include "ProxyTestSupport.h"

#include <memory>
#include <thread>

using namespace calyra::testing::proxy;
using calyra::testing::DrainMessages;
using calyra::testing::PumpMessagesUntil;
using Corvane::Products::Calyra::DeviceManagerBase;

namespace
{

// Listener that appends "name event" lines to a log and mutex shared with the fixture, so calls
// from worker threads and the test thread land in one ordered list. upgradeAnswer is what it
// returns when asked to upgrade.
class Recorder : public DeviceManagerBase::DeviceManagerBaseListener
{
public:
    Recorder (std::string nameToUse, std::vector<std::string>& sharedLog, std::mutex& sharedLock, int answer = 0)
        : name (std::move (nameToUse)), log (sharedLog), lock (sharedLock), upgradeAnswer (answer) {}

    void Add (const std::string& event)
    {
        const std::lock_guard<std::mutex> guard (lock);
        log.push_back (name + " " + event);
    }

    // Each serial is followed by ';', so an empty list gives an empty string.
    static std::string Serials (const std::vector<DeviceInfo>& devices)
    {
        std::string text;
        for (const auto& d : devices)
            text += d.serialNumber + ";";
        return text;
    }

    void DeviceConnected (std::vector<DeviceInfo> devices) override      { Add ("connected " + Serials (devices)); }
    void DeviceDisconnected (std::vector<DeviceInfo> devices) override   { Add ("disconnected " + Serials (devices)); }
    void ConnectedDevicesUpdated() override                              { Add ("updated"); }
    void DeviceDFUNumChanged (int count) override                        { Add ("dfu " + std::to_string (count)); }
    // Progress is only counted, in an atomic, because it arrives on another thread while the test
    // reads it.
    void FirmwareProgressChanged (float) override                        { ++progressCalls; }

    int RequestFirmwareUpgrade (DeviceInfo device) override
    {
        Add ("upgrade " + device.serialNumber);
        return upgradeAnswer;
    }

    const std::string name;
    std::vector<std::string>& log;
    std::mutex& lock;
    const int upgradeAnswer;
    std::atomic<int> progressCalls { 0 };
};

class DeviceManagerBaseTest : public ::testing::Test
{
protected:
    // Returns a copy taken under the lock so checks never read the vector while a worker appends.
    std::vector<std::string> Events()
    {
        const std::lock_guard<std::mutex> guard (lock);
        return events;
    }

    void ClearEvents()
    {
        const std::lock_guard<std::mutex> guard (lock);
        events.clear();
    }

    std::mutex lock;
    std::vector<std::string> events;
    DeviceManagerBase hub;
};

//==============================================================================
TEST_F (DeviceManagerBaseTest, ReportsOnTheMessageThreadReachEveryListenerBeforeReturningLastRegisteredFirst)
{
    // The repeated and null registrations are ignored: each report reaches controller once and
    // proxy once.
    Recorder proxy ("proxy", events, lock), controller ("controller", events, lock);
    hub.AddListener (&proxy);
    hub.AddListener (&controller);
    hub.AddListener (&controller);
    hub.AddListener (nullptr);

    hub.DeviceConnected ({ DeviceInfo (137, "A") });
    // Every listener gets DeviceConnected, then every listener gets ConnectedDevicesUpdated; both
    // walks run from the last registered to the first, all before the call returns.
    EXPECT_EQ (Events(), (std::vector<std::string> { "controller connected A;", "proxy connected A;", "controller updated", "proxy updated" }));

    // The same speaker twice stays twice; one disconnection removes the first entry only.
    hub.DeviceConnected ({ DeviceInfo (137, "A"), DeviceInfo (191, "B") });
    // Entries are not deduplicated: A is listed twice, and disconnecting A removes only its first
    // occurrence, leaving A then B.
    ASSERT_EQ (hub.GetConnectedDevices().size(), 3u);
    hub.DeviceDisconnected ({ DeviceInfo (137, "A") });
    ASSERT_EQ (hub.GetConnectedDevices().size(), 2u);
    EXPECT_EQ (hub.GetConnectedDevices()[0].serialNumber, "A");
    EXPECT_EQ (hub.GetConnectedDevices()[1].serialNumber, "B");

    // Empty lists: a connected report still posts itself but no change; the others post nothing.
    ClearEvents();
    hub.DeviceDisconnected ({});
    hub.UpdateConnectedDevices ({});
    EXPECT_TRUE (Events().empty());
    hub.DeviceConnected ({});
    EXPECT_EQ (Events(), (std::vector<std::string> { "controller connected ", "proxy connected " }));

    // A speaker that is not in the list: nothing removed, both posts made.
    ClearEvents();
    hub.DeviceDisconnected ({ DeviceInfo (182, "Z") });
    EXPECT_EQ (hub.GetConnectedDevices().size(), 2u);
    EXPECT_EQ (Events(), (std::vector<std::string> { "controller disconnected Z;", "proxy disconnected Z;", "controller updated", "proxy updated" }));

    // Listeners are removed before these stack objects are destroyed.
    hub.RemoveListener (&controller);
    hub.RemoveListener (&proxy);
}

TEST_F (DeviceManagerBaseTest, BootModeCountsPostedFromAWorkerDeliverTheLatestValue)
{
    Recorder window ("window", events, lock);
    hub.AddListener (&window);

    // From a worker the count is stored at once but listener calls are posted, so the log stays
    // empty until the queue is drained.
    std::thread dispatch ([this] { hub.UpdateCurrentDFUDeviceNum (1); hub.UpdateCurrentDFUDeviceNum (2); });
    dispatch.join();
    EXPECT_EQ (hub.GetDFUDeviceCount(), 2);
    EXPECT_TRUE (Events().empty()) << "posted, not run on the worker";

    ASSERT_TRUE (DrainMessages());
    // Each posted call reads the count when it runs, so both report 2.
    EXPECT_EQ (Events(), (std::vector<std::string> { "window dfu 2", "window dfu 2" }));
    hub.RemoveListener (&window);
}

TEST_F (DeviceManagerBaseTest, FirmwareUpgradeAnswerIsTheFirstRegisteredListenersAndFailsWithNobody)
{
    // With no listener the upgrade answer is 1 and recovery is false.
    EXPECT_EQ (hub.RequestFirmwareUpgrade (DeviceInfo (137, "A")), 1) << "nobody to upgrade is no success";
    EXPECT_FALSE (hub.RequestFirmwareRecovery());

    Recorder proxy ("proxy", events, lock, 2), controller ("controller", events, lock), window ("window", events, lock);
    hub.AddListener (&proxy);
    hub.AddListener (&controller);
    hub.AddListener (&window);

    // A request from a worker runs the listeners on that worker before returning, so the log is
    // complete right after join. All three are asked, last registered first, and the proxy's 2 is
    // returned because it is asked last.
    std::thread job ([this] { EXPECT_EQ (hub.RequestFirmwareUpgrade (DeviceInfo (137, "A")), 2); });
    job.join();
    EXPECT_EQ (Events(), (std::vector<std::string> { "window upgrade A", "controller upgrade A", "proxy upgrade A" }));

    hub.SetRecoverySucceeded (true);
    EXPECT_TRUE (hub.HasRecoverySucceeded());

    hub.RemoveListener (&window);
    hub.RemoveListener (&controller);
    hub.RemoveListener (&proxy);
}

// The answers of the last listener called (the first registered, the proxy) decide; the others'
// answers are overwritten, not combined. A listener that leaves the upgrade alone reports failure.
TEST_F (DeviceManagerBaseTest, FirmwareAnswersAreTheLastCalledListenersAndSilenceIsFailure)
{
    // Answers fixed at construction, so the returned value shows which listener decided.
    struct Answering : DeviceManagerBase::DeviceManagerBaseListener
    {
        Answering (int upgradeAnswer, bool recoveryAnswer) : upgrade (upgradeAnswer), recovery (recoveryAnswer) {}
        int RequestFirmwareUpgrade (DeviceInfo) override { return upgrade; }
        bool RequestFirmwareRecovery() override { return recovery; }
        const int upgrade;
        const bool recovery;
    };

    // Overrides nothing, so it gives the base listener's answers, which the hub returns as upgrade
    // 1 and recovery false.
    struct Silent : DeviceManagerBase::DeviceManagerBaseListener {};

    const struct
    {
        int proxyUpgrade;
        bool proxyRecovery;
        int windowUpgrade;
        bool windowRecovery;
    } cases[] = { { 0, false, 2, true }, { 2, true, 0, false }, { 1, false, 0, true } };

    for (const auto& c : cases)
    {
        Answering proxy (c.proxyUpgrade, c.proxyRecovery), window (c.windowUpgrade, c.windowRecovery);
        hub.AddListener (&proxy);
        hub.AddListener (&window);
        EXPECT_EQ (hub.RequestFirmwareUpgrade (DeviceInfo (137, "A")), c.proxyUpgrade);
        EXPECT_EQ (hub.RequestFirmwareRecovery(), c.proxyRecovery);
        hub.RemoveListener (&window);
        hub.RemoveListener (&proxy);
    }

    Silent silent;
    hub.AddListener (&silent);
    EXPECT_EQ (hub.RequestFirmwareUpgrade (DeviceInfo (137, "A")), 1);
    EXPECT_FALSE (hub.RequestFirmwareRecovery());
    hub.RemoveListener (&silent);
}

TEST_F (DeviceManagerBaseTest, WindowsComeAndGoWhileProgressArrivesOnAnotherThread)
{
    std::atomic<bool> stop { false };
    std::atomic<int> walks { 0 };

    // Walks the listeners for progress nonstop on its own thread while the loop below adds and
    // removes them.
    std::thread callbackThread ([&]
    {
        while (! stop.load())
        {
            hub.NotifyFirmwareProgress (0.5f);
            ++walks;
        }
    });

    // Each window is destroyed right after it unregisters, as a closing window is.
    for (int i = 0; i < 300; ++i)
    {
        // Waiting for a first progress call shows the walk reaches this window. The count must
        // then stay fixed across a yield: RemoveListener must not return while a walk can still
        // call the window the unique_ptr then destroys.
        auto window = std::make_unique<Recorder> ("window", events, lock);
        hub.AddListener (window.get());
        WaitFor ([&] { return window->progressCalls.load() > 0; }, 2000);
        hub.RemoveListener (window.get());
        const auto callsAtRemoval = window->progressCalls.load();
        std::this_thread::yield();
        EXPECT_EQ (window->progressCalls.load(), callsAtRemoval) << "called after it unregistered";
    }

    stop = true;
    callbackThread.join();
    // Confirms the thread really walked.
    EXPECT_GT (walks.load(), 0);
}

TEST_F (DeviceManagerBaseTest, AListenerRemovedDuringAWalkIsNotCalledAndNoneIsRepeated)
{
    // Removes another listener and then itself from inside the update walk.
    struct Remover : Recorder
    {
        using Recorder::Recorder;
        DeviceManagerBase* hubToUse = nullptr;
        DeviceManagerBase::DeviceManagerBaseListener* victim = nullptr;

        void ConnectedDevicesUpdated() override
        {
            Recorder::ConnectedDevicesUpdated();
            hubToUse->RemoveListener (victim);
            hubToUse->RemoveListener (this);
        }
    };

    Recorder first ("first", events, lock), second ("second", events, lock);
    Remover third ("third", events, lock);
    third.hubToUse = &hub;
    third.victim = &first;
    hub.AddListener (&first);
    hub.AddListener (&second);
    hub.AddListener (&third);

    // third, registered last, is called first and removes first and itself; second is still
    // called, first is skipped, and nobody is called twice. Only second is left to remove.
    hub.UpdateConnectedDevices ({ DeviceInfo (137, "A") });
    EXPECT_EQ (Events(), (std::vector<std::string> { "third updated", "second updated" }));
    hub.RemoveListener (&second);
}

} // namespace
