#include "Calyra_Smoothing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using Corvane::Products::Calyra::SmoothFractionalOctave;

namespace
{
std::vector<float> Smooth (const std::vector<float>& spectrum, float fraction)
{
    std::vector<float> out (spectrum.size(), -1.0f);
    SmoothFractionalOctave (spectrum.data(), out.data(), (int) spectrum.size(), fraction);
    return out;
}

std::vector<float> Ramp (int count)
{
    std::vector<float> ramp;

    for (int i = 0; i < count; ++i)
        ramp.push_back ((float) i);

    return ramp;
}
} // namespace

TEST (Smoothing, SingleBinIsCopied)
{
    EXPECT_EQ (Smooth ({ 3.5f }, 1.0f / 3.0f), std::vector<float> { 3.5f });
}

TEST (Smoothing, ConstantSpectrumStaysConstant)
{
    const auto out = Smooth (std::vector<float> (8193, 0.25f), 1.0f / 3.0f);

    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_NEAR (out[i], 0.25f, 0.25f * 1e-5f) << i;
}

// For j = 1 the window runs from 0.891 to 1.122: one interpolated piece below bin 1 and one above,
// weighted about half each. On a ramp their means are 0.945 and 1.061.
TEST (Smoothing, FirstBinAveragesTwoHalfPieces)
{
    const auto out = Smooth (Ramp (100), 1.0f / 3.0f);
    EXPECT_EQ (out[0], 0.0f);
    EXPECT_NEAR (out[1], (0.94545f + 1.06123f) / 2.0f, 2e-3f);
}

// Near the top the window is pulled in to stay symmetric: for j = last - 1 it runs from
// (last - 1)^2 / last to last, two pieces of equal logarithmic length.
TEST (Smoothing, WindowIsPulledInAtTheTop)
{
    const auto out = Smooth (Ramp (101), 1.0f / 3.0f);
    EXPECT_NEAR (out[99], ((98.01f + 99.0f) / 2.0f + 99.5f) / 2.0f, 0.01f);
}

// The last bin's window has zero width: it keeps its own value instead of becoming 0/0.
TEST (Smoothing, ZeroWidthWindowKeepsItsBin)
{
    const auto out = Smooth (Ramp (101), 1.0f / 3.0f);
    EXPECT_EQ (out[100], 100.0f);

    for (float fraction : { 1e-12f, 0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(),
                            std::numeric_limits<float>::infinity() })
        for (auto value : Smooth (Ramp (50), fraction))
            EXPECT_TRUE (std::isfinite (value)) << fraction;
}

TEST (Smoothing, NonPositiveOrUndefinedFractionCopies)
{
    const std::vector<float> spectrum { 1.0f, 5.0f, 2.0f, 8.0f };

    for (float fraction : { 0.0f, -0.5f, std::numeric_limits<float>::quiet_NaN() })
        EXPECT_EQ (Smooth (spectrum, fraction), spectrum) << fraction;
}

TEST (Smoothing, NarrowPeakIsSpreadOverItsNeighbours)
{
    std::vector<float> spectrum (2000, 1.0f);
    spectrum[1000] = 101.0f;
    const auto out = Smooth (spectrum, 1.0f / 3.0f);

    // A third of an octave at bin 1000 spans about 230 bins: the peak is averaged down, its
    // energy shared by the bins whose windows reach it.
    EXPECT_LT (out[1000], 3.0f);
    EXPECT_GT (out[1000], 1.1f);
    EXPECT_GT (out[950], 1.1f);
    EXPECT_NEAR (out[700], 1.0f, 1e-5f);
}
