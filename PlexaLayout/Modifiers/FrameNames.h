#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace Corvane::PlexaLayout::Modifiers
{

/** Where a knob's frame images are and how their numbers are written. */
struct KnobFramePattern
{
    juce::String path;     // ends with "/"
    juce::String base;
    juce::String format;   // printf-style, "%02d" for two digits
};

/** The frame pattern of a folder and a first frame's name ("Gain_00" or "Gain_00.png"): the
    digits after the last "_" give the number width. Nothing for an empty folder, a name without
    "_" or an empty base, and for more than `maxFrameDigits` digits. */
std::optional<KnobFramePattern> ParseKnobFrameName (const juce::String& folder, const juce::String& name,
                                                    const juce::String& extension);

/** Frame numbers separated by blanks ("0 5 9"); text that is not a number reads as 0. */
juce::Array<int> ParseFrameIndexes (const juce::String& text);

/** folder + "/" (unless empty or already there) + name without its extension + extension. */
juce::String ImageFileName (const juce::String& folder, const juce::String& name, const juce::String& extension);

inline constexpr int maxFrameDigits = 9;
inline constexpr int maxKnobFrames = 1024;

} // namespace Corvane::PlexaLayout::Modifiers
