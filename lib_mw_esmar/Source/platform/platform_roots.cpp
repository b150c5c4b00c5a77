/*
 * Resolves the sysfs and device roots from the environment once, and joins a root with a name into
 * a path.
 */
#include "platform_roots.h"

#include <cstdlib>

namespace
{
std::string rootFromEnvironment (const char* variable, const char* fallback)
{
    const char* value = std::getenv (variable);
    return value != nullptr && value[0] != '\0' ? std::string (value) : std::string (fallback);
}
} // namespace

const platform_roots& default_platform_roots()
{
    static const platform_roots roots { rootFromEnvironment ("CALYRA_SYSFS_ROOT", "/sys"),
                                        rootFromEnvironment ("CALYRA_DEV_ROOT", "/dev") };
    return roots;
}

std::string platform_path (const std::string& root, const std::string& name)
{
    if (! name.empty() && name.front() == '/')
        return name;

    // Examples: ("/sys", "class/hidraw") gives "/sys/class/hidraw", ("/dev/", "ttyACM0") gives
    // "/dev/ttyACM0", and an empty root leaves the name unchanged.
    if (root.empty() || root.back() == '/')
        return root + name;

    return root + "/" + name;
}
