#pragma once

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>

namespace Corvane::DDBGLogger
{

//==============================================================================
// Process-wide state of the support log. It is constant-initialised or built at static
// initialisation, so a DDBG from any thread at any time finds it.

/** True while a log file is running and writable; every DDBG tests it first. */
extern std::atomic<bool> LoggingEnabled;

/** The file every line is appended to; changes only under LogLock. */
extern juce::File CurrentLogFile;

/** Held while one line is appended and while CurrentLogFile changes. */
extern juce::CriticalSection LogLock;

//==============================================================================
/** Appends one time-stamped line for the message to the current log file.
    Callable from any thread; the line is written whole or not at all. Use DDBG, which
    skips building the text when logging is off.
*/
void WriteLogLine (const juce::String& message);

/** Source of the local wall-clock time used for time stamps and file names. */
using ClockFunction = juce::Time (*)();

/** Source of the high-resolution milliseconds that the stopwatch measures with. */
using CounterFunction = double (*)();

/** Replaces the wall clock (tests run the calendar on their own); null restores the system clock. */
void SetClock (ClockFunction clock) noexcept;

/** Replaces the stopwatch's counter; null restores the framework's high-resolution counter. */
void SetStopwatchCounter (CounterFunction counter) noexcept;

/** The current time as the log sees it. */
juce::Time GetCurrentTime();

/** "9 Dec 2024 7:05:03": the time stamp between a line's brackets. */
juce::String FormatTimeStamp (juce::Time time);

/** "9 Dec 2024 7:05:03am": the 12-hour form of the header and the shutdown banner. */
juce::String FormatTimeStamp12 (juce::Time time);

/** "9 Dec 2024": the date part of the file and archive names. */
juce::String FormatDate (juce::Time time);

/** Turns every line feed that has no carriage return before it into CR LF. */
juce::String ToCrLf (const juce::String& text);

//==============================================================================
/**
    The support log: daily files with numbered parts in one folder, a header at the start
    of a run, a shutdown banner at its end, a purge of the oldest files, and the zip export
    the user can send to support.

    A singleton created on first use, deleted by the framework at shutdown.
*/
class Logger : public juce::DeletedAtShutdown,
               public juce::MultiTimer
{
public:
    ~Logger() override;

    JUCE_DECLARE_SINGLETON (Logger, false)

    /** Starts logging into the folder with files named after the prefix; false when the
        prefix is blank or the folder cannot be created or written. A second start is refused.
    */
    bool StartDebugLogFile (const juce::File& folder, const juce::String& prefix);

    /** Asks where to save, then writes every support-log file into one zip archive there. */
    void ExportSupportLogs();

    /** Picks today's part, switches to it when it changed, and purges the oldest file. */
    void OpenLogFile();

    /** The part N file of today: prefix + date + "_" + N + ".txt". */
    juce::File GetLogFileName (int partNumber) const;

    void timerCallback (int timerID) override;

    /** Asked for the archive's target; gets the proposed file, returns the chosen one or
        an empty file for a cancel. By default the native save dialog.
    */
    using ExportTargetChooser = std::function<juce::File (const juce::File& proposedFile)>;

    /** Shows a written archive to the user; by default in the system's file browser. */
    using ArchiveRevealer = std::function<void (const juce::File& archive)>;

    void SetExportTargetChooser (ExportTargetChooser chooser);
    void SetArchiveRevealer (ArchiveRevealer revealer);

    static constexpr int openLogFileTimerId = 60000;
    static constexpr int openLogFileIntervalMs = 60000;

private:
    Logger();

    void WriteHeader();
    void WriteShutdownBanner();
    void PurgeOldestLogFile();
    bool WriteArchive (const juce::Array<juce::File>& logFiles, const juce::File& target);

    juce::File folder;
    juce::String prefix;
    int maximumNumberOfFiles = 10;
    int maximumFileSizeKB = 1500;

    ExportTargetChooser chooseExportTarget;
    ArchiveRevealer revealArchive;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Logger)
};

//==============================================================================
/** Logs how long the enclosing block took: label + "\tTime elapsed: " + ms + " ms". */
class ScopedStopwatchLog
{
public:
    explicit ScopedStopwatchLog (const juce::String& label);
    ~ScopedStopwatchLog();

private:
    juce::String label;
    double startTime = 0.0;
    bool started = false;

    JUCE_DECLARE_NON_COPYABLE (ScopedStopwatchLog)
};

} // namespace Corvane::DDBGLogger

/** The logging entry of the whole application: one time-stamped line in the support log.
    While logging is off the message is not even built.
*/
#define DDBG(message)                                                                              \
    do                                                                                             \
    {                                                                                              \
        if (::Corvane::DDBGLogger::LoggingEnabled.load (std::memory_order_acquire))                \
            ::Corvane::DDBGLogger::WriteLogLine (juce::String (message));                          \
    } while (false)
