#include "SyntheticRoom.h"

#include <algorithm>
#include <cmath>

namespace calyra::sim
{

namespace
{
/** A small deterministic generator: the same room on every platform and library. */
class Lcg
{
public:
    explicit Lcg (std::uint32_t seed) : state (seed * 2654435761u + 1u) {}

    /** Uniform in [-1, 1). */
    double Next()
    {
        state = state * 1664525u + 1013904223u;
        return (double) (state >> 8) / (double) (1u << 23) - 1.0;
    }

private:
    std::uint32_t state;
};

/** A bell in dB on the logarithmic axis, centred at the frequency, width in octaves. */
double BellDb (double f, double centre, double gainDb, double widthOctaves)
{
    const double octaves = std::log2 (f / centre) / widthOctaves;
    return gainDb * std::exp (-0.5 * octaves * octaves);
}

double DbToPower (double db)
{
    return std::pow (10.0, db / 10.0);
}
} // namespace

SyntheticRoom MakeSyntheticRoom (std::uint32_t seed)
{
    SyntheticRoom room;
    room.response.resize (SyntheticRoom::kBins);
    room.correction.resize (SyntheticRoom::kBins);

    Lcg random (seed);
    // The seed moves the modes a little, as another microphone position would.
    const double bumpCentre = 55.0 * (1.0 + 0.05 * random.Next());
    const double dipCentre = 150.0 * (1.0 + 0.05 * random.Next());
    double ripple = 0.0;

    for (int i = 0; i < SyntheticRoom::kBins; ++i)
    {
        const double f = std::max (1.0, (double) SyntheticRoomBinFrequency (i));
        const double bassDb = BellDb (f, bumpCentre, 8.0, 0.35) + BellDb (f, dipCentre, -7.0, 0.25);
        // Below 30 Hz the speaker rolls off; above 10 kHz the room absorbs.
        const double rollOffDb = -12.0 * std::log2 (1.0 + std::pow (30.0 / f, 4.0)) / 4.0
                               - 3.0 * std::log2 (1.0 + f / 10000.0);

        // Ripple: a smoothed random walk in dB, a few dB at most, with fine grain on top.
        ripple = 0.9 * ripple + 0.3 * random.Next();
        const double rippleDb = ripple + 0.4 * random.Next();

        room.response[(size_t) i] = (float) DbToPower (bassDb + rollOffDb + rippleDb);

        // The correction undoes the bass modes below 300 Hz, fading out above.
        const double fade = 1.0 / (1.0 + std::pow (f / 300.0, 4.0));
        room.correction[(size_t) i] = (float) DbToPower (-bassDb * fade);
    }

    return room;
}

} // namespace calyra::sim
