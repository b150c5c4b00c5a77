/*
 * Tests the simulator's frame splitter and frame builder. FrameSplitter::feed takes the stream in
 * any chunks, appends each accepted frame, with its payload and raw bytes, to a vector, and counts
 * the candidates it rejects. frame_message builds a flagged frame, and
 * frame_message_with_wrong_fcs builds the same frame with a bad check sequence, which hdlc_unstuff
 * and check_crc from hdlc.h then inspect.
 */
#include "FrameStream.h"
#include "hdlc.h"

#include <gtest/gtest.h>

using calyra::sim::Bytes;
using calyra::sim::FrameSplitter;
using calyra::sim::ReceivedFrame;
using calyra::sim::frame_message;
using calyra::sim::frame_message_with_wrong_fcs;

namespace
{
// Concatenates the parts in order.
Bytes Join (std::initializer_list<Bytes> parts)
{
    Bytes all;

    for (const auto& part : parts)
        all.insert (all.end(), part.begin(), part.end());

    return all;
}

// Keeps only the payloads, for comparing with the messages that were framed.
std::vector<Bytes> Payloads (const std::vector<ReceivedFrame>& frames)
{
    std::vector<Bytes> payloads;

    for (const auto& frame : frames)
        payloads.push_back (frame.payload);

    return payloads;
}
} // namespace

TEST (FrameSplitter, CutsTheStreamIntoFramesAndResynchronisesAfterGarbage)
{
    // None of these bytes is 0x7E or 0x7D, so this frame needs no escaping.
    const Bytes first { 0xB9, 0x03, 0x00, 0x82, 0x06, 0x00, 0x80, 0x0B, 0x03 };
    const Bytes second { 0x7E, 0x7D, 0x01, 0x7E };  // escaped on the wire
    const auto a = frame_message (first);
    const auto b = frame_message (second);
    // The skipped byte is b's opening flag; frame_message starts with a flag, as the last test
    // checks.
    const Bytes sharedFlag = Join ({ a, Bytes (b.begin() + 1, b.end()) });  // one flag between the two

    // Bytes before the first flag are never counted. In "garbage holding a flag", 0x42 0x43 before
    // a, 0x44 before the next flag and 0x45 before b make 3 rejections, while 0x41 is not counted.
    const struct
    {
        const char* what;
        Bytes stream;
        std::size_t rejected;
    } cases[] = {
        { "each frame with its own flags", Join ({ a, b }), 0 },
        { "a flag shared between frames", sharedFlag, 0 },
        { "idle flags around them", Join ({ { 0x7E, 0x7E, 0x7E }, a, { 0x7E }, b, { 0x7E } }), 0 },
        // After a closing flag, garbage up to the next flag is a candidate of its own, rejected.
        { "garbage without flags", Join ({ { 0x00, 0x55 }, a, { 0x13, 0xAA, 0x11 }, b }), 1 },
        { "garbage holding a flag", Join ({ { 0x41, 0x7E, 0x42, 0x43 }, a, { 0x44, 0x7E, 0x45 }, b }), 3 },
        { "a frame with a wrong check sequence between", Join ({ a, frame_message_with_wrong_fcs (first), b }), 1 },
    };

    for (const auto& c : cases)
    {
        // Whole, and one byte at a time: the split between reads must not matter.
        for (const bool byteWise : { false, true })
        {
            FrameSplitter splitter;
            std::vector<ReceivedFrame> frames;

            if (byteWise)
                for (const auto byte : c.stream)
                    splitter.feed (&byte, 1, frames);
            else
                splitter.feed (c.stream.data(), c.stream.size(), frames);

            // Every case yields both messages in order, and only them.
            EXPECT_EQ (Payloads (frames), (std::vector<Bytes> { first, second })) << c.what << (byteWise ? ", byte-wise" : "");
            EXPECT_EQ (splitter.rejectedCount(), c.rejected) << c.what;

            if (! frames.empty())
            {
                // Even when the flag is shared, b's raw bytes still start with a flag, so the
                // shared flag counts for both frames.
                EXPECT_EQ (frames.back().raw, b) << c.what;
            }
        }
    }
}

TEST (FrameSplitter, DropsACandidateThatNeverEnds)
{
    FrameSplitter splitter;
    std::vector<ReceivedFrame> frames;

    // A flag followed by more non-flag bytes than maxCandidate allows.
    Bytes endless (FrameSplitter::maxCandidate + 10, 0x41);
    endless[0] = 0x7E;
    splitter.feed (endless.data(), endless.size(), frames);
    // The overlong candidate is given up and counted once, without waiting for a closing flag.
    EXPECT_EQ (splitter.rejectedCount(), 1u);

    const auto good = frame_message ({ 1, 2, 3 });
    // After the dropped candidate, the splitter still finds the next frame.
    splitter.feed (good.data(), good.size(), frames);
    ASSERT_EQ (frames.size(), 1u);
    EXPECT_EQ (frames[0].payload, (Bytes { 1, 2, 3 }));
}

TEST (FrameMessage, TheWrongCheckSequenceIsTheOnlyDifference)
{
    const Bytes payload { 0xB9, 0x02, 0x01, 0x00 };
    const auto good = frame_message (payload);
    const auto bad = frame_message_with_wrong_fcs (payload);

    EXPECT_EQ (good.front(), 0x7E);
    EXPECT_EQ (good.back(), 0x7E);

    Bytes unstuffed (bad.size());
    int length = static_cast<int> (bad.size());
    // length goes in as the stuffed size and comes out as the unstuffed one.
    ASSERT_EQ (hdlc_unstuff (unstuffed.data(), bad.data(), length), 0);
    // Six bytes: the four of the payload and two more after them.
    ASSERT_EQ (length, 6);
    EXPECT_EQ (Bytes (unstuffed.begin(), unstuffed.begin() + 4), payload);
    // The bad frame must fail the check, with the value 31.
    EXPECT_EQ (check_crc (unstuffed.data(), static_cast<std::size_t> (length)), 31);

    // A payload of 0x40001 (262145) bytes yields an empty frame.
    EXPECT_TRUE (frame_message (Bytes (0x40001, 0)).empty()) << "larger than the link carries";
}
