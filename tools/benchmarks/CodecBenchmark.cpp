// Throughput of the speaker link's codec for the largest message the application exchanges,
// a DSP asset of 8,193 floats (about 41 KB): header + body encoded and framed, and the frame
// unstuffed, checked and decoded.

#include "CadrinMessages.h"
#include "Encoding.h"
#include "MessageHeader.h"
#include "common.h"
#include "hdlc.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
using namespace corvane::shared;

using AssetMessage = Cadrin::msg::audio::DspAsset;

// Built once, outside the timed loops. Every element of the asset's value array gets a sine scaled
// to ±12, so the floats differ from each other and the encoded body holds bytes that the framing
// has to escape.
std::unique_ptr<AssetMessage> MakeAsset()
{
    auto message = MakeMessage<AssetMessage>();
    message->asset.index = 1;
    message->asset.value32 = 0xFFFFFFFF;

    for (std::size_t i = 0; i < message->asset.values.size(); ++i)
        message->asset.values[i] = std::sin (static_cast<float> (i) * 0.01f) * 12.0f;  // bytes 0x7E/0x7D occur

    return message;
}

// Writes the header, then the body, into the buffer from index 0. The header's size field comes
// from Encoding::Size before anything is written. Returns the bytes written, or 0 if either write
// fails, for example when the buffer is too small.
std::size_t EncodeMessage (const AssetMessage& message, std::vector<std::uint8_t>& buffer)
{
    const auto bodySize = Encoding<AssetMessage>::Size (message);
    Serializer serializer { buffer.data(), buffer.size(), 0 };

    if (! serializer.Write (MessageHeader (0x0103, static_cast<std::uint32_t> (bodySize), 7, 0x0B)).ok()
        || ! serializer.Write (message).ok())
        return 0;

    // The serializer's index stands just past the last byte written, so it equals header plus body
    // length.
    return serializer.index;
}

void EncodeAndFrame (benchmark::State& state)
{
    const auto message = MakeAsset();
    // The buffer holds the largest unframed payload. The frame is sized for the worst-case framing
    // of that payload, so it has room whatever number of bytes need escaping.
    std::vector<std::uint8_t> buffer (hdlc_max_frame);
    std::vector<std::uint8_t> frame (hdlc_max_frame_size (hdlc_max_frame));
    std::size_t encoded = 0;

    for (auto _ : state)
    {
        // Serialization sits inside the loop, so each iteration times encoding and framing
        // together.
        encoded = EncodeMessage (*message, buffer);
        int frameLength = 0;
        // frameLength receives the framed length; frame.size() tells the framer its capacity.
        add_hdlc_layer (buffer.data(), frame.data(), static_cast<int> (encoded), frameLength, frame.size());
        // Without these two calls the compiler could drop work whose result is never read.
        benchmark::DoNotOptimize (frameLength);
        benchmark::ClobberMemory();
    }

    // Counts the unframed message bytes, the same figure UnframeAndDecode uses, so the two
    // throughputs compare directly. If encoding failed, encoded is 0 and the throughput reads
    // zero.
    state.SetBytesProcessed (static_cast<std::int64_t> (state.iterations() * encoded));
    state.counters["message_bytes"] = static_cast<double> (encoded);
}

void UnframeAndDecode (benchmark::State& state)
{
    const auto message = MakeAsset();
    std::vector<std::uint8_t> buffer (hdlc_max_frame);
    const auto encoded = EncodeMessage (*message, buffer);

    // The frame is built once, before the loop, so only the receiving side is timed.
    std::vector<std::uint8_t> frame (hdlc_max_frame_size (encoded));
    int frameLength = 0;
    add_hdlc_layer (buffer.data(), frame.data(), static_cast<int> (encoded), frameLength, frame.size());

    std::vector<std::uint8_t> unstuffed (static_cast<std::size_t> (frameLength));
    auto decoded = MakeMessage<AssetMessage>();

    for (auto _ : state)
    {
        // The length is reset on every pass: after hdlc_unstuff it holds the unstuffed length,
        // which check_crc and the deserializer then use.
        int length = frameLength;

        if (hdlc_unstuff (unstuffed.data(), frame.data(), length) != 0
            || check_crc (unstuffed.data(), static_cast<std::size_t> (length)) != 0)
        {
            // Marks the run as failed and leaves the loop; without the break the loop would go on
            // timing a rejected frame.
            state.SkipWithError ("frame rejected");
            break;
        }

        // Reads from offset 0 in the order EncodeMessage wrote: header first, then body.
        Deserializer deserializer { unstuffed.data(), static_cast<std::size_t> (length), 0 };
        MessageHeader header;

        // The decoded message is reused across iterations, so every Read overwrites the previous
        // result instead of allocating.
        if (! deserializer.Read (header).ok() || ! deserializer.Read (*decoded).ok())
        {
            state.SkipWithError ("message rejected");
            break;
        }

        benchmark::DoNotOptimize (decoded->asset.values.data());
        benchmark::ClobberMemory();
    }

    state.SetBytesProcessed (static_cast<std::int64_t> (state.iterations() * encoded));
}
} // namespace

BENCHMARK (EncodeAndFrame);
BENCHMARK (UnframeAndDecode);
BENCHMARK_MAIN();
