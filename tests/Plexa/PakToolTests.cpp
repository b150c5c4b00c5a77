// The pak command-line tool, run as a child process.

#include "JuceTestSupport.h"
#include "PackBuilder.h"

#include <gtest/gtest.h>

using calyra::testing::PackBuilder;
using calyra::testing::ScratchFolder;

namespace
{
calyra::testing::ToolRun RunPak (const juce::StringArray& arguments)
{
    // CALYRA_PAK_TOOL is the path to the tool, supplied by the build. The result carries the exit
    // code and the output text.
    return calyra::testing::RunTool (CALYRA_PAK_TOOL, arguments);
}

// As a string: comparing two empty juce::MemoryBlocks passes null to memcmp.
std::string Bytes (const juce::File& file)
{
    juce::MemoryBlock bytes;
    EXPECT_TRUE (file.loadFileAsData (bytes));
    return bytes.getSize() == 0 ? std::string() : std::string (static_cast<const char*> (bytes.getData()), bytes.getSize());
}
} // namespace

TEST (PakTool, RoundTripsAFolderByteForByte)
{
    ScratchFolder source, work;
    // A fixed seed makes the random file contents the same on every run.
    juce::Random random (42);
    juce::StringArray names { "Panels/Main.xml", "Images/Knob.png", "Fonts/Roboto-Regular.ttf", "empty.txt", "deep/er/still/x.bin" };

    for (int i = 0; i < names.size(); ++i)
    {
        // Sizes run from 1 to 100000 bytes, except empty.txt at index 3, which stays empty to
        // check a zero-length entry.
        juce::MemoryBlock data (static_cast<size_t> (i == 3 ? 0 : 1 + random.nextInt (100000)));
        random.fillBitsRandomly (data.getData(), data.getSize());
        source.Write (names[i], data);
    }

    const auto pack = work.Get().getChildFile ("out.pak").getFullPathName();
    auto run = RunPak ({ "create", source.Get().getFullPathName(), pack });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    run = RunPak ({ "list", pack });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    // list must print each entry name after a tab and end its line, with subfolders joined by
    // forward slashes.
    for (const auto& name : names)
        EXPECT_TRUE (run.output.contains ("\t" + name + "\n")) << name << "\n" << run.output;

    for (int i = 0; i < names.size(); ++i)
    {
        const auto out = work.Get().getChildFile ("extracted" + juce::String (i));
        // extract takes the pack, the entry name and an output path; the result must match the
        // source file byte for byte.
        run = RunPak ({ "extract", pack, names[i], out.getFullPathName() });
        ASSERT_EQ (run.exitCode, 0) << run.output;
        EXPECT_EQ (Bytes (out), Bytes (source.Get().getChildFile (names[i]))) << names[i];
    }
}

TEST (PakTool, RefusesDamagedPacksAndBadRequests)
{
    ScratchFolder work;
    // Kept as a builder so the truncated case can copy it and the final check can compare the good
    // pack against these bytes.
    const auto sound = PackBuilder::V3 ({ { "a", "AAAA" }, { "b", "BB" } });
    const auto good = work.Write ("good.pak", sound.Get()).getFullPathName();

    struct Case
    {
        const char* what;
        juce::StringArray arguments;
        int exitCode;
        const char* message;
    };

    // Exit code 1 marks a bad pack, entry or folder, and 2 marks a bad command line. Each case
    // also names a phrase the output must contain.
    const Case cases[] {
        { "truncated pack", { "list", work.Write ("cut.pak", PackBuilder (sound).Truncate (40).Get()).getFullPathName() }, 1, "damaged" },
        { "entry past the end", { "extract", work.Write ("far.pak", PackBuilder().Text ("CVNPAK").Int32 (3).Int64 (1).Int64 (18)
                                                                      .Name ("a").Int64 (1000).Int64 (4).Text ("AAAA").Get()).getFullPathName(),
                                             "a", work.Get().getChildFile ("far.out").getFullPathName() }, 1, "outside the file" },
        { "count 2^40", { "list", work.Write ("huge.pak", PackBuilder().Text ("CVNPAK").Int32 (3).Int64 (juce::int64 (1) << 40).Int64 (0).Get()).getFullPathName() }, 1, "entry count" },
        { "not a pack", { "list", work.Write ("text.pak", "hello").getFullPathName() }, 1, "not a resource pack" },
        { "missing pack", { "list", work.Get().getChildFile ("missing.pak").getFullPathName() }, 1, "does not exist" },
        { "missing entry", { "extract", good, "c", work.Get().getChildFile ("c.out").getFullPathName() }, 1, "no entry" },
        { "missing folder", { "create", work.Get().getChildFile ("nowhere").getFullPathName(), good }, 1, "not a folder" },
        { "no command", {}, 2, "usage" },
        { "unknown command", { "unpack", good }, 2, "usage" },
    };

    for (const auto& test : cases)
    {
        SCOPED_TRACE (test.what);
        const auto run = RunPak (test.arguments);
        EXPECT_EQ (run.exitCode, test.exitCode) << run.output;
        EXPECT_TRUE (run.output.contains (test.message)) << run.output;
    }

    // The failed create left the good pack as it was, and nothing was extracted.
    EXPECT_EQ (Bytes (juce::File (good)), std::string (static_cast<const char*> (sound.Get().getData()), sound.Get().getSize()));
    // The extract that failed on the out-of-range entry must not leave an output file behind.
    EXPECT_FALSE (work.Get().getChildFile ("far.out").exists());
}
