// Feeds arbitrary bytes to the resource pack reader, first as memory and then as a pack file read
// through entry streams. Any input must give an index of sound entries, never a fault: every
// entry kept lies inside the input, and its stream yields exactly its bytes.

#include "Pak.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include <sys/mman.h>
#include <unistd.h>

using Corvane::Plexa::Pak;

namespace
{
// One scratch file per fuzzing process, held in memory and opened by its /proc path. A file on
// disk replaced per input made ext4 flush it at every rename: a few dozen inputs a second.
struct ScratchPack
{
    const int descriptor = memfd_create ("fuzz_pak", MFD_CLOEXEC);
    const juce::File file { "/proc/self/fd/" + juce::String (descriptor) };

    ~ScratchPack() { close (descriptor); }

    bool Write (const std::uint8_t* data, std::size_t size) const
    {
        return descriptor >= 0 && ftruncate (descriptor, 0) == 0
               && (size == 0 || pwrite (descriptor, data, size, 0) == static_cast<ssize_t> (size));
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto length = static_cast<juce::int64> (size);
    const auto report = Pak::ParseIndex (data, size);

    for (const auto& [name, entry] : report.index)
        if (entry.offset != -1 && (entry.offset < 0 || entry.size < 0 || entry.offset > length || entry.size > length - entry.offset))
            __builtin_trap();

    // Whatever is not a sound pack says why.
    if (report.version < 0 && report.problems.isEmpty())
        __builtin_trap();

    static ScratchPack scratch;

    if (! scratch.Write (data, size))
        __builtin_trap();

    Pak::Ptr pak (new Pak (scratch.file));

    if (pak->GetIndex() != report.index)
        __builtin_trap();

    for (const auto& [name, entry] : pak->GetIndex())
    {
        if (! juce::CharPointer_UTF8::isValidString (name.c_str(), static_cast<int> (name.size())))
            continue;

        const auto text = juce::String (juce::CharPointer_UTF8 (name.c_str()));

        if (text.toStdString() != name)
            continue;

        auto stream = pak->OpenEntry (text);

        if (entry.offset == -1)
        {
            if (stream != nullptr)
                __builtin_trap();

            continue;
        }

        if (stream == nullptr)
            __builtin_trap();

        juce::MemoryBlock bytes;
        stream->readIntoMemoryBlock (bytes);

        if (static_cast<juce::int64> (bytes.getSize()) != entry.size
            || (entry.size > 0 && std::memcmp (bytes.getData(), data + entry.offset, bytes.getSize()) != 0))
            __builtin_trap();
    }

    return 0;
}
