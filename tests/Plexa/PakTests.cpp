/*
 * Tests writing and reading resource packs. CreatePak packs a folder into a file. ParseIndex reads
 * a header and directory from memory and lists problems. A Pak opened on a file gives the same
 * index and hands out entry streams through OpenEntry. Expected bytes are built with PackBuilder:
 * a 6-byte magic and a 32-bit version, then for version 3 a 64-bit entry count and a 64-bit table
 * size, 26 bytes in all. Each entry has a name field of its length plus one, then a 64-bit offset
 * and a 64-bit size. Damaged packs must keep their sound entries and list what was refused.
 * Streams must read on their own, across threads, and after the pack is released.
 */
#include "JuceTestSupport.h"
#include "PackBuilder.h"
#include "Pak.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <set>
#include <thread>

using Corvane::Plexa::Pak;
using calyra::testing::PackBuilder;
using calyra::testing::PackEntry;
using calyra::testing::ScratchFolder;

namespace
{
// Largest signed 64-bit value, used in the hostile cases where an offset, or an offset plus a
// size, would overflow a 64-bit sum.
constexpr auto int64Max = std::numeric_limits<juce::int64>::max();

std::string ReadAll (juce::InputStream& stream)
{
    // Reads from the stream's current position to its end, so after setPosition only the remaining
    // bytes come back.
    return stream.readEntireStreamAsString().toStdString();
}

std::string ReadEntry (const Pak& pak, const juce::String& name)
{
    auto stream = pak.OpenEntry (name);
    // A missing entry gives the text <null>, which no real entry data in these tests can equal,
    // and a null stream is never dereferenced.
    return stream != nullptr ? ReadAll (*stream) : std::string ("<null>");
}

std::set<std::string> Names (const Pak::Index& index)
{
    // A sorted set, so two indexes compare equal whatever order they keep their entries in.
    std::set<std::string> names;

    for (const auto& entry : index)
        names.insert (entry.first);

    return names;
}

juce::MemoryBlock FileBytes (const juce::File& file)
{
    juce::MemoryBlock bytes;
    EXPECT_TRUE (file.loadFileAsData (bytes));
    return bytes;
}

Pak::Ptr OpenPack (const ScratchFolder& scratch, const juce::MemoryBlock& bytes)
{
    // Every call writes to the same name, test.pak, in the scratch folder, replacing whatever an
    // earlier call wrote there.
    return new Pak (scratch.Write ("test.pak", bytes));
}

// Four bytes for a and two for b. With one-character names each directory entry is 1 + 1 + 16 = 18
// bytes, so the table is 36 bytes and a version 3 file is 26 + 36 + 6 = 68 bytes long.
const std::vector<PackEntry> twoEntries { { "a", "AAAA" }, { "b", "BB" } };
} // namespace

//==============================================================================
TEST (PakWriter, OneFileGivesTheExactBytes)
{
    ScratchFolder source, out;
    source.Write ("a.png", "PNG!");
    const auto target = out.Get().getChildFile ("one.pak");

    // The two-argument form, with no progress value.
    ASSERT_TRUE (Pak::CreatePak (source.Get(), target).wasOk());

    // Header, one entry of (5 + 1) + 16 bytes, then the data at 26 + 22 = 48.
    const auto expected = PackBuilder()
                              .Text ("CVNPAK").Int32 (3).Int64 (1).Int64 (22)
                              .Name ("a.png").Int64 (48).Int64 (4)
                              .Text ("PNG!")
                              .Get();
    // Comparing the whole file fixes every byte, including that nothing follows the four data
    // bytes.
    EXPECT_EQ (FileBytes (target), expected);
}

TEST (PakWriter, TwoFilesInASubfolderRoundTrip)
{
    ScratchFolder source, out;
    source.Write ("a.png", "first file");
    source.Write ("sub/b.xml", "<second/>");
    const auto target = out.Get().getChildFile ("two.pak");

    // Starts at -1 so the test can see that CreatePak wrote it; a completed write must leave
    // exactly 1.0.
    double progress = -1.0;
    ASSERT_TRUE (Pak::CreatePak (source.Get(), target, progress).wasOk());
    EXPECT_EQ (progress, 1.0);

    // ParseIndex works only on the bytes it is given and returns the version, the index and a list
    // of problems, which are joined into the failure message.
    const auto report = Pak::ParseIndex (FileBytes (target).getData(), FileBytes (target).getSize());
    EXPECT_TRUE (report.IsIntact()) << report.problems.joinIntoString ("; ");
    EXPECT_EQ (report.version, 3);
    ASSERT_EQ (report.index.size(), 2u);

    // N = 2, T = (5 + 17) + (9 + 17) = 48: the data starts at 74 in directory order.
    const auto bytes = FileBytes (target);
    juce::MemoryInputStream header (bytes, false);
    // Skips the 6-byte magic and the 4-byte version to reach the 64-bit count and table size.
    header.setPosition (10);
    EXPECT_EQ (header.readInt64(), 2);
    EXPECT_EQ (header.readInt64(), 48);

    const auto a = report.index.at ("a.png");
    const auto b = report.index.at ("sub/b.xml");
    // The order of the two data blocks is not fixed, only that they are packed back to back.
    // Whichever comes first starts at 74, and the other starts its size later: at 84 if a (10
    // bytes) is first, at 83 if b (9 bytes) is.
    EXPECT_EQ (std::min (a.offset, b.offset), 74);
    EXPECT_EQ (std::max (a.offset, b.offset), 74 + (a.offset < b.offset ? a.size : b.size));

    // Reading through a Pak opened on the file, not through the parsed buffer, checks the offsets
    // against the real file.
    Pak::Ptr pak (new Pak (target));
    EXPECT_EQ (ReadEntry (*pak, "a.png"), "first file");
    EXPECT_EQ (ReadEntry (*pak, "sub/b.xml"), "<second/>");
}

TEST (PakWriter, EmptyFolderGivesA26BytePack)
{
    ScratchFolder source, out;
    const auto target = out.Get().getChildFile ("empty.pak");

    ASSERT_TRUE (Pak::CreatePak (source.Get(), target).wasOk());
    // With no files the count and the table size are both 0, and the file ends with the 26-byte
    // header.
    EXPECT_EQ (FileBytes (target), PackBuilder().Text ("CVNPAK").Int32 (3).Int64 (0).Int64 (0).Get());

    Pak::Ptr pak (new Pak (target));
    EXPECT_TRUE (pak->GetIndex().empty());
    // An empty pack is valid, so no problems are reported.
    EXPECT_TRUE (pak->GetProblems().isEmpty());
}

TEST (PakWriter, LeavesOutHiddenFilesAndATargetInsideTheFolder)
{
    ScratchFolder source;
    source.Write ("shown.txt", "x");
    source.Write (".hidden", "y");
    // The target lies inside the source folder and already holds a file that is not a pack.
    const auto target = source.Get().getChildFile ("self.pak");
    target.replaceWithText ("an older pack");

    ASSERT_TRUE (Pak::CreatePak (source.Get(), target).wasOk());
    // The second run finds a real pack named self.pak in the folder. It must still leave it out,
    // along with the dot file, so a pack never contains itself.
    ASSERT_TRUE (Pak::CreatePak (source.Get(), target).wasOk());

    Pak::Ptr pak (new Pak (target));
    EXPECT_EQ (Names (pak->GetIndex()), (std::set<std::string> { "shown.txt" }));
}

TEST (PakWriter, FailureIsReportedAndKeepsTheOldPack)
{
    ScratchFolder source, out;
    const auto target = out.Get().getChildFile ("kept.pak");
    target.replaceWithText ("the old pack");

    // A missing source folder.
    auto result = Pak::CreatePak (source.Get().getChildFile ("missing"), target);
    // The error message names the missing path, and the old target file is left untouched.
    EXPECT_TRUE (result.failed());
    EXPECT_TRUE (result.getErrorMessage().contains ("missing"));
    EXPECT_EQ (target.loadFileAsString(), "the old pack");

    // A file whose length differs from what was listed: the kernel reports 0 bytes for
    // /proc/self/status, but reading it gives text.
    source.Write ("fine.txt", "fine");
    ASSERT_TRUE (juce::File ("/proc/self/status").createSymbolicLink (source.Get().getChildFile ("status"), false));
    double progress = 0.0;
    result = Pak::CreatePak (source.Get(), target, progress);
    EXPECT_TRUE (result.failed());
    // Either wording is accepted, and the message is printed when neither appears.
    EXPECT_TRUE (result.getErrorMessage().contains ("changed") || result.getErrorMessage().contains ("longer"))
        << result.getErrorMessage();
    // Progress stops below 1.0 when the write fails partway.
    EXPECT_LT (progress, 1.0);
    EXPECT_EQ (target.loadFileAsString(), "the old pack");
    // Only kept.pak remains in the output folder, so the failed write left no temporary file
    // behind.
    EXPECT_EQ (out.Get().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1) << "temporary file left";

    // Once the folder is sound again the target is replaced.
    source.Get().getChildFile ("status").deleteFile();
    // With the link gone, the same call succeeds and replaces the old text.
    ASSERT_TRUE (Pak::CreatePak (source.Get(), target).wasOk());
    Pak::Ptr pak (new Pak (target));
    EXPECT_EQ (ReadEntry (*pak, "fine.txt"), "fine");
}

//==============================================================================
TEST (PakReader, Version2ReadsToTheSameIndexAsVersion3)
{
    // The entry named none has no data: a zero-size entry that must still read back as an empty
    // string.
    const std::vector<PackEntry> entries { { "a.png", "first" }, { "sub/b.xml", "second!" }, { "none", "" } };
    const auto v3 = PackBuilder::V3 (entries).Get();
    // V2 differs only in its header: a 32-bit count and no table size. Its directory therefore
    // starts at 14 rather than 26, and every data offset is 12 smaller.
    const auto v2 = PackBuilder::V2 (entries).Get();

    const auto report3 = Pak::ParseIndex (v3.getData(), v3.getSize());
    const auto report2 = Pak::ParseIndex (v2.getData(), v2.getSize());
    EXPECT_TRUE (report3.IsIntact()) << report3.problems.joinIntoString ("; ");
    EXPECT_TRUE (report2.IsIntact()) << report2.problems.joinIntoString ("; ");
    // ParseIndex reports the version it read, 2 here, while the names match those of version 3.
    EXPECT_EQ (report2.version, 2);
    EXPECT_EQ (Names (report2.index), Names (report3.index));

    // The same names with the same data, each at the offset of its own file's layout.
    ScratchFolder scratch;
    Pak::Ptr pak2 (new Pak (scratch.Write ("v2.pak", v2)));
    Pak::Ptr pak3 (new Pak (scratch.Write ("v3.pak", v3)));

    for (const auto& entry : entries)
    {
        EXPECT_EQ (ReadEntry (*pak2, entry.name), entry.data);
        EXPECT_EQ (ReadEntry (*pak3, entry.name), entry.data);
        // Sizes agree across versions; offsets are not compared because the two headers differ in
        // length.
        EXPECT_EQ (report2.index.at (entry.name).size, report3.index.at (entry.name).size);
    }
}

TEST (PakReader, NamesAreExactLaterDuplicatesWinAndMinusOneHasNoData)
{
    // Four entries with one-letter names take 4 x 18 = 72 bytes of table, so the data starts at 26
    // + 72 = 98.
    auto pack = PackBuilder().Text ("CVNPAK").Int32 (3).Int64 (4).Int64 (4 * 18);
    const juce::int64 data = 26 + 4 * 18;
    // Entries may overlap. The first x covers old at 98, the second x covers new at 101, and A
    // takes the single byte o at 98. n has offset -1 and no data.
    pack.Name ("x").Int64 (data).Int64 (3)
        .Name ("x").Int64 (data + 3).Int64 (3)
        .Name ("A").Int64 (data).Int64 (1)
        .Name ("n").Int64 (-1).Int64 (0)
        .Text ("oldnew");

    ScratchFolder scratch;
    const auto pak = OpenPack (scratch, pack.Get());
    // Overlapping entries, a repeated name and an offset of -1 are all accepted without a problem.
    EXPECT_TRUE (pak->GetProblems().isEmpty()) << pak->GetProblems().joinIntoString ("; ");
    // The later of the two x entries replaces the earlier one.
    EXPECT_EQ (ReadEntry (*pak, "x"), "new");
    EXPECT_EQ (ReadEntry (*pak, "A"), "o");
    // Lookups are exact: a differs from A, and X differs from x.
    EXPECT_EQ (pak->OpenEntry ("a"), nullptr);
    EXPECT_EQ (pak->OpenEntry ("X"), nullptr);
    // The -1 entry stays in the index, but OpenEntry gives no stream for it.
    EXPECT_EQ (pak->GetIndex().count ("n"), 1u);
    EXPECT_EQ (pak->OpenEntry ("n"), nullptr);
    EXPECT_EQ (pak->OpenEntry (""), nullptr);
}

TEST (PakReader, AMissingOrForeignFileGivesAnEmptyIndex)
{
    ScratchFolder scratch;
    // A file that does not exist gives an empty index, version -1 and at least one problem, rather
    // than throwing or aborting.
    Pak::Ptr missing (new Pak (scratch.Get().getChildFile ("nothing.pak")));
    EXPECT_TRUE (missing->GetIndex().empty());
    EXPECT_EQ (missing->OpenEntry ("a"), nullptr);
    EXPECT_EQ (missing->ReadVersion(), -1);
    EXPECT_FALSE (missing->GetProblems().isEmpty());

    const auto pak = OpenPack (scratch, PackBuilder::V3 (twoEntries).Get());
    // ReadVersion and ReadIndexV3 can be called directly. ReadIndexV3 fills the given index with
    // the same entries the constructor found.
    EXPECT_EQ (pak->ReadVersion(), 3);
    Pak::Index index;
    EXPECT_TRUE (pak->ReadIndexV3 (index));
    EXPECT_EQ (index, pak->GetIndex());
}

//==============================================================================
// Hostile packs: every count, size and offset from the file is checked before use. Each case
// must give the sound entries it holds, a report of what was wrong, and null for the rest.
struct HostileCase
{
    // Label shown through SCOPED_TRACE when a case fails.
    const char* what;
    juce::MemoryBlock bytes;
    std::map<std::string, std::string> kept;   // name to data
};

std::vector<HostileCase> HostileCases()
{
    // Layout gives each entry its offset, packing the data right after the header and the table.
    auto laidOut = twoEntries;
    PackBuilder::Layout (laidOut, 26 + PackBuilder::TableSize (laidOut));
    // A version 3 header whose count and table size are chosen freely, so they can disagree with
    // what follows them.
    const auto header = [] (juce::int64 count, juce::int64 tableSize)
    {
        return PackBuilder().Text ("CVNPAK").Int32 (3).Int64 (count).Int64 (tableSize);
    };
    // A sound pack with only b's offset and size replaced. The table stays 36 bytes because an
    // entry's length in the table does not depend on those values.
    const auto withB = [&] (juce::int64 offset, juce::int64 size)
    {
        auto entries = laidOut;
        entries[1].offset = offset;
        entries[1].size = size;
        return header (2, 36).Table (entries).Data (entries).Get();
    };

    auto v2Entries = twoEntries;
    // The version 2 directory starts at 14, after the magic, the version and the 32-bit count.
    PackBuilder::Layout (v2Entries, 14 + PackBuilder::TableSize (v2Entries));

    // 68 bytes. The bad offsets below are measured against it: 78 is past the end, and 67 plus 2
    // ends one byte beyond it.
    const juce::int64 fileLength = 26 + 36 + 6;
    const std::map<std::string, std::string> both { { "a", "AAAA" }, { "b", "BB" } }, onlyA { { "a", "AAAA" } }, none;

    // Cut tables: the first entry is complete and its data (the magic) lies inside what is left.
    const std::string longName (40, 'n');
    // The first entry of a cut table points at offset 0 with size 6, which is the magic itself, so
    // it stays readable however much of the table is lost.
    const std::map<std::string, std::string> magicOnly { { longName, "CVNPAK" } };
    const auto cutV3 = [&] (const std::string& secondName, size_t keep)
    {
        // The cut keeps the header, the 41-byte name field and 16 bytes of the first entry, then
        // keep bytes of the second entry.
        return header (2, 2 * 17 + juce::int64 (longName.size() + secondName.size()))
            .Name (longName).Int64 (0).Int64 (6).Name (secondName).Int64 (0).Int64 (1)
            .Truncate (26 + longName.size() + 17 + keep).Get();
    };
    const auto cutV2 = [&] (size_t keep)
    {
        return PackBuilder().Text ("CVNPAK").Int32 (2).Int32 (2)
            .Name (longName).Int64 (0).Int64 (6).Name ("b").Int64 (0).Int64 (1)
            .Truncate (14 + longName.size() + 17 + keep).Get();
    };

    // Counts or table sizes that are too large still give the entries actually present, while
    // negative ones give nothing. A bad offset or size costs only the entry that holds it.
    return {
        { "offset past the end", withB (fileLength + 10, 2), onlyA },
        { "data running past the end", withB (fileLength - 1, 2), onlyA },
        { "negative size", withB (26 + 36 + 4, -1), onlyA },
        { "negative offset", withB (-5, 2), onlyA },
        { "offset plus size overflows", withB (30, int64Max), onlyA },
        { "offset at the largest value", withB (int64Max, 1), onlyA },
        { "table size 2^62", header (2, juce::int64 (1) << 62).Table (laidOut).Data (laidOut).Get(), both },
        { "negative table size", header (2, -36).Table (laidOut).Data (laidOut).Get(), none },
        { "entry count 2^40", header (juce::int64 (1) << 40, 36).Table (laidOut).Data (laidOut).Get(), both },
        { "negative entry count", header (-1, 36).Table (laidOut).Data (laidOut).Get(), none },
        { "table cut inside the second name", cutV3 (std::string (30, 'b'), 10), magicOnly },
        { "table cut inside the second offset", cutV3 ("b", 2 + 5), magicOnly },
        { "table cut after its header", PackBuilder::V3 (twoEntries).Truncate (26).Get(), none },
        { "header cut short", PackBuilder::V3 (twoEntries).Truncate (20).Get(), none },
        { "wrong magic", PackBuilder().Text ("CVNPAX").Int32 (3).Int64 (0).Int64 (0).Get(), none },
        { "unknown version", PackBuilder().Text ("CVNPAK").Int32 (4).Int64 (0).Int64 (0).Get(), none },
        { "empty file", juce::MemoryBlock(), none },
        { "version 2 with 2^31 - 1 entries", PackBuilder().Text ("CVNPAK").Int32 (2).Int32 (0x7fffffff).Table (v2Entries).Data (v2Entries).Get(), both },
        { "version 2 with a negative count", PackBuilder().Text ("CVNPAK").Int32 (2).Int32 (-2).Table (v2Entries).Data (v2Entries).Get(), none },
        { "version 2 cut inside the second entry", cutV2 (4), magicOnly },
        { "version 2 cut inside the count", PackBuilder::V2 (twoEntries).Truncate (12).Get(), none },
    };
}

TEST (PakReader, HostilePacksKeepOnlySoundEntries)
{
    ScratchFolder scratch;

    for (const auto& test : HostileCases())
    {
        SCOPED_TRACE (test.what);

        std::set<std::string> keptNames;

        for (const auto& entry : test.kept)
            keptNames.insert (entry.first);

        // Each case is checked twice: parsing the bytes in memory and opening them as a file must
        // give the same names.
        const auto report = Pak::ParseIndex (test.bytes.getData(), test.bytes.getSize());
        EXPECT_EQ (Names (report.index), keptNames);
        // Every case is damaged, so none may count as intact, and each must leave at least one
        // problem.
        EXPECT_FALSE (report.IsIntact());
        EXPECT_FALSE (report.problems.isEmpty());

        const auto pak = OpenPack (scratch, test.bytes);
        EXPECT_EQ (Names (pak->GetIndex()), keptNames);

        for (const auto& [name, data] : test.kept)
            EXPECT_EQ (ReadEntry (*pak, name), data) << name;

        // When b was refused, asking for it must give no stream.
        if (test.kept.count ("b") == 0)
        {
            EXPECT_EQ (pak->OpenEntry ("b"), nullptr);
        }
    }
}

TEST (PakReader, ProblemsSayWhatIsWrong)
{
    // Count 2^40 and table size 2^62 with nothing after the header. The problems must quote both
    // numbers in decimal.
    const auto bytes = PackBuilder().Text ("CVNPAK").Int32 (3).Int64 (juce::int64 (1) << 40).Int64 (juce::int64 (1) << 62).Get();
    const auto report = Pak::ParseIndex (bytes.getData(), bytes.getSize());
    const auto text = report.problems.joinIntoString ("\n");
    EXPECT_TRUE (text.contains ("table size 4611686018427387904")) << text;
    EXPECT_TRUE (text.contains ("entry count 1099511627776")) << text;

    // A refused entry's name that is not UTF-8 is shown byte by byte.
    const auto badName = PackBuilder().Text ("CVNPAK").Int32 (2).Int32 (1).Name ("a.\xf0").Int64 (0).Int64 (-1).Get();
    // A version 2 pack with one entry whose name ends in the byte 0xf0 and whose size is -1.
    const auto named = Pak::ParseIndex (badName.getData(), badName.getSize());
    ASSERT_EQ (named.problems.size(), 1);
    // Exactly one problem, with the invalid byte written out as the four characters \xf0.
    EXPECT_EQ (named.problems[0], "entry \"a.\\xf0\" refused: negative size -1");
}

//==============================================================================
TEST (PakEntryStreams, InterleavedStreamsEachReadTheirOwnBytes)
{
    ScratchFolder scratch;
    // Two 10-byte entries in one file, each opened as its own stream.
    const auto pak = OpenPack (scratch, PackBuilder::V3 ({ { "a", "0123456789" }, { "b", "abcdefghij" } }).Get());

    auto a = pak->OpenEntry ("a");
    auto b = pak->OpenEntry ("b");
    ASSERT_NE (a, nullptr);
    ASSERT_NE (b, nullptr);

    std::string fromA, fromB;

    // Reads alternate between the streams two bytes at a time, and each must continue from its own
    // position.
    for (int i = 0; i < 5; ++i)
    {
        char two[2];
        ASSERT_EQ (a->read (two, 2), 2);
        fromA.append (two, 2);
        ASSERT_EQ (b->read (two, 2), 2);
        fromB.append (two, 2);
    }

    EXPECT_EQ (fromA, "0123456789");
    EXPECT_EQ (fromB, "abcdefghij");
    EXPECT_TRUE (a->isExhausted());
    // At the end of the entry a read returns 0, not bytes of the next entry.
    EXPECT_EQ (a->read (fromA.data(), 1), 0);

    // Positions are the stream's own, clamped to the entry.
    EXPECT_TRUE (a->setPosition (7));
    EXPECT_EQ (ReadAll (*a), "789");
    // Seeking past the end succeeds, but the position stops at the entry's 10 bytes, and the
    // length is the entry's, not the file's.
    EXPECT_TRUE (b->setPosition (100));
    EXPECT_EQ (b->getPosition(), 10);
    EXPECT_EQ (b->getTotalLength(), 10);
}

TEST (PakEntryStreams, AStreamOutlivesItsPackAndThreadsReadTogether)
{
    ScratchFolder scratch;
    std::vector<PackEntry> entries;

    for (int i = 0; i < 8; ++i)
        entries.push_back ({ "entry" + std::to_string (i), std::string (50000, static_cast<char> ('a' + i)) });

    auto pak = OpenPack (scratch, PackBuilder::V3 (entries).Get());
    // Opened before the threads start, and read only after the test has released the pack.
    auto kept = pak->OpenEntry ("entry3");
    std::vector<std::string> results (entries.size());
    std::vector<std::thread> readers;

    // Each thread opens and reads its own entry five times and writes only its own slot of
    // results, while all threads share the one Pak.
    for (size_t i = 0; i < entries.size(); ++i)
        readers.emplace_back ([&, i]
        {
            for (int repeat = 0; repeat < 5; ++repeat)
                if (auto stream = pak->OpenEntry (entries[i].name))
                    results[i] = ReadAll (*stream);
        });

    for (auto& reader : readers)
        reader.join();

    for (size_t i = 0; i < entries.size(); ++i)
        EXPECT_EQ (results[i], entries[i].data) << entries[i].name;

    // Releases the test's reference to the pack; the kept stream must still read all of entry3.
    pak = nullptr;
    ASSERT_NE (kept, nullptr);
    EXPECT_EQ (ReadAll (*kept), entries[3].data);
}
