#include "Calyra_BackgroundJob.h"

#include <DDBGLogger/DDBGLogger.h>

namespace Corvane::Products::Calyra
{

BackgroundJob::BackgroundJob (juce::String name, Job jobToRun, Completion completionToCall, int waitSliceMs)
    : Plexa::Utils::BackgroundJob (name, std::move (jobToRun), std::move (completionToCall), waitSliceMs,
                                   [] (const juce::String& line) { DDBG (line); })
{
}

} // namespace Corvane::Products::Calyra
