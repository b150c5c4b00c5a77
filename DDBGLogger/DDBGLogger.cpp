/*
 * Keeps a support log on disk. WriteLogLine, reached through DDBG, appends one line per call to
 * the file that the Logger singleton picks: a bracketed time stamp, then the message, with CR LF
 * endings. StartDebugLogFile sets the folder and prefix, opens today's first part that is not yet
 * full, writes a header and starts a timer. Each tick repeats that choice, so the log moves to a
 * new part when one fills and to a new date after midnight, and each tick may delete the oldest of
 * the logger's own files. LoggingEnabled and CurrentLogFile are shared by all threads and change
 * together under LogLock. WriteShutdownBanner clears both when the singleton is deleted, and
 * ExportSupportLogs zips the folder's matching files into a target the user picks.
 */
#include "DDBGLogger.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>

namespace Corvane::DDBGLogger
{

std::atomic<bool> LoggingEnabled { false };
juce::File CurrentLogFile;
juce::CriticalSection LogLock;

namespace
{
    // Function pointers held atomically, so a test thread can swap a source while another thread
    // logs; null means the system source is used.
    std::atomic<ClockFunction> clockFunction { nullptr };
    std::atomic<CounterFunction> counterFunction { nullptr };

    // Buffer size for the stream that WriteLogLine opens, and closes again, for every single line.
    constexpr int lineBufferSize = 16384;

    // Shown in the header when no application object runs (tests, tools).
    constexpr const char* defaultApplicationName = "Calyra";
    // Taken from the project's JUCE version setting at compile time.
    constexpr const char* defaultApplicationVersion = JUCE_APPLICATION_VERSION_STRING;
    constexpr const char* buildVersion = "24I27";

    // Indexed by juce::Time::getMonth(), which counts from 0 for January. IsSupportLogName checks
    // names against this same table, so the names written and the names recognised stay alike.
    const char* const monthNames[] = { "Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };

    // Pads to at least two digits: 5 gives "05", while 123 stays "123".
    juce::String TwoDigits (int value)
    {
        return juce::String (value).paddedLeft ('0', 2);
    }

    // The hour comes in as a separate argument, so the 24-hour and 12-hour forms share this code;
    // it is not padded, so 7 h 5 min 3 s gives "7:05:03".
    juce::String TimeOfDay (juce::Time time, int hours)
    {
        return juce::String (hours) + ":" + TwoDigits (time.getMinutes()) + ":" + TwoDigits (time.getSeconds());
    }

    // The bytes of the text with every line feed not preceded by a carriage return written as
    // CR LF. UTF-8 never uses these two byte values inside a multi-byte character.
    std::string CrLfBytes (const juce::String& text)
    {
        const auto* source = text.toRawUTF8();
        const auto length = text.getNumBytesAsUTF8();

        std::string bytes;
        bytes.reserve (length + 8);

        for (size_t i = 0; i < length; ++i)
        {
            // Works on raw bytes. The i == 0 test keeps the look-back inside the buffer, and an
            // existing CR LF is left as it is: "a\nb\r\nc" becomes "a\r\nb\r\nc".
            if (source[i] == '\n' && (i == 0 || source[i - 1] != '\r'))
                bytes += '\r';

            bytes += source[i];
        }

        return bytes;
    }

    bool IsPlainNumber (const juce::String& text, int maximumLength)
    {
        // Digits only, with no leading zero, so "0" and "07" fail while "7" and "12" pass.
        // FormatDate writes the day without padding, which fits this check.
        return text.isNotEmpty() && text.length() <= maximumLength && text.containsOnly ("0123456789") && ! text.startsWith ("0");
    }

    // prefix + "9 Dec 2024" + "_" + part + ".txt": the names the logger gives its own files.
    bool IsSupportLogName (const juce::String& name, const juce::String& prefix)
    {
        if (prefix.isEmpty() || ! name.startsWith (prefix) || ! name.endsWith (".txt"))
            return false;

        // Cuts off the prefix and the four characters of ".txt". Example: prefix "Log_" and name
        // "Log_9 Dec 2024_3.txt" give core "9 Dec 2024_3", part "3", and date tokens "9", "Dec"
        // and "2024".
        const auto core = name.substring (prefix.length(), name.length() - 4);
        const auto separator = core.lastIndexOfChar ('_');

        if (separator < 0 || ! IsPlainNumber (core.substring (separator + 1), 9))
            return false;

        juce::StringArray date;
        date.addTokens (core.substring (0, separator), " ", "");

        // The day must be 1 to 31, because a lone "0" fails IsPlainNumber. The month must match
        // the table exactly, and the year must be four digits, where a leading zero is allowed.
        return date.size() == 3 && IsPlainNumber (date[0], 2) && date[0].getIntValue() <= 31
               && std::any_of (std::begin (monthNames), std::end (monthNames), [&date] (const char* month) { return date[1] == month; })
               && date[2].length() == 4 && date[2].containsOnly ("0123456789");
    }

    juce::String Repeated (char character, int count)
    {
        // Repeated ('=', 3) gives "===".
        return juce::String::repeatedString (juce::String::charToString (character), count);
    }

    juce::String OrDefault (const juce::String& value, const char* fallback)
    {
        return value.isNotEmpty() ? value : juce::String (fallback);
    }

    // JUCE 7.0.5's zip builder writes the seconds undivided, while the zip format counts them in
    // two-second steps; handing it half the seconds stores the file's real time.
    juce::Time ZipEntryTime (juce::Time time)
    {
        // Worked number: a file saved at 37 seconds is handed over as 18.
        return juce::Time (time.getYear(), time.getMonth(), time.getDayOfMonth(),
                           time.getHours(), time.getMinutes(), time.getSeconds() / 2, 0, true);
    }

    juce::File ChooseExportTargetWithDialog (const juce::File& proposedFile)
    {
        // The final true asks the dialog to warn before it overwrites an existing file. A cancel
        // returns an empty File, which ExportSupportLogs treats as "do nothing".
        juce::FileChooser chooser ("Save Support Logs Export Archive", proposedFile, "*.zip", true);

        if (chooser.browseForFileToSave (true))
            return chooser.getResult();

        return {};
    }
} // namespace

//==============================================================================
void SetClock (ClockFunction clock) noexcept
{
    clockFunction.store (clock);
}

void SetStopwatchCounter (CounterFunction counter) noexcept
{
    counterFunction.store (counter);
}

juce::Time GetCurrentTime()
{
    if (auto clock = clockFunction.load())
        return clock();

    return juce::Time::getCurrentTime();
}

static double GetCounterMilliseconds()
{
    if (auto counter = counterFunction.load())
        return counter();

    return juce::Time::getMillisecondCounterHiRes();
}

juce::String FormatDate (juce::Time time)
{
    return juce::String (time.getDayOfMonth()) + " " + monthNames[time.getMonth()] + " " + juce::String (time.getYear());
}

juce::String FormatTimeStamp (juce::Time time)
{
    return FormatDate (time) + " " + TimeOfDay (time, time.getHours());
}

juce::String FormatTimeStamp12 (juce::Time time)
{
    const auto hours = time.getHours();
    // Maps 0 to 12am, 12 to 12pm and 13 to 1pm: 13:05:03 becomes "1:05:03pm".
    const auto hours12 = hours % 12 == 0 ? 12 : hours % 12;

    return FormatDate (time) + " " + TimeOfDay (time, hours12) + (hours < 12 ? "am" : "pm");
}

juce::String ToCrLf (const juce::String& text)
{
    const auto bytes = CrLfBytes (text);
    // Goes through bytes because CrLfBytes edits the UTF-8 encoding directly.
    return juce::String::fromUTF8 (bytes.data(), (int) bytes.size());
}

void WriteLogLine (const juce::String& message)
{
    // Checked again here, besides DDBG's own check, so a direct call costs nothing while logging
    // is off.
    if (! LoggingEnabled.load (std::memory_order_acquire))
        return;

    // Built outside the lock, so the lock is held only for the file access.
    const auto bytes = CrLfBytes ("[" + FormatTimeStamp (GetCurrentTime()) + "] " + message + "\n");

    const juce::ScopedLock lock (LogLock);

    // Read under the lock, because WriteShutdownBanner may have cleared the file after the flag
    // was checked above.
    if (CurrentLogFile == juce::File())
        return;

    // The file is opened and the line appended, then the file is closed at the end of this scope,
    // on every call. The lock keeps the lines of different threads from mixing inside the file.
    juce::FileOutputStream stream (CurrentLogFile, lineBufferSize);

    if (stream.openedOk())
        stream.write (bytes.data(), bytes.size());
}

//==============================================================================
JUCE_IMPLEMENT_SINGLETON (Logger)

Logger::Logger() = default;

Logger::~Logger()
{
    // Runs before the instance is cleared, so the banner's DDBG lines still reach the current
    // file.
    WriteShutdownBanner();
    clearSingletonInstance();
}

bool Logger::StartDebugLogFile (const juce::File& newFolder, const juce::String& newPrefix)
{
    // A running timer is the sign that logging already started; the refusal is logged into the
    // file that is open now.
    if (isTimerRunning (openLogFileTimerId))
    {
        DDBG ("FATAL: Tried starting debug log, but was already started.");
        return false;
    }

    // Cleared first, so a start that fails below leaves no folder or prefix for the timer or the
    // export to use.
    folder = juce::File();
    prefix.clear();

    // Only leading whitespace is removed; trailing spaces stay part of every file name.
    const auto trimmedPrefix = newPrefix.trimStart();

    if (trimmedPrefix.isEmpty())
        return false;

    if (newFolder == juce::File() || newFolder.createDirectory().failed())
        return false;

    if (! newFolder.hasWriteAccess())
        return false;

    folder = newFolder;
    prefix = trimmedPrefix;
    // Both limits are reset on every start.
    maximumNumberOfFiles = 10;
    maximumFileSizeKB = 1500;

    // Opening comes first, because it sets LoggingEnabled; without an open file the header's DDBG
    // lines would be dropped.
    OpenLogFile();
    WriteHeader();
    startTimer (openLogFileTimerId, openLogFileIntervalMs);
    return true;
}

juce::File Logger::GetLogFileName (int partNumber) const
{
    // The date is read at every call, so the first tick after midnight yields a new name, and part
    // numbering starts again at 1.
    return folder.getChildFile (prefix + FormatDate (GetCurrentTime()) + "_" + juce::String (partNumber) + ".txt");
}

void Logger::OpenLogFile()
{
    if (! folder.isDirectory() || prefix.isEmpty())
        return;

    // With the default limit, 1500 * 1024 = 1536000 bytes. The int64 cast is applied before the
    // multiplication.
    const auto fullSize = (juce::int64) maximumFileSizeKB * 1024;

    auto partNumber = 1;
    auto file = GetLogFileName (partNumber);

    // Skips full parts: if parts 1 and 2 have reached the limit, part 3 is chosen. A part that
    // exists but is smaller is reused and appended to.
    while (file.existsAsFile() && file.getSize() >= fullSize)
        file = GetLogFileName (++partNumber);

    if (! file.existsAsFile())
    {
        file.create();
        // Goes into the file that was current until now, if any.
        DDBG ("Creating new support log file " + file.getFullPathName());
    }

    // Checked again, because create() may fail; in that case the current file, if any, stays in
    // use.
    if (file.existsAsFile())
    {
        auto changed = false;

        {
            const juce::ScopedLock lock (LogLock);

            if (CurrentLogFile != file)
            {
                CurrentLogFile = file;
                // Logging is on exactly while the chosen file is writable, and the flag changes
                // together with the file under the lock.
                LoggingEnabled.store (file.hasWriteAccess(), std::memory_order_release);
                changed = true;
            }
        }

        if (changed)
            DDBG ("Appending to new support log file " + file.getFullPathName());
    }

    // Runs on every open, and so on every timer tick. One file goes per call, so a surplus of
    // several files shrinks by one each tick.
    PurgeOldestLogFile();
}

void Logger::PurgeOldestLogFile()
{
    // Only the logger's own files count and go: a user's notes or another program's text files
    // kept in the same folder are never deleted.
    juce::Array<juce::File> files;

    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*.txt"))
        if (IsSupportLogName (file.getFileName(), prefix))
            files.add (file);

    if (files.size() <= maximumNumberOfFiles)
        return;

    DDBG ("SharedData: Support logs dir has " + juce::String (files.size()) + " backup copies");

    // Among equal times the one listed last is taken.
    auto oldest = files.getFirst();
    auto oldestTime = oldest.getLastModificationTime();

    for (int i = 1; i < files.size(); ++i)
    {
        const auto time = files.getReference (i).getLastModificationTime();

        if (! (oldestTime < time))
        {
            oldest = files.getReference (i);
            oldestTime = time;
        }
    }

    DDBG ("DDBGLogger: Removing oldest support log copy " + oldest.getFullPathName());
    oldest.deleteFile();
}

// Every line passes through DDBG, so nothing is written unless OpenLogFile enabled logging. The
// "\n\n" lines become CR LF pairs inside one bracketed line.
void Logger::WriteHeader()
{
    juce::String applicationName (defaultApplicationName);
    juce::String applicationVersion (defaultApplicationVersion);

    // Without an application object, as in tests and tools, the defaults above are kept.
    if (auto* application = juce::JUCEApplicationBase::getInstance())
    {
        applicationName = application->getApplicationName();
        applicationVersion = application->getApplicationVersion();
    }

    using Stats = juce::SystemStats;

    DDBG ("\n\n");
    DDBG (Repeated ('=', 78));
    DDBG ("App name: : " + applicationName);
    DDBG ("App version : " + applicationVersion);
    DDBG ("App started at: " + FormatTimeStamp12 (GetCurrentTime()));
    DDBG (juce::String ("Build version : ") + buildVersion);
    DDBG ("\n");
    DDBG ("= System info: ===========================================================");
    // The system's own names on Linux (for example "Linux"), in place of the Windows releases.
    DDBG ("OS:\t" + OrDefault (Stats::getOperatingSystemName(), "Unknown OS"));
    DDBG ("64bit:\tYES");
    DDBG ("User Lang:\t" + OrDefault (Stats::getUserLanguage(), "en"));
    DDBG ("User Region:\t" + OrDefault (Stats::getUserRegion(), "US"));
    DDBG ("Display Lang:\t" + Stats::getDisplayLanguage());
    DDBG ("Device desc:\t" + Stats::getDeviceDescription());
    DDBG ("Device Manuf.:\t" + Stats::getDeviceManufacturer());
    DDBG ("CPU Vendor:\t" + Stats::getCpuVendor());
    DDBG ("CPU Model:\t" + Stats::getCpuModel());
    DDBG ("CPU speed:\t" + juce::String (Stats::getCpuSpeedInMegahertz()));
    DDBG ("Num CPUs:\t" + juce::String (Stats::getNumCpus()));
    DDBG ("RAM Size MB:\t" + juce::String (Stats::getMemorySizeInMegabytes()));
    DDBG (Repeated ('=', 73) + "\n");
}

void Logger::WriteShutdownBanner()
{
    // The banner goes only into a log that was started and is still writable. The timer stops
    // first, so no later tick can reopen a file after the clearing below.
    if (isTimerRunning (openLogFileTimerId))
    {
        stopTimer (openLogFileTimerId);

        if (LoggingEnabled.load())
        {
            DDBG ("\n\n");
            DDBG ("App Shutdown at: " + FormatTimeStamp12 (GetCurrentTime()));
            DDBG (Repeated ('=', 78) + "\n\n\n");
        }
    }

    folder = juce::File();
    prefix.clear();

    // File and flag are cleared under the lock, so a WriteLogLine on another thread sees either
    // both set or the file empty.
    const juce::ScopedLock lock (LogLock);
    CurrentLogFile = juce::File();
    LoggingEnabled.store (false, std::memory_order_release);
}

void Logger::timerCallback (int timerID)
{
    if (timerID == openLogFileTimerId)
        OpenLogFile();
}

//==============================================================================
void Logger::SetExportTargetChooser (ExportTargetChooser chooser)
{
    chooseExportTarget = std::move (chooser);
}

void Logger::SetArchiveRevealer (ArchiveRevealer revealer)
{
    revealArchive = std::move (revealer);
}

void Logger::ExportSupportLogs()
{
    // Matches more than IsSupportLogName does: any .txt file whose name starts with the prefix
    // goes into the archive.
    const auto pattern = prefix + "*.txt";

    if (! folder.isDirectory() || prefix.isEmpty()
        || folder.findChildFiles (juce::File::findFiles, false, pattern).isEmpty())
        return;

    // Spaces become underscores, so prefix "Log_" gives "Log_9_Dec_2024.zip"; an empty result
    // after making the name legal aborts the export.
    const auto archiveName = juce::File::createLegalFileName ((prefix + FormatDate (GetCurrentTime()) + ".zip").replace (" ", "_"));

    if (archiveName.isEmpty())
        return;

    const auto proposedFile = juce::File::getSpecialLocation (juce::File::userDesktopDirectory).getChildFile (archiveName);
    const auto target = chooseExportTarget != nullptr ? chooseExportTarget (proposedFile)
                                                      : ChooseExportTargetWithDialog (proposedFile);

    // An empty file means the user cancelled.
    if (target == juce::File())
        return;

    // Collected again: the dialog is modal, and the timer may have moved on meanwhile.
    if (WriteArchive (folder.findChildFiles (juce::File::findFiles, false, pattern), target))
    {
        if (revealArchive != nullptr)
            revealArchive (target);
        else
            target.revealToUser();
    }
}

bool Logger::WriteArchive (const juce::Array<juce::File>& logFiles, const juce::File& target)
{
    juce::ZipFile::Builder builder;

    // One unreadable file aborts the whole export before anything is written.
    for (const auto& file : logFiles)
    {
        auto stream = std::make_unique<juce::FileInputStream> (file);

        if (! stream->openedOk())
        {
            DDBG ("DDBGLogger: ERROR: Cannot read the support log file " + file.getFullPathName());
            return false;
        }

        // The builder takes ownership of the stream, hence release(); 9 is the compression level.
        builder.addEntry (stream.release(), 9, file.getFileName(), ZipEntryTime (file.getLastModificationTime()));
    }

    // The archive is written beside the target first, so an archive that was there stays
    // intact until the new one is complete.
    juce::TemporaryFile temporary (target);

    {
        juce::FileOutputStream stream (temporary.getFile());

        if (! stream.openedOk())
        {
            DDBG ("DDBGLogger: ERROR: Cannot create the support logs archive " + target.getFullPathName()
                  + ": " + stream.getStatus().getErrorMessage());
            return false;
        }

        // The stream is flushed before its status is read, so a failure on the last buffered bytes
        // is also reported. If any step below fails, the TemporaryFile deletes its file when it
        // goes out of scope.
        const auto written = builder.writeToStream (stream, nullptr);
        stream.flush();

        if (! written || stream.getStatus().failed())
        {
            DDBG ("DDBGLogger: ERROR: Cannot write the support logs archive " + target.getFullPathName()
                  + ": " + stream.getStatus().getErrorMessage());
            return false;
        }
    }

    if (! temporary.overwriteTargetFileWithTemporary())
    {
        DDBG ("DDBGLogger: ERROR: Cannot replace the support logs archive " + target.getFullPathName());
        return false;
    }

    return true;
}

//==============================================================================
ScopedStopwatchLog::ScopedStopwatchLog (const juce::String& labelToUse)
{
    // When logging is off, the object stays empty and costs no counter read.
    if (LoggingEnabled.load (std::memory_order_acquire))
    {
        label = labelToUse;
        startTime = GetCounterMilliseconds();
        started = true;
    }
}

ScopedStopwatchLog::~ScopedStopwatchLog()
{
    // A block that began before logging started has no start time worth reporting.
    if (started)
        DDBG (label + "\tTime elapsed: " + juce::String (GetCounterMilliseconds() - startTime, 2) + " ms");
}

} // namespace Corvane::DDBGLogger
