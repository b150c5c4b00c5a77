// Feeds arbitrary counts, floats, parameters and smoothing fractions through the curves'
// SetData, SetSmoothing and Update and through the graph's pixel mappings: every pixel a curve
// keeps must be finite, and no input may read past a speaker's 8193-float asset. No display.
//
// Input: a header of at most kHeaderBytes with every parameter (missing bytes read as zero), so
// that short inputs reach every curve; the bytes after it are the floats of the two assets,
// alternating, repeated over all 8193 bins. Seeds in tests/fuzz/corpus/fuzz_curves come from
// tests/fuzz/make_curves_seeds.py, which writes this layout.

#include "Calyra_EqualizerCurves.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

using namespace Corvane::Products::Calyra;
using namespace Corvane::Products::Calyra::Controllers;
using Widgets::EQGraph;

namespace
{
/** Reads the input front to back; past its end every read gives zero. */
class Reader
{
public:
    Reader (const std::uint8_t* data, size_t size) : bytes (data), remaining (size) {}

    template <typename T>
    T Read()
    {
        T value {};
        requested += sizeof (T);
        const size_t n = std::min (sizeof (T), remaining);
        std::memcpy (&value, bytes, n);
        bytes += n;
        remaining -= n;
        return value;
    }

    float Float()   { return Read<float>(); }
    int Int()       { return Read<std::int32_t>(); }

    /** A small count for pixel sizes: graph widths are pixels, not input from outside. */
    int Pixels()    { return Read<std::uint16_t>() % 2048 - 16; }

    /** Bytes asked for so far, read or not. */
    size_t Requested() const noexcept   { return requested; }

private:
    const std::uint8_t* bytes;
    size_t remaining;
    size_t requested = 0;
};

void CheckPixels (const EQGraph::CurveController& curve)
{
    const auto& xs = curve.GetXPixels();
    const auto& ys = curve.GetYPixels();

    if (xs.size() != ys.size())
        std::abort();

    for (size_t i = 0; i < xs.size(); ++i)
        if (! std::isfinite (xs[i]) || ! std::isfinite (ys[i]))
            std::abort();
}

/** n floats in input order (the order of a call's arguments is unspecified, so reads that fill
    one call go through here). */
template <size_t n>
std::array<float, n> Floats (Reader& in)
{
    std::array<float, n> values {};

    for (auto& v : values)
        v = in.Float();

    return values;
}

template <typename Curve>
void Place (Curve& curve, Reader& in)
{
    const int width = in.Pixels();
    const int height = in.Pixels();
    const auto [minFrequency, maxFrequency, minDb, maxDb] = Floats<4> (in);
    curve.SetSize (width, height);
    curve.SetFrequencyRange (minFrequency, maxFrequency);
    curve.SetDbRange (minDb, maxDb);
    curve.ResetFrequencies();
}

/** Room for every parameter the header holds (253 bytes today). */
constexpr size_t kHeaderBytes = 256;

/** The count a speaker's asset claims, and the smoothing fraction. The count is untrusted:
    every value must be clamped to what the asset holds. Smoothing grows with the square of the
    count (a third of an octave spans hundreds of bins at the top): a whole asset took about half
    a second per curve in the fuzz build and held the fuzzer to a few inputs a second. So a mode
    byte of 0xff passes the claimed 32-bit count on as it is (out of range, clamped, whole
    assets) without smoothing, and other inputs claim at most 255 bins with any fraction, which
    takes the smoothing's paths in a millisecond or two. The unit tests smooth whole assets. */
struct Claim
{
    int count = 0;
    float fraction = 0.0f;
};

Claim ReadClaim (Reader& in)
{
    const auto mode = in.Read<std::uint8_t>();
    const auto claimed = in.Int();
    const auto fraction = in.Float();

    if (mode == 0xff)
        return { claimed, 0.0f };

    return { (int) ((std::uint32_t) claimed % 256u), fraction };
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    const size_t headerSize = std::min (size, kHeaderBytes);
    Reader in (data, headerSize);

    const auto [count, fraction] = ReadClaim (in);
    const float rate = in.Float();

    // A speaker's asset always holds 8193 floats; the count it claims is what is untrusted.
    static std::vector<float> asset (SmoothedCurveBase::kMaxBins), correction (SmoothedCurveBase::kMaxBins);
    const size_t tailFloats = (size - headerSize) / sizeof (float);
    const std::uint8_t* tail = data + headerSize;

    for (size_t i = 0; i < asset.size(); ++i)
    {
        for (auto [buffer, slot] : { std::pair { &asset, 2 * i }, std::pair { &correction, 2 * i + 1 } })
        {
            (*buffer)[i] = 0.0f;

            if (tailFloats > 0)
                std::memcpy (&(*buffer)[i], tail + (slot % tailFloats) * sizeof (float), sizeof (float));
        }
    }

    VoiceCurve voice;
    Place (voice, in);
    voice.SetSampleRate (in.Float());
    voice.SetDeviceCode (in.Int());
    voice.SetVoice (in.Int());
    voice.Update();
    CheckPixels (voice);

    SmoothedResponseCurve response;
    Place (response, in);
    response.SetSmoothing (fraction);
    response.SetData (asset.data(), count, rate);
    response.Update();
    CheckPixels (response);

    SmoothedAfterCurve after (&voice);
    after.SetSize (voice.GetWidth(), voice.GetHeight());
    after.SetData (asset.data(), count, rate, correction.data());
    after.SetSmoothing (fraction);
    after.Update();
    CheckPixels (after);

    BiquadFilterCurve filter (2);
    Place (filter, in);
    filter.sampleRate = in.Float();

    for (int i = 0; i < 2; ++i)
    {
        filter.type[i] = in.Int() % 4;
        filter.frequency[i] = in.Float();
        filter.gainDb[i] = in.Float();
        filter.q[i] = in.Float();
    }

    filter.Update();
    CheckPixels (filter);

    ContourCurve contour;
    Place (contour, in);
    contour.SetSampleRate (in.Float());
    const float cutoff = in.Float();
    contour.SetHighPass (cutoff, in.Int() % 10);
    const auto low = Floats<3> (in), mid = Floats<3> (in), high = Floats<3> (in);
    const auto desks = Floats<6> (in);
    contour.SetLowShelf (low[0], low[1], low[2]);
    contour.SetMidPeak (mid[0], mid[1], mid[2]);
    contour.SetHighShelf (high[0], high[1], high[2]);
    contour.SetDeskFilters (desks[0], desks[1], desks[2], desks[3], desks[4], desks[5]);
    contour.Update();
    CheckPixels (contour);

    FreqLimitLine line (in.Float());
    Place (line, in);
    line.Update();
    CheckPixels (line);

    // The mappings take any value; their results are plain integers or numbers.
    const float f = in.Float(), lo = in.Float(), hi = in.Float();
    const int start = in.Pixels(), end = in.Pixels();
    (void) EQGraph::FrequencyToX (f, lo, hi, start, end);
    (void) EQGraph::DbToY (f, lo, hi, start, end);
    (void) EQGraph::XToFrequency (f, lo, hi, start, end);
    (void) EQGraph::YToDb (f, lo, hi, start, end);

    if (in.Requested() > kHeaderBytes)
        std::abort();   // the header outgrew its room: parameters would be cut off by the assets

    return 0;
}
