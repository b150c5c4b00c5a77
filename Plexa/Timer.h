#pragma once

#include <juce_events/juce_events.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace Corvane::Plexa
{

/**
    A message-thread timer that calls a callable and measures the real time between firings.

    Timers can be chained: a chained timer has no framework timer of its own and fires on every
    divider-th tick of its parent, so one framework timer drives a whole group. A chained timer
    fires only while it and all its ancestors are running.
*/
class Timer : public juce::Timer
{
public:
    Timer();
    ~Timer() override;

    void SetCallback (std::function<void()> newCallback);

    /** The period used when the timer runs on its own; a running timer takes it at once. */
    void SetInterval (int milliseconds);

    void Start();
    void Stop();

    /** Seconds since the previous firing; the nominal period on the first firing. */
    double GetDeltaTime() const noexcept   { return delta; }

    /** The framework period (0 while stopped), or for a chained timer its parent's times its divider. */
    int GetInterval() const;

    /** Chains this timer under the parent, to fire on every divider-th tick of it (a divider below
        1 counts as 1). Leaves an earlier parent and stops this timer's own framework timer.
        Refused (false) when the parent is this timer or one of its descendants. */
    bool SetParent (Timer& newParent, int tickDivider);

    void RemoveFromParent();

    void timerCallback() override;

private:
    int interval = 33;
    std::function<void()> callback;
    bool running = false;
    Timer* parent = nullptr;
    std::uint64_t tickCount = 0;
    int divider = 1;
    std::vector<Timer*> children;
    double lastTime = -1.0;
    double delta = 33.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Timer)
};

} // namespace Corvane::Plexa
