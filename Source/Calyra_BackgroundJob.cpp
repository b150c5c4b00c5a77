#include "Calyra_BackgroundJob.h"

#include <DDBGLogger/DDBGLogger.h>

namespace Corvane::Products::Calyra
{

BackgroundJob::BackgroundJob (juce::String name, Job jobToRun, Completion completionToCall, int waitSliceMs)
    : juce::Thread (name),
      job (std::move (jobToRun)),
      completion (std::move (completionToCall)),
      stopWaitSliceMs (juce::jmax (1, waitSliceMs))
{
    if (! startThread())
        DDBG ("BackgroundJob: ERROR: Cannot start the thread of " + getThreadName());
}

BackgroundJob::~BackgroundJob()
{
    // JUCE 7.0.5's stopThread with a time-out kills an overrunning thread, so the job is
    // only asked to stop, then waited for.
    signalThreadShouldExit();

    for (auto waitedMs = stopWaitSliceMs; ! waitForThreadToExit (stopWaitSliceMs); waitedMs += stopWaitSliceMs)
        DDBG ("BackgroundJob: " + getThreadName() + " still running after " + juce::String (waitedMs)
              + " ms, waiting for it to end");

    completion = nullptr;
    job = nullptr;
}

void BackgroundJob::run()
{
    auto result = 0;

    if (job != nullptr)
        result = job();

    if (completion != nullptr)
        QueueCall ([completionToCall = completion, result] { completionToCall (result); });
}

} // namespace Corvane::Products::Calyra
