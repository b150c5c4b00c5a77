/*
 * Tests QueueAsyncUpdater: calls queued from worker threads wait until messages are pumped and
 * then run in posting order, while a call queued from the test's own thread, which pumps the
 * messages, runs at once. The tests cover a ring of 4096 pending calls that drops and counts the
 * overflow with one log line, ignored empty calls, several producers at once, destruction that
 * frees pending calls without running them, and calls queued from inside a running call.
 * CallRecorder collects the ids of calls that ran, PostFromWorker posts a burst from a joined
 * worker, and Sequence builds the expected id lists.
 */
#include "JuceTestSupport.h"
#include "QueueAsyncUpdater.h"

#include <gtest/gtest.h>

#include <map>
#include <thread>
#include <vector>

using Corvane::Plexa::QueueAsyncUpdater;
using calyra::testing::DrainMessages;
using calyra::testing::LogCapture;
using calyra::testing::PumpMessagesUntil;

namespace
{
// Records the calls that ran, on the message thread only.
struct CallRecorder
{
    std::vector<int> ran;

    // The returned call captures this, so the recorder must outlive every call queued with it.
    QueueAsyncUpdater::Call Record (int id)
    {
        return [this, id] { ran.push_back (id); };
    }
};

// Posts from a worker while the message thread does not run its loop: nothing can run meanwhile.
void PostFromWorker (QueueAsyncUpdater& queue, CallRecorder& recorder, int first, int count)
{
    // Joining before returning means every post has finished by the time the caller inspects ran
    // or the drop count.
    std::thread worker ([&]
    {
        for (int id = first; id < first + count; ++id)
            queue.QueueCall (recorder.Record (id));
    });
    worker.join();
}

std::vector<int> Sequence (int first, int count)
{
    std::vector<int> ids;

    for (int id = first; id < first + count; ++id)
        ids.push_back (id);

    return ids;
}
} // namespace

TEST (QueueAsyncUpdater, AMessageThreadCallRunsAtOnceAheadOfQueuedCalls)
{
    QueueAsyncUpdater queue;
    CallRecorder recorder;

    // Ids 1 to 3 are now pending; none has run, because no messages were pumped.
    PostFromWorker (queue, recorder, 1, 3);
    EXPECT_TRUE (recorder.ran.empty());

    // Queued from the test's own thread, id 0 runs inside QueueCall, ahead of ids 1 to 3 queued
    // earlier, so ran is {0} straight away.
    queue.QueueCall (recorder.Record (0));
    EXPECT_EQ (recorder.ran, std::vector<int> { 0 });

    ASSERT_TRUE (PumpMessagesUntil ([&] { return recorder.ran.size() == 4; }));
    EXPECT_EQ (recorder.ran, Sequence (0, 4));
}

TEST (QueueAsyncUpdater, AFullRingKeeps4096InOrderAndDropsAndCountsTheRest)
{
    QueueAsyncUpdater queue;
    CallRecorder recorder;
    LogCapture log;

    // 4099 posts with no pumping: the first 4096 fill the ring and the last three are dropped, so
    // the count is 3.
    PostFromWorker (queue, recorder, 0, 4096 + 3);
    EXPECT_EQ (queue.GetDroppedCallCount(), 3u);

    ASSERT_TRUE (PumpMessagesUntil ([&] { return recorder.ran.size() == 4096; }));
    // Draining after the first 4096 calls have run shows that no dropped call turns up later.
    ASSERT_TRUE (DrainMessages());
    EXPECT_EQ (recorder.ran, Sequence (0, 4096));

    // One log line for the burst of drops, not one per drop.
    const auto lines = log.GetLines();
    ASSERT_EQ (lines.size(), 1) << lines.joinIntoString ("\n");
    EXPECT_TRUE (lines[0].contains ("dropped")) << lines[0];

    // The ring goes on past its first 4096 positions without being rebuilt.
    recorder.ran.clear();
    // Another 4096 posts exactly fill the ring again, now starting past its first positions; the
    // count staying at 3 shows none of them was dropped.
    PostFromWorker (queue, recorder, 10000, 4096);
    ASSERT_TRUE (PumpMessagesUntil ([&] { return recorder.ran.size() == 4096; }));
    EXPECT_EQ (recorder.ran, Sequence (10000, 4096));
    EXPECT_EQ (queue.GetDroppedCallCount(), 3u);
}

TEST (QueueAsyncUpdater, AnEmptyCallIsIgnored)
{
    QueueAsyncUpdater queue;
    CallRecorder recorder;

    EXPECT_NO_THROW (queue.QueueCall ({}));

    // From a worker, an empty call is followed by a real one; only id 1 is expected, and the drop
    // count stays 0.
    std::thread worker ([&]
    {
        queue.QueueCall ({});
        queue.QueueCall (recorder.Record (1));
    });
    worker.join();

    ASSERT_TRUE (PumpMessagesUntil ([&] { return recorder.ran.size() == 1; }));
    EXPECT_NO_THROW (DrainMessages());
    EXPECT_EQ (queue.GetDroppedCallCount(), 0u);
}

TEST (QueueAsyncUpdater, SeveralProducersEachKeepTheirOrder)
{
    // 4 x 1000 calls fit in the ring even if the message thread falls behind, so none drops.
    constexpr int producers = 4, callsEach = 1000, rounds = 5;
    QueueAsyncUpdater queue;

    for (int round = 0; round < rounds; ++round)
    {
        // ran and total are touched only by the calls, which run on the message thread, so they
        // need no lock.
        std::map<int, std::vector<int>> ran;
        int total = 0;
        std::vector<std::thread> threads;

        for (int p = 0; p < producers; ++p)
            threads.emplace_back ([&, p]
            {
                for (int i = 0; i < callsEach; ++i)
                    queue.QueueCall ([&ran, &total, p, i] { ran[p].push_back (i); ++total; });
            });

        // The message thread drains while the producers post.
        const auto finished = PumpMessagesUntil ([&] { return total == producers * callsEach; }, 30000);

        for (auto& thread : threads)
            thread.join();

        // The assert comes after the joins, because leaving the test with a joinable std::thread
        // would call std::terminate.
        ASSERT_TRUE (finished);

        // Calls from different producers may interleave, but each producer's own ids must come out
        // 0 to 999 in order.
        for (int p = 0; p < producers; ++p)
            EXPECT_EQ (ran[p], Sequence (0, callsEach)) << "producer " << p;
    }

    EXPECT_EQ (queue.GetDroppedCallCount(), 0u);
}

TEST (QueueAsyncUpdater, DestructionRunsNothingAndReleasesTheCalls)
{
    CallRecorder recorder;
    // The use count of token tracks how many queued calls still hold a copy: 1 local plus 10 calls
    // gives 11.
    auto token = std::make_shared<int> (0);

    {
        QueueAsyncUpdater queue;

        std::thread worker ([&]
        {
            for (int id = 0; id < 10; ++id)
                queue.QueueCall ([&recorder, id, token] { recorder.ran.push_back (id + *token); });
        });
        worker.join();

        EXPECT_EQ (token.use_count(), 11);
    }

    // Back to 1 once the queue is gone: the ten pending calls were destroyed, and the later drain
    // shows none of them ran.
    EXPECT_EQ (token.use_count(), 1);
    ASSERT_TRUE (DrainMessages());
    EXPECT_TRUE (recorder.ran.empty());
}

TEST (QueueAsyncUpdater, ACallPostedByARunningCallRunsNestedOnTheMessageThread)
{
    QueueAsyncUpdater queue;
    CallRecorder recorder;

    std::thread worker ([&]
    {
        // This call runs on the message thread, so its nested QueueCall runs id 2 at once, between
        // 1 and 3, and id 4 follows afterwards.
        queue.QueueCall ([&]
        {
            recorder.ran.push_back (1);
            queue.QueueCall (recorder.Record (2));
            recorder.ran.push_back (3);
        });
        queue.QueueCall (recorder.Record (4));
    });
    worker.join();

    ASSERT_TRUE (PumpMessagesUntil ([&] { return recorder.ran.size() == 4; }));
    EXPECT_EQ (recorder.ran, Sequence (1, 4));
}
