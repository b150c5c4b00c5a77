#pragma once

// Where the Linux layer finds the kernel's device tree (sysfs) and the device nodes. Both can be
// moved, so that tests and demonstrations point discovery at a fake tree and at pseudo-terminals.

#include <string>

struct platform_roots
{
    std::string sysfs_root = "/sys";
    std::string dev_root = "/dev";
};

/** The roots of this process: CALYRA_SYSFS_ROOT and CALYRA_DEV_ROOT when they are set and not
    empty, else /sys and /dev. The environment is read once, on first use; safe from any thread.
*/
const platform_roots& default_platform_roots();

/** Joins a root and a name with one slash; a name that is already an absolute path is kept. */
std::string platform_path (const std::string& root, const std::string& name);
