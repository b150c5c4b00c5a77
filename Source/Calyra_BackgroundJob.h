#pragma once

#include "QueueAsyncUpdater.h"

#include <juce_core/juce_core.h>

#include <functional>

namespace Corvane::Products::Calyra
{

/**
    Runs one long, blocking piece of work on a thread of its own and hands the work's result
    to a completion on the message thread. The thread starts with the object.

    The destructor waits until the work has ended, however long that takes: a firmware
    transfer stopped half-way by force could leave a speaker or the middleware in a state
    nothing recovers from. A completion not yet run by then is dropped.
*/
class BackgroundJob final : public juce::Thread,
                            public Plexa::QueueAsyncUpdater
{
public:
    using Job = std::function<int()>;
    using Completion = std::function<void (int result)>;

    /** How long the destructor waits before it logs that the work is still running, and
        again after every further slice of that length.
    */
    static constexpr int defaultStopWaitSliceMs = 1000;

    BackgroundJob (juce::String name, Job job, Completion completion, int stopWaitSliceMs = defaultStopWaitSliceMs);
    ~BackgroundJob() override;

    void run() override;

private:
    Job job;
    Completion completion;
    const int stopWaitSliceMs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BackgroundJob)
};

} // namespace Corvane::Products::Calyra
