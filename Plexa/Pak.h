#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace Corvane::Plexa
{

/**
    One resource pack file: a flat, uncompressed archive that maps relative names such as
    "Fonts/Roboto-Regular.ttf" to byte ranges of the file.

    Layout (all integers little-endian, signed): the magic "CVNPAK", a 32-bit version, then
    for version 3 a 64-bit entry count N and a 64-bit table size T followed by the table;
    for version 2 a 32-bit entry count followed by the entries. An entry is a zero-terminated
    UTF-8 name, a 64-bit absolute offset (-1: listed without data) and a 64-bit size.

    A pack is untrusted input: the reader keeps only entries that were read completely and lie
    inside the file, and never trusts a count or size further than the file's length allows.
    Every entry stream keeps its own read position, so streams may be read interleaved and
    from several threads.
*/
class Pak : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<Pak>;

    struct Entry
    {
        juce::int64 offset = -1;
        juce::int64 size = 0;

        bool operator== (const Entry& other) const noexcept   { return offset == other.offset && size == other.size; }
    };

    /** Entry name, as its exact UTF-8 bytes, to its byte range. */
    using Index = std::unordered_map<std::string, Entry>;

    /** What reading a pack's header and table found. */
    struct IndexReport
    {
        int version = -1;
        Index index;                  // the entries that were read completely and lie inside the file
        juce::StringArray problems;   // empty for an intact pack

        bool IsIntact() const noexcept   { return version >= 0 && problems.isEmpty(); }
    };

    static constexpr int currentVersion = 3;
    static constexpr juce::int64 headerSizeV3 = 26;
    static constexpr juce::int64 headerSizeV2 = 14;
    static constexpr juce::int64 entryOverhead = 17;   // the name's terminator, offset and size

    /** Opens the pack and reads its index; a file that cannot be read gives an empty index. */
    explicit Pak (const juce::File& packFile);
    ~Pak() override;

    /** A new stream over the entry's bytes, or null when the pack did not open, the name is not
        in the index (names are exact, letter case included) or the entry has no data. The stream
        keeps the pack's file open for as long as it lives. */
    std::unique_ptr<juce::InputStream> OpenEntry (const juce::String& name) const;

    /** The version in the file's header, or -1 when the file is not a pack. */
    int ReadVersion();

    /** Read the file's table into the index; true when it was complete and every entry sound. */
    bool ReadIndexV2 (Index& index);
    bool ReadIndexV3 (Index& index);

    /** The index read at construction. */
    const Index& GetIndex() const noexcept           { return index; }

    /** What was wrong with the pack's header or table; empty for an intact pack. */
    const juce::StringArray& GetProblems() const noexcept   { return problems; }

    //==============================================================================
    /** Packs every file below the folder (hidden files left out) into a version-3 pack.

        The pack is written to a temporary file that replaces the target only when everything was
        written, so a failure leaves an existing target as it was. A target inside the folder is
        not packed into itself. A file that cannot be read in full, or that changes size while it
        is packed, fails the whole pack. The progress runs from 0 to 1 and may be read by another
        thread while packing goes on. */
    static juce::Result CreatePak (const juce::File& sourceFolder, const juce::File& targetFile, double& progress);
    static juce::Result CreatePak (const juce::File& sourceFolder, const juce::File& targetFile);

    //==============================================================================
    // The readers work on any positionable stream whose total length is known, so the same code
    // reads pack files, memory in tests and fuzzer input.

    static int ReadVersion (juce::InputStream& stream);
    static bool ReadIndexV2 (juce::InputStream& stream, Index& index, juce::StringArray& problems);
    static bool ReadIndexV3 (juce::InputStream& stream, Index& index, juce::StringArray& problems);

    /** Reads the version and the matching table. */
    static IndexReport ReadIndex (juce::InputStream& stream);

    /** Reads the index of a whole pack held in memory. */
    static IndexReport ParseIndex (const void* data, size_t size);

private:
    struct SharedFile
    {
        std::mutex lock;
        std::unique_ptr<juce::FileInputStream> stream;
    };

    class EntryStream;

    std::shared_ptr<SharedFile> file;
    Index index;
    juce::StringArray problems;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Pak)
};

} // namespace Corvane::Plexa
