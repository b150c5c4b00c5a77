/*
 * Tests a Timer that can be chained under a parent timer with a divider, so the child fires on
 * every divider-th firing of its parent, and that reports the time since its last firing. The
 * chain tests call the root's timerCallback directly and count ticks in a shared integer that each
 * CountingTimer records. They check firing ticks, nominal first deltas and intervals, stopping,
 * destruction and cycle refusal. The other tests run timers for real by pumping the message loop.
 */
#include "JuceTestSupport.h"
#include "Timer.h"

#include <gtest/gtest.h>

#include <vector>

using Corvane::Plexa::Timer;
using calyra::testing::PumpMessagesUntil;

namespace
{
// A timer that records the parent ticks on which it fired. The framework timers are started but
// the tests drive the ticks by hand and never run the message loop meanwhile.
struct CountingTimer
{
    Timer timer;
    std::vector<int> firedOn;
    std::vector<double> deltas;
    // Points at a tick counter that must outlive this object. The callback reads it to log which
    // tick it fired on.
    const int* tick = nullptr;

    explicit CountingTimer (const int& currentTick)
        : tick (&currentTick)
    {
        // The callback reads the timer's delta during its own firing, where it covers the time
        // since the previous firing.
        timer.SetCallback ([this]
        {
            firedOn.push_back (*tick);
            deltas.push_back (timer.GetDeltaTime());
        });
    }
};

struct Chain : ::testing::Test
{
    int tick = 0;
    // Declared after tick, so tick already exists when the timers take its address.
    CountingTimer parent { tick }, child { tick }, grandchild { tick };

    void SetUp() override
    {
        // The child fires on every 3rd parent tick and the grandchild on every 2nd child firing,
        // which is every 6th parent tick.
        ASSERT_TRUE (child.timer.SetParent (parent.timer, 3));
        ASSERT_TRUE (grandchild.timer.SetParent (child.timer, 2));
        parent.timer.Start();
        child.timer.Start();
        grandchild.timer.Start();
    }

    void Ticks (int count)
    {
        // tick is incremented after each callback, so the first firing is recorded as tick 0.
        for (int i = 0; i < count; ++i, ++tick)
            parent.timer.timerCallback();
    }
};
} // namespace

TEST_F (Chain, AChildFiresOnEveryDividerthTickOfItsParent)
{
    Ticks (7);
    EXPECT_EQ (parent.firedOn, (std::vector<int> { 0, 1, 2, 3, 4, 5, 6 }));
    EXPECT_EQ (child.firedOn, (std::vector<int> { 0, 3, 6 }));
    EXPECT_EQ (grandchild.firedOn, (std::vector<int> { 0, 6 }));

    // The first delta is the nominal period: 33 ms times the dividers on the way.
    EXPECT_DOUBLE_EQ (parent.deltas[0], 0.033);
    EXPECT_DOUBLE_EQ (child.deltas[0], 0.099);
    EXPECT_DOUBLE_EQ (grandchild.deltas[0], 0.198);
    // A chained timer reports its effective interval, 33 × 3 = 99 and 99 × 2 = 198 ms, yet does
    // not run a framework timer of its own.
    EXPECT_EQ (child.timer.GetInterval(), 99);
    EXPECT_EQ (grandchild.timer.GetInterval(), 198);
    EXPECT_FALSE (child.timer.isTimerRunning());
}

TEST_F (Chain, StoppingATimerSilencesItsDescendantsOnly)
{
    child.timer.Stop();
    Ticks (6);
    EXPECT_EQ (parent.firedOn.size(), 6u);
    EXPECT_TRUE (child.firedOn.empty());
    EXPECT_TRUE (grandchild.firedOn.empty());

    child.timer.Start();
    // Stopping the parent silences the child even though the child has just been started again.
    parent.timer.Stop();
    Ticks (6);
    EXPECT_EQ (parent.firedOn.size(), 6u);
    EXPECT_TRUE (child.firedOn.empty());
    EXPECT_TRUE (grandchild.firedOn.empty());
}

TEST_F (Chain, DestroyingAParentLeavesItsChildrenUnchainedAndSilent)
{
    int localTick = 0;
    // A separate counter and timers outside the fixture's chain, so destroying the owner leaves
    // the fixture untouched.
    auto owner = std::make_unique<CountingTimer> (localTick);
    CountingTimer orphan (localTick);
    ASSERT_TRUE (orphan.timer.SetParent (owner->timer, 1));
    owner->timer.Start();
    orphan.timer.Start();

    owner = nullptr;
    EXPECT_FALSE (orphan.timer.isTimerRunning());
    EXPECT_EQ (orphan.timer.GetInterval(), 0);

    // Started on its own it runs at its own interval.
    orphan.timer.Start();
    // 33 ms is the default interval, the same nominal period as the fixture's first parent delta.
    EXPECT_EQ (orphan.timer.GetInterval(), 33);

    // Destroying a child takes it out of its parent's list.
    {
        // Destroyed before the tick below. The tick then runs cleanly and the child still fires
        // once.
        CountingTimer shortLived (tick);
        ASSERT_TRUE (shortLived.timer.SetParent (parent.timer, 1));
    }
    Ticks (1);
    EXPECT_EQ (child.firedOn.size(), 1u);
}

TEST_F (Chain, ACycleIsRefused)
{
    // Chaining the root under its own grandchild, or under itself, would form a loop, so both are
    // refused and the chain stays as it was.
    EXPECT_FALSE (parent.timer.SetParent (grandchild.timer, 1));
    EXPECT_FALSE (parent.timer.SetParent (parent.timer, 1));
    // Moves the grandchild from the child to the parent, so it now fires on every parent tick.
    EXPECT_TRUE (grandchild.timer.SetParent (parent.timer, 0));   // divider 0 counts as 1
    Ticks (3);
    EXPECT_EQ (grandchild.firedOn, (std::vector<int> { 0, 1, 2 }));
}

TEST (Timer, SetIntervalTakesEffectOnlyWhileRunning)
{
    Timer timer;
    timer.SetInterval (50);
    // A stopped timer reports 0 whatever interval was set, and Start then applies the value that
    // was set.
    EXPECT_EQ (timer.GetInterval(), 0);

    timer.Start();
    EXPECT_EQ (timer.GetInterval(), 50);

    timer.SetInterval (20);
    EXPECT_EQ (timer.GetInterval(), 20);

    timer.Stop();
    EXPECT_EQ (timer.GetInterval(), 0);
}

TEST (Timer, DeltaIsTheRealTimeBetweenFirings)
{
    Timer timer;
    std::vector<double> deltas, firedAt;
    timer.SetCallback ([&]
    {
        deltas.push_back (timer.GetDeltaTime());
        firedAt.push_back (juce::Time::getMillisecondCounterHiRes() / 1000.0);
    });
    timer.SetInterval (5);
    timer.Start();

    ASSERT_TRUE (PumpMessagesUntil ([&] { return deltas.size() >= 4; }));
    timer.Stop();

    // The first delta is the nominal interval, not a measured time.
    EXPECT_DOUBLE_EQ (deltas[0], 0.005);

    // Each later delta lies between the gaps of the callbacks' own clock readings around it.
    for (size_t i = 1; i < deltas.size(); ++i)
    {
        EXPECT_GT (deltas[i], 0.0);
        // Each delta must be within 2 ms of the gap between the clock readings of consecutive
        // callbacks.
        EXPECT_NEAR (deltas[i], firedAt[i] - firedAt[i - 1], 0.002) << i;
    }
}

TEST (Timer, ACallbackThatStopsItsTimerStartsAfreshNextTime)
{
    Timer timer;
    int fired = 0;
    double lastDelta = 0.0;
    timer.SetCallback ([&]
    {
        ++fired;
        lastDelta = timer.GetDeltaTime();
        // Stopping the timer inside its own callback must still let it restart, and the next
        // round's first delta is nominal again.
        timer.Stop();
    });
    timer.SetInterval (5);

    for (int round = 1; round <= 2; ++round)
    {
        timer.Start();
        ASSERT_TRUE (PumpMessagesUntil ([&] { return fired == round; }));
        EXPECT_DOUBLE_EQ (lastDelta, 0.005);
        EXPECT_FALSE (timer.isTimerRunning());
    }
}
