/*
 * Exercises DDBGLogger end to end: the time, date and line-feed formatters, file naming and the
 * header and shutdown banners, refused starts, the scoped stopwatch, rollover by size and by date,
 * purging of the oldest log, concurrent writes, and export to a zip archive. The fixture installs
 * a fake wall clock and a fake stopwatch counter before each test. The tests move those values to
 * make every stamp and file name predictable. Each test deletes the logger singleton before
 * removing the fakes, so the shutdown banner is still stamped with fake time.
 */
#include <DDBGLogger/DDBGLogger.h>

#include "JuceTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <regex>
#include <thread>
#include <vector>

using namespace Corvane;
using calyra::testing::ScratchFolder;

namespace
{

// The calendar the log sees, moved by the tests.
std::atomic<juce::int64> fakeNowMs { 0 };
// Milliseconds the stopwatch reads at its start and at its end. Both fakes are atomic because DDBG
// is called from eight threads at once further down.
std::atomic<double> fakeCounterMs { 0.0 };

// Plain functions, so they can be handed to SetClock and SetStopwatchCounter as pointers.
juce::Time FakeClock()          { return juce::Time (fakeNowMs.load()); }
double FakeCounter()            { return fakeCounterMs.load(); }

// Takes a 1-based month, while juce::Time takes 0-based months, hence month - 1; the last argument
// asks for local time. For example, SetNow (2024, 12, 9, …) passes month 11, which is December.
void SetNow (int year, int month, int day, int hours, int minutes, int seconds)
{
    fakeNowMs = juce::Time (year, month - 1, day, hours, minutes, seconds, 0, true).toMilliseconds();
}

// Ends in a space, so LogFile yields names such as "Calyra Support Log 9 Dec 2024_1.txt".
const juce::String prefix = "Calyra Support Log ";
// Widths of the rules in the header and the shutdown banner (78) and at the end of the system-info
// block (73).
const juce::String equals78 = juce::String::repeatedString ("=", 78);
const juce::String equals73 = juce::String::repeatedString ("=", 73);

// Splits the file on LF. It checks that each line except possibly the last ends in CR, then strips
// that CR. A file that ends in CR LF leaves one empty final token, and that token is dropped.
juce::StringArray LinesOf (const juce::File& file)
{
    juce::StringArray lines;
    lines.addTokens (file.loadFileAsString(), "\n", "");

    // The loop binds by reference so the trim writes back into the array. The address comparison
    // picks out the final element, which has no CR when the file does not end in a line feed.
    for (auto& line : lines)
    {
        // Every line feed in the file must come as CR LF.
        EXPECT_TRUE (line.endsWithChar ('\r') || &line == &lines.getReference (lines.size() - 1)) << line;
        line = line.trimCharactersAtEnd ("\r");
    }

    if (lines.size() > 0 && lines[lines.size() - 1].isEmpty())
        lines.remove (lines.size() - 1);

    return lines;
}

class LoggerTest : public ::testing::Test
{
protected:
    // The clock is faked before any Start, so the header stamps and today's file name come out as
    // 9 Dec 2024 7:05:03.
    void SetUp() override
    {
        SetNow (2024, 12, 9, 7, 5, 3);
        DDBGLogger::SetClock (&FakeClock);
        DDBGLogger::SetStopwatchCounter (&FakeCounter);
    }

    void TearDown() override
    {
        // Deleting the instance first lets the shutdown banner be written while the fake clock is
        // still installed.
        DDBGLogger::Logger::deleteInstance();
        DDBGLogger::SetClock (nullptr);
        DDBGLogger::SetStopwatchCounter (nullptr);
    }

    // Uses EXPECT rather than ASSERT because gtest's ASSERT macros can only be used in functions
    // that return void. The revealer records archives instead of showing them.
    DDBGLogger::Logger& Start()
    {
        auto* logger = DDBGLogger::Logger::getInstance();
        EXPECT_NE (logger, nullptr);
        EXPECT_TRUE (logger->StartDebugLogFile (logFolder(), prefix));
        logger->SetArchiveRevealer ([this] (const juce::File& archive) { revealed.add (archive); });
        return *logger;
    }

    juce::File logFolder() const        { return scratch.Get().getChildFile ("Support Logs"); }
    // For example, LogFile ("9 Dec 2024", 2) is "<folder>/Calyra Support Log 9 Dec 2024_2.txt".
    juce::File LogFile (const juce::String& date, int part) const
    {
        return logFolder().getChildFile (prefix + date + "_" + juce::String (part) + ".txt");
    }

    ScratchFolder scratch;
    // Each archive passed to the revealer, in call order; it stays empty when an export is
    // cancelled or fails.
    juce::Array<juce::File> revealed;
};

//==============================================================================
TEST (LoggerFormat, TimeStampsAndDates)
{
    struct Case { int hours, minutes, seconds; const char* stamp24; const char* stamp12; };

    // The 24-hour stamp has no leading zero on the hour. In the 12-hour stamp, midnight shows as
    // 12:00:00am and noon as 12:00:59pm; 13:30:09 becomes 1:30:09pm.
    const Case cases[] = {
        { 7, 5, 3,    "9 Dec 2024 7:05:03",   "9 Dec 2024 7:05:03am" },
        { 0, 0, 0,    "9 Dec 2024 0:00:00",   "9 Dec 2024 12:00:00am" },
        { 12, 0, 59,  "9 Dec 2024 12:00:59",  "9 Dec 2024 12:00:59pm" },
        { 13, 30, 9,  "9 Dec 2024 13:30:09",  "9 Dec 2024 1:30:09pm" },
        { 23, 59, 59, "9 Dec 2024 23:59:59",  "9 Dec 2024 11:59:59pm" },
        { 11, 59, 59, "9 Dec 2024 11:59:59",  "9 Dec 2024 11:59:59am" },
    };

    for (const auto& c : cases)
    {
        // Month 11 is December, because juce::Time months are 0-based.
        const juce::Time time (2024, 11, 9, c.hours, c.minutes, c.seconds, 0, true);
        EXPECT_EQ (DDBGLogger::FormatTimeStamp (time), c.stamp24);
        EXPECT_EQ (DDBGLogger::FormatTimeStamp12 (time), c.stamp12);
    }

    const char* const months[] = { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };

    // Checks every month's three-letter name and a day written without a leading zero.
    for (int month = 0; month < 12; ++month)
        EXPECT_EQ (DDBGLogger::FormatDate (juce::Time (2031, month, 28, 10, 0, 0, 0, true)),
                   juce::String ("28 ") + months[month] + " 2031");
}

TEST (LoggerFormat, LineFeedsBecomeCrLf)
{
    // Only a lone LF gains a CR. An existing CR LF and a lone CR pass through unchanged, so "\n\r"
    // becomes "\r\n\r".
    const std::pair<const char*, const char*> cases[] = {
        { "a\nb",       "a\r\nb" },
        { "a\r\nb",     "a\r\nb" },
        { "a\rb",       "a\rb" },
        { "\n\n",       "\r\n\r\n" },
        { "\r\n\n",     "\r\n\r\n" },
        { "\n\r",       "\r\n\r" },
        { "no breaks",  "no breaks" },
        { "",           "" },
    };

    for (const auto& [input, expected] : cases)
        EXPECT_EQ (DDBGLogger::ToCrLf (input), expected) << juce::String (input).replace ("\n", "\\n").replace ("\r", "\\r");
}

//==============================================================================
TEST_F (LoggerTest, StartNamesTheFileAfterPrefixAndDateAndWritesTheHeader)
{
    Start();
    const auto file = LogFile ("9 Dec 2024", 1);
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_EQ (DDBGLogger::CurrentLogFile, file);
    EXPECT_TRUE (DDBGLogger::LoggingEnabled.load());

    const auto lines = LinesOf (file);
    const juce::String ts = "[9 Dec 2024 7:05:03] ";

    // A bare ts entry is a stamped line with an empty message. An empty string is a blank line
    // that carries no stamp.
    const juce::StringArray expectedStart {
        ts + "Appending to new support log file " + file.getFullPathName(),
        ts, "", "",
        ts + equals78,
        ts + "App name: : Calyra",
        ts + "App version : 1.0.7",
        ts + "App started at: 9 Dec 2024 7:05:03am",
        ts + "Build version : 24I27",
        ts, "",
        ts + "= System info: ===========================================================",
        ts + "OS:\t" + juce::SystemStats::getOperatingSystemName(),
        ts + "64bit:\tYES",
    };

    // The extra ten are the system-info labels checked one by one below.
    ASSERT_GE (lines.size(), expectedStart.size() + 10);

    for (int i = 0; i < expectedStart.size(); ++i)
        EXPECT_EQ (lines[i], expectedStart[i]) << "line " << i;

    // Only the label is checked, since the values depend on the machine the tests run on.
    const char* const systemLabels[] = { "User Lang:\t", "User Region:\t", "Display Lang:\t", "Device desc:\t",
                                         "Device Manuf.:\t", "CPU Vendor:\t", "CPU Model:\t", "CPU speed:\t",
                                         "Num CPUs:\t", "RAM Size MB:\t" };
    auto index = expectedStart.size();

    for (auto* label : systemLabels)
        EXPECT_TRUE (lines[index++].startsWith (ts + label)) << label;

    // After the loop, index is past "RAM Size MB", so index - 2 is the "Num CPUs" line, whose
    // value can be compared exactly.
    EXPECT_EQ (lines[index - 2], ts + "Num CPUs:\t" + juce::String (juce::SystemStats::getNumCpus()));
    EXPECT_EQ (lines[index++], ts + equals73);
    EXPECT_EQ (lines[index++], "");
    // The header ends with the 73-wide rule and one blank line, and nothing follows it.
    EXPECT_EQ (index, lines.size());
}

TEST_F (LoggerTest, LinesCarryTheTimeStampAndMessageNewlinesBecomeLinesOfTheirOwn)
{
    Start();
    SetNow (2024, 12, 9, 17, 45, 0);
    // The LF inside the message yields a second line with no stamp of its own: "a\r\nb".
    DDBG ("a\nb");
    DDBG (juce::String ("SharedData: ") + "value " + juce::String (42));

    const auto text = LogFile ("9 Dec 2024", 1).loadFileAsString();
    EXPECT_TRUE (text.endsWith ("[9 Dec 2024 17:45:00] a\r\nb\r\n[9 Dec 2024 17:45:00] SharedData: value 42\r\n"));
}

TEST_F (LoggerTest, NothingIsWrittenBeforeTheStartOrAfterTheShutdownBanner)
{
    EXPECT_FALSE (DDBGLogger::LoggingEnabled.load());
    auto built = false;
    // The lambda's side effect shows that DDBG does not evaluate its argument while logging is
    // off.
    DDBG ([&] { built = true; return juce::String ("early"); }());
    EXPECT_FALSE (built) << "the message is built only while logging is on";

    Start();
    const auto file = LogFile ("9 Dec 2024", 1);
    SetNow (2024, 12, 9, 19, 6, 0);
    // Writes the shutdown banner stamped with the time set just above, 19:06:00, shown in 12-hour
    // form as 7:06:00pm.
    DDBGLogger::Logger::deleteInstance();

    EXPECT_FALSE (DDBGLogger::LoggingEnabled.load());
    EXPECT_EQ (DDBGLogger::CurrentLogFile, juce::File());
    DDBG ("late");

    const auto lines = LinesOf (file);
    ASSERT_GE (lines.size(), 7);
    const juce::String ts = "[9 Dec 2024 19:06:00] ";
    // The expected tail of the file: a stamped empty line, two blank lines, the shutdown line, the
    // 78-wide rule, then three blank lines.
    const juce::StringArray expectedEnd { ts, "", "", ts + "App Shutdown at: 9 Dec 2024 7:06:00pm", ts + equals78, "", "", "" };
    const auto last = lines.size() - expectedEnd.size();

    for (int i = 0; i < expectedEnd.size(); ++i)
        EXPECT_EQ (lines[last + i], expectedEnd[i]) << "line " << i;

    EXPECT_FALSE (file.loadFileAsString().contains ("early"));
    EXPECT_FALSE (file.loadFileAsString().contains ("late"));
}

TEST_F (LoggerTest, StartIsRefusedForABlankPrefixAnUncreatableFolderOrASecondStart)
{
    auto* logger = DDBGLogger::Logger::getInstance();
    ASSERT_NE (logger, nullptr);

    // A prefix of blanks only is refused like an empty one, and the folder is not made.
    EXPECT_FALSE (logger->StartDebugLogFile (logFolder(), "   "));
    EXPECT_FALSE (logger->StartDebugLogFile (logFolder(), ""));
    EXPECT_FALSE (logFolder().exists()) << "a blank prefix is refused before the folder is made";

    // A path that is a plain file, or one below a plain file, cannot serve as the log folder.
    const auto aFile = scratch.Write ("plain file", "x");
    EXPECT_FALSE (logger->StartDebugLogFile (aFile, prefix));
    EXPECT_FALSE (logger->StartDebugLogFile (aFile.getChildFile ("below a file"), prefix));
    EXPECT_FALSE (DDBGLogger::LoggingEnabled.load());

    // Leading blanks of the prefix are dropped.
    ASSERT_TRUE (logger->StartDebugLogFile (logFolder(), "  " + prefix));
    EXPECT_TRUE (LogFile ("9 Dec 2024", 1).existsAsFile());

    // A second start is refused and logged as FATAL in the file that is already running. The other
    // folder is never created.
    EXPECT_FALSE (logger->StartDebugLogFile (scratch.Get().getChildFile ("elsewhere"), prefix));
    EXPECT_TRUE (LogFile ("9 Dec 2024", 1).loadFileAsString()
                     .endsWith ("] FATAL: Tried starting debug log, but was already started.\r\n"));
    EXPECT_FALSE (scratch.Get().getChildFile ("elsewhere").exists());
}

TEST_F (LoggerTest, ScopedStopwatchLogsTheElapsedMillisecondsWithTwoDecimals)
{
    Start();
    const auto file = LogFile ("9 Dec 2024", 1);

    // The elapsed time is printed with two decimals and rounded, so 1234.567 becomes 1234.57.
    const std::pair<double, const char*> cases[] = { { 12.5, "12.50" }, { 0.0, "0.00" }, { 1234.567, "1234.57" }, { 3.0, "3.00" } };

    for (const auto& [elapsed, text] : cases)
    {
        // The stopwatch reads the counter when it is constructed (1000) and again when it is
        // destroyed (1000 + elapsed). For example, 1012.5 yields "12.50".
        fakeCounterMs = 1000.0;
        {
            DDBGLogger::ScopedStopwatchLog stopwatch ("get_global_settings for device");
            fakeCounterMs = 1000.0 + elapsed;
        }
        EXPECT_TRUE (file.loadFileAsString().endsWith (juce::String ("] get_global_settings for device\tTime elapsed: ") + text + " ms\r\n"))
            << text;
    }
}

TEST_F (LoggerTest, ScopedStopwatchWritesNothingWhenLoggingIsOffAtEitherEnd)
{
    {
        // Started while logging is off and ended after Start: no line is written even though
        // logging is on at the end.
        DDBGLogger::ScopedStopwatchLog startedBeforeLogging ("before");
        Start();
    }

    const auto file = LogFile ("9 Dec 2024", 1);
    EXPECT_FALSE (file.loadFileAsString().contains ("Time elapsed"));

    {
        // Started while logging is on but ended after the shutdown: again no line is written.
        DDBGLogger::ScopedStopwatchLog endsAfterShutdown ("after");
        DDBGLogger::Logger::deleteInstance();
    }

    EXPECT_FALSE (file.loadFileAsString().contains ("Time elapsed"));
}

//==============================================================================
TEST_F (LoggerTest, APartOfTheFullSizeIsFollowedByTheNextPart)
{
    // 1500 KB is 1,536,000 bytes. A size of exactly that rolls over to part 2; one byte less does
    // not.
    constexpr juce::int64 fullSize = 1500 * 1024;

    struct Case { juce::int64 size; bool rolls; };
    const Case cases[] = { { fullSize - 1, false }, { fullSize, true }, { fullSize + 4000, true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.size);
        auto& logger = Start();
        const auto part1 = LogFile ("9 Dec 2024", 1);
        const auto part2 = LogFile ("9 Dec 2024", 2);

        {
            // juce::FileOutputStream writes after the existing contents. Padding by the difference
            // leaves the file exactly c.size bytes long.
            juce::FileOutputStream stream (part1);
            const auto padding = juce::String::repeatedString ("p", (int) (c.size - part1.getSize()));
            stream.write (padding.toRawUTF8(), padding.getNumBytesAsUTF8());
        }
        ASSERT_EQ (part1.getSize(), c.size);

        // Calling the timer callback directly runs the per-minute file check without waiting for
        // it.
        logger.timerCallback (DDBGLogger::Logger::openLogFileTimerId);
        DDBG ("after the check");

        EXPECT_EQ (part2.existsAsFile(), c.rolls);
        EXPECT_EQ (DDBGLogger::CurrentLogFile, c.rolls ? part2 : part1);

        if (c.rolls)
        {
            // The old part's last line names the new part. The new part begins with its own
            // "Appending" line, followed by the message.
            EXPECT_TRUE (part1.loadFileAsString().endsWith ("] Creating new support log file " + part2.getFullPathName() + "\r\n"));
            const auto lines = LinesOf (part2);
            ASSERT_EQ (lines.size(), 2);
            EXPECT_EQ (lines[0], "[9 Dec 2024 7:05:03] Appending to new support log file " + part2.getFullPathName());
            EXPECT_EQ (lines[1], "[9 Dec 2024 7:05:03] after the check");

            // The first part stays full, so the next run keeps the second.
            logger.OpenLogFile();
            EXPECT_EQ (DDBGLogger::CurrentLogFile, part2);
        }

        // Each case starts over with a fresh logger and an empty folder, so Start begins again at
        // part 1.
        DDBGLogger::Logger::deleteInstance();
        logFolder().deleteRecursively();
    }
}

TEST_F (LoggerTest, ANewDayStartsAtPartOneOfTheNewDate)
{
    // The day changes between the start and the check, and that alone starts a new file even
    // though the old one is far from full.
    SetNow (2024, 12, 31, 23, 59, 30);
    auto& logger = Start();
    const auto oldFile = LogFile ("31 Dec 2024", 1);
    ASSERT_EQ (DDBGLogger::CurrentLogFile, oldFile);

    SetNow (2025, 1, 1, 0, 0, 29);
    logger.timerCallback (DDBGLogger::Logger::openLogFileTimerId);
    DDBG ("first of the year");

    const auto newFile = LogFile ("1 Jan 2025", 1);
    EXPECT_EQ (DDBGLogger::CurrentLogFile, newFile);
    // The closing line in the old file already carries the new day's time.
    EXPECT_TRUE (oldFile.loadFileAsString().endsWith ("[1 Jan 2025 0:00:29] Creating new support log file " + newFile.getFullPathName() + "\r\n"));
    EXPECT_EQ (newFile.loadFileAsString(),
               "[1 Jan 2025 0:00:29] Appending to new support log file " + newFile.getFullPathName() + "\r\n"
               "[1 Jan 2025 0:00:29] first of the year\r\n");
}

TEST_F (LoggerTest, PurgeDeletesTheOldestLogFileOncePerRunAndLeavesOtherFilesAlone)
{
    // Eleven older log files of the logger's own naming besides the one the start creates.
    const auto base = juce::Time (2023, 0, 1, 12, 0, 0, 0, true);
    std::vector<juce::File> olderFiles;

    for (int i = 0; i < 11; ++i)
    {
        // Yields names such as "Calyra Support Log 8 Jan 2023_2.txt", with part numbers cycling
        // through 1 to 3.
        const auto file = logFolder().getChildFile (prefix + juce::String (i + 1) + " Jan 2023_" + juce::String (i % 3 + 1) + ".txt");
        ASSERT_TRUE (file.create().wasOk());
        // Listed in no particular order; the oldest is number 7, the next oldest number 3.
        const auto ageDays = i == 7 ? 400 : i == 3 ? 300 : 10 + i;
        ASSERT_TRUE (file.setLastModificationTime (base - juce::RelativeTime::days (ageDays)));
        olderFiles.push_back (file);
    }

    // Older still, but not the logger's: neither counted nor deleted.
    const auto ancient = base - juce::RelativeTime::days (5000);
    // Each name breaks the pattern in one way: no prefix, no date, an unknown month, a zero-padded
    // day, no part number, a two-digit year, another prefix, not a .txt file, or a file in a
    // subfolder. Being the oldest files present, any of them would be deleted first if it were
    // counted.
    const juce::StringArray foreignNames { "notes 1.txt", prefix + "notes.txt", prefix + "1 Foo 2023_1.txt",
                                           prefix + "01 Jan 2023_1.txt", prefix + "1 Jan 2023_.txt", prefix + "1 Jan 23_1.txt",
                                           "Other " + juce::String ("1 Jan 2023_1.txt"), "archive.zip", "old/" + prefix + "1 Jan 2000_1.txt" };
    juce::Array<juce::File> foreign;

    for (const auto& name : foreignNames)
    {
        const auto file = logFolder().getChildFile (name);
        ASSERT_TRUE (file.create().wasOk()) << name;
        file.setLastModificationTime (ancient);
        foreign.add (file);
    }

    auto& logger = Start();
    const auto current = LogFile ("9 Dec 2024", 1);

    // One deletion per check: the file with index 7 goes at the start, and index 3 survives until
    // the next check.
    EXPECT_FALSE (olderFiles[7].exists());
    EXPECT_TRUE (olderFiles[3].exists());
    auto text = current.loadFileAsString();
    // Twelve is the eleven older files plus the one Start created.
    EXPECT_TRUE (text.contains ("] SharedData: Support logs dir has 12 backup copies\r\n"));
    EXPECT_TRUE (text.contains ("] DDBGLogger: Removing oldest support log copy " + olderFiles[7].getFullPathName() + "\r\n"));

    logger.timerCallback (DDBGLogger::Logger::openLogFileTimerId);
    EXPECT_FALSE (olderFiles[3].exists());
    text = current.loadFileAsString();
    EXPECT_TRUE (text.contains ("] SharedData: Support logs dir has 11 backup copies\r\n"));

    // Ten left: nothing more goes.
    logger.OpenLogFile();
    // At ten files, neither a count line nor a deletion follows.
    EXPECT_EQ (current.loadFileAsString().indexOf ("has 10 backup copies"), -1);

    for (const auto& file : foreign)
        EXPECT_TRUE (file.existsAsFile()) << file.getFullPathName();

    EXPECT_TRUE (current.existsAsFile());
}

TEST_F (LoggerTest, AmongLogFilesOfEqualTimeThePurgeTakesTheOneListedLast)
{
    const auto oldest = juce::Time (2020, 5, 1, 8, 0, 0, 0, true);
    const auto newer = juce::Time (2023, 0, 1, 12, 0, 0, 0, true);

    for (int i = 0; i < 11; ++i)
    {
        const auto file = logFolder().getChildFile (prefix + juce::String (i + 1) + " Mar 2023_1.txt");
        ASSERT_TRUE (file.create().wasOk());
        ASSERT_TRUE (file.setLastModificationTime (i < 3 ? oldest : newer + juce::RelativeTime::days (i)));
    }

    // The files of the oldest time in the order the folder lists them.
    const auto oldestInListingOrder = [this, oldest] {
        juce::Array<juce::File> tied;

        for (const auto& file : logFolder().findChildFiles (juce::File::findFiles, false, "*.txt"))
            if (file.getLastModificationTime() == oldest)
                tied.add (file);

        return tied;
    };

    const auto tied = oldestInListingOrder();
    ASSERT_EQ (tied.size(), 3);

    auto& logger = Start();
    // Of the three files tied at the oldest time, the last one in listing order is removed.
    EXPECT_FALSE (tied[2].exists());
    EXPECT_TRUE (tied[0].exists());
    EXPECT_TRUE (tied[1].exists());

    const auto stillTied = oldestInListingOrder();
    ASSERT_EQ (stillTied.size(), 2);
    logger.timerCallback (DDBGLogger::Logger::openLogFileTimerId);
    // After one removal, the later-listed of the two remaining tied files goes at the next check.
    EXPECT_FALSE (stillTied[1].exists());
    EXPECT_TRUE (stillTied[0].exists());
}

TEST_F (LoggerTest, TheFileCheckRunsEveryMinute)
{
    auto& logger = Start();
    // The timer is queried under id 60000; its interval is 60000 ms, which is one minute.
    EXPECT_TRUE (logger.isTimerRunning (60000));
    EXPECT_EQ (logger.getTimerInterval (60000), 60000);
}

TEST_F (LoggerTest, LinesFromEightThreadsAreAllWrittenWhole)
{
    Start();
    const auto file = LogFile ("9 Dec 2024", 1);
    // Counted first so the threads' lines can be located after the header.
    const auto headerLines = LinesOf (file).size();

    constexpr int numThreads = 8;
    constexpr int linesPerThread = 1000;
    // Long lines give interleaved writes more room to split a line, if lines were not written
    // whole.
    const auto padding = juce::String::repeatedString ("x", 150);

    std::vector<std::thread> threads;
    // All threads spin on this flag, so their writes start together.
    std::atomic<bool> go { false };

    for (int t = 0; t < numThreads; ++t)
        threads.emplace_back ([&, t]
        {
            while (! go.load())
                std::this_thread::yield();

            for (int i = 0; i < linesPerThread; ++i)
                DDBG ("T" + juce::String (t) + " L" + juce::String (i) + " " + padding + "\nsecond row of T" + juce::String (t));
        });

    go = true;

    for (auto& thread : threads)
        thread.join();

    const auto lines = LinesOf (file);
    // With these counts, that is the header plus 8 × 1000 × 2 = 16,000 lines.
    ASSERT_EQ (lines.size(), headerLines + numThreads * linesPerThread * 2);

    const std::regex first (R"(\[9 Dec 2024 7:05:03\] T([0-7]) L([0-9]+) x{150})");
    const std::regex second (R"(second row of T([0-7]))");
    // Threads may interleave with each other, but each thread's lines must appear in its own order
    // 0 to 999.
    std::vector<int> nextIndex (numThreads, 0);

    for (int i = headerLines; i < lines.size(); i += 2)
    {
        std::smatch match, secondMatch;
        const auto line = lines[i].toStdString();
        const auto next = lines[i + 1].toStdString();
        ASSERT_TRUE (std::regex_match (line, match, first)) << line;
        ASSERT_TRUE (std::regex_match (next, secondMatch, second)) << next;

        const auto thread = std::stoi (match[1]);
        EXPECT_EQ (std::stoi (secondMatch[1]), thread);
        EXPECT_EQ (std::stoi (match[2]), nextIndex[(size_t) thread]++) << "order of thread " << thread;
    }

    for (auto count : nextIndex)
        EXPECT_EQ (count, linesPerThread);
}

//==============================================================================
class LoggerExportTest : public LoggerTest
{
protected:
    // The chooser records the proposed file and returns target. An empty target acts as a cancel.
    DDBGLogger::Logger& StartWithChooser (juce::File target)
    {
        auto& logger = Start();
        logger.SetExportTargetChooser ([this, target] (const juce::File& proposed)
        {
            proposedFiles.add (proposed);
            return target;
        });
        return logger;
    }

    juce::File exportFolder() const   { return scratch.Get().getChildFile ("export"); }

    juce::Array<juce::File> proposedFiles;
};

TEST_F (LoggerExportTest, TheArchiveHoldsEveryLogFileUnderItsPlainName)
{
    const auto yesterday = logFolder().getChildFile (prefix + "8 Dec 2024_1.txt");
    ASSERT_TRUE (yesterday.create().wasOk());
    ASSERT_TRUE (yesterday.replaceWithText ("[8 Dec 2024 9:00:00] yesterday\r\n"));
    // A known modification time, checked against the zip entry's stored time.
    const auto yesterdayTime = juce::Time (2024, 11, 8, 18, 30, 47, 0, true);
    ASSERT_TRUE (yesterday.setLastModificationTime (yesterdayTime));

    // Neither this file nor the nested one follows the logger's naming at the top level, so
    // neither goes into the archive.
    const auto other = logFolder().getChildFile ("other.txt");
    ASSERT_TRUE (other.create().wasOk());
    const auto nested = logFolder().getChildFile ("old/" + prefix + "1 Jan 2020_1.txt");
    ASSERT_TRUE (nested.create().wasOk());

    ASSERT_TRUE (exportFolder().createDirectory().wasOk());
    const auto target = exportFolder().getChildFile ("support.zip");
    // An existing archive at the target, which the export replaces.
    ASSERT_TRUE (target.replaceWithText ("an older archive"));

    auto& logger = StartWithChooser (target);
    const auto today = LogFile ("9 Dec 2024", 1);
    logger.ExportSupportLogs();

    ASSERT_EQ (proposedFiles.size(), 1);
    // The proposal is on the desktop and named after the prefix and today's date, with spaces
    // turned into underscores.
    EXPECT_EQ (proposedFiles[0], juce::File::getSpecialLocation (juce::File::userDesktopDirectory)
                                     .getChildFile ("Calyra_Support_Log_9_Dec_2024.zip"));
    ASSERT_EQ (revealed.size(), 1);
    EXPECT_EQ (revealed[0], target);

    juce::ZipFile zip (target);
    ASSERT_EQ (zip.getNumEntries(), 2);
    std::map<juce::String, juce::String> contents;

    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        const auto* entry = zip.getEntry (i);
        std::unique_ptr<juce::InputStream> stream (zip.createStreamForEntry (i));
        ASSERT_NE (stream, nullptr);
        contents[entry->filename] = stream->readEntireStreamAsString();

        if (entry->filename == yesterday.getFileName())
        {
            // Zip entries store times in two-second steps, hence the two-second tolerance.
            EXPECT_LE (std::abs ((entry->fileTime - yesterdayTime).inSeconds()), 2.0) << "zip times have two-second steps";
        }
    }

    EXPECT_EQ (contents[yesterday.getFileName()], "[8 Dec 2024 9:00:00] yesterday\r\n");
    EXPECT_EQ (contents[today.getFileName()], today.loadFileAsString());
    // Only support.zip remains in the export folder.
    EXPECT_EQ (exportFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1) << "no temporary file left";
}

TEST_F (LoggerExportTest, ACancelWritesNothingAndNoMatchingFileShowsNoDialog)
{
    // An empty target counts as a cancel: nothing is revealed and the export folder is never made.
    auto& logger = StartWithChooser ({});
    logger.ExportSupportLogs();
    EXPECT_EQ (proposedFiles.size(), 1) << "the running log is there to export";
    EXPECT_TRUE (revealed.isEmpty());
    EXPECT_EQ (exportFolder().exists(), false);

    // Another prefix finds no file of its own in the folder.
    DDBGLogger::Logger::deleteInstance();
    auto* second = DDBGLogger::Logger::getInstance();
    // This logger uses its own prefix and deletes its current file, leaving no matching file. The
    // chooser is then never asked, so the count stays at 1.
    ASSERT_TRUE (second->StartDebugLogFile (scratch.Get().getChildFile ("empty"), "Other "));
    second->GetLogFileName (1).deleteFile();
    second->SetExportTargetChooser ([this] (const juce::File& proposed) { proposedFiles.add (proposed); return juce::File(); });
    second->ExportSupportLogs();
    EXPECT_EQ (proposedFiles.size(), 1);

    // A logger that never started has no folder to export.
    DDBGLogger::Logger::deleteInstance();
    auto* idle = DDBGLogger::Logger::getInstance();
    idle->SetExportTargetChooser ([this] (const juce::File& proposed) { proposedFiles.add (proposed); return juce::File(); });
    // A logger that was never started does not ask the chooser either.
    idle->ExportSupportLogs();
    EXPECT_EQ (proposedFiles.size(), 1);
}

TEST_F (LoggerExportTest, AFailedWriteKeepsTheTargetRevealsNothingAndLogsAnError)
{
    // Target in a folder that does not exist: nothing can be written beside it.
    const auto unreachable = exportFolder().getChildFile ("missing/support.zip");
    auto& logger = StartWithChooser (unreachable);
    logger.ExportSupportLogs();

    EXPECT_TRUE (revealed.isEmpty());
    EXPECT_FALSE (unreachable.exists());
    const auto log = LogFile ("9 Dec 2024", 1);
    EXPECT_TRUE (log.loadFileAsString().contains ("] DDBGLogger: ERROR: Cannot create the support logs archive " + unreachable.getFullPathName()));

    // A target that cannot be replaced stays as it was, with no temporary file beside it.
    const auto occupied = exportFolder().getChildFile ("taken.zip");
    // A folder occupies the target name, and its contents survive the failed replace.
    ASSERT_TRUE (occupied.getChildFile ("keep.txt").create().wasOk());
    logger.SetExportTargetChooser ([occupied] (const juce::File&) { return occupied; });
    logger.ExportSupportLogs();

    EXPECT_TRUE (revealed.isEmpty());
    EXPECT_TRUE (occupied.getChildFile ("keep.txt").existsAsFile());
    EXPECT_TRUE (log.loadFileAsString().contains ("] DDBGLogger: ERROR: Cannot replace the support logs archive " + occupied.getFullPathName()));
    // The one entry left is the "taken.zip" folder; "missing" was never created either.
    EXPECT_EQ (exportFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}

} // namespace
