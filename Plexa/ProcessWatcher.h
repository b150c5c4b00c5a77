#pragma once

#include <juce_events/juce_events.h>

namespace Corvane::Plexa::Utils
{

/** Starts a child process and polls it on a timer; when it has ended, tells the listeners its
    exit code once and stops polling. Message thread only. */
class ProcessWatcher : private juce::Timer
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void ProcessFinished (int exitCode) = 0;
    };

    ProcessWatcher() = default;
    ~ProcessWatcher() override;

    void AddListener (Listener* l)      { listeners.add (l); }
    void RemoveListener (Listener* l)   { listeners.remove (l); }

    /** Starts the command and the polling; false when it cannot start or one is already watched. */
    bool Start (const juce::StringArray& command, int pollIntervalMs = 50);
    /** Stops polling; the process, if still running, is left to run. */
    void Stop();
    bool IsWatching() const noexcept   { return started && isTimerRunning(); }

private:
    void timerCallback() override;

    juce::ChildProcess process;
    juce::ListenerList<Listener> listeners;
    bool started = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProcessWatcher)
};

} // namespace Corvane::Plexa::Utils
