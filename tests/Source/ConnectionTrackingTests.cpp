// Following the middleware's connected list: the diff, the debounce of flapping connections, and
// the version reads that make a speaker connected, against a fake middleware.

#include "ProxyTestSupport.h"

#include <thread>

using namespace calyra::testing::proxy;
using calyra::testing::DrainMessages;
using calyra::testing::PumpMessagesUntil;
using corvane::shared::connected_device;
using List = std::vector<connected_device>;

namespace
{

class ConnectionTrackingTest : public ProxyTest
{
protected:
    void Send (const List& list)   { fake.Notify (0, "", NOTIFICATION_GET_CONNECTED, &list); }

    static std::vector<std::string> Serials (const std::vector<DeviceInfo>& devices)
    {
        std::vector<std::string> serials;

        for (const auto& d : devices)
            serials.push_back (std::to_string (d.deviceCode) + "/" + d.serialNumber);

        return serials;
    }
};

/** A gate a fake middleware call waits at until the test opens it. */
struct Gate
{
    std::atomic<bool> reached { false }, open { false };

    void Pass()
    {
        reached = true;
        WaitFor ([this] { return open.load(); });
    }
};

//==============================================================================
TEST_F (ConnectionTrackingTest, ListsAreDiffedIntoReadsAndDisconnectionsInOrder)
{
    auto& p = MakeProxy();
    p.Initialise();

    // Two new speakers: two reads, two reports of one speaker each.
    Send ({ { 191, "900" }, { 137, "812" } });
    ASSERT_TRUE (PumpMessagesUntil ([&] { return listener.Has ("Connected device[ Irvast, 900, 1.4.1 ]")
                                                 && listener.Has ("Connected device[ Rulvan, 812, 1.4.1 ]"); }));
    EXPECT_EQ (fake.boardIdentityCalls.load(), 2);
    EXPECT_EQ (Serials (p.GetConnectedDevices()), (std::vector<std::string> { "137/812", "191/900" }));

    // The same list again: nothing read, nothing reported, no debounce.
    Send ({ { 137, "812" }, { 191, "900" } });
    ASSERT_TRUE (DrainMessages());
    EXPECT_EQ (fake.boardIdentityCalls.load(), 2);
    EXPECT_FALSE (p.isTimerRunning (DeviceCommandProxyBase::connectionDebounceTimerId));

    // One speaker gone and another new: the debounce starts, the new one is tried, the gone one
    // disconnected, in that order.
    Send ({ { 137, "812" }, { 182, "77" } });
    EXPECT_TRUE (p.isTimerRunning (DeviceCommandProxyBase::connectionDebounceTimerId));
    ASSERT_TRUE (PumpMessagesUntil ([&] { return listener.Has ("Disconnected device[ Irvast, 900, 1.4.1 ]")
                                                 && listener.Has ("Connected device[ Krendal, 77, 1.4.1 ]"); }));
    EXPECT_TRUE (ContainsInOrder (Log(), { "Device disconnection received: starting 4000ms debounce time to ignore flapping connection events",
                                           "DeviceCommandProxyBase: Trying connect devices: device[ Krendal, 77,  ]",
                                           "DeviceCommandProxyBase: Disconnecting devices: device[ Irvast, 900, 1.4.1 ]" }));

    // A version found again for a speaker already connected is not reported again.
    p.OnFirmwareVersionFound (DeviceInfo (137, "812"), FWVersion ("1.4.1"));
    ASSERT_TRUE (DrainMessages());
    EXPECT_EQ (listener.Count ("Connected device[ Rulvan, 812, 1.4.1 ]"), 1);
}

TEST_F (ConnectionTrackingTest, SpeakersWhoseSerialsShareALeadingNumberAreTwoSpeakers)
{
    auto& p = MakeProxy();   // no dispatch thread: the versions are read at once

    Send ({ { 137, "12B" }, { 137, "12A" } });
    ASSERT_TRUE (PumpMessagesUntil ([&] { return listener.Has ("Connected device[ Rulvan, 12A, 1.4.1 ]")
                                                 && listener.Has ("Connected device[ Rulvan, 12B, 1.4.1 ]"); }));
    EXPECT_EQ (Serials (p.GetConnectedDevices()), (std::vector<std::string> { "137/12A", "137/12B" }));

    // Unplugging one disconnects that one alone; plugging it back connects it again.
    Send ({ { 137, "12B" } });
    ASSERT_TRUE (PumpMessagesUntil ([&] { return listener.Has ("Disconnected device[ Rulvan, 12A, 1.4.1 ]"); }));
    EXPECT_FALSE (listener.Has ("Disconnected device[ Rulvan, 12B, 1.4.1 ]"));
    EXPECT_EQ (Serials (p.GetConnectedDevices()), (std::vector<std::string> { "137/12B" }));

    p.UpdateConnectedDevices ({ { 137, "12A" }, { 137, "12B" } });
    ASSERT_TRUE (PumpMessagesUntil ([&] { return listener.Count ("Connected device[ Rulvan, 12A, 1.4.1 ]") == 2; }));
    EXPECT_EQ (listener.Count ("Connected device[ Rulvan, 12B, 1.4.1 ]"), 1);
}

TEST_F (ConnectionTrackingTest, AFailedOrDiscardedVersionReadIsTriedAgainByTheNextList)
{
    auto& p = MakeProxy();
    p.Initialise();

    // The first read waits until both reads are queued, then fails: the other is discarded.
    Gate gate;
    fake.boardIdentityResult = RESULTLIST_ERROR_NO_DATA_AVAILABLE;
    fake.duringBoardIdentity = [&gate] { if (! gate.reached.load()) gate.Pass(); };

    Send ({ { 137, "812" }, { 191, "900" } });
    ASSERT_TRUE (WaitFor ([&] { return gate.reached.load(); }));
    gate.open = true;
    ASSERT_TRUE (WaitFor ([&] { return listener.Has ("BlockingFailed"); }));

    EXPECT_EQ (fake.boardIdentityCalls.load(), 1);
    EXPECT_TRUE (ContainsInOrder (Log(), { "GetAsyncFirmwareVersion Failed, skipping SuccessTask",
                                           "Trashed pending commands: 1 HighPriority, 0 Blocking, 0 Background" }));
    ASSERT_TRUE (WaitFor ([&] { return p.GetConnectedDevices().empty(); }));

    // The next list, the same as before, tries both again.
    fake.boardIdentityResult = 0;
    Send ({ { 137, "812" }, { 191, "900" } });
    ASSERT_TRUE (PumpMessagesUntil ([&] { return listener.Has ("Connected device[ Rulvan, 812, 1.4.1 ]")
                                                 && listener.Has ("Connected device[ Irvast, 900, 1.4.1 ]"); }));
    EXPECT_EQ (fake.boardIdentityCalls.load(), 3);
}

TEST_F (ConnectionTrackingTest, AVersionReadThatEndsAfterTheUnplugReportsNothing)
{
    auto& p = MakeProxy();
    p.Initialise();

    Gate gate;
    fake.duringBoardIdentity = [&gate] { gate.Pass(); };

    Send ({ { 137, "812" } });
    ASSERT_TRUE (WaitFor ([&] { return gate.reached.load(); }));
    Send ({});
    gate.open = true;

    ASSERT_TRUE (WaitFor ([&] { return CountOf (Log(), "DeviceCommandProxyBase: device[ Rulvan, 812, 1.4.1 ] is no longer connected, not reported") == 1; }));
    ASSERT_TRUE (DrainMessages());
    EXPECT_FALSE (listener.Has ("Connected device[ Rulvan, 812, 1.4.1 ]"));
    EXPECT_TRUE (p.GetConnectedDevices().empty());

    // Back again after the debounce: read and reported as usual.
    fake.duringBoardIdentity = nullptr;
    p.timerCallback (DeviceCommandProxyBase::connectionDebounceTimerId);
    Send ({ { 137, "812" } });
    ASSERT_TRUE (PumpMessagesUntil ([&] { return listener.Has ("Connected device[ Rulvan, 812, 1.4.1 ]"); }));
}

TEST_F (ConnectionTrackingTest, AnUnplugQueuedBehindAJobThatFailsForGoodIsStillReported)
{
    auto& p = MakeProxy();
    p.Initialise();
    Send ({ { 137, "812" } });
    ASSERT_TRUE (PumpMessagesUntil ([&] { return listener.Has ("Connected device[ Rulvan, 812, 1.4.1 ]"); }));

    // A job on its last try fails once the unplug's job waits behind it: the queues are emptied,
    // and the speaker must still leave, or its side would go on showing it.
    Gate gate;
    DeviceCommandProxyBase::Command failing;
    failing.triesLeft = 0;
    failing.command = [&gate] { gate.Pass(); return false; };
    p.EnqueueBlockingCommand (failing);
    ASSERT_TRUE (WaitFor ([&] { return gate.reached.load(); }));

    Send ({});
    ASSERT_TRUE (WaitFor ([&] { return CountOf (Log(), "DeviceCommandProxyBase: DispatchThread is running, Requesting async disconnection using it.") == 1; }));
    gate.open = true;

    ASSERT_TRUE (PumpMessagesUntil ([&] { return listener.Has ("Disconnected device[ Rulvan, 812, 1.4.1 ]"); }));
    EXPECT_TRUE (ContainsInOrder (Log(), { "Trashed pending commands: 1 HighPriority, 0 Blocking, 0 Background" }));
    EXPECT_EQ (listener.Count ("Disconnected device[ Rulvan, 812, 1.4.1 ]"), 1);
}

TEST_F (ConnectionTrackingTest, AListHeldBeforeANewerDirectListIsNeverApplied)
{
    auto& p = MakeProxy();

    Send ({ { 137, "812" }, { 191, "900" } });
    Send ({ { 191, "900" } });   // 812 gone: the debounce starts
    Send ({ { 137, "812" }, { 191, "900" } });   // held
    ASSERT_TRUE (PumpMessagesUntil ([&] { return listener.Has ("Disconnected device[ Rulvan, 812, 1.4.1 ]"); }));

    // The middleware restarts: the period ends without processing what it held.
    p.Deinitialise();
    EXPECT_FALSE (p.isTimerRunning (DeviceCommandProxyBase::connectionDebounceTimerId));

    // A newer list arrives directly; the older held one must not come back later.
    Send ({ { 191, "900" }, { 182, "77" } });
    ASSERT_TRUE (PumpMessagesUntil ([&] { return listener.Has ("Connected device[ Krendal, 77, 1.4.1 ]"); }));
    p.timerCallback (DeviceCommandProxyBase::connectionDebounceTimerId);
    ASSERT_TRUE (DrainMessages());

    EXPECT_EQ (Serials (p.GetConnectedDevices()), (std::vector<std::string> { "182/77", "191/900" }));
    EXPECT_EQ (listener.Count ("Connected device[ Rulvan, 812, 1.4.1 ]"), 1);
    EXPECT_EQ (CountOf (Log(), "Triggering pending connected device list arrived during debounce time"), 0);
}

TEST_F (ConnectionTrackingTest, ListsFromTheNotificationThreadRacingTheDebounceEndWithTheLatestList)
{
    timing.connectionDebounceMs = 1;
    auto& p = MakeProxy();

    const List one { { 137, "812" } };
    const List both { { 137, "812" }, { 191, "900" } };
    std::atomic<bool> sent { false };

    std::thread notifier ([&]
    {
        for (int i = 0; i < 400; ++i)
        {
            Send (i % 2 == 0 ? both : one);

            if (i % 16 == 0)
                std::this_thread::yield();
        }

        Send (both);
        sent = true;
    });

    const auto settled = PumpMessagesUntil ([&]
    {
        return sent.load() && ! p.isTimerRunning (DeviceCommandProxyBase::connectionDebounceTimerId)
               && Serials (p.GetConnectedDevices()) == std::vector<std::string> { "137/812", "191/900" };
    }, 30000);
    notifier.join();

    ASSERT_TRUE (settled);
    ASSERT_TRUE (DrainMessages());
    EXPECT_EQ (Serials (p.GetConnectedDevices()), (std::vector<std::string> { "137/812", "191/900" }));
}

TEST_F (ConnectionTrackingTest, TheWatchdogCountsFromTheLastSerialErrorAndAnyListDisarmsIt)
{
    timing.fatalErrorWatchdogMs = 60000;
    auto& p = MakeProxy();

    fake.Notify (137, "812", NOTIFICATION_SP_BLOCKING_READ_ERROR);
    EXPECT_TRUE (p.isTimerRunning (DeviceCommandProxyBase::fatalErrorWatchdogTimerId));
    Send ({ { 137, "812" } });
    EXPECT_FALSE (p.isTimerRunning (DeviceCommandProxyBase::fatalErrorWatchdogTimerId));

    // Another id is ignored.
    p.timerCallback (1234);
    ASSERT_TRUE (DrainMessages());
    EXPECT_FALSE (listener.Has ("FatalError"));
}

// A second serial error restarts the countdown: the recovery comes a whole watchdog period after
// the second error, not after the first.
TEST_F (ConnectionTrackingTest, ASecondSerialErrorRestartsTheWatchdogCountdown)
{
    using Clock = std::chrono::steady_clock;
    constexpr auto watchdog = std::chrono::milliseconds (2000);
    timing.fatalErrorWatchdogMs = (int) watchdog.count();
    MakeProxy();

    fake.Notify (137, "812", NOTIFICATION_SP_BLOCKING_READ_ERROR);
    const auto firstError = Clock::now();
    PumpMessagesUntil ([&] { return Clock::now() - firstError >= std::chrono::milliseconds (500); }, 10000);
    ASSERT_FALSE (listener.Has ("FatalError"));

    fake.Notify (137, "812", NOTIFICATION_SP_BLOCKING_WRITE_ERROR);
    const auto secondError = Clock::now();
    ASSERT_TRUE (PumpMessagesUntil ([&] { return listener.Has ("FatalError"); }, 30000));
    const auto recovered = Clock::now();

    // Timers may fire a tick early; the first error's deadline lies 500 ms before the second's.
    EXPECT_GE (recovered - secondError, watchdog - std::chrono::milliseconds (100));
}

} // namespace
