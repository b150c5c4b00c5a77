/*
 * Reads one string value of a RegistryKey from the INI-style file that stands for the key's root.
 * ReadString checks the file's size and loads it whole. It rejects text that is not UTF-8, then
 * hands the text to FindValue, which scans the sections for the key path and takes the first
 * matching value line.
 */
#include "Calyra_RegistryKey.h"

#include "platform/Calyra_LinuxEnvironment.h"

namespace Corvane::Products::Calyra
{

juce::String RegistryKey::GetKeyPath() const
{
    // For company key "Corvane" and product key "Calyra" this gives "SOFTWARE\Corvane\Calyra", the
    // section name FindValue compares against.
    return "SOFTWARE\\" + juce::String::fromUTF8 (companyKey.c_str()) + "\\" + juce::String::fromUTF8 (productKey.c_str());
}

bool RegistryKey::ReadString (const std::string& valueName, std::string& value) const
{
    const auto file = Platform::GetRegistryFile (root);

    // The file must exist and be at most maxFileSize (1 << 20, 1048576 bytes) before it is loaded,
    // so a large file is never read into memory.
    if (file == juce::File() || ! file.existsAsFile() || file.getSize() > maxFileSize)
        return false;

    juce::MemoryBlock bytes;

    if (! file.loadFileAsData (bytes))
        return false;

    // Text that is not UTF-8 is no configuration the program wrote.
    if (! juce::CharPointer_UTF8::isValidString (static_cast<const char*> (bytes.getData()), (int) bytes.getSize()))
        return false;

    return FindValue (bytes.toString(), GetKeyPath(), juce::String::fromUTF8 (valueName.c_str()), value);
}

bool RegistryKey::FindValue (const juce::String& fileText, const juce::String& keyPath,
                             const juce::String& valueName, std::string& value)
{
    // inKey turns on at a header equal to the key path and off at any other header, so values are
    // only taken from matching sections.
    bool inKey = false;

    for (auto line : juce::StringArray::fromLines (fileText))
    {
        line = line.trim();

        if (line.isEmpty() || line.startsWithChar (';') || line.startsWithChar ('#'))
            continue;

        if (line.startsWithChar ('['))
        {
            // A header without a closing ']' also turns inKey off.
            inKey = line.endsWithChar (']') && line.substring (1, line.length() - 1).trim().equalsIgnoreCase (keyPath);
            continue;
        }

        const auto equals = line.indexOfChar ('=');

        // equals <= 0 skips lines with no '=' and lines whose name is empty.
        if (! inKey || equals <= 0 || ! line.substring (0, equals).trim().equalsIgnoreCase (valueName))
            continue;

        const auto text = line.substring (equals + 1).trim();

        // The registry reader's buffer holds the text and its terminating zero.
        if (text.getNumBytesAsUTF8() >= valueBufferSize)
            return false;

        value = text.toStdString();
        return true;
    }

    return false;
}

} // namespace Corvane::Products::Calyra
