/*
 * Maps an ErrorStatus code to a fixed text by indexing a table whose positions match the
 * enumerators 0 to 18.
 */
#include "ErrorStatus.h"

#include <array>

namespace corvane::shared
{

const char* ErrorStatus::GetText (ErrorStatus status)
{
    // Entries must stay in enumerator order. A new code needs its text appended here and the array
    // size raised, or the lookup returns the wrong text.
    static constexpr std::array<const char*, 19> texts {
        "No Error",
        "Unexpected Encoding Type",
        "Unexpected Handle Type",
        "Unexpected Variant Type",
        "Invalid Container Length",
        "Invalid Member Count",
        "Invalid String Length",
        "Invalid Table Hash",
        "Invalid Handle Reference",
        "Invalid Handle Value",
        "Invalid Interface Method",
        "Duplicate Table Hash",
        "Read Limit Reached",
        "Write Limit Reached",
        "Stream Error",
        "Protocol Error",
        "IO Error",
        "System Error",
        "Debug Error",
    };

    // A negative or too-large code, such as -1 or 19, returns "Unknown Error" instead of reading
    // past the table.
    if (status.code < 0 || status.code >= static_cast<int> (texts.size()))
        return "Unknown Error";

    return texts[static_cast<std::size_t> (status.code)];
}

} // namespace corvane::shared
