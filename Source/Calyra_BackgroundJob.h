#pragma once

#include "BackgroundJob.h"

#include <juce_core/juce_core.h>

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

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BackgroundJob)
};

} // namespace Corvane::Products::Calyra
