#pragma once

#include <juce_core/juce_core.h>

namespace Corvane::Products::Calyra::Platform
{

/**
    Where the program finds its configuration on Linux, in place of the Windows registry roots and
    the roaming application-data folder. Everything is read from the environment at each call, so
    tests point the program at their own folders.
*/

/** ${XDG_CONFIG_HOME}, or ~/.config when it is unset, empty or not absolute. */
juce::File GetConfigHome();

/** The folders of ${XDG_CONFIG_DIRS} in order (absolute entries only), or /etc/xdg. */
juce::Array<juce::File> GetConfigDirs();

/** The file that stands for a registry root: the path in CALYRA_REGISTRY_FILE when it is set
    (relative to the working directory; one that names no readable file is said so on standard
    error, an empty one names none); otherwise "Corvane/registry.conf" in the first of GetConfigDirs that has one (root 0, the
    machine) or in GetConfigHome (root 1, the user). Any other root, or no such file: none. */
juce::File GetRegistryFile (int root);

/** The folder of the user settings file: GetConfigHome + "Corvane/Calyra". */
juce::File GetUserSettingsFolder();

/** The developer resource folder: the path in CALYRA_DEVELOPER_RES when it is set (relative to
    the working directory; an empty value: none), otherwise the source tree's Res folder as the build compiled it in. */
juce::File GetDeveloperResourceFolder();

} // namespace Corvane::Products::Calyra::Platform
