/*
 * Wraps a job function in a juce::Thread of its own: the public constructor delegates to the
 * deferred one and then starts the thread, run calls the job and queues the completion with its
 * result, and the destructor waits out the thread before clearing the functions. Log sends its
 * lines to the supplied function or else to juce::Logger.
 */
#include "BackgroundJob.h"

namespace Corvane::Plexa::Utils
{

BackgroundJob::BackgroundJob (const juce::String& name, Job jobToRun, Completion completionToCall,
                              int waitSliceMs, LogFunction logFunction)
    : BackgroundJob (DeferredStart {}, name, std::move (jobToRun), std::move (completionToCall),
                     waitSliceMs, std::move (logFunction))
{
    StartJobThread();
}

BackgroundJob::BackgroundJob (DeferredStart, const juce::String& name, Job jobToRun, Completion completionToCall,
                              int waitSliceMs, LogFunction logFunction)
    : juce::Thread (name),
      job (std::move (jobToRun)),
      completion (std::move (completionToCall)),
      stopWaitSliceMs (juce::jmax (1, waitSliceMs)),
      log (std::move (logFunction))
{
}

void BackgroundJob::StartJobThread()
{
    if (! startThread())
        Log ("BackgroundJob: ERROR: Cannot start the thread of " + getThreadName());
}

BackgroundJob::~BackgroundJob()
{
    StopJobThread();
    // Cleared only after the thread has ended, so run never sees them change under it.
    completion = nullptr;
    job = nullptr;
}

void BackgroundJob::StopJobThread()
{
    // JUCE 7.0.5's stopThread with a time-out kills an overrunning thread, so the job is only
    // asked to stop, then waited for.
    signalThreadShouldExit();

    // Each slice that passes without the thread ending adds one log line: with 1000 ms slices it
    // reports 1000, then 2000, and so on until the job ends.
    for (auto waitedMs = stopWaitSliceMs; ! waitForThreadToExit (stopWaitSliceMs); waitedMs += stopWaitSliceMs)
        Log ("BackgroundJob: " + getThreadName() + " still running after " + juce::String (waitedMs)
             + " ms, waiting for it to end");
}

void BackgroundJob::Log (const juce::String& line) const
{
    if (log)
        log (line);
    else
        juce::Logger::writeToLog (line);
}

void BackgroundJob::run()
{
    // With no job the result is 0.
    const auto result = job != nullptr ? job() : 0;

    // The lambda carries its own copy of the completion together with the result.
    if (completion != nullptr)
        QueueCall ([completionToCall = completion, result] { completionToCall (result); });
}

} // namespace Corvane::Plexa::Utils
