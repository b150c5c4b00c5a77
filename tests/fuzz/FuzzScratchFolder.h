#pragma once

// A folder of the fuzz run's own below the temporary folder, removed with everything in it when
// the process exits. libFuzzer ends a run that reaches -max_total_time or -runs through exit(),
// which runs atexit handlers (destructors of objects the harness leaks on purpose never run); a
// crash, a time-out or the memory limit ends it through _Exit(), which keeps the folder next to
// the input that led there.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <stdlib.h>

namespace calyra::fuzzing
{
namespace detail
{
/** Leaked on purpose: the handler below must find it after static destructors have run. */
inline std::vector<std::string>& ScratchFolders()
{
    static auto* const folders = new std::vector<std::string>();
    return *folders;
}

inline void RemoveScratchFolders()
{
    for (const auto& folder : ScratchFolders())
    {
        std::error_code ignored;
        std::filesystem::remove_all (folder, ignored);
    }
}
} // namespace detail

/** Creates a fresh folder named after the prefix (with a random tail) and returns its path; a
    run that cannot create one stops, as its files would land somewhere shared. */
inline std::string MakeScratchFolder (const char* prefix)
{
    std::error_code error;
    auto base = std::filesystem::temp_directory_path (error);

    if (error)
        base = "/tmp";

    std::string pattern = (base / (std::string (prefix) + "-XXXXXX")).string();

    if (::mkdtemp (pattern.data()) == nullptr)
    {
        std::fprintf (stderr, "cannot create a temporary folder %s\n", pattern.c_str());
        std::abort();
    }

    static const bool registered = std::atexit (detail::RemoveScratchFolders) == 0;
    (void) registered;
    detail::ScratchFolders().push_back (pattern);
    return pattern;
}
} // namespace calyra::fuzzing
