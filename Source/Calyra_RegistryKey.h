#pragma once

#include <juce_core/juce_core.h>

#include <string>

namespace Corvane::Products::Calyra
{

/**
    One key of the configuration the program reads its install locations from: the root
    (0 the machine, 1 the user), and below "SOFTWARE" the company key and the product key.

    On Linux each root is an INI-style file (see Platform::GetRegistryFile) whose sections are key
    paths and whose lines are values:

        [SOFTWARE\Corvane\Calyra]
        ResPath=/opt/calyra/Calyra.pak

    Key paths and value names are matched ignoring letter case, as the registry does.
*/
struct RegistryKey
{
    int root = 0;
    std::string productKey;
    std::string companyKey;

    /** "SOFTWARE\" + company key + "\" + product key. */
    juce::String GetKeyPath() const;

    /** True and the value's text when the root's file holds the value; a missing root, file, key
        or value, or a value of valueBufferSize bytes or more, is not read and changes nothing. */
    bool ReadString (const std::string& valueName, std::string& value) const;

    /** Finds the value in the file's text; the same rules as ReadString. */
    static bool FindValue (const juce::String& fileText, const juce::String& keyPath,
                           const juce::String& valueName, std::string& value);

    /** A value must fit this buffer with its terminating zero. */
    static constexpr size_t valueBufferSize = 512;

    /** Files larger than this are not configuration files and are not read. */
    static constexpr juce::int64 maxFileSize = 1 << 20;
};

} // namespace Corvane::Products::Calyra
