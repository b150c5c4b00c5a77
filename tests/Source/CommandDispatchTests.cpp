// The dispatch thread and its three queues, run against a fake middleware.

#include "ProxyTestSupport.h"

#include <thread>

using namespace calyra::testing::proxy;
using Strings = std::vector<std::string>;

namespace
{

class CommandDispatchTest : public ProxyTest
{
protected:
    /** A background job that records its name, then holds the dispatch thread until released. */
    DeviceCommandProxyBase::Command GateJob (std::atomic<bool>& release)
    {
        // Builds the job that holds the dispatch thread. The `release` flag is captured by
        // reference, so the caller's atomic must outlive the run. The job reports success only if
        // `WaitFor` sees `release` turn true; it does not return until that happens or `WaitFor`
        // gives up.
        DeviceCommandProxyBase::Command command;
        command.command = [this, &release]
        {
            listener.Add ("run gate");
            return WaitFor ([&] { return release.load(); });
        };
        return command;
    }

    /** A job that fails the given number of times, then succeeds. */
    DeviceCommandProxyBase::Command FlakyJob (const std::string& name, int failures)
    {
        // The run count sits behind a `shared_ptr` so that every copy of this command shares one
        // counter, whichever copy is run on a retry.
        auto runs = std::make_shared<std::atomic<int>> (0);
        DeviceCommandProxyBase::Command command;
        command.command = [this, name, failures, runs]
        {
            listener.Add ("run " + name);
            // `fetch_add` returns the count before the increment. With `failures` 1, the first run
            // sees 0 and fails, and the second sees 1 and succeeds.
            return runs->fetch_add (1) >= failures;
        };
        return command;
    }

    Strings LogFrom (size_t first) const
    {
        const auto all = Log();
        // A start index at or past the end gives an empty list rather than an iterator beyond
        // `end()`.
        return first < all.size() ? Strings (all.begin() + (long) first, all.end()) : Strings();
    }
};

TEST_F (CommandDispatchTest, ABurstServesHighPriorityThenTheBlockingSequenceThenBackground)
{
    auto& p = MakeProxy();

    // Queued together before the thread looks: the high-priority job opens the burst without a
    // start notification.
    p.EnqueueBackgroundCommand (Job ("bg"));
    p.EnqueueBlockingCommand (Job ("blocking"));
    p.EnqueueHighPriorityCommand (Job ("hp"));
    // Starting the thread only after all three queues are filled makes its first look see every
    // job at once.
    p.Initialise();

    ASSERT_TRUE (WaitForBursts (1));
    EXPECT_EQ (listener.Events(), (Strings { "run hp", "BlockingStarted 1", "run blocking", "Progress 1/1",
                                            "BlockingEnded", "run bg", "DispatchEnded" }));
    // `BlockingCommandsEnded` is expected twice: once when the blocking sequence finishes and
    // again when the burst ends.
    EXPECT_TRUE (ContainsInOrder (Log(), { "DeviceCommandProxyBase: CommandProxy dispatch thread started",
                                           "DeviceCommandProxyBase: StartingBlockingCommands sequence",
                                           "DeviceCommandProxyBase: BlockingCommandsEnded sequence",
                                           "DeviceCommandProxyBase: BlockingCommandsEnded sequence",
                                           "DeviceCommandProxyBase: DispatchCommandsEnded sequence" }));
    EXPECT_EQ (CountOf (Log(), "DeviceCommandProxyBase: DispatchCommandsStarted sequence"), 0);

    // The same jobs queued in the reverse order while a background job holds the thread, a
    // blocking and a background job queued before the high-priority one: the same order.
    listener.Clear();
    std::atomic<bool> release { false };
    // The gate is a background job, so this burst opens with `DispatchStarted`, unlike the first
    // one.
    p.EnqueueBackgroundCommand (GateJob (release));
    // Waiting until the gate runs ensures the next three jobs are queued while the thread is busy,
    // not before its first look.
    ASSERT_TRUE (WaitFor ([&] { return listener.Has ("run gate"); }));

    p.EnqueueBackgroundCommand (Job ("bg"));
    p.EnqueueBlockingCommand (Job ("blocking"));
    p.EnqueueHighPriorityCommand (Job ("hp"));
    // Releasing only after all three are queued shows that the run order comes from the queues'
    // priority, not from the order of enqueueing.
    release = true;

    ASSERT_TRUE (WaitForBursts (1));
    EXPECT_EQ (listener.Events(), (Strings { "DispatchStarted", "run gate", "run hp", "BlockingStarted 1", "run blocking",
                                            "Progress 1/1", "BlockingEnded", "run bg", "DispatchEnded" }));
}

TEST_F (CommandDispatchTest, FailedJobsAreRetriedAtTheTailAndGiveUpByQueue)
{
    // `enqueue` fills the queues before `Initialise`. `lastEvent` is the listener event awaited
    // before stopping. `events` is checked as a prefix of what the listener saw. `logTexts` must
    // appear in this order among the log lines written during the case.
    struct Case
    {
        const char* name;
        std::function<void (TestProxy&)> enqueue;
        const char* lastEvent;
        Strings events;
        Strings logTexts;
    };

    const Case cases[] = {
        { "background job failing three times among others",
          [this] (TestProxy& p)
          {
              // The expected events show this job run three times. Each retry goes behind `other`,
              // so `other` runs between the first and second tries.
              p.EnqueueBackgroundCommand (Job ("fail", false));
              p.EnqueueBackgroundCommand (Job ("other"));
          },
          "DispatchEnded",
          { "DispatchStarted", "run fail", "run other", "run fail", "run fail", "DispatchEnded" },
          { "DeviceCommandProxyBase: First BG command error, retries left: 2",
            "DeviceCommandProxyBase: First BG command Retrying...",
            "Next BG command error, retries left: 1", "Next BG command Retrying...",
            "Next BG command error, retries left: 0",
            "Next BG command: no more retries, silently cancel this command" } },

        { "connection job with no retries failing first",
          [this] (TestProxy& p)
          {
              p.EnqueueBlockingCommand (Job ("blocking"));
              p.EnqueueBackgroundCommand (Job ("bg"));
              // With 0 as the third argument the job gets one run and no retry, so the log reports
              // -1 retries left. The failure ends the burst with `BlockingFailed` and discards the
              // blocking and background jobs, which never run.
              p.EnqueueHighPriorityCommand (Job ("fail", false, 0));
          },
          "BlockingFailed",
          { "run fail", "BlockingFailed" },
          { "DeviceCommandProxyBase: First HigPriority command error, retries left: -1",
            "DeviceCommandProxyBase: First HigPriority command: no more retries, report error",
            "DeviceCommandProxyBase: Canceling all queued blocking and background commands",
            "Trashed pending commands: 0 HighPriority, 1 Blocking, 1 Background" } },

        { "connection job failing inside a burst",
          [this] (TestProxy& p)
          {
              DeviceCommandProxyBase::Command starter;
              // The starter runs on the dispatch thread and queues more jobs from inside its
              // burst. The failing high-priority job runs before `later`, and `later` is then
              // discarded, though `DispatchEnded` still follows.
              starter.command = [this, &p]
              {
                  listener.Add ("run starter");
                  p.EnqueueBackgroundCommand (Job ("later"));
                  p.EnqueueHighPriorityCommand (Job ("fail", false, 0));
                  return true;
              };
              p.EnqueueBackgroundCommand (starter);
          },
          "DispatchEnded",
          { "DispatchStarted", "run starter", "run fail", "BlockingFailed", "DispatchEnded" },
          { "Next HigPriority command error, retries left: -1",
            "Next HigPriority command: no more retries, report error",
            "Trashed pending commands: 0 HighPriority, 0 Blocking, 1 Background" } },

        { "blocking job failing three times with two background jobs waiting",
          [this] (TestProxy& p)
          {
              // Here all three tries run back to back, inside one blocking sequence. After
              // `BlockingFailed` both waiting background jobs are discarded.
              p.EnqueueBlockingCommand (Job ("fail", false));
              p.EnqueueBackgroundCommand (Job ("bg1"));
              p.EnqueueBackgroundCommand (Job ("bg2"));
          },
          "DispatchEnded",
          { "DispatchStarted", "BlockingStarted 1", "run fail", "run fail", "run fail", "BlockingFailed",
            "BlockingEnded", "DispatchEnded" },
          { "DeviceCommandProxyBase: First blocking command error, retries left: 2",
            "DeviceCommandProxyBase: First blocking command Retrying...",
            "Next blocking command error, retries left: 1", "Next blocking command Retrying...",
            "Next blocking command error, retries left: 0",
            "Next blocking command: no more retries, report error",
            "Trashed pending commands: 0 HighPriority, 0 Blocking, 2 Background" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        listener.Clear();
        // The log keeps growing across cases, so the case's checks read only the lines after this
        // index.
        const auto logStart = Log().size();

        auto& p = MakeProxy();
        c.enqueue (p);
        p.Initialise();

        ASSERT_TRUE (WaitFor ([&] { return listener.Has (c.lastEvent); }));
        // Stopping right after the awaited event keeps later events out of the comparison.
        p.StopDispatchThread();

        auto events = listener.Events();
        // Only the first `c.events.size()` events are compared. A shorter event list still fails,
        // since the vectors then differ in size.
        events.resize (std::min (events.size(), c.events.size()));
        EXPECT_EQ (events, c.events);
        EXPECT_TRUE (ContainsInOrder (LogFrom (logStart), c.logTexts));
        // Clearing the fixture's proxy lets the next case begin from a fresh `MakeProxy()`.
        proxy = nullptr;
    }
}

TEST_F (CommandDispatchTest, ABlockingSequenceCountsItsJobsAndRetries)
{
    auto& p = MakeProxy();
    p.EnqueueBlockingCommand (Job ("b1"));
    p.EnqueueBlockingCommand (FlakyJob ("b2", 1));
    p.Initialise();

    ASSERT_TRUE (WaitForBursts (1));
    // `b2` fails once and is retried, and the retry adds one to the sequence total. That is 2 jobs
    // plus 1 retry, so its success reports `Progress 2/3`.
    EXPECT_EQ (listener.Events(), (Strings { "DispatchStarted", "BlockingStarted 2", "run b1", "Progress 1/2", "run b2",
                                            "run b2", "Progress 2/3", "BlockingEnded", "DispatchEnded" }));
}

// A failed sequence used to leave its jobs in the blocking total: the next sequence announced a
// wrong total, and the next stop reported a failed sync that never ran.
TEST_F (CommandDispatchTest, AFailedSequenceLeavesNoCountsForTheNextSequenceOrTheStop)
{
    struct Case
    {
        const char* name;
        std::function<void (TestProxy&)> enqueue;
    };

    const Case cases[] = {
        { "blocking job failing three times",       [this] (TestProxy& p) { p.EnqueueBlockingCommand (Job ("fail", false)); } },
        { "blocking job with one try failing",      [this] (TestProxy& p) { p.EnqueueBlockingCommand (Job ("fail", false, 1)); } },
        { "connection job failing ahead of blocking jobs",
          [this] (TestProxy& p)
          {
              p.EnqueueBlockingCommand (Job ("b1"));
              p.EnqueueBlockingCommand (Job ("b2"));
              p.EnqueueHighPriorityCommand (Job ("fail", false, 0));
          } },
    };

    // This line may not appear after a failed sequence, because no sync was in progress when the
    // stop came.
    const std::string falseSyncFailure = "DeviceCommandProxyBase: Thread stopped during sync blocking operations, report error";

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        // The next stop reports nothing more.
        listener.Clear();
        {
            auto& p = MakeProxy();
            c.enqueue (p);
            p.Initialise();
            ASSERT_TRUE (WaitFor ([&] { return listener.Has ("BlockingFailed"); }));
            // Stopping right after the failure must report neither a second `BlockingFailed` nor
            // the sync failure above.
            p.Deinitialise();
        }
        EXPECT_EQ (listener.Count ("BlockingFailed"), 1);
        EXPECT_EQ (CountOf (Log(), falseSyncFailure), 0);

        // The next sequence announces its own total.
        listener.Clear();
        {
            auto& p = MakeProxy();
            c.enqueue (p);
            p.Initialise();
            ASSERT_TRUE (WaitFor ([&] { return listener.Has ("BlockingFailed"); }));

            // The same proxy, after the failure, gets one new blocking job. Its sequence must
            // announce a total of 1, with nothing left over from the failed jobs.
            p.EnqueueBlockingCommand (Job ("next"));
            ASSERT_TRUE (WaitFor ([&] { return listener.Has ("Progress 1/1"); }));
            EXPECT_TRUE (listener.Has ("BlockingStarted 1"));
        }
        proxy = nullptr;
    }
}

TEST_F (CommandDispatchTest, JobsDiscardedWhileStoppedLeaveTheBlockingTotalRight)
{
    auto& p = MakeProxy();

    // Cancelling with every queue empty logs that nothing was trashed rather than a line of zero
    // counts.
    p.CancelPendingCommands();
    EXPECT_TRUE (ContainsInOrder (Log(), { "DeviceCommandProxyBase: Canceling all queued blocking and background commands",
                                           "No pending Commands trashed" }));

    p.EnqueueHighPriorityCommand (Job ("hp"));
    p.EnqueueBlockingCommand (Job ("b1"));
    p.EnqueueBlockingCommand (Job ("b2"));
    p.EnqueueBackgroundCommand (Job ("bg"));
    // Shutting down a proxy that was never started still empties all three queues and logs a count
    // for each.
    p.ShutdownDispatchThread();

    EXPECT_TRUE (ContainsInOrder (Log(), { "DeviceCommandProxyBase: Shutting down dispath thread",
                                           "DeviceCommandProxyBase: Stopping CommandProxy dispatch thread",
                                           "Trashed pending commands: 1 HighPriority, 2 Blocking, 1 Background" }));

    p.EnqueueBlockingCommand (Job ("b3"));
    // `b3` alone is announced as `BlockingStarted 1`, so the two discarded blocking jobs left
    // nothing in the total.
    p.Initialise();

    ASSERT_TRUE (WaitForBursts (1));
    EXPECT_EQ (listener.Events(), (Strings { "DispatchStarted", "BlockingStarted 1", "run b3", "Progress 1/1",
                                            "BlockingEnded", "DispatchEnded" }));
}

TEST_F (CommandDispatchTest, AStoppedThreadEndsItsBurstAndRunsQueuedJobsAfterTheNextStart)
{
    auto& p = MakeProxy();
    p.Initialise();
    // Waiting for two idle calls means the thread has looped at least twice without work before
    // the stop.
    ASSERT_TRUE (WaitFor ([&] { return p.idleCalls.load() >= 2; }));

    p.StopDispatchThread();
    EXPECT_FALSE (p.IsDispatchThreadRunning());
    // An idle thread's stop still closes the burst, so the listener sees only `DispatchEnded`.
    EXPECT_EQ (listener.Events(), (Strings { "DispatchEnded" }));
    EXPECT_TRUE (ContainsInOrder (Log(), { "DeviceCommandProxyBase: Stopping CommandProxy dispatch thread",
                                           "DeviceCommandProxyBase: BlockingCommandsEnded sequence",
                                           "DeviceCommandProxyBase: DispatchCommandsEnded sequence",
                                           "DeviceCommandProxyBase: CommandProxy dispatch thread stopped" }));

    p.EnqueueBackgroundCommand (Job ("queued while stopped"));
    // Checked at once, with no wait: a stopped thread takes no work from the queue.
    EXPECT_FALSE (listener.Has ("run queued while stopped"));

    p.StartDispatchThread();
    EXPECT_TRUE (WaitFor ([&] { return listener.Has ("run queued while stopped"); }));
    EXPECT_TRUE (ContainsInOrder (Log(), { "Starting CommandProxy dispatch thread",
                                           "DeviceCommandProxyBase: CommandProxy dispatch thread started" }));
}

// Stopping used to kill a thread that overran 10 s, possibly inside the middleware, and the
// queues were then emptied under a consumer that might still be running.
TEST_F (CommandDispatchTest, AStopWaitsForTheRunningJobAndOnlyThenDiscardsTheQueues)
{
    // Captures the framework's own log so the end of the test can check that no thread was killed.
    calyra::testing::LogCapture frameworkLog;
    auto& p = MakeProxy();
    p.Initialise();

    std::atomic<bool> release { false }, finished { false }, discardedBeforeFinish { false };
    DeviceCommandProxyBase::Command longJob;
    // The lambda captures the locals by reference. This works because `ShutdownDispatchThread` is
    // expected to return only after this job has ended.
    longJob.command = [&]
    {
        listener.Add ("run long");
        WaitFor ([&] { return release.load(); });
        finished = true;
        return true;
    };

    p.EnqueueBackgroundCommand (longJob);
    ASSERT_TRUE (WaitFor ([&] { return listener.Has ("run long"); }));
    // `behind` is queued while the long job runs, so it is still waiting when the stop begins.
    p.EnqueueBackgroundCommand (Job ("behind"));

    // Released only once the stop has waited several slices and said so.
    std::thread releaser ([&]
    {
        WaitFor ([&] { return CountOf (Log(), "DeviceCommandProxyBase: CommandProxy dispatch thread still running after 60 ms, "
                                               "waiting for its command to end") > 0; });
        discardedBeforeFinish = CountOf (Log(), "Trashed pending commands: 0 HighPriority, 0 Blocking, 1 Background") > 0;
        release = true;
    });

    p.ShutdownDispatchThread();
    releaser.join();

    EXPECT_TRUE (finished.load());
    EXPECT_FALSE (discardedBeforeFinish.load());
    EXPECT_FALSE (p.IsDispatchThreadRunning());
    EXPECT_FALSE (listener.Has ("run behind"));
    // The first waiting message (after 20 ms) comes before the thread stops. Only after the stop
    // is the waiting `behind` job discarded.
    EXPECT_TRUE (ContainsInOrder (Log(), { "DeviceCommandProxyBase: CommandProxy dispatch thread still running after 20 ms, "
                                           "waiting for its command to end",
                                           "DeviceCommandProxyBase: CommandProxy dispatch thread stopped",
                                           "Trashed pending commands: 0 HighPriority, 0 Blocking, 1 Background" }));

    for (const auto& line : frameworkLog.GetLines())
        EXPECT_FALSE (line.contains ("killing thread")) << line;
}

// Producers on several threads while the dispatch thread consumes: every job runs exactly once,
// and each producer's jobs run in the order it queued them.
TEST_F (CommandDispatchTest, ManyProducersEveryJobRunsOnceInProducerOrder)
{
    // 6 producers times 2000 jobs gives 12000 jobs. `producer % 3` sends producers 0 and 3 to the
    // high-priority queue, 1 and 4 to the blocking queue, and 2 and 5 to the background queue.
    constexpr int producers = 6;
    constexpr int jobsPerProducer = 2000;

    auto& p = MakeProxy();
    p.Initialise();

    // Written only by the dispatch thread, read after it has stopped.
    std::vector<std::vector<int>> ran (producers);
    std::atomic<int> total { 0 };

    std::vector<std::thread> threads;

    for (int producer = 0; producer < producers; ++producer)
    {
        threads.emplace_back ([&, producer]
        {
            for (int sequence = 0; sequence < jobsPerProducer; ++sequence)
            {
                DeviceCommandProxyBase::Command command;
                // Each job appends its own sequence number to its producer's list. Only the
                // dispatch thread runs jobs, so the lists need no lock.
                command.command = [&ran, &total, producer, sequence]
                {
                    ran[(size_t) producer].push_back (sequence);
                    ++total;
                    return true;
                };

                switch (producer % 3)
                {
                    case 0:  p.EnqueueHighPriorityCommand (command); break;
                    case 1:  p.EnqueueBlockingCommand (command); break;
                    default: p.EnqueueBackgroundCommand (command); break;
                }
            }
        });
    }

    for (auto& t : threads)
        t.join();

    // The jobs can outlast the producers, so the count is polled with a longer limit than the
    // default.
    ASSERT_TRUE (WaitFor ([&] { return total.load() == producers * jobsPerProducer; }, 60000));
    // Stopping first makes the dispatch thread's writes to `ran` finished before they are read.
    p.Deinitialise();

    EXPECT_EQ (total.load(), producers * jobsPerProducer);

    for (int producer = 0; producer < producers; ++producer)
    {
        const auto& sequence = ran[(size_t) producer];
        ASSERT_EQ ((int) sequence.size(), jobsPerProducer) << "producer " << producer;

        // `sequence[i] == i` for every `i` proves that no job of this producer was lost, repeated
        // or reordered.
        for (int i = 0; i < jobsPerProducer; ++i)
            ASSERT_EQ (sequence[(size_t) i], i) << "producer " << producer;
    }

    EXPECT_FALSE (listener.Has ("BlockingFailed"));
    // With every job run, the final stop has nothing to discard.
    EXPECT_TRUE (ContainsInOrder (Log(), { "No pending Commands trashed" }));
}

} // namespace
