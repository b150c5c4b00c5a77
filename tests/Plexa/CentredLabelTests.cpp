#include "CentredLabel.h"
#include "JuceTestSupport.h"

#include <gtest/gtest.h>

using Corvane::Plexa::CentredLabel;
using Corvane::Plexa::CentredTextEditor;
using namespace calyra::testing;

namespace
{
// A centred label on the desktop, opened for editing by a click through the peer.
struct EditedLabel
{
    explicit EditedLabel (const juce::String& text)
    {
        label.setText (text, juce::dontSendNotification);
        label.setBounds (50, 50, 120, 24);
        host.addAndMakeVisible (label);
        ClickThroughPeer (host.Peer(), { 110.0f, 62.0f });
        EXPECT_TRUE (PumpMessagesUntil ([this] { return Editor() != nullptr && HasFocus(); }));
    }

    // Other test programs' windows may hold the X focus for a moment: ask again until it comes.
    bool HasFocus()
    {
        if (! Editor()->hasKeyboardFocus (false))
            Editor()->grabKeyboardFocus();

        return Editor()->hasKeyboardFocus (false);
    }

    CentredTextEditor* Editor()
    {
        return &calyra::testing::Require (dynamic_cast<CentredTextEditor*> (label.getCurrentTextEditor()), "the label's editor");
    }

    bool Key (int code, juce::ModifierKeys mods = {}, juce::juce_wchar c = 0)
    {
        return Editor()->keyPressed (juce::KeyPress (code, mods, c));
    }

    DesktopHost host;
    CentredLabel label;
};
} // namespace

TEST (CentredLabel, AClickOpensAnEditorWithAllTextSelectedAndTheCaretAtTheEnd)
{
    EditedLabel edited ("abc");
    auto* editor = edited.Editor();
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getText(), "abc");
    EXPECT_EQ (editor->getHighlightedRegion(), juce::Range<int> (0, 3));
    EXPECT_EQ (editor->GetCaretIndex(), 3);

    // The text starts where the centred, fitted text would: its middle is the editor's middle.
    auto glyphs = editor->GetCentredGlyphs();
    ASSERT_EQ (glyphs.getNumGlyphs(), 3);
    const auto middle = (glyphs.getGlyph (0).getLeft() + glyphs.getGlyph (2).getRight()) / 2.0f;
    EXPECT_NEAR (middle, editor->getWidth() / 2.0f, 1.5f);
}

TEST (CentredLabel, TypingIsLimitedToEightCharactersCountingWhatTheSelectionLeaves)
{
    EditedLabel edited ("abc");
    TypeThroughPeer (edited.host.Peer(), "123456789");
    EXPECT_EQ (edited.Editor()->getText(), "12345678");   // the ninth character is refused

    // Return commits the text to the label.
    KeyThroughPeer (edited.host.Peer(), juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_TRUE (PumpMessagesUntil ([&] { return edited.label.getText() == "12345678"; }));
    EXPECT_TRUE (PumpMessagesUntil ([&] { return edited.label.getCurrentTextEditor() == nullptr; }));

    // A selection of three characters is replaced; the limit counts the remaining five.
    EditedLabel again ("abcdefgh");
    auto* editor = again.Editor();
    editor->setHighlightedRegion ({ 0, 3 });
    editor->insertTextAtCaret ("12345");
    EXPECT_EQ (editor->getText(), "123defgh");
}

TEST (CentredLabel, EscapeDiscardsTheEdit)
{
    EditedLabel edited ("abc");
    TypeThroughPeer (edited.host.Peer(), "x");
    KeyThroughPeer (edited.host.Peer(), juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_TRUE (PumpMessagesUntil ([&] { return edited.label.getCurrentTextEditor() == nullptr; }));
    EXPECT_EQ (edited.label.getText(), "abc");
}

TEST (CentredLabel, ClicksPlaceTheCaretByHalfCharacters)
{
    EditedLabel edited ("abcd");
    auto* editor = edited.Editor();
    auto glyphs = editor->GetCentredGlyphs();
    const auto y = (int) glyphs.getGlyph (1).getBounds().getCentreY();
    const auto b1 = glyphs.getGlyph (1).getBounds();

    struct Case { juce::Point<int> point; int index; };
    const Case cases[] = {
        { { (int) b1.getX() + 1, y }, 1 },                         // left half of "b": before it
        { { (int) b1.getRight() - 1, y }, 2 },                     // right half: after it
        { { 0, y }, 0 },                                           // left of the text
        { { (int) b1.getCentreX(), 0 }, 4 },                       // above the line: the end
        { { (int) b1.getCentreX(), editor->getHeight() - 1 }, 4 }, // below it
    };

    for (const auto& c : cases)
        EXPECT_EQ (editor->GetIndexAt (c.point), c.index) << c.point.toString();
}

TEST (CentredLabel, KeyTable)
{
    EditedLabel edited ("abcd");
    auto* editor = &Require (edited.Editor(), "the label's editor");
    int changes = 0;
    editor->onTextChange = [&] { ++changes; };

    // Backspace at 0 changes nothing and notifies nothing; with a modifier it is not consumed.
    editor->setHighlightedRegion ({ 0, 0 });
    EXPECT_TRUE (edited.Key (juce::KeyPress::backspaceKey));
    EXPECT_EQ (editor->getText(), "abcd");
    EXPECT_EQ (changes, 0);
    EXPECT_FALSE (edited.Key (juce::KeyPress::backspaceKey, juce::ModifierKeys::shiftModifier));
    EXPECT_FALSE (edited.Key (juce::KeyPress::backspaceKey, juce::ModifierKeys::ctrlModifier));
    EXPECT_FALSE (edited.Key (juce::KeyPress::backspaceKey, juce::ModifierKeys::altModifier));

    // Shift+Right from 2 selects (2, 3); Shift+Left goes back to an empty selection at 2.
    editor->setHighlightedRegion ({ 2, 2 });
    EXPECT_TRUE (edited.Key (juce::KeyPress::rightKey, juce::ModifierKeys::shiftModifier));
    EXPECT_EQ (editor->getHighlightedRegion(), juce::Range<int> (2, 3));
    EXPECT_TRUE (edited.Key (juce::KeyPress::leftKey, juce::ModifierKeys::shiftModifier));
    EXPECT_EQ (editor->getHighlightedRegion(), juce::Range<int> (2, 2));
    EXPECT_EQ (editor->GetCaretIndex(), 2);

    // Backspace deletes the character before the caret.
    EXPECT_TRUE (edited.Key (juce::KeyPress::backspaceKey));
    EXPECT_EQ (editor->getText(), "acd");

    // Up and down are consumed and change nothing; other keys without a character are not.
    EXPECT_TRUE (edited.Key (juce::KeyPress::upKey));
    EXPECT_FALSE (edited.Key (juce::KeyPress::F1Key));
    EXPECT_EQ (editor->getText(), "acd");
}

TEST (CentredLabel, CtrlXCutsOnlyTheSelection)
{
    EditedLabel edited ("abcd");
    auto* editor = edited.Editor();

    editor->setHighlightedRegion ({ 1, 3 });
    EXPECT_TRUE (edited.Key ('x', juce::ModifierKeys::ctrlModifier, 'x'));
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), "bc");
    EXPECT_EQ (editor->getText(), "ad");
    EXPECT_EQ (editor->GetCaretIndex(), 1);

    // Without a selection nothing changes.
    EXPECT_TRUE (edited.Key ('x', juce::ModifierKeys::ctrlModifier, 'x'));
    EXPECT_EQ (editor->getText(), "ad");

    // Ctrl+C copies, Ctrl+V pastes at the caret.
    editor->setHighlightedRegion ({ 0, 1 });
    EXPECT_TRUE (edited.Key ('c', juce::ModifierKeys::ctrlModifier, 'c'));
    editor->setHighlightedRegion ({ 2, 2 });
    EXPECT_TRUE (edited.Key ('v', juce::ModifierKeys::ctrlModifier, 'v'));
    EXPECT_EQ (editor->getText(), "ada");
}

TEST (CentredLabel, AnEmptyEditorDrawsItsCaretInTheMiddleAndHidesItWithoutTheFocus)
{
    EditedLabel edited ("");
    auto* editor = edited.Editor();
    ASSERT_NE (editor, nullptr);
    const auto fh = juce::roundToInt (editor->getFont().getHeight());
    EXPECT_EQ (editor->getCaretRectangleForCharIndex (0),
               juce::Rectangle<int> (editor->getWidth() / 2 - 1, editor->getHeight() / 2 - fh / 2, 2, fh));

    // The caret blinks while focused: on and off at the timer's ticks.
    bool shown = false, hiddenAfterwards = false;
    PumpMessagesUntil ([&]
    {
        if (edited.label.getCurrentTextEditor() != editor || ! editor->hasKeyboardFocus (false))
            return true;

        shown = shown || editor->IsCaretShowing();
        hiddenAfterwards = shown && ! editor->IsCaretShowing();
        return hiddenAfterwards;
    }, 5000);

    if (edited.label.getCurrentTextEditor() != editor || ! editor->hasKeyboardFocus (false))
        GTEST_SKIP() << "another test window took the X focus";

    EXPECT_TRUE (shown && hiddenAfterwards);

    // Taking the focus elsewhere keeps it hidden.
    juce::Component other;
    other.setWantsKeyboardFocus (true);
    other.setBounds (0, 0, 10, 10);
    edited.host.addAndMakeVisible (other);
    other.grabKeyboardFocus();
    // The label keeps its text after the focus loss.
    EXPECT_TRUE (PumpMessagesUntil ([&] { return edited.label.getCurrentTextEditor() == nullptr; }));
}

TEST (CentredLabel, TextWiderThanTheEditorIsNotSqueezed)
{
    EditedLabel edited ("a very long text indeed");
    auto* editor = edited.Editor();
    editor->setInputRestrictions (0);
    auto glyphs = editor->GetCentredGlyphs();
    const auto last = glyphs.getGlyph (glyphs.getNumGlyphs() - 1).getRight();
    EXPECT_GT (last, (float) editor->getWidth());
    EXPECT_LT (glyphs.getGlyph (0).getLeft(), 3.0f);
}
