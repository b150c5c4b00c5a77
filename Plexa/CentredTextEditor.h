#pragma once

#include "LambdaComponent.h"
#include "Timer.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Corvane::Plexa
{

/**
    A one-line text editor that lays out, draws and edits its text itself so that the text stays
    centred while the user types. The framework editor underneath keeps only the text, the font,
    the colours, the input restrictions and the listeners; caret and selection live here.
    Message thread only; lives for one edit of its label.
*/
class CentredTextEditor : public juce::TextEditor
{
public:
    CentredTextEditor();
    ~CentredTextEditor() override;

    // juce::TextInputTarget
    bool isTextInputActive() const override   { return true; }
    juce::Range<int> getHighlightedRegion() const override;
    void setHighlightedRegion (const juce::Range<int>& range) override;
    void setTemporaryUnderlining (const juce::Array<juce::Range<int>>&) override {}
    juce::String getTextInRange (const juce::Range<int>&) const override   { return {}; }
    void insertTextAtCaret (const juce::String& text) override;
    juce::Rectangle<int> getCaretRectangleForCharIndex (int index) const override;

    // juce::Component
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override {}
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override   { UpdateCaret(); }

    /** The text in the current font, placed where the centred, fitted text would start. */
    juce::GlyphArrangement GetCentredGlyphs() const;

    /** The caret index for a point: 0 left of the text, the end above, below or right of it. */
    int GetIndexAt (juce::Point<int> point) const;

    /** The x of the caret standing before the character at the index (after the last one past it). */
    int GetCaretX (int index) const;

    /** Removes the characters from start to end (with notification) and puts the caret at start. */
    void DeleteRange (int start, int end);

    int GetCaretIndex() const noexcept   { return caretIndex; }
    bool IsCaretShowing() const          { return caret.isVisible(); }

private:
    void DrawText (juce::Graphics&, juce::GlyphArrangement glyphs) const;
    void DrawSelection (juce::Graphics&) const;
    void UpdateCaret();
    juce::Rectangle<int> GetCaretRectangle() const;
    void MoveCaret (int newIndex, bool extendSelection);
    juce::String GetSelectedText() const;

    int caretIndex = 0;
    int selectionStart = 0;
    int selectionEnd = 0;
    LambdaComponent caret;
    Timer caretTimer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CentredTextEditor)
};

} // namespace Corvane::Plexa
