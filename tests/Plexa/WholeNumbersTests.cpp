/*
 * Tests ReadInt on text and on var values. Text follows the digit-reading form listed below, and
 * anything beyond int's range is clamped to its nearest end. Numbers given as var are truncated
 * toward zero and clamped, with NaN reading 0.
 */
#include "WholeNumbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using Corvane::Plexa::ReadInt;

namespace
{
constexpr int intMin = std::numeric_limits<int>::min();
constexpr int intMax = std::numeric_limits<int>::max();

struct TextCase
{
    const char* text;
    int expected;
};

// The documented form of String::getIntValue(), and int's ends for what lies beyond them.
const TextCase textCases[] = {
    { "12", 12 },
    { "  -7", -7 },
    { "\t42", 42 },
    { "12px", 12 },
    { "abc", 0 },
    { "", 0 },
    { "-", 0 },
    { "+3", 0 },
    { "0012", 12 },
    { "2147483647", intMax },
    { "-2147483647", -intMax },
    // Read as unsigned int, these are negated as INT_MIN (undefined) or wrap (4294967297 read 1).
    { "-2147483648", intMin },
    { "2147483648", intMax },
    { "-2147483649", intMin },
    { "4294967297", intMax },
    { "-4294967297", intMin },
    { "99999999999999999999999999999999", intMax },
    { "-99999999999999999999999999999999", intMin },
};

// An empty fixture, needed to run the text table as parameterised tests.
class ReadIntText : public ::testing::TestWithParam<TextCase>
{
};
} // namespace

TEST_P (ReadIntText, ReadsAsDocumentedAndClampsToIntsRange)
{
    // The same text given as a String and as a var must read alike.
    EXPECT_EQ (ReadInt (juce::String (GetParam().text)), GetParam().expected) << GetParam().text;
    EXPECT_EQ (ReadInt (juce::var (GetParam().text)), GetParam().expected) << GetParam().text;
}

// Makes one test for each entry of textCases.
INSTANTIATE_TEST_SUITE_P (WholeNumbers, ReadIntText, ::testing::ValuesIn (textCases));

TEST (WholeNumbers, NumbersSetByCodeAreClampedToIntsRange)
{
    EXPECT_EQ (ReadInt (juce::var (17)), 17);
    // Fractions are truncated toward zero, so -3.9 reads -3.
    EXPECT_EQ (ReadInt (juce::var (-3.9)), -3);
    EXPECT_EQ (ReadInt (juce::var (1.0e300)), intMax);
    EXPECT_EQ (ReadInt (juce::var (-1.0e300)), intMin);
    // Infinity clamps like any other too-large value.
    EXPECT_EQ (ReadInt (juce::var (std::numeric_limits<double>::infinity())), intMax);
    EXPECT_EQ (ReadInt (juce::var (std::nan (""))), 0);
    // 2^40 is beyond int, so it clamps to the maximum.
    EXPECT_EQ (ReadInt (juce::var (static_cast<juce::int64> (1) << 40)), intMax);
    EXPECT_EQ (ReadInt (juce::var (-(static_cast<juce::int64> (1) << 40))), intMin);
    EXPECT_EQ (ReadInt (juce::var (true)), 1);
    // A void var reads 0.
    EXPECT_EQ (ReadInt (juce::var()), 0);
}
