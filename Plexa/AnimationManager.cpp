/*
 * Runs timed animations on a message-thread timer: AddTask appends a task and starts the timer,
 * and each tick adds the time since the last tick to every task, reports the progress to its
 * listener and erases tasks that have finished. The timer stops once the list is empty, so a later
 * AddTask starts it again.
 */
#include "AnimationManager.h"

namespace Corvane::Plexa
{

AnimationManager::AnimationManager (int intervalMs)
    : tickIntervalMs (juce::jmax (1, intervalMs))
{
}

AnimationManager::~AnimationManager()
{
    stopTimer();
}

void AnimationManager::AddTask (void* target, Listener* listener, int durationMs)
{
    tasks.push_back (std::make_unique<Task> (Task { target, listener, 0, durationMs }));

    if (! isTimerRunning())
        startTimer (tickIntervalMs);
}

double AnimationManager::Progress (int elapsedMs, int durationMs)
{
    // A task without duration is done at once, with a progress listeners can use.
    if (durationMs <= 0)
        return 1.0;

    return static_cast<double> (elapsedMs) / static_cast<double> (durationMs);
}

void AnimationManager::timerCallback()
{
    const auto now = juce::Time::getMillisecondCounter();

    // A first tick, or one in the same millisecond, measures from now, so it adds 0 ms instead of
    // the whole counter value.
    if (lastTick == 0 || lastTick == now)
        lastTick = now;

    // The subtraction is unsigned, so a counter that wrapped still gives the right gap.
    const auto delta = static_cast<int> (now - lastTick);

    // Walks backwards, so erasing task i leaves the indexes still to visit unchanged; tasks added
    // during a listener call land past i and wait for the next tick.
    for (auto i = static_cast<int> (tasks.size()) - 1; i >= 0; --i)
    {
        if (i >= static_cast<int> (tasks.size()))
            continue;

        auto& task = *tasks[static_cast<size_t> (i)];
        auto* listener = task.listener.get();
        auto keep = false;

        // A listener deleted since AddTask reads as null here, and its task is erased with no
        // call.
        if (listener != nullptr)
        {
            task.elapsed += delta;
            const auto progress = Progress (task.elapsed, task.duration);

            if (progress >= 0.0 && progress < 1.0)
            {
                listener->AnimationProgress (task.target, progress);
                keep = true;
            }
            else
            {
                listener->AnimationFinished (task.target, progress);
            }
        }

        if (! keep && i < static_cast<int> (tasks.size()))
            tasks.erase (tasks.begin() + i);
    }

    if (tasks.size() * 2 < tasks.capacity())
        tasks.shrink_to_fit();

    lastTick = now;

    if (tasks.empty())
        stopTimer();
}

} // namespace Corvane::Plexa
