#pragma once

#include <cstdint>

namespace Corvane::HW
{

/** The product name of a device code, "Unknown" for a code the table does not know.
    Used in log texts, the middleware's included, so it needs nothing of JUCE.
*/
const char* GetProductName (std::int32_t deviceCode) noexcept;

} // namespace Corvane::HW
