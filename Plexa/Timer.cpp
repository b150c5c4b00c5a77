/*
 * Fires a callback on framework timer ticks, either from this object's own juce::Timer or, once
 * chained by SetParent, from its parent's timerCallback, which runs its own callback and then each
 * child's. Parent and children hold raw pointers to each other and unlink in their destructors.
 * Each firing records in delta the real seconds since the previous firing.
 */
#include "Timer.h"

#include <algorithm>

namespace Corvane::Plexa
{

Timer::Timer() = default;

Timer::~Timer()
{
    RemoveFromParent();

    // Iterates a copy, because RemoveFromParent erases each child from this vector.
    for (auto* child : std::vector<Timer*> (children))
        child->RemoveFromParent();

    callback = nullptr;
    stopTimer();
}

void Timer::SetCallback (std::function<void()> newCallback)
{
    callback = std::move (newCallback);
}

void Timer::SetInterval (int milliseconds)
{
    interval = milliseconds;

    if (isTimerRunning())
        startTimer (interval);
}

void Timer::Start()
{
    running = true;

    if (parent == nullptr)
        startTimer (interval);

    tickCount = 0;
}

void Timer::Stop()
{
    lastTime = -1.0;
    running = false;

    if (parent == nullptr)
        stopTimer();
}

int Timer::GetInterval() const
{
    if (parent != nullptr)
        return parent->GetInterval() * divider;

    return getTimerInterval();
}

bool Timer::SetParent (Timer& newParent, int tickDivider)
{
    // Walks up from the new parent; meeting this timer there would form a cycle.
    for (auto* ancestor = &newParent; ancestor != nullptr; ancestor = ancestor->parent)
        if (ancestor == this)
            return false;

    RemoveFromParent();
    stopTimer();

    parent = &newParent;
    divider = std::max (1, tickDivider);
    newParent.children.push_back (this);
    return true;
}

void Timer::RemoveFromParent()
{
    if (parent == nullptr)
        return;

    auto& siblings = parent->children;
    const auto found = std::find (siblings.begin(), siblings.end(), this);

    if (found != siblings.end())
        siblings.erase (found);

    parent = nullptr;
}

void Timer::timerCallback()
{
    bool fires = running;

    if (parent != nullptr)
    {
        // With divider 3, ticks 0, 3 and 6 fire; Start resets the count, so the first tick after
        // it fires.
        fires = running && tickCount % static_cast<std::uint64_t> (divider) == 0;
        ++tickCount;
    }

    if (! fires)
        return;

    const auto now = juce::Time::getMillisecondCounterHiRes() / 1000.0;

    // This is the first firing after Stop, so delta is the nominal period: 33 ms gives 0.033 s.
    if (lastTime < 0.0)
        delta = (parent != nullptr ? parent->GetInterval() * divider : getTimerInterval()) / 1000.0;
    else
        delta = now - lastTime;

    if (callback)
        callback();

    // By index: a child's callback may unchain a child (its destructor does).
    for (size_t i = 0; i < children.size(); ++i)
        children[i]->timerCallback();

    // The callback may have called Stop, and storing now here would otherwise undo its reset.
    lastTime = running ? now : -1.0;
}

} // namespace Corvane::Plexa
