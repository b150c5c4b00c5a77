/*
 * Tests the RGB-to-hex converter, whose four rows each have a decimal and a hex field. Editing one
 * field with notification rewrites the other field of the same row. The checks cover conversions
 * both ways, the isolation of rows, the three-character limit while editing, the negative input
 * case, and the window's size, title and close report.
 */
#include "EditorTestSupport.h"
#include "HexConverterWindow.h"

#include <gtest/gtest.h>

using Corvane::InterfaceBuilder::HexConverterComponent;

namespace
{
// One edit: the row, which side is typed into, the typed text, and the text expected on the other
// side. For example, decimal 7 shows as 07 and decimal 256 as 100, unclamped. Non-numeric x reads
// as 0, and hex g1 keeps only its digit 1.
struct Conversion
{
    int channel;
    bool typedInDecimal;
    const char* typed;
    const char* shown;
};

// A value typed on one side appears on the other side of the same row, without clamping.
const Conversion conversions[] = {
    { 0, true,  "255", "ff" },
    { 1, true,  "7",   "07" },
    { 3, true,  "256", "100" },
    { 0, true,  "0",   "00" },
    { 1, true,  "x",   "00" },
    { 2, false, "a",   "10" },
    { 3, false, "ff",  "255" },
    { 0, false, "g1",  "1" },
    { 1, false, "",    "0" },
};
} // namespace

TEST (HexConverter, ConvertsEachRowBothWays)
{
    HexConverterComponent converter;

    for (const auto& conversion : conversions)
    {
        auto& typedLabel = conversion.typedInDecimal ? converter.GetDecimalLabel (conversion.channel)
                                                     : converter.GetHexLabel (conversion.channel);
        auto& otherLabel = conversion.typedInDecimal ? converter.GetHexLabel (conversion.channel)
                                                     : converter.GetDecimalLabel (conversion.channel);

        // sendNotificationSync runs the conversion before setText returns, so the other field can
        // be read at once.
        typedLabel.setText (conversion.typed, juce::sendNotificationSync);
        EXPECT_EQ (otherLabel.getText(), juce::String (conversion.shown)) << "typed " << conversion.typed;
    }

    // Other rows are untouched by a row's edit.
    converter.GetDecimalLabel (2).setText ("", juce::dontSendNotification);
    // Row 2 was emptied silently first, so any change an edit of row 0 made to row 2 would show.
    converter.GetDecimalLabel (0).setText ("12", juce::sendNotificationSync);
    EXPECT_EQ (converter.GetDecimalLabel (2).getText(), juce::String());
}

TEST (HexConverter, NegativeValueGivesItsTwosComplement)
{
    // Gives the 32-bit two's complement as eight hex digits.
    EXPECT_EQ (HexConverterComponent::DecimalToHex ("-1"), "ffffffff");
}

TEST (HexConverter, FieldsTakeAtMostThreeCharactersWhileEdited)
{
    HexConverterComponent converter;
    auto& label = converter.GetDecimalLabel (0);
    label.showEditor();
    auto* editor = label.getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);

    // The editor keeps the first three characters. Hiding it commits 123, which shows as 7b in the
    // hex field.
    editor->insertTextAtCaret ("12345");
    EXPECT_EQ (editor->getText(), "123");
    label.hideEditor (false);
    EXPECT_EQ (converter.GetHexLabel (0).getText(), "7b");
}

TEST (HexConverter, WindowSnapshot)
{
    calyra::testing::RecordingApplication application;

    Corvane::InterfaceBuilder::HexConverterWindow window (&application);
    EXPECT_EQ (window.getName(), "RGB to HEX");
    EXPECT_EQ (window.getContentComponent()->getWidth(), 300);
    EXPECT_EQ (window.getContentComponent()->getHeight(), 180);

    auto& converter = window.GetComponent();
    converter.GetDecimalLabel (0).setText ("255", juce::sendNotificationSync);
    converter.GetDecimalLabel (1).setText ("128", juce::sendNotificationSync);
    converter.GetHexLabel (2).setText ("40", juce::sendNotificationSync);
    converter.GetDecimalLabel (3).setText ("255", juce::sendNotificationSync);
    calyra::testing::SaveSnapshot (converter, "hex-converter");

    // Closing is reported to the application, where RecordingApplication counts it.
    window.closeButtonPressed();
    EXPECT_EQ (application.closeHexConverters, 1);
}
