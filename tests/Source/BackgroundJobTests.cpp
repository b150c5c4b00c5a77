/*
 * Tests that BackgroundJob runs a job on its own thread and hands the job's int result to a
 * completion on the message thread, and what happens when a job is destroyed. Each test starts a
 * debug log file in a scratch folder so the job's log lines can be read back. Waiting without the
 * message loop keeps a completion queued, so a test can then deliver it by pumping messages or
 * drop it by destroying or replacing the job.
 */
#include "Calyra_BackgroundJob.h"

#include <DDBGLogger/DDBGLogger.h>

#include "JuceTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

using Corvane::Products::Calyra::BackgroundJob;
using calyra::testing::DrainMessages;
using calyra::testing::PumpMessagesUntil;
using calyra::testing::ScratchFolder;

namespace
{

// Waits without running the message loop, so a posted completion stays queued.
bool WaitUntil (const std::function<bool()>& condition, int timeoutMs = 10000)
{
    return calyra::testing::WaitWithoutMessageLoop (condition, timeoutMs);
}

class BackgroundJobTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each test gets a new log file, and the file the logger opened is kept so that Log()
        // reads what the job wrote.
        ASSERT_TRUE (Corvane::DDBGLogger::Logger::getInstance()->StartDebugLogFile (scratch.Get(), "Job Test "));
        logFile = Corvane::DDBGLogger::CurrentLogFile;
    }

    void TearDown() override
    {
        // Deleting the logger singleton lets the next SetUp start a new file.
        Corvane::DDBGLogger::Logger::deleteInstance();
    }

    juce::String Log() const   { return logFile.loadFileAsString(); }

    ScratchFolder scratch;
    juce::File logFile;
};

TEST_F (BackgroundJobTest, TheResultReachesTheCompletionOnceOnTheMessageThread)
{
    struct Case { BackgroundJob::Job job; int expected; };
    // A null job still produces a completion, which receives the value 0.
    const Case cases[] = { { [] { return 7; }, 7 }, { [] { return -3; }, -3 }, { nullptr, 0 } };

    for (const auto& c : cases)
    {
        std::atomic<int> calls { 0 }, result { 12345 };
        std::atomic<bool> onMessageThread { false };

        // The completion captures the loop's locals by reference, so it must have run before each
        // pass ends.
        auto job = std::make_unique<BackgroundJob> ("Result", c.job, [&] (int value)
        {
            onMessageThread = juce::MessageManager::existsAndIsCurrentThread();
            result = value;
            ++calls;
        });

        ASSERT_TRUE (PumpMessagesUntil ([&] { return calls.load() > 0; }));
        // Draining after the first delivery would run any second call, which would make calls 2.
        ASSERT_TRUE (DrainMessages());
        EXPECT_EQ (calls.load(), 1);
        EXPECT_EQ (result.load(), c.expected);
        EXPECT_TRUE (onMessageThread.load());
    }
}

TEST_F (BackgroundJobTest, AnEmptyCompletionPostsNothing)
{
    std::atomic<bool> worked { false };
    BackgroundJob job ("No completion", [&] { worked = true; return 1; }, nullptr);

    ASSERT_TRUE (WaitUntil ([&] { return ! job.isThreadRunning(); }));
    EXPECT_TRUE (worked.load());
    EXPECT_FALSE (job.isUpdatePending());
}

TEST_F (BackgroundJobTest, ReplacingAJobDropsItsQueuedCompletion)
{
    std::atomic<int> firstCalls { 0 }, secondCalls { 0 };
    std::unique_ptr<BackgroundJob> holder;

    holder = std::make_unique<BackgroundJob> ("First", [] { return 1; }, [&] (int) { ++firstCalls; });
    ASSERT_TRUE (WaitUntil ([&] { return ! holder->isThreadRunning(); }));
    // No message loop has run yet, so the first job's completion is still queued when the holder
    // is reassigned.
    EXPECT_TRUE (holder->isUpdatePending()) << "the completion waits for the message loop";

    // The second job is built first, and then the assignment destroys the first job with its
    // completion still queued.
    holder = std::make_unique<BackgroundJob> ("Second", [] { return 2; }, [&] (int) { ++secondCalls; });
    ASSERT_TRUE (PumpMessagesUntil ([&] { return secondCalls.load() == 1; }));
    ASSERT_TRUE (DrainMessages());

    EXPECT_EQ (firstCalls.load(), 0);
    EXPECT_EQ (secondCalls.load(), 1);
}

TEST_F (BackgroundJobTest, DestroyingAFinishedJobDoesNotWait)
{
    // The last argument is the wait slice in milliseconds, here 1, so any wait would show up in
    // the log at once.
    auto job = std::make_unique<BackgroundJob> ("Finished", [] { return 0; }, nullptr, 1);
    ASSERT_TRUE (WaitUntil ([&] { return ! job->isThreadRunning(); }));

    job = nullptr;
    EXPECT_FALSE (Log().contains ("still running")) << "a one-millisecond wait slice would have logged any wait";
}

TEST_F (BackgroundJobTest, DestructionSignalsThenWaitsForTheWorkToEndAndLogsTheOverrun)
{
    std::atomic<bool> sawStopRequest { false }, release { false }, workEnded { false }, destroyed { false };
    std::atomic<int> completions { 0 };

    // With a 5 ms slice and a job that keeps looping, the destructor logs once after 5 ms and
    // again after 10 ms.
    auto job = std::make_unique<BackgroundJob> ("Firmware Upgrade812", [&]
    {
        // Like a firmware transfer: it notices the request but cannot stop half-way.
        while (! release.load())
        {
            if (juce::Thread::currentThreadShouldExit())
                sawStopRequest = true;

            juce::Thread::sleep (1);
        }

        workEnded = true;
        return 1;
    },
    [&] (int) { ++completions; }, 5);

    // The destructor blocks until the work ends, so it runs on its own thread while this thread
    // watches the log.
    std::thread destroyer ([&] { job = nullptr; destroyed = true; });

    const auto overrunLine = juce::String ("] BackgroundJob: Firmware Upgrade812 still running after 10 ms, waiting for it to end\r\n");
    EXPECT_TRUE (WaitUntil ([&] { return Log().contains (overrunLine); }));
    EXPECT_TRUE (WaitUntil ([&] { return sawStopRequest.load(); }));
    // The destructor is still waiting even though the job has seen the stop request.
    EXPECT_FALSE (destroyed.load());
    EXPECT_FALSE (workEnded.load());

    release = true;
    destroyer.join();

    EXPECT_TRUE (workEnded.load()) << "the work ran to its end";
    EXPECT_TRUE (Log().contains ("] BackgroundJob: Firmware Upgrade812 still running after 5 ms, waiting for it to end\r\n"));

    ASSERT_TRUE (DrainMessages());
    // The job never reached the message loop before it was destroyed, so its completion never
    // runs.
    EXPECT_EQ (completions.load(), 0) << "a completion not run before destruction is dropped";
}

} // namespace
