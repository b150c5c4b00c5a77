#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>

#include <optional>

namespace Corvane::PlexaLayout::Wrappers::Plexa
{

/**
    Numbers of the meter and display wrappers, read from an untrusted layout: a value that is not
    finite ("nan", "inf"), or not positive where a wrapper divides by it, is refused with a log
    line, and the widget keeps its current setting.
*/
std::optional<float> ReadFinite (const juce::ValueTree& node, const juce::Identifier& attribute);

/** As ReadFinite, refusing 0 and less too. */
std::optional<float> ReadPositive (const juce::ValueTree& node, const juce::Identifier& attribute);

/** Both attributes finite, or nothing (and a log line for the one refused). */
std::optional<juce::Point<float>> ReadFinitePoint (const juce::ValueTree& node, const juce::Identifier& x,
                                                   const juce::Identifier& y);

} // namespace Corvane::PlexaLayout::Wrappers::Plexa
