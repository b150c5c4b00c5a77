#pragma once

#include <juce_events/juce_events.h>

#include <memory>
#include <vector>

namespace Corvane::Plexa
{

/**
    Drives time-based animations: each task reports its progress (elapsed time over duration) to
    its listener at every tick until it finishes. A task whose listener has gone is dropped
    silently. Message thread only.
*/
class AnimationManager : private juce::Timer
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** Progress from 0 up to (not including) 1. */
        virtual void AnimationProgress (void* target, double progress) = 0;
        /** The final progress: 1 or more. */
        virtual void AnimationFinished (void* target, double progress) = 0;

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (Listener)
    };

    explicit AnimationManager (int tickIntervalMs = 16);
    ~AnimationManager() override;

    /** Adds a task and starts the ticks. */
    void AddTask (void* target, Listener* listener, int durationMs);
    int GetNumTasks() const noexcept   { return static_cast<int> (tasks.size()); }

    /** One tick, as the timer runs it. */
    void timerCallback() override;

    /** The progress of a task: elapsed over duration; a duration of 0 or less is finished. */
    static double Progress (int elapsedMs, int durationMs);

private:
    struct Task
    {
        void* target;
        juce::WeakReference<Listener> listener;
        int elapsed;
        int duration;
    };

    std::vector<std::unique_ptr<Task>> tasks;
    juce::uint32 lastTick = 0;
    const int tickIntervalMs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AnimationManager)
};

} // namespace Corvane::Plexa
