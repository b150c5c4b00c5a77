/*
 * Implements the queue as a bounded ring where each cell carries a sequence number saying whose
 * turn it is. A producer at position pos may fill cell pos & mask only when its sequence equals
 * pos, then sets pos + 1. The consumer may empty it only at pos + 1, then sets pos + capacity,
 * handing it to the producer one lap later. Positions only grow, and the mask works only because
 * the capacity is a power of two.
 */
#include "QueueAsyncUpdater.h"

#include <new>
#include <utility>

namespace Corvane::Plexa
{

namespace
{
    // A full ring means the message thread is stalled; one line a second says so without
    // flooding the log from the workers that keep posting.
    constexpr std::int64_t dropReportIntervalMs = 1000;

    // Wrapping subtraction read as signed, so the sign still tells ahead from behind after the
    // counters wrap.
    std::int64_t SignedDifference (std::uint64_t a, std::uint64_t b) noexcept
    {
        return static_cast<std::int64_t> (a - b);
    }
}

QueueAsyncUpdater::QueueAsyncUpdater()
    : sequence (std::make_unique<std::atomic<std::uint64_t>[]> (ringCapacity)),
      cells (std::make_unique<Cell[]> (ringCapacity))
{
    // Cell i starts with sequence i, which marks it free for the producer at position i in the
    // first lap.
    for (std::uint64_t i = 0; i < capacity; ++i)
        sequence[i].store (i, std::memory_order_relaxed);
}

QueueAsyncUpdater::~QueueAsyncUpdater()
{
    ClearQueue();
}

QueueAsyncUpdater::Call* QueueAsyncUpdater::CallIn (std::uint64_t cellIndex) noexcept
{
    return std::launder (reinterpret_cast<Call*> (cells[cellIndex].storage));
}

void QueueAsyncUpdater::QueueCall (Call call)
{
    // Running an empty call would throw out of the message loop.
    if (! call)
        return;

    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        call();
        return;
    }

    if (! Post (call))
    {
        droppedCalls.fetch_add (1, std::memory_order_relaxed);
        ReportDroppedCall();
    }

    triggerAsyncUpdate();
}

bool QueueAsyncUpdater::Post (Call& call)
{
    auto pos = enqueuePosition.load (std::memory_order_relaxed);

    for (;;)
    {
        const auto i = pos & mask;
        const auto d = SignedDifference (sequence[i].load (std::memory_order_acquire), pos);

        if (d == 0)
        {
            // Claims the position; a failed exchange, whether spurious or lost to another
            // producer, reloads pos and the loop tries again.
            if (enqueuePosition.compare_exchange_weak (pos, pos + 1, std::memory_order_relaxed))
            {
                new (cells[i].storage) Call (std::move (call));
                sequence[i].store (pos + 1, std::memory_order_release);
                return true;
            }
        }
        else if (d < 0)
        {
            // A sequence below pos means the cell still holds the call from one lap earlier. With
            // 4096 cells, pos 4096 maps to cell 0, whose sequence stays 1 until that call is
            // taken, so d is negative and the ring counts as full.
            return false;
        }
        else
        {
            pos = enqueuePosition.load (std::memory_order_relaxed);
        }
    }
}

bool QueueAsyncUpdater::PopCall (Call& holder)
{
    auto pos = dequeuePosition.load (std::memory_order_relaxed);

    for (;;)
    {
        const auto i = pos & mask;
        const auto d = SignedDifference (sequence[i].load (std::memory_order_acquire), pos + 1);

        if (d == 0)
        {
            if (dequeuePosition.compare_exchange_weak (pos, pos + 1, std::memory_order_relaxed))
            {
                auto* cell = CallIn (i);
                holder = std::move (*cell);
                cell->~Call();
                sequence[i].store (pos + mask + 1, std::memory_order_release);
                return true;
            }
        }
        else if (d < 0)
        {
            return false;
        }
        else
        {
            pos = dequeuePosition.load (std::memory_order_relaxed);
        }
    }
}

void QueueAsyncUpdater::handleAsyncUpdate()
{
    Call call;

    while (PopCall (call))
        call();
}

void QueueAsyncUpdater::ClearQueue()
{
    Call dropped;

    while (PopCall (dropped))
        dropped = nullptr;
}

void QueueAsyncUpdater::ReportDroppedCall()
{
    const auto now = static_cast<std::int64_t> (juce::Time::getMillisecondCounterHiRes());
    auto next = nextDropReportMs.load (std::memory_order_relaxed);

    // Only the thread whose exchange wins moves the next report time, so a burst of drops inside
    // one interval logs a single line.
    if (now < next || ! nextDropReportMs.compare_exchange_strong (next, now + dropReportIntervalMs, std::memory_order_relaxed))
        return;

    juce::Logger::writeToLog ("QueueAsyncUpdater: ERROR: call queue full, call dropped ("
                              + juce::String (droppedCalls.load (std::memory_order_relaxed)) + " dropped so far)");
}

} // namespace Corvane::Plexa
