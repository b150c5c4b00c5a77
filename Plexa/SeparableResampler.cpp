/*
 * Streams one channel through a separable resampler. BuildTapLists turns each axis's filter into
 * one list per output pixel of normalized weights over edge-resolved source indices. The
 * constructor counts how many taps read each source row and picks the axis to run first by
 * estimated cost. AddSourceRow holds only the rows some tap still reads, each in one of up to
 * maxRowSlots buffers. GetOutputRow combines those rows once all of them are held and frees each
 * slot after its last read, so the caller should call it until null after every source row. A
 * failed step sets status, and both calls stop.
 */
#include "SeparableResampler.h"

#include <cmath>
#include <new>

namespace Corvane::Plexa
{

// Positions inside the range pass through, so the edge mode only matters for window taps that hang
// past either end.
int SeparableResampler::ResolveEdgeIndex (int j, int length, EdgeMode mode) noexcept
{
    if (j >= 0 && j < length)
        return j;

    switch (mode)
    {
        case EdgeMode::Wrap:
        {
            if (j < 0)
            {
                // For length 5, j = −1 gives m = 1 and index 4, and j = −5 gives m = 0 and index
                // 0.
                const auto m = (-j) % length;
                return m == 0 ? 0 : length - m;
            }

            return j % length;
        }

        case EdgeMode::Mirror:
        {
            // Left of 0 reflects without repeating the edge (−1 → 1); a position at least length
            // away clamps to the last index.
            if (j < 0)
                return -j < length ? -j : length - 1;

            // Right of the end reflects with the edge repeated (length 5: 5 → 4, 6 → 3); anything
            // further falls to 0.
            const auto v = 2 * length - j - 1;
            return v < 0 ? 0 : v;
        }

        case EdgeMode::Clamp:
        default:
            return j < 0 ? 0 : length - 1;
    }
}

void SeparableResampler::FreeTapLists (TapList* lists) noexcept
{
    if (lists == nullptr)
        return;

    // Every list's taps lie in one block that begins at list 0's taps, so a single delete frees
    // them all; the lists must come from BuildTapLists.
    delete[] lists[0].taps;
    delete[] lists;
}

SeparableResampler::TapList* SeparableResampler::BuildTapLists (int sourceLength, int outputLength, EdgeMode mode,
                                                                const ResampleFilter& filter, float filterScale,
                                                                float sourceOffset)
{
    if (outputLength <= 0 || sourceLength <= 0)
        return nullptr;

    struct Window { int left, right; float centre; };

    // Every early return below frees what was allocated so far through these owners.
    std::unique_ptr<TapList[]> lists (new (std::nothrow) TapList[(size_t) outputLength]());
    std::unique_ptr<Window[]> windows (new (std::nothrow) Window[(size_t) outputLength]);

    if (lists == nullptr || windows == nullptr)
        return nullptr;

    // When shrinking, the window widens by 1/scale and the kernel argument narrows by scale, so
    // the filter averages over the larger source span; filterScale widens both directions alike.
    const auto scale = (float) outputLength / (float) sourceLength;
    const auto shrinking = scale < 1.0f;
    const auto halfWidth = shrinking ? (filter.support / scale) * filterScale : filter.support * filterScale;
    const auto argumentScale = shrinking ? scale * (1.0f / filterScale) : 1.0f / filterScale;
    std::int64_t total = 0;

    for (int i = 0; i < outputLength; ++i)
    {
        auto& w = windows[(size_t) i];
        // Maps pixel centres: shrinking 4 to 2 (scale 0.5) puts output 0 at source 0.5 and output
        // 1 at 2.5, before sourceOffset.
        w.centre = ((float) i + 0.5f) / scale - 0.5f + sourceOffset;
        w.left = (int) std::floor (w.centre - halfWidth);
        w.right = (int) std::ceil (w.centre + halfWidth);
        // An upper bound on the taps, since zero weights are dropped later; each list still gets
        // its whole window's slice.
        total += w.right - w.left + 1;
    }

    if (total <= 0)
        return nullptr;

    std::unique_ptr<Tap[]> block (new (std::nothrow) Tap[(size_t) total]);

    if (block == nullptr)
        return nullptr;

    auto* next = block.get();
    const auto argument = [&] (float centre, int j)
    {
        return shrinking ? (centre - (float) j) * scale * (1.0f / filterScale) : (centre - (float) j) * argumentScale;
    };

    for (int i = 0; i < outputLength; ++i)
    {
        const auto& w = windows[(size_t) i];
        auto& list = lists[(size_t) i];
        list.taps = next;
        list.count = 0;
        // The slice spans the full window even when some taps are dropped, so the lists stay in
        // order within the block.
        next += w.right - w.left + 1;

        float sum = 0.0f;

        for (int j = w.left; j <= w.right; ++j)
            sum += filter.kernel (argument (w.centre, j));

        // A window the kernel gives nothing has no taps; a weight through 1/0 would be garbage.
        if (sum == 0.0f)
            return nullptr;

        const auto norm = 1.0f / sum;
        float listTotal = 0.0f, largest = -1.0e20f;
        Tap* largestTap = nullptr;

        for (int j = w.left; j <= w.right; ++j)
        {
            const auto weight = filter.kernel (argument (w.centre, j)) * norm;

            // Zero weights are skipped, so a list's count can be smaller than its window.
            if (weight == 0.0f)
                continue;

            auto& tap = list.taps[list.count++];
            tap.weight = weight;
            tap.sourceIndex = (std::uint32_t) ResolveEdgeIndex (j, sourceLength, mode);
            listTotal += weight;

            if (weight > largest)
            {
                largest = weight;
                largestTap = &tap;
            }
        }

        if (list.count == 0 || largestTap == nullptr)
            return nullptr;

        // The float rounding left after normalizing goes onto the largest tap, where it changes a
        // weight the least relative to its size.
        if (listTotal != 1.0f)
            largestTap->weight += 1.0f - listTotal;
    }

    // The block is now owned through lists[0].taps and is freed by FreeTapLists.
    block.release();
    return lists.release();
}

SeparableResampler::SeparableResampler (int srcW, int srcH, int dstW, int dstH, EdgeMode mode, float low, float high,
                                        const char* filterName, const TapList* hBorrow, const TapList* vBorrow,
                                        float hScale, float vScale, float hOffset, float vOffset)
    : sourceWidth (srcW), sourceHeight (srcH), outputWidth (dstW), outputHeight (dstH),
      sampleLow (low), sampleHigh (high)
{
    // Empty or negative sizes are reported as OutOfMemory too.
    if (srcW <= 0 || srcH <= 0 || dstW <= 0 || dstH <= 0)
    {
        status = Status::OutOfMemory;
        return;
    }

    outputRow.reset (new (std::nothrow) float[(size_t) dstW]);

    if (outputRow == nullptr)
    {
        status = Status::OutOfMemory;
        return;
    }

    const auto* filter = FindResampleFilter (filterName);

    if (filter == nullptr)
    {
        status = Status::UnknownFilter;
        return;
    }

    // The borrowed lists are only read; the const is dropped to share one member type with owned lists.
    if (hBorrow != nullptr)
    {
        // Borrowed lists are never freed here. They must outlive this object and be built for the
        // same lengths, because they are indexed up to dstW and dstH and by source row.
        horizontalTaps = const_cast<TapList*> (hBorrow);
        horizontalBorrowed = true;
    }
    else if ((horizontalTaps = BuildTapLists (srcW, dstW, mode, *filter, hScale, hOffset)) == nullptr)
    {
        status = Status::OutOfMemory;
        return;
    }

    if (vBorrow != nullptr)
    {
        verticalTaps = const_cast<TapList*> (vBorrow);
        verticalBorrowed = true;
    }
    else if ((verticalTaps = BuildTapLists (srcH, dstH, mode, *filter, vScale, vOffset)) == nullptr)
    {
        status = Status::OutOfMemory;
        return;
    }

    try
    {
        // pending[r] counts the taps over all output rows that read source row r; a row is held
        // until that count reaches zero.
        pending.reset (new std::int32_t[(size_t) srcH]());
        present.reset (new std::uint8_t[(size_t) srcH]());
        slotOfRow.reset (new std::int32_t[(size_t) srcH]());

        for (int r = 0; r < dstH; ++r)
            for (std::uint32_t t = 0; t < verticalTaps[r].count; ++t)
                ++pending[verticalTaps[r].taps[t].sourceIndex];

        // −1 marks a free slot; buffers are allocated only when a slot is first used.
        slotRows.assign ((size_t) maxRowSlots, -1);
        slotBuffers.resize ((size_t) maxRowSlots);

        std::int64_t x = 0, y = 0;

        for (int i = 0; i < dstW; ++i)
            x += horizontalTaps[i].count;

        for (int i = 0; i < dstH; ++i)
            y += verticalTaps[i].count;

        // 64-bit: the costs of the largest images pass 32 bits.
        const auto rowsFirstCost = x * srcH + (4 * y * dstW) / 3;
        // Rows first runs the horizontal pass on every source row and the vertical pass on
        // output-width rows; columns first runs the vertical pass on source-width rows and the
        // horizontal pass once per output row. Vertical work is weighted by 4/3.
        const auto columnsFirstCost = (4 * y * srcW) / 3 + x * dstH;
        // On a tie, columns first is chosen when the source is narrower, so the held rows are the
        // narrower ones.
        columnsFirst = rowsFirstCost > columnsFirstCost || (rowsFirstCost == columnsFirstCost && srcW < dstW);

        if (columnsFirst)
        {
            intermediateWidth = srcW;
            temporaryRow.reset (new float[(size_t) srcW]);
        }
        else
        {
            intermediateWidth = dstW;
        }
    }
    catch (const std::bad_alloc&)
    {
        // The plain new calls, assign and resize above signal failure by throwing.
        status = Status::OutOfMemory;
    }
}

SeparableResampler::~SeparableResampler()
{
    if (! horizontalBorrowed)
        FreeTapLists (horizontalTaps);

    if (! verticalBorrowed)
        FreeTapLists (verticalTaps);
}

bool SeparableResampler::AddSourceRow (const float* row)
{
    if (status != Status::Ok || nextSourceRow >= sourceHeight)
        return false;

    // A row that no tap reads is skipped without taking a slot.
    if (pending[nextSourceRow] == 0)
    {
        ++nextSourceRow;
        return true;
    }

    int slot = 0;

    // Takes the first free slot; RowSlotsFull means more rows than maxRowSlots are waiting for
    // output rows at once.
    while (slot < maxRowSlots && slotRows[(size_t) slot] != -1)
        ++slot;

    if (slot == maxRowSlots)
    {
        status = Status::RowSlotsFull;
        return false;
    }

    auto& buffer = slotBuffers[(size_t) slot];

    if (buffer == nullptr)
    {
        buffer.reset (new (std::nothrow) float[(size_t) intermediateWidth]);

        if (buffer == nullptr)
        {
            status = Status::OutOfMemory;
            return false;
        }
    }

    present[nextSourceRow] = 1;
    slotOfRow[nextSourceRow] = slot;
    slotRows[(size_t) slot] = nextSourceRow;

    // Columns first holds raw source rows; otherwise each row is shrunk or grown to output width
    // on arrival, so the vertical pass reads narrower or wider buffers accordingly.
    if (columnsFirst)
        std::copy (row, row + sourceWidth, buffer.get());
    else
        ResampleHorizontally (row, buffer.get());

    ++nextSourceRow;
    return true;
}

void SeparableResampler::ResampleHorizontally (const float* input, float* output) const noexcept
{
    for (int x = 0; x < outputWidth; ++x)
    {
        const auto& list = horizontalTaps[x];
        float sum = 0.0f;

        for (std::uint32_t t = 0; t < list.count; ++t)
            sum += list.taps[t].weight * input[list.taps[t].sourceIndex];

        output[x] = sum;
    }
}

void SeparableResampler::ResampleVertically (float* target)
{
    const auto& list = verticalTaps[nextOutputRow];

    for (std::uint32_t t = 0; t < list.count; ++t)
    {
        const auto row = (int) list.taps[t].sourceIndex;
        const auto slot = slotOfRow[row];
        const auto* buffer = slotBuffers[(size_t) slot].get();
        const auto weight = list.taps[t].weight;

        // The first tap assigns and the rest accumulate, so target needs no clearing beforehand.
        if (t == 0)
            for (int x = 0; x < intermediateWidth; ++x)
                target[x] = weight * buffer[x];
        else
            for (int x = 0; x < intermediateWidth; ++x)
                target[x] += weight * buffer[x];

        // A repeated index (e.g. clamped edge taps) was counted once per tap, so the slot is freed
        // only after its last use.
        if (--pending[row] == 0)
        {
            present[row] = 0;
            slotRows[(size_t) slot] = -1;
        }
    }
}

const float* SeparableResampler::GetOutputRow()
{
    if (status != Status::Ok || nextOutputRow >= outputHeight)
        return nullptr;

    const auto& list = verticalTaps[nextOutputRow];

    // With Wrap, output row 0 reads source row srcH − 1, so nothing comes out until the last row
    // arrives and every needed row is held meanwhile.
    for (std::uint32_t t = 0; t < list.count; ++t)
        if (present[list.taps[t].sourceIndex] == 0)
            return nullptr;

    ResampleVertically (columnsFirst ? temporaryRow.get() : outputRow.get());

    if (columnsFirst)
        ResampleHorizontally (temporaryRow.get(), outputRow.get());

    // Clamping applies only when the bounds form a proper range; equal or reversed bounds leave
    // values unclamped.
    if (sampleHigh > sampleLow)
        for (int x = 0; x < outputWidth; ++x)
            outputRow[x] = outputRow[x] < sampleLow ? sampleLow : (outputRow[x] > sampleHigh ? sampleHigh : outputRow[x]);

    ++nextOutputRow;
    return outputRow.get();
}

} // namespace Corvane::Plexa
