#pragma once

#include <juce_core/juce_core.h>

namespace Corvane::Plexa
{

/** Reads a whole number from untrusted text (layouts, settings, typed text) as
    juce::String::getIntValue() documents it: leading white space, an optional minus sign, then
    digits up to the first other character; no digits give 0 ("12px" is 12, "abc" and "+3" are 0).
    Values outside int's range give its nearest end. JUCE 7.0.5 reads the digits into an unsigned
    int, so longer runs wrap and "-2147483648" is negated as INT_MIN, which is undefined. */
int ReadInt (const juce::String& text) noexcept;

/** A value of any kind as a whole number: text as ReadInt() reads it, numbers clamped to int's
    range (NaN gives 0), where the framework's own casts are undefined outside that range. */
int ReadInt (const juce::var& value);

} // namespace Corvane::Plexa
