// Feeds arbitrary counts, floats, parameters and smoothing fractions through the curves'
// SetData, SetSmoothing and Update and through the graph's pixel mappings: every pixel a curve
// keeps must be finite, and no input may read past a speaker's 8193-float asset. No display.

#include "Calyra_EqualizerCurves.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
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

    size_t Remaining() const noexcept   { return remaining; }
    const std::uint8_t* Data() const noexcept   { return bytes; }

private:
    const std::uint8_t* bytes;
    size_t remaining;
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

template <typename Curve>
void Place (Curve& curve, Reader& in)
{
    curve.SetSize (in.Pixels(), in.Pixels());
    curve.SetFrequencyRange (in.Float(), in.Float());
    curve.SetDbRange (in.Float(), in.Float());
    curve.ResetFrequencies();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    Reader in (data, size);

    // A speaker's asset always holds 8193 floats; the count it claims is what is untrusted.
    std::vector<float> asset (SmoothedCurveBase::kMaxBins), correction (SmoothedCurveBase::kMaxBins);
    const int count = in.Int();
    const float rate = in.Float();
    const float fraction = in.Float();

    for (auto* buffer : { &asset, &correction })
        for (size_t i = 0; i < buffer->size() && in.Remaining() >= 4; i += 1 + (i % 7))
            (*buffer)[i] = in.Float();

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
    contour.SetHighPass (in.Float(), in.Int() % 10);
    contour.SetLowShelf (in.Float(), in.Float(), in.Float());
    contour.SetMidPeak (in.Float(), in.Float(), in.Float());
    contour.SetHighShelf (in.Float(), in.Float(), in.Float());
    contour.SetDeskFilters (in.Float(), in.Float(), in.Float(), in.Float(), in.Float(), in.Float());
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
    return 0;
}
