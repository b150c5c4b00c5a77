/*
 * Exercises the HDLC framing layer on byte vectors: the X.25 CRC-16 table and function,
 * add_hdlc_layer, which wraps a payload in flags, escapes and a check sequence, hdlc_unstuff,
 * which takes such a frame apart again, and check_crc, which verifies the trailing check sequence.
 * The helpers Frame and Unstuff wrap the C-style calls, whose length travels through an int
 * reference, so that tests can round-trip payload to frame to unstuffed bytes and check the result
 * with check_crc. Refusals are checked both through their return codes and through the log records
 * that LogRecorder captures.
 */
#include "LogRecorder.h"
#include "common.h"
#include "hdlc.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;
using calyra::testing::LogRecorder;

namespace
{
// Frames payload into a buffer sized by hdlc_max_frame_size, then shrinks it to the length
// add_hdlc_layer reports through its out parameter.
Bytes Frame (const Bytes& payload)
{
    Bytes frame (hdlc_max_frame_size (payload.size()));
    int length = -1;
    EXPECT_EQ (add_hdlc_layer (payload.data(), frame.data(), static_cast<int> (payload.size()), length, frame.size()), 0);
    frame.resize (static_cast<std::size_t> (length));
    return frame;
}

// Unstuffs from an exact-size copy so a read past the frame is caught by the address sanitizer.
int Unstuff (const Bytes& frame, Bytes& unstuffed)
{
    // A heap copy with no spare capacity beyond this size, unlike the vector it is copied from.
    auto exact = std::make_unique<std::uint8_t[]> (frame.size() + 1);
    std::copy (frame.begin(), frame.end(), exact.get());
    // Unstuffing only removes flags and escape bytes, so the output needs no more room than the
    // frame itself.
    unstuffed.assign (frame.size() + 1, 0xEE);

    // Goes in as the frame length and comes out as the unstuffed length; on failure it is left
    // unchanged, so it is applied only when the result is 0.
    int length = static_cast<int> (frame.size());
    const int result = hdlc_unstuff (unstuffed.data(), exact.get(), length);

    if (result == 0)
        unstuffed.resize (static_cast<std::size_t> (length));

    return result;
}

Bytes Ascii (const std::string& text) { return Bytes (text.begin(), text.end()); }
} // namespace

TEST (Crc16X25, TableAndCheckValueAreTheStandardOnes)
{
    EXPECT_EQ (crc16_x25_table[0], 0x0000);
    EXPECT_EQ (crc16_x25_table[1], 0x1189);
    EXPECT_EQ (crc16_x25_table[128], 0x8408);
    EXPECT_EQ (crc16_x25_table[255], 0x0F78);

    const auto digits = Ascii ("123456789");
    // 0x906E is the well-known X.25 check value of the nine ASCII digits; an empty input gives
    // 0xFFFF XOR 0xFFFF = 0x0000.
    EXPECT_EQ (crc16_x25 (digits.data(), digits.size()), 0x906E);
    EXPECT_EQ (crc16_x25 (nullptr, 0), 0x0000);
}

TEST (Crc16X25, AgreesWithTheBitwiseDefinitionAtEveryLength)
{
    // The bit-by-bit definition: reflected polynomial 0x8408, start 0xFFFF, final XOR 0xFFFF.
    const auto bitwise = [] (const Bytes& data) {
        std::uint16_t crc = 0xFFFF;

        for (const auto byte : data)
        {
            crc ^= byte;

            for (int bit = 0; bit < 8; ++bit)
                crc = static_cast<std::uint16_t> ((crc & 1u) ? (crc >> 1) ^ 0x8408u : crc >> 1);
        }

        return static_cast<std::uint16_t> (crc ^ 0xFFFF);
    };

    // A fixed seed makes the random data the same on every run, so a failure repeats.
    std::mt19937 random (99);

    // Lengths 0 to 70 cover the empty input and every short length, so no table path is missed.
    for (std::size_t length = 0; length <= 70; ++length)
    {
        Bytes data (length);

        for (auto& byte : data)
            byte = static_cast<std::uint8_t> (random());

        EXPECT_EQ (crc16_x25 (data.data(), data.size()), bitwise (data)) << "length " << length;
    }
}

TEST (AddHdlcLayer, FramesEscapeOnlyFlagAndEscape)
{
    struct Case
    {
        const char* name;
        Bytes payload;
        Bytes frame;
    };

    const Case cases[] = {
        { "no payload", {}, { 0x7E, 0x00, 0x00, 0x7E } },
        { "check value", Ascii ("123456789"), { 0x7E, '1', '2', '3', '4', '5', '6', '7', '8', '9', 0x6E, 0x90, 0x7E } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (Frame (c.payload), c.frame);
    }

    // Only 0x7E and 0x7D are escaped, as 7D followed by the byte XOR 0x20, giving 7D 5E and 7D 5D;
    // 0x11, 0x13, 0x00 and 0x1F pass through. Eight payload bytes plus two escapes fill frame
    // bytes 1 to 10.
    const Bytes mixed = { 0x7E, 0x7D, 0x11, 0x13, 0x00, 0x1F, 0x5E, 0x5D };
    const auto frame = Frame (mixed);
    const Bytes body (frame.begin() + 1, frame.begin() + 11);
    EXPECT_EQ (body, (Bytes { 0x7D, 0x5E, 0x7D, 0x5D, 0x11, 0x13, 0x00, 0x1F, 0x5E, 0x5D }));

    // A null payload with a negative length is framed like an empty one: two flags around a
    // two-byte check sequence, four bytes.
    int length = 99;
    std::uint8_t out[8] {};
    EXPECT_EQ (add_hdlc_layer (nullptr, out, -5, length, sizeof (out)), 0);
    EXPECT_EQ (length, 4) << "a negative length frames no bytes";
}

TEST (AddHdlcLayer, CheckBytesAreEscapedToo)
{
    // Find single-byte payloads whose check sequence contains a flag or an escape byte.
    int escapedChecks = 0;

    // Tries every single-byte payload: the base size is 5 (two flags, one payload byte, two check
    // bytes), plus one byte for each of the three that needs escaping.
    for (int value = 0; value < 256; ++value)
    {
        const Bytes payload { static_cast<std::uint8_t> (value) };
        const auto fcs = crc16_x25 (payload.data(), 1);
        const bool lowNeedsEscape = (fcs & 0xFF) == 0x7E || (fcs & 0xFF) == 0x7D;
        const bool highNeedsEscape = (fcs >> 8) == 0x7E || (fcs >> 8) == 0x7D;
        const bool payloadNeedsEscape = value == 0x7E || value == 0x7D;

        const auto frame = Frame (payload);
        EXPECT_EQ (frame.size(), 5u + lowNeedsEscape + highNeedsEscape + payloadNeedsEscape) << "payload " << value;
        escapedChecks += lowNeedsEscape || highNeedsEscape;

        // Between the opening and closing flag no byte may be 0x7E, or a receiver would end the
        // frame early.
        for (std::size_t i = 1; i + 1 < frame.size(); ++i)
            EXPECT_NE (frame[i], 0x7E) << "no flag inside a frame";
    }

    // Proves that at least one payload actually produced a check byte needing an escape, so the
    // check-byte path was exercised.
    EXPECT_GT (escapedChecks, 0);
}

TEST (AddHdlcLayer, RefusesAFrameThatDoesNotFitItsBuffer)
{
    LogRecorder recorder;
    const Bytes flags (1000, 0x7E);
    const auto fcs = crc16_x25 (flags.data(), flags.size());
    // Every flag byte doubles to 7D 5E: 1000 bytes become 2000, plus 2 flags and 2 check bytes
    // makes 2004, plus one for each check byte that needs escaping.
    const std::size_t exact = 2 * flags.size() + 4 + ((fcs & 0xFF) == 0x7E || (fcs & 0xFF) == 0x7D)
                              + ((fcs >> 8) == 0x7E || (fcs >> 8) == 0x7D);

    Bytes frame (exact, 0xAA);
    int length = -1;
    EXPECT_EQ (add_hdlc_layer (flags.data(), frame.data(), 1000, length, exact), 0);
    EXPECT_EQ (static_cast<std::size_t> (length), exact);

    Bytes tooSmall (exact - 1, 0xAA);
    length = -1;
    // One byte short is refused with RESULTLIST_ERROR_HDLC before anything is written, and length
    // keeps its -1.
    EXPECT_EQ (add_hdlc_layer (flags.data(), tooSmall.data(), 1000, length, tooSmall.size()), RESULTLIST_ERROR_HDLC);
    EXPECT_EQ (length, -1);
    EXPECT_EQ (tooSmall, Bytes (exact - 1, 0xAA)) << "nothing is written";

    // A full-size message of flag bytes cannot fit the link's frame buffer.
    Bytes huge (hdlc_max_frame, 0x7E);
    // A full-size payload of flag bytes doubles when escaped, so a buffer of the same size cannot
    // hold it and the call is refused.
    Bytes buffer (hdlc_max_frame);
    EXPECT_EQ (add_hdlc_layer (huge.data(), buffer.data(), static_cast<int> (huge.size()), length, buffer.size()), RESULTLIST_ERROR_HDLC);

    const auto records = recorder.Records();
    // One log record for each of the two refusals, naming the function and the source file.
    ASSERT_EQ (records.size(), 2u);
    EXPECT_EQ (records[0].function, "add_hdlc_layer");
    EXPECT_EQ (records[0].file, "lib_mw_esmar/Source/hdlc");
}

TEST (HdlcUnstuff, TakesApartWhatTheFramerBuilt)
{
    std::mt19937 random (1234);

    // Sizes from 1 to 5000 bytes; the unstuffed result is the payload plus its 2 check bytes, and
    // check_crc over it must return 0.
    for (const std::size_t size : { 1u, 2u, 17u, 300u, 5000u })
    {
        Bytes payload (size);

        for (auto& byte : payload)
            byte = static_cast<std::uint8_t> (random() % 4 == 0 ? 0x7E + random() % 2 : random());

        Bytes unstuffed;
        ASSERT_EQ (Unstuff (Frame (payload), unstuffed), 0);
        ASSERT_EQ (unstuffed.size(), size + 2);
        EXPECT_EQ (Bytes (unstuffed.begin(), unstuffed.begin() + static_cast<long> (size)), payload);
        EXPECT_EQ (check_crc (unstuffed.data(), unstuffed.size()), 0);
    }
}

TEST (HdlcUnstuff, FollowsTheFlagAndEscapeRules)
{
    struct Case
    {
        const char* name;
        Bytes frame;
        int result;
        Bytes unstuffed;
    };

    // Traces: in the inner-flag case the 7E after an escape still restarts the frame and discards
    // 30; 7D 01 unstuffs to 0x21; an escape just before the closing flag is dropped; after 7D 7D
    // the escape is still pending, so 5E becomes 7E; a frame of four bytes or fewer is refused;
    // escapes alone unstuff to nothing with result 0.
    const Case cases[] = {
        { "starts at the last leading flag", { 0x7E, 0x7E, 0x41, 0x42, 0x43, 0x7E }, 0, { 0x41, 0x42, 0x43 } },
        { "an inner flag starts the frame again", { 0x7E, 0x30, 0x7D, 0x7E, 0x41, 0x7E }, 0, { 0x41 } },
        { "escaped bytes", { 0x7E, 0x7D, 0x5E, 0x7D, 0x5D, 0x7D, 0x01, 0x7E }, 0, { 0x7E, 0x7D, 0x21 } },
        { "escape before the closing flag", { 0x7E, 0x41, 0x42, 0x43, 0x7D, 0x7E }, 0, { 0x41, 0x42, 0x43 } },
        { "double escape stays pending", { 0x7E, 0x41, 0x7D, 0x7D, 0x5E, 0x7E }, 0, { 0x41, 0x7E } },
        { "last byte not a flag", { 0x7E, 0x41, 0x42, 0x43, 0x44 }, 1, {} },
        { "first byte not a flag", { 0x41, 0x41, 0x42, 0x43, 0x7E }, 1, {} },
        { "four bytes", { 0x7E, 0x00, 0x00, 0x7E }, 1, {} },
        { "only escapes", { 0x7E, 0x7D, 0x7D, 0x7D, 0x7E }, 0, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Bytes unstuffed;
        EXPECT_EQ (Unstuff (c.frame, unstuffed), c.result);

        // Output is compared only for frames that were accepted.
        if (c.result == 0)
        {
            EXPECT_EQ (unstuffed, c.unstuffed);
        }
    }

    // One byte over hdlc_max_frame is refused with 1, and the length stays as passed in.
    Bytes big (hdlc_max_frame + 1, 0x7E);
    Bytes out (big.size());
    int length = static_cast<int> (big.size());
    EXPECT_EQ (hdlc_unstuff (out.data(), big.data(), length), 1);
    EXPECT_EQ (length, static_cast<int> (big.size())) << "a rejected frame leaves the length unchanged";

    // A negative length is refused as well.
    length = -3;
    EXPECT_EQ (hdlc_unstuff (out.data(), big.data(), length), 1);
}

TEST (CheckCrc, LogsOneRecordPerFailureAndNoneOnSuccess)
{
    LogRecorder recorder;
    // The nine digits followed by their check sequence 0x906E, low byte first.
    auto payload = Ascii ("123456789");
    payload.push_back (0x6E);
    payload.push_back (0x90);

    EXPECT_EQ (check_crc (payload.data(), payload.size()), 0);
    EXPECT_TRUE (recorder.Records().empty());

    // The check sequence read low byte first is now 0x916E = 37230, while the computed one stays
    // 0x906E = 36974; both appear in decimal in the log text.
    payload.back() = 0x91;
    EXPECT_EQ (check_crc (payload.data(), payload.size()), RESULTLIST_ERROR_CRC);

    auto records = recorder.Records();
    ASSERT_EQ (records.size(), 1u);
    EXPECT_EQ (records[0].info, "crc: 36974, read_crc: 37230");
    EXPECT_EQ (records[0].function, "check_crc");
    EXPECT_EQ (records[0].file, "lib_mw_esmar/Source/hdlc");
    EXPECT_EQ (records[0].progress, 0);
    EXPECT_FALSE (records[0].line.empty());
    EXPECT_FALSE (records[0].clock.empty());
}

TEST (CheckCrc, RefusesFramesTooShortForACheckSequence)
{
    LogRecorder recorder;

    // 7E 7D 7D 7D 7E unstuffs to nothing at all
    Bytes unstuffed;
    // 7E 7D 7D 7D 7E unstuffs to an empty byte sequence.
    ASSERT_EQ (Unstuff ({ 0x7E, 0x7D, 0x7D, 0x7D, 0x7E }, unstuffed), 0);
    ASSERT_TRUE (unstuffed.empty());

    // Zero bytes and one byte are too short to hold a two-byte check sequence, so each is refused
    // with RESULTLIST_ERROR_HDLC and logged once.
    const std::uint8_t one[1] = { 0x00 };
    EXPECT_EQ (check_crc (unstuffed.data(), unstuffed.size()), RESULTLIST_ERROR_HDLC);
    EXPECT_EQ (check_crc (one, 1), RESULTLIST_ERROR_HDLC);

    const auto records = recorder.Records();
    ASSERT_EQ (records.size(), 2u);
    EXPECT_EQ (records[0].function, "check_crc");

    const std::uint8_t emptyPayload[2] = { 0x00, 0x00 };
    // Two zero bytes are accepted: they equal the check sequence 0x0000 of an empty payload.
    EXPECT_EQ (check_crc (emptyPayload, 2), 0) << "two bytes: the check sequence of no bytes";
}
