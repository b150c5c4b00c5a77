#pragma once

#include <juce_core/juce_core.h>

namespace Corvane::Plexa
{

/**
    A value range with breakpoints: maps a value to a position (0 to 1 along a meter's travel) by
    piecewise-linear interpolation between the breakpoints, so a meter's scale need not be linear,
    and a position back to a normalised value (0 to 1 of the range).

    A value type, copied deeply. The mappings need at least one breakpoint and a range of some
    width; without them they answer 0 or the first breakpoint's position rather than divide by zero.
*/
class NonlinearRange
{
public:
    struct Breakpoint
    {
        double value = 0.0;       // as passed to AddPoint; no mapping reads it
        double normalised = 0.0;  // (clamped value - start) / (end - start)
        double position = 0.0;
    };

    NonlinearRange (double rangeStart, double rangeEnd);

    /** start below the start, otherwise the smaller of the end and the value. */
    double Clamp (double value) const noexcept;

    /** Inserts a breakpoint after every one with a smaller or equal normalised value; returns its index. */
    int AddPoint (double value, double position);

    /** The position for a value the caller has clamped to the range. */
    double ValueToPosition (double value) const noexcept;

    /** The normalised value (0 to 1 of the range, not a value in range units) for a position. */
    double PositionToValue (double position) const noexcept;

    double GetStart() const noexcept                          { return start; }
    double GetEnd() const noexcept                            { return end; }
    const juce::Array<Breakpoint>& GetBreakpoints() const noexcept   { return breakpoints; }

    /** Only PositionToValue's segment search reads it; AddPoint keeps it. */
    bool Ascending = true;

private:
    double start;
    double end;
    juce::Array<Breakpoint> breakpoints;
};

} // namespace Corvane::Plexa
