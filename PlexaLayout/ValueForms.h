#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>

#include <optional>

namespace Corvane::PlexaLayout::ValueForms
{

/** Leading white space, an optional minus sign, then digits; anything else ends the number
    ("12px" is 12, "abc" and "+3" are 0). Numbers set by code convert as the framework does. */
int ToInt (const juce::var& value);

/** True for a non-zero integer, or for "true" / "yes" in any letter case. */
bool ToBool (const juce::var& value);

/** The framework's decimal reader; no number gives 0. */
double ToDouble (const juce::var& value);

/** Every hexadecimal digit is shifted in, other characters are skipped; the last eight count. */
juce::Colour ToColour (const juce::var& value);

/** Lower-case hexadecimal ARGB without leading zeros (opaque black "ff000000", transparent "0"). */
juce::String ColourToText (juce::Colour colour);

/** Index into the justification table; 16 or more is centred, a negative index gives no flags. */
juce::Justification ToJustification (const juce::var& value);

/** The names of the justification table, in index order, as the editor shows them. */
const juce::StringArray& JustificationNames();

/** An index into a list of `count` names fixed by a wrapper, or nothing when the value lies
    outside the list: an enumeration must never be given a value it does not have. */
std::optional<int> ToChoice (const juce::var& value, int count);

/** A modifier choice: 0 is none, n from 1 on is the n-th modifier type the installed factory
    offers for the widget node. A choice beyond the offered list chooses none. */
juce::Identifier ToModifierChoice (const juce::ValueTree& widgetNode, const juce::var& value);

/** A font size in points, read as a decimal number from the text. Sizes a font cannot have
    (negative, not a number, infinite or absurdly large) are limited to 0 .. maxFontSize, so a
    layout cannot make the framework build glyphs of unbounded size. */
float ToFontSize (const juce::var& value);
inline constexpr float maxFontSize = 1024.0f;

/** A drag sensitivity in pixels: nothing for 0 or less, which would divide by zero. */
std::optional<int> ToDragSensitivity (const juce::var& value);

/** A hit-test alpha threshold: the number limited to 0 .. 1 (0 when it is not a number). */
float ToAlphaThreshold (const juce::var& value);

/** The number, or nothing and a log line naming the attribute when it is not finite (the
    framework reads "nan" and "inf"): a widget keeps its setting rather than take such a value. */
std::optional<double> ToFiniteDouble (const juce::var& value, const juce::Identifier& attributeForLog);

/** Splits a combo-box item list: token i is the text of item i; an empty token is a position
    without an item. */
juce::StringArray ParseItemList (const juce::String& text);

} // namespace Corvane::PlexaLayout::ValueForms
