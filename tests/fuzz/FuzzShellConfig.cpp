// The application's own configuration readers over arbitrary bytes: the registry file's value
// look-up and the stored window scale. Any input gives a value or none, never a fault, and a
// value read back is always one the program can use.

#include <Calyra_RegistryKey.h>
#include <Calyra_WindowGeometry.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    using namespace Corvane::Products::Calyra;
    const auto* text = reinterpret_cast<const char*> (data);

    // The reader refuses what is not UTF-8 before it becomes text, as ReadString does.
    if (size > 0 && ! juce::CharPointer_UTF8::isValidString (text, (int) size))
        return 0;

    const auto content = size > 0 ? juce::String::fromUTF8 (text, (int) size) : juce::String();

    std::string value;

    if (RegistryKey::FindValue (content, "SOFTWARE\\Corvane\\Calyra", "ResPath", value)
        && value.size() >= RegistryKey::valueBufferSize)
        std::abort();

    const auto stored = WindowGeometry::ReadStoredScale (content, 0.8f, 8.0f);

    if (stored.present && ! stored.damaged)
        for (const auto ratio : { stored.ratios.width, stored.ratios.height })
            if (! std::isfinite (ratio) || ratio < 0.8f || ratio > 8.0f)
                std::abort();

    return 0;
}
