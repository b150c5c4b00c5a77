/*
 * Maps meter values to positions through breakpoints kept sorted by normalised value,
 * interpolating linearly between neighbours. It maps positions back to normalised values through
 * the first pair of breakpoints whose positions enclose the given one. Until AddPoint has run,
 * both mappings answer 0.
 */
#include "NonlinearRange.h"

namespace Corvane::Plexa
{

namespace
{
// Rounds through float, so the stored breakpoint fields hold only float precision.
double ToFloatPrecision (double x) noexcept   { return static_cast<double> (static_cast<float> (x)); }
} // namespace

NonlinearRange::NonlinearRange (double rangeStart, double rangeEnd)
    : start (rangeStart), end (rangeEnd)
{
}

double NonlinearRange::Clamp (double value) const noexcept
{
    // With start 0 and end 10, -2 gives 0, 12 gives 10 and 4 gives 4.
    return value < start ? start : juce::jmin (end, value);
}

int NonlinearRange::AddPoint (double value, double position)
{
    // A range without width has every value at its start.
    const auto width = end - start;
    const auto normalised = width != 0.0 ? (Clamp (value) - start) / width : 0.0;

    auto index = 0;

    // Stops at the first breakpoint with a larger normalised value, so a point equal to an
    // existing one goes after it.
    while (index < breakpoints.size() && ! (breakpoints.getReference (index).normalised > normalised))
        ++index;

    breakpoints.insert (index, { ToFloatPrecision (value), ToFloatPrecision (normalised), ToFloatPrecision (position) });

    if (breakpoints.size() >= 2)
    {
        // Compares the new position with that of the last breakpoint in sorted order; equal
        // positions leave Ascending as it was.
        const auto last = breakpoints.getLast().position;

        if (position > last)
            Ascending = false;
        else if (position < last)
            Ascending = true;
    }

    return index;
}

double NonlinearRange::ValueToPosition (double x) const noexcept
{
    if (breakpoints.isEmpty())
        return 0.0;

    const auto& first = breakpoints.getReference (0);
    const auto width = end - start;

    if (width == 0.0)
        return first.position;

    const auto t = (x - start) / width;

    // Values at or below the start, and a single breakpoint, give the first position.
    if (t <= 0.0 || breakpoints.size() < 2)
        return first.position;

    auto k = breakpoints.size() - 1;

    // Searches from the end for the last breakpoint at or below t. Example: normalised 0, 0.5 and
    // 1 with positions 0, 0.8 and 1, and t 0.25, give k 0, u 0.5 and position 0.4.
    while (k >= 0 && breakpoints.getReference (k).normalised > t)
        --k;

    if (k < 0)
        return first.position;

    const auto& lower = breakpoints.getReference (k);

    // At or past the last breakpoint, the last position holds.
    if (k == breakpoints.size() - 1)
        return lower.position;

    const auto& upper = breakpoints.getReference (k + 1);
    const auto u = (t - lower.normalised) / (upper.normalised - lower.normalised);
    return (1.0 - u) * lower.position + u * upper.position;
}

double NonlinearRange::PositionToValue (double x) const noexcept
{
    if (breakpoints.isEmpty())
        return 0.0;

    const auto count = breakpoints.size();
    auto a = breakpoints.getReference (0).position, e = breakpoints.getReference (0).normalised;
    auto c = breakpoints.getLast().position, d = breakpoints.getLast().normalised;
    auto found = false;

    for (int i = 0; i < count && ! found; ++i)
    {
        a = breakpoints.getReference (i).position;
        e = breakpoints.getReference (i).normalised;

        if (i != count - 1)
        {
            c = breakpoints.getReference (i + 1).position;
            d = breakpoints.getReference (i + 1).normalised;
        }

        // Takes the first pair whose positions enclose x in either order. At the last index the
        // pair is the last breakpoint with itself, and with one breakpoint that is the first one.
        // With the breakpoints above, x 0.4 falls in the first pair and gives 0 + 0.4 * 0.5 / 0.8
        // = 0.25.
        found = (a <= x && x <= c) || (c <= x && x <= a);
    }

    if (! found)
    {
        // Outside the breakpoints' span: the end breakpoint nearer the position.
        const auto& first = breakpoints.getReference (0);
        const auto& last = breakpoints.getLast();
        return std::abs (x - first.position) <= std::abs (x - last.position) ? first.normalised : last.normalised;
    }

    // A segment without width holds one value: its start.
    if (c == a)
        return e;

    // The same interpolation serves either direction: (a, e) and (c, d) are the segment's two ends.
    return e + (x - a) * (d - e) / (c - a);
}

} // namespace Corvane::Plexa
