/*
 * Keeps an ordered list of places to read named resources from, each a folder or a .pak archive. A
 * name is answered with a stream from the first place that has it. The list is guarded by a mutex,
 * so locations may be added while lookups run on other threads.
 */
#include "Resources.h"

namespace Corvane::Plexa
{

Resources::Resources() = default;

Resources::~Resources()
{
    masterReference.clear();
}

void Resources::AddLocation (const juce::File& location)
{
    if (location == juce::File() || ! location.exists())
        return;

    const std::lock_guard<std::mutex> guard (lock);

    // Paths compare without regard to case, so the same folder is not added twice under a
    // different spelling.
    for (const auto& existing : locations)
        if (existing.path.getFullPathName().equalsIgnoreCase (location.getFullPathName()))
            return;

    if (location.hasFileExtension ("pak"))
        locations.push_back ({ location, Pak::Ptr (new Pak (location)) });
    else
        locations.push_back ({ location, nullptr });
}

bool Resources::IsNameInsideFolder (const juce::String& name)
{
    if (name.isEmpty() || name.startsWithChar ('/') || name.startsWithChar ('\\') || name.startsWithChar ('~'))
        return false;

    // A drive letter makes a name absolute where the platform has them.
    if (name.length() >= 2 && name[1] == ':')
        return false;

    juce::StringArray segments;
    // "a/../b" splits into a, .. and b and is refused. Only folder lookups apply this check;
    // archive entries get the name unchanged.
    segments.addTokens (name, "/\\", "");
    return ! segments.contains ("..");
}

std::unique_ptr<juce::InputStream> Resources::GetStream (const juce::String& name) const
{
    const std::lock_guard<std::mutex> guard (lock);

    for (const auto& location : locations)
    {
        if (location.pak != nullptr)
        {
            if (auto stream = location.pak->OpenEntry (name))
                return stream;

            continue;
        }

        if (! IsNameInsideFolder (name))
            continue;

        const auto child = location.path.getChildFile (name);

        if (! child.existsAsFile())
            continue;

        auto stream = std::make_unique<juce::FileInputStream> (child);

        if (stream->openedOk())
            return stream;
    }

    return nullptr;
}

} // namespace Corvane::Plexa
