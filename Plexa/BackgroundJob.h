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

    /** The log function receives the waiting lines; empty, they go to the framework's logger.
        A subclass uses the deferred form below instead. */
    BackgroundJob (const juce::String& threadName, Job job, Completion completion,
                   int stopWaitSliceMs = defaultStopWaitSliceMs, LogFunction log = {});
    ~BackgroundJob() override;

    void run() override;

protected:
    /** A subclass's constructor sets the object's virtual table after this one has run, and the
        thread reads it to call run(): a thread started here would race with it. The subclass
        passes this tag and calls StartJobThread at the end of its own constructor. */
    struct DeferredStart {};

    BackgroundJob (DeferredStart, const juce::String& threadName, Job job, Completion completion,
                   int stopWaitSliceMs, LogFunction log);

    /** Starts the job's thread; logs when it cannot. */
    void StartJobThread();

    /** Asks the thread to stop and waits until the job has ended, logging each slice of waiting.
        A subclass's destructor calls it first, for the same reason as above. */
    void StopJobThread();

private:
    void Log (const juce::String& line) const;

    Job job;
    Completion completion;
    const int stopWaitSliceMs;
    LogFunction log;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BackgroundJob)
};

} // namespace Corvane::Plexa::Utils
