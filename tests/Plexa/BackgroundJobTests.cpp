/*
 * Tests BackgroundJob, which runs a function off the message thread and passes its result to an
 * optional completion on the message thread. Also tests ProcessWatcher, which runs a command and
 * reports its exit code to listeners. Tests that expect a posted completion pump the message loop.
 * The test without one waits with no message loop at all.
 */
#include "BackgroundJob.h"
#include "JuceTestSupport.h"
#include "ProcessWatcher.h"

#include <gtest/gtest.h>

using Corvane::Plexa::Utils::BackgroundJob;
using Corvane::Plexa::Utils::ProcessWatcher;
using namespace calyra::testing;

TEST (BackgroundJob, TheResultReachesTheCompletionOnTheMessageThread)
{
    std::atomic<bool> onMessageThread { false };
    std::atomic<int> result { -1 };
    BackgroundJob job ("Sum", [] { return 42; }, [&] (int r)
    {
        onMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
        result = r;
    });

    // The completion is posted, so it only runs while messages are pumped.
    ASSERT_TRUE (PumpMessagesUntil ([&] { return result == 42; }));
    EXPECT_TRUE (onMessageThread);
}

TEST (BackgroundJob, WithoutACompletionTheJobRunsAndNothingIsPosted)
{
    std::atomic<bool> worked { false };
    BackgroundJob job ("Quiet", [&] { worked = true; return 1; }, nullptr);
    // The job finishes and its thread stops even though no message loop runs.
    ASSERT_TRUE (WaitWithoutMessageLoop ([&] { return worked.load() && ! job.isThreadRunning(); }));
    EXPECT_FALSE (job.isUpdatePending());
}

TEST (BackgroundJob, DestructionWaitsForTheJobAndDropsItsCompletion)
{
    std::atomic<bool> release { false }, finished { false };
    std::atomic<int> completions { 0 };
    juce::StringArray lines;

    {
        // The job only ends once the log callback has collected three lines. So it can only finish
        // while the destructor, given a 5 ms interval, is waiting and logging.
        BackgroundJob job ("Slow", [&]
        {
            while (! release)
                juce::Thread::sleep (1);

            finished = true;
            return 0;
        }, [&] (int) { ++completions; }, 5, [&] (const juce::String& line) { lines.add (line); if (lines.size() == 3) release = true; });
    }

    // The destructor did not return before the job had ended, and was not killed.
    EXPECT_TRUE (finished);
    EXPECT_EQ (lines[0], "BackgroundJob: Slow still running after 5 ms, waiting for it to end");
    // This delivers anything the job posted before it was destroyed, so the check below sees
    // whether a completion was dropped.
    DrainMessages();
    EXPECT_EQ (completions, 0);
}

namespace
{
struct ExitLog : ProcessWatcher::Listener
{
    void ProcessFinished (int exitCode) override   { codes.add (exitCode); }
    juce::Array<int> codes;
};
} // namespace

TEST (ProcessWatcher, ReportsTheExitCodeOnce)
{
    ProcessWatcher watcher;
    ExitLog log;
    watcher.AddListener (&log);
    // The command exits with code 3.
    ASSERT_TRUE (watcher.Start ({ "sh", "-c", "exit 3" }, 5));
    ASSERT_TRUE (PumpMessagesUntil ([&] { return ! log.codes.isEmpty(); }));
    EXPECT_FALSE (watcher.IsWatching());
    DrainMessages();
    // After draining all pending messages, the exit code has still arrived exactly once.
    EXPECT_EQ (log.codes, juce::Array<int> ({ 3 }));
    watcher.RemoveListener (&log);
}
