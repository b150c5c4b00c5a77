#pragma once

#include "BackgroundJob.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace Corvane::Products::Calyra
{

/**
    The toolkit's background job with its waiting lines in the support log: runs one long,
    blocking piece of work on a thread of its own, hands the result to a completion on the
    message thread, and on destruction waits until the work has ended, however long that takes
    (a firmware transfer stopped half-way by force could leave a speaker or the middleware in a
    state nothing recovers from). A completion not yet run by then is dropped.
*/
class BackgroundJob final : public Plexa::Utils::BackgroundJob
{
public:
    BackgroundJob (juce::String name, Job job, Completion completion, int stopWaitSliceMs = defaultStopWaitSliceMs);
    ~BackgroundJob() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BackgroundJob)
};

/**
    One owning slot for the firmware windows' background job. The main controller is one; the
    windows receive a pointer to it and store each new job here. A job stays in the slot after its
    work has ended, until the next one replaces it or the holder goes. Message thread.
*/
class BackgroundJobHolder
{
public:
    BackgroundJobHolder() = default;
    ~BackgroundJobHolder();

    /** Takes the job; the one held before is destroyed, which waits until its work has ended. */
    void SetBackgroundJob (std::unique_ptr<BackgroundJob> job);

    /** The job held, or null. */
    BackgroundJob* GetBackgroundJob() const noexcept   { return backgroundJob.get(); }

    /** True while the job held is still working. */
    bool IsBackgroundJobRunning() const;

private:
    std::unique_ptr<BackgroundJob> backgroundJob;

    JUCE_DECLARE_NON_COPYABLE (BackgroundJobHolder)
};

} // namespace Corvane::Products::Calyra
