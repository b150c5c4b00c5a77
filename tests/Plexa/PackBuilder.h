#pragma once

// Writes pack bytes field by field, so tests can build sound packs of either version and
// hostile ones whose counts, sizes and offsets say anything.

#include "Pak.h"

#include <cstdint>
#include <string>
#include <vector>

namespace calyra::testing
{

struct PackEntry
{
    std::string name;
    std::string data;
    juce::int64 offset = 0;   // filled in by Layout() for sound packs
    juce::int64 size = 0;
};

class PackBuilder
{
public:
    PackBuilder& Bytes (const void* data, size_t size)
    {
        block.append (data, size);
        return *this;
    }

    PackBuilder& Text (const std::string& text)   { return Bytes (text.data(), text.size()); }
    PackBuilder& Name (const std::string& name)   { return Bytes (name.c_str(), name.size() + 1); }

    PackBuilder& Int32 (std::int32_t value)
    {
        const auto little = juce::ByteOrder::swapIfBigEndian (static_cast<juce::uint32> (value));
        return Bytes (&little, 4);
    }

    PackBuilder& Int64 (juce::int64 value)
    {
        const auto little = juce::ByteOrder::swapIfBigEndian (static_cast<juce::uint64> (value));
        return Bytes (&little, 8);
    }

    const juce::MemoryBlock& Get() const noexcept   { return block; }
    size_t Size() const noexcept                    { return block.getSize(); }

    PackBuilder& Truncate (size_t size)
    {
        block.setSize (std::min (size, block.getSize()));
        return *this;
    }

    /** Sets every entry's offset and size as a writer would, data after the table in order. */
    static void Layout (std::vector<PackEntry>& entries, juce::int64 firstDataOffset)
    {
        auto offset = firstDataOffset;

        for (auto& entry : entries)
        {
            entry.offset = offset;
            entry.size = static_cast<juce::int64> (entry.data.size());
            offset += entry.size;
        }
    }

    static juce::int64 TableSize (const std::vector<PackEntry>& entries)
    {
        juce::int64 size = 0;

        for (const auto& entry : entries)
            size += static_cast<juce::int64> (entry.name.size()) + 17;

        return size;
    }

    /** A sound version-3 pack of the entries. */
    static PackBuilder V3 (std::vector<PackEntry> entries)
    {
        const auto tableSize = TableSize (entries);
        Layout (entries, 26 + tableSize);
        PackBuilder pack;
        pack.Text ("CVNPAK").Int32 (3).Int64 (static_cast<juce::int64> (entries.size())).Int64 (tableSize);
        pack.Table (entries).Data (entries);
        return pack;
    }

    /** A sound version-2 pack of the entries. */
    static PackBuilder V2 (std::vector<PackEntry> entries)
    {
        Layout (entries, 14 + TableSize (entries));
        PackBuilder pack;
        pack.Text ("CVNPAK").Int32 (2).Int32 (static_cast<std::int32_t> (entries.size()));
        pack.Table (entries).Data (entries);
        return pack;
    }

    PackBuilder& Table (const std::vector<PackEntry>& entries)
    {
        for (const auto& entry : entries)
            Name (entry.name).Int64 (entry.offset).Int64 (entry.size);

        return *this;
    }

    PackBuilder& Data (const std::vector<PackEntry>& entries)
    {
        for (const auto& entry : entries)
            Text (entry.data);

        return *this;
    }

private:
    juce::MemoryBlock block;
};

} // namespace calyra::testing
