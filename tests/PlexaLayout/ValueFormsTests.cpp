/*
 * Checks the ValueForms conversions that turn attribute values, given as text or as other var
 * types, into numbers, booleans, colours, justifications, bounded choices, factory modifier types
 * and item lists. Each table pairs an edge input with its expected result, which records how
 * malformed, out-of-range and empty input is handled.
 */
#include "Identifiers.h"
#include "JuceTestSupport.h"
#include "TestFactory.h"
#include "ValueForms.h"

#include <gtest/gtest.h>

namespace ValueForms = Corvane::PlexaLayout::ValueForms;
namespace Ids = Corvane::PlexaLayout::Identifiers;

TEST (ValueForms, IntegersAndBooleans)
{
    // Leading digits are read and the rest ignored, so "12px" gives 12. A leading "+" reads as 0,
    // leading spaces are skipped and 2.9 gives 2. Values beyond the int range clamp to its ends,
    // including 2 to the 40th.
    const std::vector<std::pair<juce::var, int>> integers = {
        { "12", 12 }, { "12px", 12 }, { "abc", 0 }, { "-3", -3 }, { "+3", 0 }, { "  7", 7 }, { "", 0 },
        { juce::var(), 0 }, { 5, 5 }, { true, 1 }, { 2.9, 2 }, { 1e300, std::numeric_limits<int>::max() },
        { -1e300, std::numeric_limits<int>::min() }, { juce::var (static_cast<juce::int64> (1) << 40), std::numeric_limits<int>::max() },
    };

    for (const auto& [value, expected] : integers)
        EXPECT_EQ (ValueForms::ToInt (value), expected) << value.toString();

    // "yes" matches in any case with surrounding spaces, and any non-zero number such as "7" is
    // true. Empty text and a void var are false.
    const std::vector<std::pair<juce::var, bool>> booleans = {
        { "1", true }, { "true", true }, { "YES", true }, { " yes ", true }, { "7", true },
        { "0", false }, { "no", false }, { "", false }, { "false", false }, { juce::var(), false }, { 1, true },
    };

    for (const auto& [value, expected] : booleans)
        EXPECT_EQ (ValueForms::ToBool (value), expected) << value.toString();
}

TEST (ValueForms, Colours)
{
    const auto darkGrey = juce::Colour (0xff1b1b1b);

    // A "#" or "0x" prefix and upper-case digits are accepted. With more than eight digits, only
    // the last eight count.
    for (const auto* text : { "ff1b1b1b", "#ff1b1b1b", "0xff1b1b1b", "FF1B1B1B", "12ff1b1b1b" })
        EXPECT_EQ (ValueForms::ToColour (text), darkGrey) << text;

    EXPECT_EQ (ValueForms::ToColour ("1b1b1b"), juce::Colour (0x001b1b1b)) << "six digits are transparent";
    // "#ff0000" has six digits, so its alpha is 0 as well.
    EXPECT_EQ (ValueForms::ToColour ("#ff0000").getAlpha(), 0);
    EXPECT_EQ (ValueForms::ToColour ("nothing"), juce::Colour (0u)) << "no hexadecimal digit reads as 0";

    // Colours are written in lower case without leading zeros, so transparent black becomes "0"
    // and 0x00123456 becomes "123456".
    EXPECT_EQ (ValueForms::ColourToText (juce::Colour (0xff000000)), "ff000000");
    EXPECT_EQ (ValueForms::ColourToText (juce::Colour (0u)), "0");
    EXPECT_EQ (ValueForms::ColourToText (juce::Colour (0x00123456)), "123456");
    EXPECT_EQ (ValueForms::ColourToText (juce::Colour (0xff123456)), "ff123456");
}

TEST (ValueForms, Justifications)
{
    // flags[i] is the JUCE Justification value for index i; index 8 gives 36, which is centred.
    const int flags[] = { 1, 2, 8, 16, 17, 18, 9, 10, 36, 33, 34, 12, 20, 4, 64, 32 };

    for (int i = 0; i < 16; ++i)
        EXPECT_EQ (ValueForms::ToJustification (juce::String (i)).getFlags(), flags[i]) << i;

    // "16" and "20" lie past the sixteen indexes and give centred (36), while "-1" gives no flags
    // at all.
    EXPECT_EQ (ValueForms::ToJustification ("16").getFlags(), 36);
    EXPECT_EQ (ValueForms::ToJustification ("20").getFlags(), 36);
    EXPECT_EQ (ValueForms::ToJustification ("-1").getFlags(), 0);
    EXPECT_EQ (ValueForms::ToJustification ("centred").getFlags(), 1) << "text reads 0: left";
    EXPECT_EQ (ValueForms::JustificationNames().size(), 16);
    EXPECT_EQ (ValueForms::JustificationNames()[8], "centred");
}

TEST (ValueForms, ChoicesAndGuardedNumbers)
{
    // A choice is valid from 0 up to one less than the count.
    EXPECT_EQ (ValueForms::ToChoice ("0", 13), 0);
    EXPECT_EQ (ValueForms::ToChoice ("12", 13), 12);
    EXPECT_FALSE (ValueForms::ToChoice ("13", 13).has_value());
    EXPECT_FALSE (ValueForms::ToChoice ("-1", 5).has_value());

    // A drag sensitivity of 0 or less would divide by zero: it is refused.
    EXPECT_EQ (ValueForms::ToDragSensitivity ("250"), 250);
    EXPECT_FALSE (ValueForms::ToDragSensitivity ("0").has_value());
    EXPECT_FALSE (ValueForms::ToDragSensitivity ("-10").has_value());
    EXPECT_FALSE (ValueForms::ToDragSensitivity ("fast").has_value());

    // Font sizes clamp at 0 below and at maxFontSize above; alpha thresholds clamp at 1.
    EXPECT_FLOAT_EQ (ValueForms::ToFontSize ("12.5"), 12.5f);
    EXPECT_FLOAT_EQ (ValueForms::ToFontSize ("-4"), 0.0f);
    EXPECT_FLOAT_EQ (ValueForms::ToFontSize ("1e30"), ValueForms::maxFontSize);
    EXPECT_FLOAT_EQ (ValueForms::ToAlphaThreshold ("0.3"), 0.3f);
    EXPECT_FLOAT_EQ (ValueForms::ToAlphaThreshold ("2"), 1.0f);
}

TEST (ValueForms, ModifierChoicesCountTheFactorysList)
{
    juce::ValueTree button (Ids::PlexaLambdaButton);
    // With no test factory in scope there is no list to choose from, even for a plain number.
    EXPECT_FALSE (ValueForms::ToModifierChoice (button, 2).isValid()) << "no factory: no modifier";

    calyra::testing::ScopedTestFactory factory;

    // Choices count from 1 in the factory's list for the node's type: 2 is the text painter, 4 is
    // the last entry, and both 0 and 5 are invalid. A Label node has no list.
    EXPECT_EQ (ValueForms::ToModifierChoice (button, "2"), juce::Identifier ("LambdaButtonTextPainter"));
    EXPECT_EQ (ValueForms::ToModifierChoice (button, "4"), juce::Identifier ("LambdaButtonNextBack"));
    EXPECT_FALSE (ValueForms::ToModifierChoice (button, "0").isValid());
    EXPECT_FALSE (ValueForms::ToModifierChoice (button, "5").isValid());
    EXPECT_FALSE (ValueForms::ToModifierChoice (button, "-1").isValid());
    EXPECT_FALSE (ValueForms::ToModifierChoice (juce::ValueTree (Ids::Label), "1").isValid());
}

TEST (ValueForms, ItemListTokens)
{
    // The space before the comma in "a , b" yields an empty middle token, and "a, b, " yields one
    // trailing empty token. An unclosed quote keeps the rest as one token with its comma removed.
    EXPECT_EQ (ValueForms::ParseItemList ("a , b"), juce::StringArray ({ "a", "", "b" }));
    EXPECT_EQ (ValueForms::ParseItemList ("a, b, "), juce::StringArray ({ "a", "b", "" }));
    EXPECT_TRUE (ValueForms::ParseItemList ("").isEmpty());
    EXPECT_EQ (ValueForms::ParseItemList ("\"unclosed quote, x"), juce::StringArray ({ "unclosed quote x" }));
}
