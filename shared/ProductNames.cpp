/*
 * Turns a device code into its product name by a linear search of a fixed table. It returns
 * "Unknown" when no entry matches.
 */
#include "ProductNames.h"

namespace Corvane::HW
{

namespace
{
    struct ProductName
    {
        std::int32_t deviceCode;
        const char* name;
    };

    // Every device the middleware knows, the speakers this application manages among them.
    constexpr ProductName productNames[] = {
        { 120, "Lindor" },
        { 125, "Morvat" },
        { 126, "Nubrel" },
        { 127, "Ostrel" },
        { 128, "Pardin" },
        { 129, "Drovik" },
        { 137, "Rulvan" },
        { 138, "Salvek" },
        { 139, "Vendrel" },
        { 145, "Ulbret" },
        { 169, "Varnel" },
        { 180, "Wendor" },
        { 182, "Krendal" },
        { 183, "Zandel" },
        { 187, "Abbrik" },
        { 191, "Irvast" },
        { 193, "Farnok" },
        { 199, "Esperel" },
    };
} // namespace

const char* GetProductName (std::int32_t deviceCode) noexcept
{
    // The first entry with an equal code wins. A code that is not in the table, zero or negative
    // included, falls through to the fallback.
    for (const auto& product : productNames)
        if (product.deviceCode == deviceCode)
            return product.name;

    // Every returned pointer is a string literal with static storage, so callers may keep it and
    // must not free it.
    return "Unknown";
}

} // namespace Corvane::HW
