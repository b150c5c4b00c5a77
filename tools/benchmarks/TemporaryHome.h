#pragma once

// A fresh home folder for the application a benchmark starts, made under $TMPDIR (or /tmp) and
// removed with everything in it when the object goes, so that no way out of a benchmark, a failed
// one included, leaves it behind.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace calyra::benchmarks
{
class TemporaryHome
{
public:
    /** Makes "<temporary folder>/<prefix>XXXXXX"; isValid() tells whether it could. */
    explicit TemporaryHome (const std::string& prefix)
    {
        const char* temporary = std::getenv ("TMPDIR");
        std::string pattern = std::string (temporary != nullptr && temporary[0] != '\0' ? temporary : "/tmp")
                            + "/" + prefix + "XXXXXX";

        if (::mkdtemp (pattern.data()) != nullptr)
            folder = pattern;
    }

    ~TemporaryHome()
    {
        std::error_code ignored;

        if (! folder.empty())
            std::filesystem::remove_all (folder, ignored);
    }

    TemporaryHome (const TemporaryHome&) = delete;
    TemporaryHome& operator= (const TemporaryHome&) = delete;

    bool isValid() const                { return ! folder.empty(); }
    const std::string& path() const     { return folder; }

private:
    std::string folder;
};
} // namespace calyra::benchmarks
