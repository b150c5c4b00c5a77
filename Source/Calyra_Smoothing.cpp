#include "Calyra_Smoothing.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Corvane::Products::Calyra
{

namespace
{
constexpr int kWeightSteps = 1024;
} // namespace

void SmoothFractionalOctave (const float* spectrum, float* out, int count, float fraction)
{
    if (count < 1)
        return;

    out[0] = spectrum[0];

    if (! (fraction > 0.0f) || ! std::isfinite (fraction))
    {
        std::copy (spectrum, spectrum + count, out);
        return;
    }

    std::vector<float> logBin ((size_t) count);
    logBin[0] = 0.0f;

    for (int i = 1; i < count; ++i)
        logBin[(size_t) i] = std::log ((float) i);

    float weights[kWeightSteps + 1];

    for (int j = 0; j <= kWeightSteps; ++j)
        weights[j] = (float) j / (float) kWeightSteps;

    const float d = std::pow (2.0f, fraction * 0.5f);
    const int last = count - 1;

    for (int j = 1; j < count; ++j)
    {
        float lo = (float) j / d;
        float hi = (float) j * d;

        // Near the top the window is pulled in, symmetric on the logarithmic axis.
        if (hi >= (float) last)
        {
            lo = (float) j * (float) j / (float) last;
            hi = (float) last;
        }

        const int k = (int) lo;
        const float e = lo - (float) k;
        const int m = (int) hi;
        const float hFraction = hi - (float) m;

        const float g = std::log (lo);
        const float h = std::log (hi);
        const float scale = (float) kWeightSteps / (h - g);

        // Truncated, as the weight moves in steps; held inside the table for windows narrower
        // than a bin (and for a zero-width one, where the scale is infinite).
        const auto weightAt = [&] (float t)
        {
            const float position = (t - g) * scale;

            if (! (position > 0.0f))
                return weights[0];

            return weights[position >= (float) kWeightSteps ? kWeightSteps : (int) position];
        };

        float weightSum = 0.0f;
        float valueSum = 0.0f;

        const auto addPiece = [&] (float t1, float a, float t2, float b)
        {
            const float w = (t2 - t1) * (weightAt (t2) - weightAt (t1));
            weightSum += w;
            valueSum += w * (a + b) / 2.0f;
        };

        int start = k;

        if (e != 0.0f)
        {
            addPiece (g, (1.0f - e) * spectrum[k] + e * spectrum[k + 1], logBin[(size_t) k + 1], spectrum[k + 1]);
            start = k + 1;
        }

        for (int i = start; i < m; ++i)
            addPiece (logBin[(size_t) i], spectrum[i], logBin[(size_t) i + 1], spectrum[i + 1]);

        if (hFraction != 0.0f)
            addPiece (logBin[(size_t) m], spectrum[m], h, (1.0f - hFraction) * spectrum[m] + hFraction * spectrum[m + 1]);

        // A window without weight has nothing to average: it keeps its own bin.
        out[j] = weightSum != 0.0f ? valueSum / weightSum : spectrum[j];
    }
}

} // namespace Corvane::Products::Calyra
