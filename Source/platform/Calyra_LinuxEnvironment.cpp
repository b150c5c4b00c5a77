#include "platform/Calyra_LinuxEnvironment.h"

#include <cstdio>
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

// A path the user gives the program names a file from the working directory when it is relative,
// as for any program; an empty one names nothing.
juce::File PathFromVariable (const char* name)
{
    const auto path = VariableText (name);
    return path.isEmpty() ? juce::File() : juce::File::getCurrentWorkingDirectory().getChildFile (path);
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

    if (Variable ("CALYRA_REGISTRY_FILE") != nullptr)
    {
        const auto file = PathFromVariable ("CALYRA_REGISTRY_FILE");

        // The start-up checks only see that nothing was found; say why, or a mistyped path reads
        // like a broken installation.
        if (file != juce::File() && ! (file.existsAsFile() && file.hasReadAccess()))
            std::fprintf (stderr, "Calyra: CALYRA_REGISTRY_FILE names no readable file: %s\n", file.getFullPathName().toRawUTF8());

        return file;
    }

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
        return PathFromVariable ("CALYRA_DEVELOPER_RES");

   #ifdef CALYRA_DEVELOPER_RES_DIR
    return juce::File (CALYRA_DEVELOPER_RES_DIR);
   #else
    return {};
   #endif
}

} // namespace Corvane::Products::Calyra::Platform
