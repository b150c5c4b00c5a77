#include "Calyra_BackgroundJob.h"

#include <DDBGLogger/DDBGLogger.h>

namespace Corvane::Products::Calyra
{

BackgroundJob::BackgroundJob (juce::String name, Job jobToRun, Completion completionToCall, int waitSliceMs)
    : Plexa::Utils::BackgroundJob (DeferredStart {}, name, std::move (jobToRun), std::move (completionToCall),
                                   waitSliceMs, [] (const juce::String& line) { DDBG (line); })
{
    // Only now is the object whole, so only now may its thread call run().
    StartJobThread();
}

BackgroundJob::~BackgroundJob()
{
    // The thread ends before the base part's destructor changes what run() would resolve to.
    StopJobThread();
}

//==============================================================================
BackgroundJobHolder::~BackgroundJobHolder() = default;

void BackgroundJobHolder::SetBackgroundJob (std::unique_ptr<BackgroundJob> job)
{
    // The previous job goes first: its thread has ended (or is waited for) before the new one is
    // reachable through the slot.
    auto previous = std::move (backgroundJob);
    previous = nullptr;
    backgroundJob = std::move (job);
}

bool BackgroundJobHolder::IsBackgroundJobRunning() const
{
    return backgroundJob != nullptr && backgroundJob->isThreadRunning();
}

} // namespace Corvane::Products::Calyra
