/*
 * Keeps a bounded multi-producer, single-consumer ring of images waiting for an OpenGL-backed
 * copy, and each cell has its own sequence number. A free cell's sequence equals the position that
 * may claim it. A producer claims a position by compare-exchange on enqueuePosition, fills the
 * cell and publishes position + 1. The consumer takes a cell whose sequence is dequeuePosition +
 * 1. Converted results reach the listeners through NotifyConverted.
 */
#include "OpenGLImageConverter.h"

#include "ImageCache.h"

namespace Corvane::PlexaLayout
{

OpenGLImageConverter::OpenGLImageConverter (int capacity)
{
    // Rounds up to a power of two so that position & mask can stand in for a modulo: a capacity of
    // 5 gives 8 cells and mask 7, and a capacity of 0 or 1 gives 2 cells.
    size_t size = 2;

    while (size < static_cast<size_t> (juce::jmax (2, capacity)))
        size <<= 1;

    cells = std::make_unique<Cell[]> (size);
    mask = size - 1;

    for (size_t i = 0; i < size; ++i)
        cells[i].sequence.store (i, std::memory_order_relaxed);
}

OpenGLImageConverter::~OpenGLImageConverter() = default;

juce::int64 OpenGLImageConverter::QueueConversion (juce::Image image)
{
    if (! image.isValid() || Plexa::IsOpenGLImage (image))
        return 0;

    // The counter starts at 1, so a real ticket is never 0, the value that means "not queued".
    const auto ticket = ticketCounter.fetch_add (1);
    auto position = enqueuePosition.load (std::memory_order_relaxed);

    for (;;)
    {
        auto& cell = cells[position & mask];
        const auto sequence = cell.sequence.load (std::memory_order_acquire);

        if (sequence == position)
        {
            // On failure, compare_exchange_weak reloads position with the current value and the
            // loop tries that slot.
            if (enqueuePosition.compare_exchange_weak (position, position + 1, std::memory_order_relaxed))
            {
                cell.ticket = ticket;
                cell.image = std::move (image);
                cell.sequence.store (position + 1, std::memory_order_release);
                return ticket;
            }
        }
        else if (sequence > position)
        {
            // Another producer has already claimed this position, so the loop starts again from
            // the newest one.
            position = enqueuePosition.load (std::memory_order_relaxed);
        }
        else
        {
            return 0;   // full: the image already on screen stays unconverted
        }
    }
}

bool OpenGLImageConverter::TakeNext (juce::Image& image, juce::int64& ticket)
{
    auto& cell = cells[dequeuePosition & mask];

    // An empty cell still holds the sequence from the previous lap.
    if (cell.sequence.load (std::memory_order_acquire) != dequeuePosition + 1)
        return false;

    image = std::move (cell.image);
    cell.image = {};
    ticket = cell.ticket;
    // mask + 1 is the ring size, so this frees the cell for the producer one lap later: with 8
    // cells, cell 3 goes from sequence 4 to 11, which matches enqueue position 11.
    cell.sequence.store (dequeuePosition + mask + 1, std::memory_order_release);
    ++dequeuePosition;
    return true;
}

void OpenGLImageConverter::NotifyConverted (const juce::Image& image, juce::int64 ticket)
{
    // Walks backwards and checks the size again, so a listener that removes itself or another
    // during the call does not cause an index past the end.
    for (int i = listeners.size(); --i >= 0;)
        if (i < listeners.size())
            listeners.getUnchecked (i)->ImageConverted (image, ticket);
}

void OpenGLImageConverter::AddListener (Listener* listener)
{
    listeners.addIfNotAlreadyThere (listener);
}

void OpenGLImageConverter::RemoveListener (Listener* listener)
{
    listeners.removeFirstMatchingValue (listener);
}

} // namespace Corvane::PlexaLayout
