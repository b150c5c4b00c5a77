#pragma once

#include "QueueAsyncUpdater.h"

#include <juce_core/juce_core.h>

#include <functional>

namespace Corvane::Plexa::Utils
{

/**
    Runs one job on a thread of its own and hands the job's result to a completion on the
    message thread. The thread starts with the object.

    The destructor asks the thread to stop and then waits until the job has ended, however long
    that takes, writing a log line after every slice of waiting: a job stopped half-way by force
    could leave what it works on in a state nothing recovers from. A completion not yet run by
    then is dropped.
*/
class BackgroundJob : public juce::Thread,
                      public QueueAsyncUpdater
{
public:
    using Job = std::function<int()>;
    using Completion = std::function<void (int result)>;
    using LogFunction = std::function<void (const juce::String&)>;

    static constexpr int defaultStopWaitSliceMs = 1000;

    /** The log function receives the waiting lines; empty, they go to the framework's logger. */
    BackgroundJob (const juce::String& threadName, Job job, Completion completion,
                   int stopWaitSliceMs = defaultStopWaitSliceMs, LogFunction log = {});
    ~BackgroundJob() override;

    void run() override;

private:
    void Log (const juce::String& line) const;

    Job job;
    Completion completion;
    const int stopWaitSliceMs;
    LogFunction log;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BackgroundJob)
};

} // namespace Corvane::Plexa::Utils
