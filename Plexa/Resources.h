#pragma once

#include "Pak.h"

#include <memory>
#include <mutex>
#include <vector>

namespace Corvane::Plexa
{

/**
    The ordered list of places the program reads its resources from: resource packs and plain
    folders. A name ("Panels/Main.xml", "Fonts/Roboto-Regular.ttf": relative, "/" separators)
    is answered from the first location that has it, so a folder of loose files can stand before
    the shipped pack during development.
*/
class Resources : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<Resources>;

    Resources();
    ~Resources() override;

    /** Adds a pack (a file ending in ".pak") or a folder as the last location. A path that does
        not exist, or that is already in the list (letter case ignored), is ignored. */
    void AddLocation (const juce::File& location);

    /** A new stream over the named resource from the first location that has it, or null.
        In a folder, names that climb out of it ("..") or that are absolute find nothing. */
    std::unique_ptr<juce::InputStream> GetStream (const juce::String& name) const;

    /** True for a relative name that stays inside the folder it is looked up in. */
    static bool IsNameInsideFolder (const juce::String& name);

private:
    struct Location
    {
        juce::File path;
        Pak::Ptr pak;   // null for a folder
    };

    mutable std::mutex lock;
    std::vector<Location> locations;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Resources)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Resources)
};

} // namespace Corvane::Plexa
