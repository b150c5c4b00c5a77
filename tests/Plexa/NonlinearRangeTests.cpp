/*
 * Tests for NonlinearRange, which maps values to positions through the breakpoints added with
 * AddPoint, and for LambdaMeter, which takes a range through SetRange and exposes it as
 * ValueToProportion and ProportionToValue callables beside paint and resize hooks. Ranges are
 * built from value and position pairs in a chosen insertion order. The checks trace the forward
 * map and its inverse, insertion order, the ends, steps, degenerate ranges and copy semantics, and
 * confirm that a meter keeps its mapping after the range it was given is changed.
 */
#include "JuceTestSupport.h"
#include "LambdaMeter.h"
#include "NonlinearRange.h"

#include <gtest/gtest.h>

#include <algorithm>

using Corvane::Plexa::LambdaMeter;
using Corvane::Plexa::NonlinearRange;

namespace
{
// One breakpoint, as the value and the position it maps to, in the order AddPoint takes them.
struct Point
{
    double value, position;
};

// Adds the points in the order given, so a test can vary insertion order; the range comes back by
// value, which CopiesAreDeep relies on.
NonlinearRange Make (double start, double end, std::vector<Point> points)
{
    NonlinearRange range (start, end);

    for (const auto& p : points)
        range.AddPoint (p.value, p.position);

    return range;
}

// Two segments of unequal slope: 48 decibels over the lower half of the positions and 16 over the
// upper half.
NonlinearRange Decibels()   { return Make (-64.0, 0.0, { { -64.0, 0.0 }, { -16.0, 0.5 }, { 0.0, 1.0 } }); }
} // namespace

TEST (NonlinearRange, MapsValuesByThePiecewiseLinearBreakpoints)
{
    const auto range = Decibels();

    struct Case { double value, position; };
    // Worked: -40 lies halfway from -64 to -16, giving 0.25; -8 lies halfway from -16 to 0, giving
    // 0.75.
    const Case cases[] = { { -64.0, 0.0 }, { -40.0, 0.25 }, { -16.0, 0.5 }, { -8.0, 0.75 }, { 0.0, 1.0 } };

    for (const auto& c : cases)
        EXPECT_NEAR (range.ValueToPosition (c.value), c.position, 1e-9) << c.value;
}

TEST (NonlinearRange, TheIdentityRangeMapsBothWaysToItself)
{
    const auto range = Make (0.0, 1.0, { { 0.0, 0.0 }, { 1.0, 1.0 } });

    // 0.125 is exact in binary, so the sum reaches 1.0 exactly and nine points are checked.
    for (auto x = 0.0; x <= 1.0; x += 0.125)
    {
        EXPECT_NEAR (range.ValueToPosition (x), x, 1e-9);
        EXPECT_NEAR (range.PositionToValue (x), x, 1e-9);
    }
}

TEST (NonlinearRange, AnyInsertionOrderGivesTheSameMapping)
{
    const std::vector<Point> points { { -64.0, 0.0 }, { -16.0, 0.5 }, { -40.0, 0.25 }, { 0.0, 1.0 } };
    auto order = points;
    // Sorting gives the first permutation, so the do-while below visits all 24 orderings of the
    // four points.
    std::sort (order.begin(), order.end(), [] (auto& a, auto& b) { return a.value < b.value; });
    const auto reference = Make (-64.0, 0.0, order);

    do
    {
        const auto range = Make (-64.0, 0.0, order);

        for (auto v = -64.0; v <= 0.0; v += 2.0)
            EXPECT_NEAR (range.ValueToPosition (v), reference.ValueToPosition (v), 1e-9) << v;

        // Whatever the insertion order, the stored breakpoints are expected in non-decreasing
        // order.
        for (int i = 1; i < range.GetBreakpoints().size(); ++i)
            EXPECT_LE (range.GetBreakpoints()[i - 1].normalised, range.GetBreakpoints()[i].normalised);
    } while (std::next_permutation (order.begin(), order.end(), [] (auto& a, auto& b) { return a.value < b.value; }));
}

TEST (NonlinearRange, EndsAndStepsOfTheMapping)
{
    // A first breakpoint above the start holds the values below it.
    const auto raised = Make (0.0, 10.0, { { 2.0, 0.2 }, { 8.0, 0.6 } });
    // Values below the first breakpoint at 2 answer that breakpoint's position, 0.2.
    EXPECT_DOUBLE_EQ (raised.ValueToPosition (0.0), raised.GetBreakpoints()[0].position);
    EXPECT_DOUBLE_EQ (raised.ValueToPosition (1.0), raised.GetBreakpoints()[0].position);
    // Above the last breakpoint at 8 the position holds at 0.6 instead of reaching 1.
    EXPECT_NEAR (raised.ValueToPosition (10.0), 0.6, 1e-7);
    EXPECT_NEAR (raised.ValueToPosition (9.0), 0.6, 1e-7);

    // Two breakpoints with one value make a step: the value itself uses the second.
    const auto step = Make (0.0, 1.0, { { 0.0, 0.0 }, { 0.5, 0.2 }, { 0.5, 0.8 }, { 1.0, 1.0 } });
    EXPECT_NEAR (step.ValueToPosition (0.5), 0.8, 1e-7);
    // 0.25 is halfway along the first segment from (0, 0) to (0.5, 0.2), giving 0.1.
    EXPECT_NEAR (step.ValueToPosition (0.25), 0.1, 1e-7);
}

TEST (NonlinearRange, TheInverseHoldsForEitherDirection)
{
    // Breakpoints added out of order, a position higher than the last one's before it: the
    // direction flag turns false, and the inverse must still give the segment's own values.
    NonlinearRange range (-64.0, 0.0);
    // These positions rise with their values in any insertion order, so Ascending stays true.
    range.AddPoint (0.0, 1.0);
    range.AddPoint (-64.0, 0.0);
    range.AddPoint (-16.0, 0.5);
    ASSERT_TRUE (range.Ascending);
    range = NonlinearRange (-64.0, 0.0);
    range.AddPoint (-64.0, 0.0);
    range.AddPoint (0.0, 0.8);
    // -16 maps to 0.9 while 0 maps to 0.8, so positions fall over the last segment.
    range.AddPoint (-16.0, 0.9);
    EXPECT_FALSE (range.Ascending);

    for (const auto& r : { Decibels(), range })
        for (auto v = -64.0; v <= 0.0; v += 4.0)
        {
            const auto p = r.ValueToPosition (v);
            // The inverse answers in normalised terms, so the expectation maps -64 to 0 and 0 to
            // 1.
            const auto normalised = (v + 64.0) / 64.0;
            const auto back = r.PositionToValue (p);

            // A falling segment has two values for some positions; the inverse finds the first.
            if (r.Ascending)
                EXPECT_NEAR (back, normalised, 1e-6) << v;
            else
                EXPECT_NEAR (r.ValueToPosition (-64.0 + 64.0 * back), p, 1e-6) << v;
        }

    // A descending scale: positions fall as values rise.
    const auto falling = Make (0.0, 1.0, { { 1.0, 0.0 }, { 0.0, 1.0 } });
    // On the line from (1, 0) to (0, 1), position 0.25 gives value 0.75.
    EXPECT_NEAR (falling.PositionToValue (0.25), 0.75, 1e-9);
    EXPECT_NEAR (falling.PositionToValue (1.0), 0.0, 1e-9);
}

TEST (NonlinearRange, DegenerateRangesAnswerWithoutDividingByZero)
{
    const NonlinearRange empty (0.0, 1.0);
    // With no breakpoints both directions answer 0.
    EXPECT_EQ (empty.ValueToPosition (0.5), 0.0);
    EXPECT_EQ (empty.PositionToValue (0.5), 0.0);

    // Start equals end, so a normalised value would divide by zero; the first breakpoint's 0.4
    // answers.
    const auto flat = Make (3.0, 3.0, { { 3.0, 0.4 }, { 3.0, 0.9 } });
    EXPECT_NEAR (flat.ValueToPosition (3.0), 0.4, 1e-7);
    EXPECT_TRUE (std::isfinite (flat.PositionToValue (0.5)));

    // A segment whose two positions are equal answers its start.
    const auto plateau = Make (0.0, 1.0, { { 0.0, 0.0 }, { 0.5, 0.5 }, { 1.0, 0.5 } });
    EXPECT_NEAR (plateau.PositionToValue (0.5), 0.5, 1e-7);
    EXPECT_TRUE (std::isfinite (plateau.PositionToValue (2.0)));
}

TEST (NonlinearRange, CopiesAreDeep)
{
    auto original = Decibels();
    const auto copy = original;
    // The breakpoint added after copying must leave the copy's three breakpoints and its mapping
    // unchanged.
    original.AddPoint (-32.0, 0.9);
    EXPECT_EQ (copy.GetBreakpoints().size(), 3);
    EXPECT_NEAR (copy.ValueToPosition (-40.0), 0.25, 1e-9);
}

TEST (LambdaMeter, RangesGiveMappingsThatKeepTheirOwnCopy)
{
    LambdaMeter meter ({});
    // A meter with no range has empty mapping functions, which test false.
    EXPECT_FALSE (meter.ValueToProportion);

    meter.SetRange (juce::NormalisableRange<float> (0.0f, 10.0f, 1.0f));
    // 3.4 snaps to the interval of 1, giving 3 and so 0.3; 1.5 beyond the end is clamped to 10.
    EXPECT_NEAR (meter.ValueToProportion (3.4f), 0.3f, 1e-6f);
    EXPECT_NEAR (meter.ProportionToValue (1.5f), 10.0f, 1e-6f);

    {
        auto range = Decibels();
        meter.SetRange (range);
        // Reassigning the local after SetRange must not reach the meter, which keeps its own copy.
        range = NonlinearRange (0.0, 1.0);
    }

    EXPECT_NEAR (meter.ValueToProportion (-40.0f), 0.25f, 1e-6f);
    // -100 lies below the start and clamps to 0.
    EXPECT_NEAR (meter.ValueToProportion (-100.0f), 0.0f, 1e-6f);
    // The inverse gives a normalised value, not decibels.
    EXPECT_NEAR (meter.ProportionToValue (0.75f), 0.875f, 1e-6f);
    EXPECT_NEAR (meter.ProportionToValue (2.0f), 1.0f, 1e-6f);
}

TEST (LambdaMeter, HooksPaintAndResize)
{
    LambdaMeter meter ({});
    int painted = 0, resizedCount = 0;
    // The hooks receive the meter itself; painting red lets the snapshot prove the paint hook
    // drew.
    meter.PaintFunction = [&] (LambdaMeter* m, juce::Graphics& g) { EXPECT_EQ (m, &meter); g.fillAll (juce::Colours::red); ++painted; };
    meter.ResizedFunction = [&] (LambdaMeter* m) { EXPECT_EQ (m, &meter); ++resizedCount; };
    // Going from empty bounds to 10 by 10 calls the resize hook once.
    meter.setBounds (0, 0, 10, 10);
    const auto shot = meter.createComponentSnapshot (meter.getLocalBounds());
    EXPECT_EQ (painted, 1);
    EXPECT_EQ (resizedCount, 1);
    EXPECT_EQ (shot.getPixelAt (5, 5), juce::Colours::red);
}
