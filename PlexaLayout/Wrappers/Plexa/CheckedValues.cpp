/*
 * Reads numeric attributes for the meter and display wrappers. Each value that fails a check
 * becomes a log line and an empty optional, and the caller skips its setter when the optional is
 * empty. ReadPositive and ReadFinitePoint are both built on ReadFinite, so every refusal goes
 * through the one logging helper.
 */
#include "Wrappers/Plexa/CheckedValues.h"

#include "ValueForms.h"

#include <cmath>

namespace Corvane::PlexaLayout::Wrappers::Plexa
{

namespace
{
// Writes one log line naming the node type, its "Id", the attribute and the attribute's text, then
// returns nullopt so callers can return its result directly.
std::optional<float> Refuse (const juce::ValueTree& node, const juce::Identifier& attribute, const char* why)
{
    juce::Logger::writeToLog ("Layout: ERROR: " + node.getType().toString() + " \"" + node["Id"].toString() + "\": "
                              + attribute.toString() + " \"" + node[attribute].toString() + "\" refused (" + why
                              + "), the setting is kept");
    return std::nullopt;
}
} // namespace

std::optional<float> ReadFinite (const juce::ValueTree& node, const juce::Identifier& attribute)
{
    const auto number = ValueForms::ToDouble (node[attribute]);

    // Beyond float's range a finite double becomes infinite too.
    if (! std::isfinite (number) || std::abs (number) > static_cast<double> (std::numeric_limits<float>::max()))
        return Refuse (node, attribute, "not a finite number");

    // Because of the range check above, this narrowing always gives a finite float. For example,
    // 1e39 is refused above, while 3.5 passes as 3.5f.
    return static_cast<float> (number);
}

std::optional<float> ReadPositive (const juce::ValueTree& node, const juce::Identifier& attribute)
{
    const auto number = ReadFinite (node, attribute);

    // Runs only when ReadFinite accepted the value, so a value that is not finite is logged once,
    // not twice.
    if (number && *number <= 0.0f)
        return Refuse (node, attribute, "0 or less");

    return number;
}

std::optional<juce::Point<float>> ReadFinitePoint (const juce::ValueTree& node, const juce::Identifier& x,
                                                   const juce::Identifier& y)
{
    // Both coordinates are read before either is checked, so each refused coordinate gets its own
    // log line.
    const auto px = ReadFinite (node, x);
    const auto py = ReadFinite (node, y);

    if (! px || ! py)
        return std::nullopt;

    return juce::Point<float> (*px, *py);
}

} // namespace Corvane::PlexaLayout::Wrappers::Plexa
