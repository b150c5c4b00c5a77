#pragma once

#include "ResampleFilters.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Corvane::Plexa
{

/**
    One channel of one image through a separable two-pass windowed filter, as a stream: source
    rows go in top to bottom, an output row comes out as soon as every source row it needs has
    arrived, and only rows that a later output row still needs are held. The weights of an axis are
    computed once into tap lists, which resamplers of the other channels may borrow.
    One object serves one channel once and is used by one thread at a time.
*/
class SeparableResampler
{
public:
    enum class EdgeMode { Wrap = 0, Mirror = 1, Clamp = 2 };

    enum class Status { Ok = 0, OutOfMemory = 1, UnknownFilter = 2, RowSlotsFull = 3 };

    // Counts and indices are 32-bit: shrinking by more than about 8000:1 puts more than 65535
    // taps into one list, which a 16-bit count would wrap.
    struct Tap
    {
        float weight;
        std::uint32_t sourceIndex;
    };

    struct TapList
    {
        std::uint32_t count;
        Tap* taps;
    };

    static constexpr int maxRowSlots = 16384;

    SeparableResampler (int sourceWidth, int sourceHeight, int outputWidth, int outputHeight,
                        EdgeMode edgeMode, float sampleLow, float sampleHigh, const char* filterName,
                        const TapList* horizontalTapsToBorrow = nullptr, const TapList* verticalTapsToBorrow = nullptr,
                        float horizontalFilterScale = 1.0f, float verticalFilterScale = 1.0f,
                        float horizontalSourceOffset = 0.0f, float verticalSourceOffset = 0.0f);
    ~SeparableResampler();

    /** Takes the next source row (source-width floats); false when all rows were given or a step failed. */
    bool AddSourceRow (const float* row);

    /** The next output row (output-width floats, overwritten by the next call), or null while
        the rows it needs have not all arrived and after the last row. */
    const float* GetOutputRow();

    Status GetStatus() const noexcept                   { return status; }
    const TapList* GetHorizontalTaps() const noexcept   { return horizontalTaps; }
    const TapList* GetVerticalTaps() const noexcept     { return verticalTaps; }
    bool IsColumnsFirst() const noexcept                { return columnsFirst; }

    /** Maps a source position outside 0 … length − 1 to a valid index. */
    static int ResolveEdgeIndex (int position, int length, EdgeMode mode) noexcept;

    /** The tap lists of one axis: length outputLength, all taps in one block that the first
        list points to. Null on failure (no taps, no output, no memory). */
    static TapList* BuildTapLists (int sourceLength, int outputLength, EdgeMode mode, const ResampleFilter& filter,
                                   float filterScale, float sourceOffset);
    static void FreeTapLists (TapList* lists) noexcept;

private:
    void ResampleHorizontally (const float* input, float* output) const noexcept;
    void ResampleVertically (float* target);

    int intermediateWidth = 0;
    int sourceWidth, sourceHeight, outputWidth, outputHeight;
    std::unique_ptr<float[]> outputRow, temporaryRow;
    TapList* horizontalTaps = nullptr;
    TapList* verticalTaps = nullptr;
    bool horizontalBorrowed = false, verticalBorrowed = false;
    bool columnsFirst = false;
    std::unique_ptr<std::int32_t[]> pending;
    std::unique_ptr<std::uint8_t[]> present;
    std::unique_ptr<std::int32_t[]> slotOfRow;    // where a present row is held, so look-ups need no scan
    std::vector<std::int32_t> slotRows;
    std::vector<std::unique_ptr<float[]>> slotBuffers;
    int nextSourceRow = 0, nextOutputRow = 0;
    Status status = Status::Ok;
    float sampleLow, sampleHigh;

    SeparableResampler (const SeparableResampler&) = delete;
    SeparableResampler& operator= (const SeparableResampler&) = delete;
};

} // namespace Corvane::Plexa
