// Splitting a device's receive buffer into frames, on plain byte arrays.

#include "hdlc.h"

#include "FrameStream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace
{
using Bytes = std::vector<std::uint8_t>;

// Collects one split_frames call's outcome: its return value, each frame handed to the sink in the
// order it was handed on, and the bytes the call left at the front of the buffer.
struct SplitResult
{
    int result = 0;
    std::vector<Bytes> frames;
    Bytes kept;
};

// Runs split_frames once over input as if it were a device's freshly filled receive buffer;
// split_frames rewrites fill in place, and that updated value tells how many bytes it kept at the
// buffer's start.
SplitResult Split (const Bytes& input)
{
    SplitResult out;
    // Zeroed and large, so input must be no longer than 0x40000 bytes for the copy below to stay
    // inside the buffer.
    Bytes buffer (0x40000, 0);
    std::copy (input.begin(), input.end(), buffer.begin());
    int fill = static_cast<int> (input.size());
    int device = 137;
    std::string serial = "SN";

    // The sink asserts that the device code and serial number are passed through to every frame
    // unchanged.
    out.result = split_frames (device, serial, buffer.data(), fill, [&out] (int d, const std::string& s, Bytes frame) {
        EXPECT_EQ (d, 137);
        EXPECT_EQ (s, "SN");
        out.frames.push_back (std::move (frame));
    });

    // The kept bytes are read back from the buffer's start up to the updated fill, e.g. an
    // unfinished frame moved to the front for the next read.
    out.kept.assign (buffer.begin(), buffer.begin() + fill);
    return out;
}

// Concatenates the parts in order, to build receive buffers from frames and noise.
Bytes Join (std::initializer_list<Bytes> parts)
{
    Bytes all;

    for (const auto& part : parts)
        all.insert (all.end(), part.begin(), part.end());

    return all;
}

TEST (SplitFrames, CasesOfOneBuffer)
{
    const auto a = calyra::sim::frame_message ({ 0xB9, 0x03, 0x00, 0x01, 0x02 });
    // 0x7E and 0x7D in this payload are escaped by the framer, so the splitter must not take them
    // for flags inside b.
    const auto b = calyra::sim::frame_message ({ 0xB9, 0x01, 0x7E, 0x7D });   // escaped bytes inside
    const auto bad = calyra::sim::frame_message_with_wrong_fcs ({ 0xB9, 0x01, 0x05 });
    // Ends in a flag, as if reading began inside a frame; that flag then looks like the opening
    // flag of a new frame.
    const Bytes tailOfALostFrame { 0x33, 0x44, 0x7E };
    const Bytes noise { 0x01, 0x02 };

    struct Case
    {
        const char* what;
        Bytes input;
        int result;
        std::vector<Bytes> frames;
        Bytes kept;
    };

    // In the noise case after a lost tail, the tail's flag opens a frame that runs over the noise
    // to a's opening flag, so 7E 01 02 7E is handed on as a frame and a follows whole. In the
    // shared-flag case the middle flag closes the first frame and opens the second, and the last
    // flag is kept as the start of a frame still to come.
    const Case cases[] = {
        { "two frames with their own flags", Join ({ a, b }), 0, { a, b }, {} },
        { "bytes between and before frames are dropped", Join ({ noise, a, noise, b, noise }), 0, { a, b }, {} },
        { "an unfinished frame moves to the start", Join ({ noise, a, Bytes (b.begin(), b.end() - 1) }), 0, { a },
          Bytes (b.begin(), b.end() - 1) },
        { "four bytes or less are not split", { 0x7E, 1, 2, 0x7E }, 1, {}, { 0x7E, 1, 2, 0x7E } },
        { "entered mid-frame, frames back to back", Join ({ tailOfALostFrame, a, b }), 0, { a, b }, {} },
        { "entered mid-frame, noise between the frames", Join ({ tailOfALostFrame, noise, a, noise, b }), 0,
          { Join ({ Bytes { 0x7E }, noise, Bytes { 0x7E } }), a, b }, {} },
        { "a frame with a wrong check sequence is handed on; the next frame still splits", Join ({ bad, a }), 0, { bad, a }, {} },
        { "a shared flag: the third flag opens an unfinished frame", { 0x7E, 0xA1, 0x7E, 0xB2, 0x7E }, 0,
          { { 0x7E, 0xA1, 0x7E }, { 0x7E, 0xB2, 0x7E } }, { 0x7E } },
    };

    for (const auto& c : cases)
    {
        // Names the failing case in gtest's output, since all cases run in one test.
        SCOPED_TRACE (c.what);
        const auto out = Split (c.input);
        EXPECT_EQ (out.result, c.result);
        EXPECT_EQ (out.frames, c.frames);
        EXPECT_EQ (out.kept, c.kept);
    }
}

TEST (SplitFrames, AFrameSplitOverTwoReadsArrivesOnce)
{
    Bytes buffer (0x40000, 0);
    int device = 191;
    std::string serial = "SN-R";
    std::vector<Bytes> frames;
    const frame_sink collect = [&frames] (int, const std::string&, Bytes frame) { frames.push_back (std::move (frame)); };

    const auto frame = calyra::sim::frame_message ({ 0xB9, 0x02, 0x01, 0x02, 0x03 });
    // The frame is cut after 6 bytes, so the first read ends mid-frame.
    const Bytes first (frame.begin(), frame.begin() + 6);
    const Bytes second (frame.begin() + 6, frame.end());
    int fill = 0;

    std::copy (first.begin(), first.end(), buffer.begin());
    fill = static_cast<int> (first.size());
    EXPECT_EQ (split_frames (device, serial, buffer.data(), fill, collect), 0);
    EXPECT_TRUE (frames.empty());
    // The partial frame stays at the buffer's start, so its 6 bytes are kept and nothing is handed
    // on yet.
    EXPECT_EQ (fill, 6) << "kept for the next read";

    // The second read is appended behind the kept bytes, as a device reader would; only the joined
    // bytes form a full frame, so it is handed on once and fill drops to 0.
    std::copy (second.begin(), second.end(), buffer.begin() + fill);
    fill += static_cast<int> (second.size());
    EXPECT_EQ (split_frames (device, serial, buffer.data(), fill, collect), 0);
    ASSERT_EQ (frames.size(), 1u);
    EXPECT_EQ (frames[0], frame);
    EXPECT_EQ (fill, 0);
}

TEST (SplitFrames, FillLevelsOutsideTheBufferTouchNothing)
{
    Bytes buffer (16, 0x7E);
    int device = 137;
    std::string serial = "SN";
    // One more than the 0x40000 bytes Split gives its buffer; the call must return 1 without
    // calling the sink or changing fill.
    int fill = 0x40001;
    bool called = false;
    EXPECT_EQ (split_frames (device, serial, buffer.data(), fill, [&called] (int, const std::string&, Bytes) { called = true; }), 1);
    EXPECT_EQ (fill, 0x40001);
    EXPECT_FALSE (called);
}

TEST (DropUnfinishedFrame, KeepsFromTheLastFlagOrNothing)
{
    // The last flag is at index 3, so 7E 3 4 moves to the front: fill becomes 3 and the return
    // value is the 3 bytes dropped.
    Bytes buffer { 0x7E, 1, 2, 0x7E, 3, 4 };
    int fill = 6;
    EXPECT_EQ (drop_unfinished_frame (buffer.data(), fill), 3);
    ASSERT_EQ (fill, 3);
    EXPECT_EQ (Bytes (buffer.begin(), buffer.begin() + fill), (Bytes { 0x7E, 3, 4 }));

    // The only flag here is the first byte, so nothing is kept: all 4 bytes are dropped and fill
    // becomes 0.
    Bytes noFlag { 0x7E, 1, 2, 3 };
    fill = 4;
    EXPECT_EQ (drop_unfinished_frame (noFlag.data(), fill), 4);
    EXPECT_EQ (fill, 0);
}

} // namespace
