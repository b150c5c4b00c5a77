/*
 * Mirrors two juce::Value objects through one listener: valueChanged picks the side by source, and
 * Cross writes the converted value across, flagging the other side so that the notification the
 * write causes is swallowed.
 */
#include "ValueConnection.h"

namespace Corvane::Plexa
{

ValueConnection::ValueConnection (const juce::Value& a, const juce::Value& b, Converter aToB, Converter bToA, bool isEnabled)
    : valueA (a), valueB (b), converterAToB (std::move (aToB)), converterBToA (std::move (bToA)), enabled (isEnabled)
{
    valueA.addListener (this);
    valueB.addListener (this);
}

ValueConnection::~ValueConnection()
{
    valueA.removeListener (this);
    valueB.removeListener (this);
}

void ValueConnection::valueChanged (juce::Value& value)
{
    if (value.refersToSameSourceAs (valueA))
        Cross (valueA, valueB, converterAToB, ignoreNextA, ignoreNextB);
    else if (value.refersToSameSourceAs (valueB))
        Cross (valueB, valueA, converterBToA, ignoreNextB, ignoreNextA);
}

void ValueConnection::Cross (juce::Value& from, juce::Value& to, const Converter& convert, bool& ignoreNextFrom, bool& ignoreNextTo)
{
    const auto newValue = from.getValue();

    if (ignoreNextFrom)
    {
        ignoreNextFrom = false;
        return;
    }

    if (! enabled)
        return;

    const auto converted = convert ? convert (newValue) : newValue;

    // An equal value is neither written nor flagged; a flag left with no notification to clear it
    // would swallow the next real change from that side.
    if (to.getValue() != converted)
    {
        ignoreNextTo = true;
        to = converted;
    }
}

} // namespace Corvane::Plexa
