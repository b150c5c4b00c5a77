/*
 * Launches one child process and polls it on the message-thread timer until it ends, then stops
 * polling and tells each listener its exit code once.
 */
#include "ProcessWatcher.h"

namespace Corvane::Plexa::Utils
{

ProcessWatcher::~ProcessWatcher()
{
    stopTimer();
}

bool ProcessWatcher::Start (const juce::StringArray& command, int pollIntervalMs)
{
    if (IsWatching())
        return false;

    if (! process.start (command, 0))
    {
        juce::Logger::writeToLog ("ProcessWatcher: ERROR: cannot start " + command.joinIntoString (" "));
        return false;
    }

    started = true;
    startTimer (juce::jmax (1, pollIntervalMs));
    return true;
}

void ProcessWatcher::Stop()
{
    stopTimer();
    started = false;
}

void ProcessWatcher::timerCallback()
{
    if (! started || process.isRunning())
        return;

    const auto exitCode = static_cast<int> (process.getExitCode());
    stopTimer();
    started = false;
    // Listeners run only after polling has stopped and started is cleared, so one of them may call
    // Start again; the exit code was already copied into the lambda.
    listeners.call ([exitCode] (Listener& l) { l.ProcessFinished (exitCode); });
}

} // namespace Corvane::Plexa::Utils
