#pragma once

#include "Timer.h"

#include <functional>

namespace Corvane::Products::Calyra::GUIHelpers
{

/** Easing functions: x in [0, 1] to the shaped progress. */
namespace EasingFunctions
{
double EaseInOutQuad (double x);
double Linear (double x);
} // namespace EasingFunctions

/**
    Moves a value from a start to an end over a duration in seconds, on a 16 ms timer unless the
    owner changes its interval, shaped by an optional easing. Each tick advances by the time the
    timer measured since the previous one, so late ticks do not stretch a run. The owner sets
    duration, callbacks and easing after construction. Message thread only.
*/
class AnimatedValue
{
public:
    AnimatedValue();
    ~AnimatedValue();

    /** Restarts the run from `from` towards `to`. */
    void Start (double from, double to);

    /** The timer's callback: advances by the time measured since the previous tick. */
    void Tick();

    /** Advances a running animation by the given seconds, as a tick that came that late would:
        the seam through which tests drive it without waiting. */
    void Advance (double seconds);

    bool IsRunning() const noexcept      { return running; }
    double GetProgress() const noexcept  { return progress; }

    double duration = 1.0;
    Plexa::Timer timer;
    std::function<void (double)> onValue;
    std::function<void()> onFinished;
    std::function<double (double)> easing;

private:
    double from = 0.0, to = 0.0;
    double progress = 0.0;
    bool running = false;
};

} // namespace Corvane::Products::Calyra::GUIHelpers
