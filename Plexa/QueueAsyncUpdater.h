#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace Corvane::Plexa
{

/**
    Base of every object that receives results from worker threads.

    Any thread may post a call with QueueCall; the calls run one after another, in the order their
    posts claimed a place, on the message thread. A call posted on the message thread runs at once.
    Posting never waits and never allocates beyond the call's own copy: the calls wait in a fixed
    ring of 4096 cells whose places are claimed lock-free by compare-and-swap.

    The owner stops every posting thread before it destroys the object; calls still queued then are
    destroyed without running.
*/
class QueueAsyncUpdater : public juce::AsyncUpdater
{
public:
    using Call = std::function<void()>;

    static constexpr std::uint64_t ringCapacity = 4096;

    QueueAsyncUpdater();
    ~QueueAsyncUpdater() override;

    /** Runs the call at once on the message thread; elsewhere queues it for the message thread.
        An empty call is ignored. When the ring is full the call is dropped and counted: a worker
        must never block on the user interface. */
    void QueueCall (Call call);

    /** Runs the queued calls in order until the ring is empty. */
    void handleAsyncUpdate() override;

    /** How many posts found the ring full since construction. */
    std::uint64_t GetDroppedCallCount() const noexcept   { return droppedCalls.load (std::memory_order_relaxed); }

private:
    struct Cell
    {
        alignas (Call) unsigned char storage[sizeof (Call)];
    };

    bool Post (Call& call);
    bool PopCall (Call& holder);
    void ClearQueue();
    void ReportDroppedCall();

    Call* CallIn (std::uint64_t cellIndex) noexcept;

    // Posting threads write the enqueue position, the message thread the dequeue position: each
    // lies on a cache line of its own, away from the read-mostly ring description.
    alignas (64) const std::uint64_t capacity = ringCapacity;
    alignas (64) std::unique_ptr<std::atomic<std::uint64_t>[]> sequence;
    std::unique_ptr<Cell[]> cells;
    const std::uint64_t mask = ringCapacity - 1;
    alignas (64) std::atomic<std::uint64_t> enqueuePosition { 0 };
    alignas (64) std::atomic<std::uint64_t> dequeuePosition { 0 };
    alignas (64) std::atomic<std::uint64_t> droppedCalls { 0 };
    std::atomic<std::int64_t> nextDropReportMs { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QueueAsyncUpdater)
};

} // namespace Corvane::Plexa
