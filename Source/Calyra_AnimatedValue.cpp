#include "Calyra_AnimatedValue.h"

#include <algorithm>

namespace Corvane::Products::Calyra::GUIHelpers
{

double EasingFunctions::EaseInOutQuad (double x)
{
    if (x < 0.5)
        return (2.0 * x) * (2.0 * x) * 0.5;

    const double rest = 2.0 * (1.0 - x);
    return 1.0 - rest * rest * 0.5;
}

double EasingFunctions::Linear (double x)
{
    return x;
}

AnimatedValue::AnimatedValue()
{
    timer.SetInterval (16);
    timer.SetCallback ([this] { Tick(); });
}

AnimatedValue::~AnimatedValue()
{
    timer.Stop();
    onValue = nullptr;
    onFinished = nullptr;
    easing = nullptr;
}

void AnimatedValue::Start (double startValue, double endValue)
{
    // Stop forgets the last tick time, so the first tick of the new run counts one period.
    timer.Stop();
    from = startValue;
    to = endValue;
    progress = 0.0;
    running = true;
    timer.Start();
}

void AnimatedValue::Tick()
{
    Advance (timer.GetDeltaTime());
}

void AnimatedValue::Advance (double seconds)
{
    if (! running)
        return;

    // A run without positive length ends at its first tick.
    progress = duration > 0.0 ? std::min (progress + seconds / duration, 1.0) : 1.0;

    const double eased = easing ? easing (progress) : progress;

    if (onValue)
        onValue (from + (to - from) * eased);

    if (progress >= 1.0)
    {
        running = false;
        timer.Stop();

        if (onFinished)
            onFinished();
    }
}

} // namespace Corvane::Products::Calyra::GUIHelpers
