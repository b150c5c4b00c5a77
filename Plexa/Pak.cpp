/*
 * Reads and writes resource packs: magic bytes and a version, an index of zero-terminated names
 * each followed by a 64-bit little-endian offset and size, then the data. Opening a pack reads its
 * index once, keeping every entry that passes AddEntry's bounds checks and a text for each
 * problem; OpenEntry then hands out streams that share one file stream and its mutex and seek
 * before every read. Version 3 states the entry count and table size and is parsed from memory;
 * version 2 states only a count and is read entry by entry. CreatePak writes the layout
 * ReadIndexV3 reads to a temporary file and replaces the target only when all of it is written.
 */
#include "Pak.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace Corvane::Plexa
{

namespace
{
    // A pack begins with these 6 bytes, without terminator, then a 32-bit little-endian version;
    // both index formats start right after, at byte 10.
    const char magic[] = { 'C', 'V', 'N', 'P', 'A', 'K' };
    constexpr size_t magicSize = sizeof (magic);
    constexpr int copyBufferSize = 65536;
    constexpr int writeBufferSize = 16384;

    // A name from a damaged table need not be UTF-8: such bytes are shown as \xNN.
    juce::String Describe (const std::string& fullName)
    {
        // At most 200 bytes are shown, with "..." after a longer name; a cut through a multibyte
        // character makes the part invalid UTF-8 and sends it to the escaped form.
        constexpr size_t shown = 200;
        const auto name = fullName.substr (0, shown);
        const juce::String more (fullName.size() > shown ? "..." : "");

        if (juce::CharPointer_UTF8::isValidString (name.c_str(), static_cast<int> (name.size())))
            return "\"" + juce::String::fromUTF8 (name.c_str(), static_cast<int> (name.size())) + more + "\"";

        juce::String text ("\"");

        for (const auto byte : name)
        {
            const auto c = static_cast<unsigned char> (byte);

            // Printable ASCII is kept; any other byte becomes \x and two hex digits, so a tab
            // shows as \x09.
            if (c >= 0x20 && c < 0x7f)
                text << static_cast<char> (c);
            else
                text << "\\x" << juce::String::toHexString (static_cast<int> (c)).paddedLeft ('0', 2);
        }

        return text + more + "\"";
    }

    // Keeps a completely read entry when its data lies inside the file; -1 is "listed, no data".
    void AddEntry (Pak::Index& index, std::string name, Pak::Entry entry, juce::int64 fileLength,
                   juce::StringArray& problems)
    {
        const auto refuse = [&] (const juce::String& why)
        {
            problems.add ("entry " + Describe (name) + " refused: " + why);
        };

        // An offset of -1 passes and skips the bounds check below; any other negative offset is
        // refused.
        if (entry.offset < 0 && entry.offset != -1)
            return refuse ("negative offset " + juce::String (entry.offset));

        if (entry.size < 0)
            return refuse ("negative size " + juce::String (entry.size));

        // Written so that offset + size cannot overflow.
        if (entry.offset != -1 && (entry.offset > fileLength || entry.size > fileLength - entry.offset))
            return refuse ("data at " + juce::String (entry.offset) + " of " + juce::String (entry.size)
                           + " bytes lies outside the file of " + juce::String (fileLength) + " bytes");

        // In a 1000-byte file, offset 900 with size 100 ends at the file's end and is kept, size
        // 101 is refused; a repeated name replaces the earlier entry.
        index[std::move (name)] = entry;
    }

    bool ReadExactly (juce::InputStream& stream, void* destination, int count)
    {
        // A short read, including the stream's end, counts as failure.
        return stream.read (destination, count) == count;
    }

    bool ReadInt64 (juce::InputStream& stream, juce::int64& value)
    {
        char bytes[8];

        if (! ReadExactly (stream, bytes, 8))
            return false;

        // ByteOrder reads the bytes as little-endian whatever the machine's own order.
        value = static_cast<juce::int64> (juce::ByteOrder::littleEndianInt64 (bytes));
        return true;
    }

    bool ReadInt32 (juce::InputStream& stream, int& value)
    {
        char bytes[4];

        if (! ReadExactly (stream, bytes, 4))
            return false;

        value = static_cast<int> (juce::ByteOrder::littleEndianInt (bytes));
        return true;
    }

    // A zero-terminated name read byte by byte; false when the stream ends before the terminator.
    bool ReadName (juce::InputStream& stream, std::string& name)
    {
        name.clear();

        for (;;)
        {
            char c;

            // There is no length limit: without a terminator the name runs to the stream's end and
            // false is returned.
            if (stream.read (&c, 1) != 1)
                return false;

            if (c == 0)
                return true;

            name.push_back (c);
        }
    }

    juce::int64 ReadLittleEndian64 (const char* bytes)
    {
        return static_cast<juce::int64> (juce::ByteOrder::littleEndianInt64 (bytes));
    }

    // Copies exactly `size` bytes of the file; anything else means the file changed or could not
    // be read, and the offsets already written would no longer match.
    juce::Result CopyFile (const juce::File& source, juce::int64 size, juce::OutputStream& out)
    {
        juce::FileInputStream in (source);

        if (! in.openedOk())
            return juce::Result::fail ("Cannot read \"" + source.getFullPathName() + "\": "
                                       + in.getStatus().getErrorMessage());

        std::vector<char> buffer (copyBufferSize);

        for (auto remaining = size; remaining > 0;)
        {
            // At most 65536 bytes per read, and never more than remains of the stated size.
            const auto wanted = static_cast<int> (std::min<juce::int64> (remaining, copyBufferSize));
            const auto got = in.read (buffer.data(), wanted);

            // The loop stops by count, not at end of stream, so getting nothing before size bytes
            // means the file shrank.
            if (got <= 0)
                return juce::Result::fail ("\"" + source.getFullPathName() + "\" became shorter while it was packed");

            if (! out.write (buffer.data(), static_cast<size_t> (got)))
                return juce::Result::fail ("Cannot write the pack");

            remaining -= got;
        }

        char extra;

        // One byte beyond the counted ones means the file grew after its size went into the table.
        if (in.read (&extra, 1) > 0)
            return juce::Result::fail ("\"" + source.getFullPathName() + "\" became longer while it was packed");

        return juce::Result::ok();
    }
}

//==============================================================================
/** A stream over one entry with a position of its own: every read seeks the shared file
    under its lock, so streams of one pack may be read interleaved and on several threads. */
class Pak::EntryStream : public juce::InputStream
{
public:
    EntryStream (std::shared_ptr<SharedFile> sharedFile, Entry entryToRead)
        : file (std::move (sharedFile)), entry (entryToRead)
    {
    }

    juce::int64 getTotalLength() override   { return entry.size; }
    bool isExhausted() override             { return position >= entry.size; }
    juce::int64 getPosition() override      { return position; }

    bool setPosition (juce::int64 newPosition) override
    {
        // Positions outside 0 .. size are clamped instead of refused, so true is always returned.
        position = juce::jlimit<juce::int64> (0, entry.size, newPosition);
        return true;
    }

    int read (void* destination, int maxBytesToRead) override
    {
        // Cut to what is left of the entry, a negative request to 0; e.g. size 100 at position 90
        // with 64 asked reads 10.
        const auto count = static_cast<int> (std::min<juce::int64> (std::max (maxBytesToRead, 0), entry.size - position));

        if (count <= 0)
            return 0;

        int got = 0;

        {
            const std::lock_guard<std::mutex> guard (file->lock);

            // The shared stream's position is wherever the last reader left it, so each read seeks
            // to the entry's offset plus this stream's position; a failed seek reads nothing.
            if (file->stream->setPosition (entry.offset + position))
                got = std::max (0, file->stream->read (destination, count));
        }

        // Advances only by the bytes actually read, so a short read resumes at the right place.
        position += got;
        return got;
    }

private:
    std::shared_ptr<SharedFile> file;
    const Entry entry;
    juce::int64 position = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EntryStream)
};

//==============================================================================
Pak::Pak (const juce::File& packFile)
    : file (std::make_shared<SharedFile>())
{
    file->stream = std::make_unique<juce::FileInputStream> (packFile);

    if (! file->stream->openedOk())
    {
        problems.add ("cannot open \"" + packFile.getFullPathName() + "\": " + file->stream->getStatus().getErrorMessage());
        // A pack that could not be opened keeps a null stream; every method below checks it and
        // gives -1, false or nullptr.
        file->stream = nullptr;
        return;
    }

    // A damaged table still yields the entries that were read soundly.
    const std::lock_guard<std::mutex> guard (file->lock);
    // ReadIndex moves the shared stream's position, hence the lock.
    auto report = ReadIndex (*file->stream);
    index = std::move (report.index);
    problems = std::move (report.problems);
}

Pak::~Pak() = default;

std::unique_ptr<juce::InputStream> Pak::OpenEntry (const juce::String& name) const
{
    if (file->stream == nullptr)
        return nullptr;

    const auto found = index.find (name.toStdString());

    // An entry listed with offset -1 has no data, so it opens like a missing name.
    if (found == index.end() || found->second.offset == -1)
        return nullptr;

    // The stream holds its own share of the file, so it stays readable after the Pak is destroyed.
    return std::make_unique<EntryStream> (file, found->second);
}

int Pak::ReadVersion()
{
    if (file->stream == nullptr)
        return -1;

    const std::lock_guard<std::mutex> guard (file->lock);
    return ReadVersion (*file->stream);
}

bool Pak::ReadIndexV2 (Index& destination)
{
    if (file->stream == nullptr)
        return false;

    const std::lock_guard<std::mutex> guard (file->lock);
    // These overloads report only success; the problem texts are dropped.
    juce::StringArray ignored;
    return ReadIndexV2 (*file->stream, destination, ignored);
}

bool Pak::ReadIndexV3 (Index& destination)
{
    if (file->stream == nullptr)
        return false;

    const std::lock_guard<std::mutex> guard (file->lock);
    juce::StringArray ignored;
    return ReadIndexV3 (*file->stream, destination, ignored);
}

//==============================================================================
int Pak::ReadVersion (juce::InputStream& stream)
{
    // Seeks to 0 first, so the header is read wherever the stream was left.
    if (! stream.setPosition (0))
        return -1;

    char header[magicSize];
    int version = 0;

    // A failed seek, a short header, different magic bytes and a missing version all give -1
    // alike.
    if (! ReadExactly (stream, header, static_cast<int> (magicSize)) || std::memcmp (header, magic, magicSize) != 0
        || ! ReadInt32 (stream, version))
        return -1;

    return version;
}

bool Pak::ReadIndexV3 (juce::InputStream& stream, Index& destination, juce::StringArray& problemsFound)
{
    const auto fileLength = stream.getTotalLength();
    juce::int64 count = 0, tableSize = 0;

    // The 64-bit count and table size follow the magic and version, at byte 10.
    if (fileLength < headerSizeV3 || ! stream.setPosition (10) || ! ReadInt64 (stream, count) || ! ReadInt64 (stream, tableSize))
    {
        problemsFound.add ("the header is shorter than " + juce::String (headerSizeV3) + " bytes");
        return false;
    }

    if (count < 0 || tableSize < 0)
    {
        problemsFound.add ("negative entry count " + juce::String (count) + " or table size " + juce::String (tableSize));
        return false;
    }

    // Any problem below clears this; entries read soundly are still added.
    bool complete = true;

    // Neither the table nor the entries can be larger than the file that holds them.
    if (tableSize > fileLength - headerSizeV3)
    {
        problemsFound.add ("the table size " + juce::String (tableSize) + " runs past the end of the file");
        // Cut to what the file holds past the header, so reading the table never asks for more
        // than the file has.
        tableSize = fileLength - headerSizeV3;
        complete = false;
    }

    if (count > tableSize / entryOverhead)
    {
        problemsFound.add ("the entry count " + juce::String (count) + " is more than a table of "
                           + juce::String (tableSize) + " bytes can hold");
        // An entry takes at least entryOverhead bytes (an empty name), so a table of tableSize
        // bytes holds at most tableSize / entryOverhead entries.
        count = tableSize / entryOverhead;
        complete = false;
    }

    juce::MemoryBlock table;
    // The whole table is read at once and parsed from memory with no further stream calls.
    const auto got = stream.readIntoMemoryBlock (table, static_cast<ssize_t> (tableSize));

    if (static_cast<juce::int64> (got) < tableSize)
    {
        problemsFound.add ("the table ends after " + juce::String (got) + " of " + juce::String (tableSize) + " bytes");
        complete = false;
    }

    const auto* position = static_cast<const char*> (table.getData());
    // Parsing is bounded by the bytes actually read, not by the stated size.
    const auto* const end = position + got;
    juce::int64 entriesRead = 0;

    for (; entriesRead < count; ++entriesRead)
    {
        const auto* terminator = static_cast<const char*> (std::memchr (position, 0, static_cast<size_t> (end - position)));

        // A name needs its terminator and then 16 bytes for offset and size; e.g. name "a" takes
        // the letter, the zero and 16 bytes, so the next entry starts 18 bytes on.
        if (terminator == nullptr || end - (terminator + 1) < 16)
        {
            problemsFound.add ("the table ends inside entry " + juce::String (entriesRead + 1) + " of " + juce::String (count));
            complete = false;
            break;
        }

        std::string name (position, terminator);
        const Entry entry { ReadLittleEndian64 (terminator + 1), ReadLittleEndian64 (terminator + 9) };
        // Skips the terminator and the two 8-byte fields.
        position = terminator + 17;

        const auto before = problemsFound.size();
        AddEntry (destination, std::move (name), entry, fileLength, problemsFound);
        // AddEntry signals a refusal only by adding a problem, so a grown list marks the table
        // incomplete.
        complete = complete && problemsFound.size() == before;
    }

    // Trailing bytes are checked only after all counted entries were read; an earlier break has
    // reported its own problem.
    if (entriesRead == count && position != end)
    {
        problemsFound.add ("the table holds " + juce::String (end - position) + " bytes after its last entry");
        complete = false;
    }

    return complete;
}

bool Pak::ReadIndexV2 (juce::InputStream& source, Index& destination, juce::StringArray& problemsFound)
{
    const auto fileLength = source.getTotalLength();
    int count = 0;

    // The 32-bit count also follows the magic and version at byte 10.
    if (fileLength < headerSizeV2 || ! source.setPosition (10) || ! ReadInt32 (source, count))
    {
        problemsFound.add ("the header is shorter than " + juce::String (headerSizeV2) + " bytes");
        return false;
    }

    if (count < 0)
    {
        problemsFound.add ("negative entry count " + juce::String (count));
        return false;
    }

    // The names are read a byte at a time: buffer them rather than asking the file each time.
    juce::BufferedInputStream stream (source, 16384);
    bool complete = true;

    // The list states no size, so the count is not checked against the file up front; a too-large
    // count is stopped only when the data runs out.
    for (int i = 0; i < count; ++i)
    {
        std::string name;
        Entry entry;

        if (! ReadName (stream, name) || ! ReadInt64 (stream, entry.offset) || ! ReadInt64 (stream, entry.size))
        {
            // Entries added before this point stay in destination although false is returned.
            problemsFound.add ("the entry list ends inside entry " + juce::String (i + 1) + " of " + juce::String (count));
            return false;
        }

        const auto before = problemsFound.size();
        AddEntry (destination, std::move (name), entry, fileLength, problemsFound);
        complete = complete && problemsFound.size() == before;
    }

    return complete;
}

Pak::IndexReport Pak::ReadIndex (juce::InputStream& stream)
{
    IndexReport report;
    report.version = ReadVersion (stream);

    // The readers' return values are dropped; the problems list carries what went wrong.
    if (report.version == 3)
        ReadIndexV3 (stream, report.index, report.problems);
    else if (report.version == 2)
        ReadIndexV2 (stream, report.index, report.problems);
    else if (report.version < 0)
        report.problems.add ("not a resource pack (no \"CVNPAK\" header)");
    else
        report.problems.add ("unknown pack version " + juce::String (report.version));

    return report;
}

Pak::IndexReport Pak::ParseIndex (const void* data, size_t size)
{
    // The stream reads the caller's memory in place, which only has to last for this call.
    juce::MemoryInputStream stream (data, size, false);
    return ReadIndex (stream);
}

//==============================================================================
juce::Result Pak::CreatePak (const juce::File& sourceFolder, const juce::File& targetFile)
{
    double progress = 0.0;
    return CreatePak (sourceFolder, targetFile, progress);
}

juce::Result Pak::CreatePak (const juce::File& sourceFolder, const juce::File& targetFile, double& progress)
{
    // Reset first, so a failure before any copying leaves it at 0.
    progress = 0.0;

    if (! sourceFolder.isDirectory())
        return juce::Result::fail ("\"" + sourceFolder.getFullPathName() + "\" is not a folder");

    // Everything goes into a temporary file beside the target; the target changes only at the
    // final replace, and on any earlier return the TemporaryFile removes its file when it goes out
    // of scope.
    juce::TemporaryFile temporary (targetFile);

    struct Source
    {
        juce::File file;
        std::string name;
        // Taken while scanning: it goes into the table before any data is copied, and CopyFile
        // checks that the file still has it.
        juce::int64 size;
    };

    std::vector<Source> sources;
    juce::int64 tableSize = 0;

    // Directory order, not sorted; links are followed, but a link back up the tree is not.
    for (const auto& found : sourceFolder.findChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, true, "*",
                                                          juce::File::FollowSymlinks::noCycles))
    {
        // A pack written into the folder it packs must not end up inside itself.
        if (found == targetFile || found == temporary.getFile())
            continue;

        // Paths relative to the folder with forward slashes, e.g. "img/a.png", whatever the
        // platform's separator.
        auto name = found.getRelativePathFrom (sourceFolder).replaceCharacter ('\\', '/').toStdString();
        // Each table entry is its name plus entryOverhead bytes, so the table's size is known
        // before anything is written.
        tableSize += static_cast<juce::int64> (name.size()) + entryOverhead;
        sources.push_back ({ found, std::move (name), found.getSize() });
    }

    const auto count = static_cast<juce::int64> (sources.size());

    {
        auto out = temporary.getFile().createOutputStream (writeBufferSize);

        if (out == nullptr || ! out->openedOk())
            return juce::Result::fail ("Cannot write \"" + temporary.getFile().getFullPathName() + "\"");

        // Matches what ReadIndexV3 reads: magic, 32-bit version, then count and table size as
        // 64-bit values from byte 10, little-endian as OutputStream writes them.
        bool written = out->write (magic, magicSize) && out->writeInt (currentVersion) && out->writeInt64 (count)
                       && out->writeInt64 (tableSize);

        // Data starts right after header and table, and each offset adds the previous file's size;
        // e.g. sizes 10 and 20 give offsets headerSizeV3 + tableSize and 10 more.
        auto offset = headerSizeV3 + tableSize;

        for (const auto& source : sources)
        {
            // The + 1 writes the name's terminator.
            written = written && out->write (source.name.c_str(), source.name.size() + 1)
                      && out->writeInt64 (offset) && out->writeInt64 (source.size);
            offset += source.size;
        }

        if (! written)
            return juce::Result::fail ("Cannot write \"" + temporary.getFile().getFullPathName() + "\"");

        for (size_t k = 0; k < sources.size(); ++k)
        {
            // Copied in table order, so each file lands at the offset written for it; a failed
            // copy returns at once and leaves the target untouched.
            const auto copied = CopyFile (sources[k].file, sources[k].size, *out);

            if (copied.failed())
                return copied;

            progress = static_cast<double> (k) / static_cast<double> (count);
        }

        // Flushed before the status is read, so failures of buffered writes show up.
        out->flush();

        if (out->getStatus().failed())
            return juce::Result::fail ("Cannot write \"" + temporary.getFile().getFullPathName() + "\": "
                                       + out->getStatus().getErrorMessage());
    }

    // The output stream's scope has closed, so the file is complete and closed before it replaces
    // the target.
    if (! temporary.overwriteTargetFileWithTemporary())
        return juce::Result::fail ("Cannot replace \"" + targetFile.getFullPathName() + "\"");

    // Reaches 1 only once the target has been replaced.
    progress = 1.0;
    return juce::Result::ok();
}

} // namespace Corvane::Plexa
