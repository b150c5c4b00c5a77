/*
 * Tests for the easing functions and `AnimatedValue`, which moves a value from a start to an end
 * over a duration. Each call to `Advance` adds elapsed seconds, reports the eased value through
 * `onValue`, and at or past the end reports the exact end value and calls `onFinished` once. Most
 * tests call `Advance` by hand for exact timing. The last test lets the value's own timer drive a
 * run through the message loop.
 */
#include "Calyra_AnimatedValue.h"
#include "JuceTestSupport.h"

#include <gtest/gtest.h>

using namespace Corvane::Products::Calyra::GUIHelpers;

TEST (EasingFunctions, EaseInOutQuadAndLinear)
{
    // Ease-in-out-quad is 2x² below one half and 1 - 2(1 - x)² above, so 0.25 gives 0.125 and 0.75
    // gives 1 - 2 × 0.0625 = 0.875.
    const struct { double x, eased; } cases[] = { { 0.0, 0.0 }, { 0.25, 0.125 }, { 0.5, 0.5 }, { 0.75, 0.875 }, { 1.0, 1.0 } };

    for (const auto& c : cases)
    {
        EXPECT_DOUBLE_EQ (EasingFunctions::EaseInOutQuad (c.x), c.eased) << c.x;
        EXPECT_DOUBLE_EQ (EasingFunctions::Linear (c.x), c.x);
    }
}

TEST (AnimatedValue, RunLastsItsDurationAndEndsExactlyOnce)
{
    AnimatedValue animation;
    std::vector<double> values;
    int finished = 0;
    animation.onValue = [&] (double v) { values.push_back (v); };
    animation.onFinished = [&] { ++finished; };

    animation.Start (2.0, 12.0);
    // 16 ms per tick, about 60 ticks a second.
    EXPECT_EQ (animation.timer.GetInterval(), 16);

    // 62 ticks of 16 ms are 0.992 s: not yet; the 63rd ends it.
    for (int i = 0; i < 62; ++i)
        animation.Advance (0.016);

    EXPECT_TRUE (animation.IsRunning());
    // These expectations assume a one-second default duration and linear easing: 62 × 0.016 =
    // 0.992 s gives 2 + 10 × 0.992.
    EXPECT_NEAR (values.back(), 2.0 + 10.0 * 0.992, 1e-9);
    EXPECT_EQ (finished, 0);

    // 63 ticks make 1.008 s, past the one-second duration, so this tick clamps to exactly 12 and
    // finishes the run.
    animation.Advance (0.016);
    EXPECT_FALSE (animation.IsRunning());
    EXPECT_EQ (values.back(), 12.0);
    EXPECT_EQ (finished, 1);

    // A tick after the end adds no value and does not finish the run again, so 63 values in all.
    animation.Advance (0.016);
    EXPECT_EQ (finished, 1);
    EXPECT_EQ (values.size(), 63u);
}

TEST (AnimatedValue, LateTicksDoNotStretchTheRun)
{
    AnimatedValue animation;
    animation.duration = 0.25;
    animation.easing = EasingFunctions::EaseInOutQuad;
    std::vector<double> values;
    animation.onValue = [&] (double v) { values.push_back (v); };

    animation.Start (0.0, 0.5);
    // 0.0625 of 0.25 s is a quarter of the run. Eased, that is 0.125, so the value is 0.5 × 0.125
    // = 0.0625.
    animation.Advance (0.0625);   // a quarter of the run
    // Elapsed time is clamped to the duration, so a late tick lands exactly on 0.5 and ends the
    // run instead of overshooting.
    animation.Advance (0.5);      // very late: the run is over

    EXPECT_EQ (values, (std::vector<double> { 0.0625, 0.5 }));
    EXPECT_FALSE (animation.IsRunning());

    // A restart runs again from its own start value.
    animation.Start (0.5, 0.0);
    // Half of the 0.25 s run eases to 0.5, so the value is 0.5 - 0.5 × 0.5 = 0.25, counting from
    // the new start.
    animation.Advance (0.125);
    EXPECT_DOUBLE_EQ (values.back(), 0.25);
}

TEST (AnimatedValue, TimerDrivesARunToItsEnd)
{
    AnimatedValue animation;
    animation.duration = 0.05;
    double last = -1.0;
    bool finished = false;
    animation.onValue = [&] (double v) { last = v; };
    animation.onFinished = [&] { finished = true; };

    animation.Start (1.0, 3.0);
    ASSERT_TRUE (calyra::testing::PumpMessagesUntil ([&] { return finished; }, 10000));
    EXPECT_EQ (last, 3.0);
    // After the run finishes the timer is stopped, so no further ticks arrive.
    EXPECT_FALSE (animation.timer.isTimerRunning());
}
