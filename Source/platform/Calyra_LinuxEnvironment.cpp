#include "platform/Calyra_LinuxEnvironment.h"

#include <cstdlib>

namespace Corvane::Products::Calyra::Platform
{

namespace
{
// Null when the variable is unset, so "set but empty" can mean something of its own.
const char* Variable (const char* name)
{
    return std::getenv (name);
}

juce::String VariableText (const char* name)
{
    const auto* value = Variable (name);
    return value != nullptr ? juce::String::fromUTF8 (value) : juce::String();
}
} // namespace

juce::File GetConfigHome()
{
    const auto configHome = VariableText ("XDG_CONFIG_HOME");

    // Relative entries are invalid for the base-directory rules and are ignored.
    if (juce::File::isAbsolutePath (configHome))
        return juce::File (configHome);

    return juce::File ("~/.config");
}

juce::Array<juce::File> GetConfigDirs()
{
    juce::Array<juce::File> dirs;

    for (const auto& entry : juce::StringArray::fromTokens (VariableText ("XDG_CONFIG_DIRS"), ":", ""))
        if (juce::File::isAbsolutePath (entry))
            dirs.add (juce::File (entry));

    if (dirs.isEmpty())
        dirs.add (juce::File ("/etc/xdg"));

    return dirs;
}

juce::File GetRegistryFile (int root)
{
    if (root != 0 && root != 1)
        return {};

    const auto override = VariableText ("CALYRA_REGISTRY_FILE");

    if (Variable ("CALYRA_REGISTRY_FILE") != nullptr)
        return juce::File::isAbsolutePath (override) ? juce::File (override) : juce::File();

    static constexpr const char* relativePath = "Corvane/registry.conf";

    if (root == 1)
        return GetConfigHome().getChildFile (relativePath);

    for (const auto& dir : GetConfigDirs())
        if (dir.getChildFile (relativePath).existsAsFile())
            return dir.getChildFile (relativePath);

    return {};
}

juce::File GetUserSettingsFolder()
{
    return GetConfigHome().getChildFile ("Corvane/Calyra");
}

juce::File GetDeveloperResourceFolder()
{
    if (Variable ("CALYRA_DEVELOPER_RES") != nullptr)
    {
        const auto path = VariableText ("CALYRA_DEVELOPER_RES");
        return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
    }

   #ifdef CALYRA_DEVELOPER_RES_DIR
    return juce::File (CALYRA_DEVELOPER_RES_DIR);
   #else
    return {};
   #endif
}

} // namespace Corvane::Products::Calyra::Platform
