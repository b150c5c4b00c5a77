/*
 * Parses whole numbers from text and from juce::var, clamping to int's range before each cast.
 */
#include "WholeNumbers.h"

#include <cmath>
#include <limits>

namespace Corvane::Plexa
{

namespace
{
constexpr juce::int64 intMin = std::numeric_limits<int>::min();
constexpr juce::int64 intMax = std::numeric_limits<int>::max();
} // namespace

int ReadInt (const juce::String& text) noexcept
{
    auto s = text.getCharPointer().findEndOfWhitespace();
    const bool negative = *s == '-';

    if (negative)
        ++s;

    // Past int's range more digits change nothing: stop counting before the 64-bit value could.
    juce::int64 magnitude = 0;

    for (auto c = *s; c >= '0' && c <= '9'; c = *++s)
        if (magnitude <= intMax + 1)
            magnitude = magnitude * 10 + (c - '0');

    return static_cast<int> (juce::jlimit (intMin, intMax, negative ? -magnitude : magnitude));
}

int ReadInt (const juce::var& value)
{
    if (value.isString())
        return ReadInt (value.toString());

    if (value.isDouble())
    {
        const auto number = static_cast<double> (value);

        if (std::isnan (number))
            return 0;

        // Clamped as a double before the cast: 3e10 gives INT_MAX.
        return static_cast<int> (juce::jlimit (static_cast<double> (intMin), static_cast<double> (intMax), number));
    }

    if (value.isInt64())
        return static_cast<int> (juce::jlimit (intMin, intMax, static_cast<juce::int64> (value)));

    // Other kinds go through the var's own int conversion.
    return static_cast<int> (value);
}

} // namespace Corvane::Plexa
