/*
 * Converts the loosely typed attribute values of a layout tree into the settings widgets take,
 * each reader falling back to a neutral value or to nothing when the text cannot be used. Integers
 * go through one shared reader, and the boolean, choice, justification, modifier-choice and
 * drag-sensitivity readers build on it, so "12px" reads the same everywhere. Readers that return
 * an optional let the caller keep its current setting on bad input; the others clamp.
 */
#include "ValueForms.h"

#include "Interface/CustomFactory.h"
#include "WholeNumbers.h"

#include <cmath>
#include <limits>

namespace Corvane::PlexaLayout::ValueForms
{

int ToInt (const juce::var& value)
{
    return Plexa::ReadInt (value);
}

bool ToBool (const juce::var& value)
{
    if (value.isString())
    {
        const auto text = value.toString();
        const auto trimmed = text.trim();
        // Text counts through its leading digits or its words: " yes " is true after trimming,
        // "12px" is true, "0" and "no" are false.
        return ToInt (value) != 0 || trimmed.equalsIgnoreCase ("true") || trimmed.equalsIgnoreCase ("yes");
    }

    // Values set by code, such as numbers and booleans, use the framework's own conversion.
    return static_cast<bool> (value);
}

double ToDouble (const juce::var& value)
{
    if (value.isString())
        return value.toString().getDoubleValue();

    return static_cast<double> (value);
}

juce::Colour ToColour (const juce::var& value)
{
    return juce::Colour::fromString (value.toString());
}

juce::String ColourToText (juce::Colour colour)
{
    // Written in the form ToColour reads back: the hyperlink default 0xcc1111ee becomes
    // "cc1111ee".
    return colour.toString();
}

juce::Justification ToJustification (const juce::var& value)
{
    // Must stay in the order of JustificationNames, since both are indexed alike: index 0 is left,
    // 8 is centred.
    static constexpr int flags[] = { juce::Justification::left, juce::Justification::right, juce::Justification::top,
                                     juce::Justification::bottom, juce::Justification::bottomLeft,
                                     juce::Justification::bottomRight, juce::Justification::topLeft,
                                     juce::Justification::topRight, juce::Justification::centred,
                                     juce::Justification::centredLeft, juce::Justification::centredRight,
                                     juce::Justification::centredTop, juce::Justification::centredBottom,
                                     juce::Justification::horizontallyCentred,
                                     juce::Justification::horizontallyJustified,
                                     juce::Justification::verticallyCentred };

    const auto index = ToInt (value);

    if (index < 0)
        return juce::Justification (0);

    // Out-of-range values are clamped rather than refused: -1 gives no flags, 20 gives centred.
    if (index >= static_cast<int> (std::size (flags)))
        return juce::Justification (juce::Justification::centred);

    return juce::Justification (flags[index]);
}

const juce::StringArray& JustificationNames()
{
    static const juce::StringArray names { "left", "right", "top", "bottom", "bottomLeft", "bottomRight",
                                           "topLeft", "topRight", "centred", "centredLeft", "centredRight",
                                           "centredTop", "centredBottom", "horizontallyCentred",
                                           "horizontallyJustified", "verticallyCentred" };
    return names;
}

std::optional<int> ToChoice (const juce::var& value, int count)
{
    const auto index = ToInt (value);

    // With count 3, only 0, 1 and 2 pass; "3" or "-1" gives nothing.
    if (index < 0 || index >= count)
        return std::nullopt;

    return index;
}

juce::Identifier ToModifierChoice (const juce::ValueTree& widgetNode, const juce::var& value)
{
    const auto choice = ToInt (value);
    const auto types = Interface::GetModifierTypes (widgetNode);

    // With two offered types A and B, 1 gives A and 2 gives B, while 0 or 3 gives an empty
    // identifier.
    if (choice < 1 || choice > types.size())
        return {};

    return types.getReference (choice - 1);
}

float ToFontSize (const juce::var& value)
{
    const auto size = value.toString().getDoubleValue();

    // "-3", "nan" and "inf" become 0, while "2000" is limited to 1024 below.
    if (! std::isfinite (size) || size <= 0.0)
        return 0.0f;

    return static_cast<float> (juce::jmin (size, static_cast<double> (maxFontSize)));
}

std::optional<int> ToDragSensitivity (const juce::var& value)
{
    const auto pixels = ToInt (value);

    if (pixels <= 0)
        return std::nullopt;

    return pixels;
}

float ToAlphaThreshold (const juce::var& value)
{
    const auto threshold = ToDouble (value);

    if (std::isnan (threshold))
        return 0.0f;

    // Infinity is not NaN, so "inf" is clamped to 1; "1.5" gives 1 and "-0.2" gives 0.
    return static_cast<float> (juce::jlimit (0.0, 1.0, threshold));
}

std::optional<double> ToFiniteDouble (const juce::var& value, const juce::Identifier& attributeForLog)
{
    const auto number = ToDouble (value);

    if (! std::isfinite (number))
    {
        juce::Logger::writeToLog ("Layout: \"" + attributeForLog.toString() + "\" of \"" + value.toString()
                                  + "\" refused: not a finite number");
        return std::nullopt;
    }

    return number;
}

juce::StringArray ParseItemList (const juce::String& text)
{
    juce::StringArray tokens;
    // Quoted text stays one token with its quotes; commas are not separators but are stripped
    // afterwards. For a, b, "c d" the tokens become a, b and c d; in "a , b" the lone comma
    // becomes an empty middle token.
    tokens.addTokens (text, " \n\r\t", "\"");

    for (auto& token : tokens)
        token = token.replace (" \"", "\"").removeCharacters (",").removeCharacters ("\"");

    return tokens;
}

} // namespace Corvane::PlexaLayout::ValueForms
