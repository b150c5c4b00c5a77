/*
 * Replaces the base editor's layout, selection, caret and painting with a single line of text
 * centred in the component. It keeps its own caret index and selection ends, which may be stored
 * reversed. Every step that needs positions (hit-testing, placing the caret, drawing, moving
 * right) rebuilds the layout with GetCentredGlyphs and treats glyph i as character i. Each change
 * of the caret index is followed by UpdateCaret, which moves the child caret that a timer blinks.
 */
#include "CentredTextEditor.h"

namespace Corvane::Plexa
{

CentredTextEditor::CentredTextEditor()
    : juce::TextEditor ({}, 0)
{
    caret.SetPaintFunction ([] (LambdaComponent* self, juce::Graphics& g)
    {
        g.fillAll (self->findColour (juce::CaretComponent::caretColourId));
    });
    // The caret lets clicks through to the editor's own mouse handlers.
    caret.setInterceptsMouseClicks (false, false);
    addChildComponent (caret);

    caretTimer.SetInterval (380);
    caretTimer.SetCallback ([this]
    {
        // Blinks while the editor has the focus; hidden at the next tick once it lost it.
        const auto focused = hasKeyboardFocus (false);
        caret.setVisible (focused && ! caret.isVisible());
    });
    caretTimer.Start();
}

CentredTextEditor::~CentredTextEditor()
{
    // Stops the callback, which captures this, before the members are destroyed.
    caretTimer.Stop();
}

juce::Range<int> CentredTextEditor::getHighlightedRegion() const
{
    // Ordered, since a leftward drag leaves the start after the end: a start of 5 and an end of 2
    // give 2..5.
    return { juce::jmin (selectionStart, selectionEnd), juce::jmax (selectionStart, selectionEnd) };
}

void CentredTextEditor::setHighlightedRegion (const juce::Range<int>& range)
{
    selectionStart = range.getStart();
    selectionEnd = range.getEnd();
    caretIndex = range.getEnd();
    repaint();
    UpdateCaret();
}

juce::GlyphArrangement CentredTextEditor::GetCentredGlyphs() const
{
    const auto text = getText();
    const auto font = getFont();

    juce::GlyphArrangement fitted;
    // Centred fitting only supplies the text's left edge and baseline; the text is then laid out
    // again on one line, unscaled and uncut, and moved there.
    fitted.addFittedText (font, text, 0.0f, 0.0f, (float) getWidth(), (float) getHeight(),
                          juce::Justification::centred, 1, 0.0f);

    if (fitted.getNumGlyphs() == 0)
        return {};

    juce::GlyphArrangement line;
    line.addCurtailedLineOfText (font, text, 0.0f, 0.0f, 1.0e10f, false);

    auto& first = fitted.getGlyph (0);
    line.moveRangeOfGlyphs (0, -1, first.getBounds().getX(), first.getBaselineY());
    return line;
}

int CentredTextEditor::GetIndexAt (juce::Point<int> point) const
{
    auto glyphs = GetCentredGlyphs();
    const auto count = glyphs.getNumGlyphs();

    // A point not to the right of the first glyph's left edge gives index 0.
    if (count == 0 || ! ((float) point.x > glyphs.getGlyph (0).getBounds().getX()))
        return 0;

    for (int i = 0; i < count; ++i)
    {
        const auto box = glyphs.getGlyph (i).getBounds();

        // Inside a glyph the nearer edge wins: with boxes 40..50 and 50..60, x 57 falls in glyph 1
        // past its centre 55 and gives 2. A point in no box, such as one right of the text, above
        // it or below it, gives the count.
        if (box.contains (point.toFloat()))
            return i + ((float) point.x > box.getCentreX() ? 1 : 0);
    }

    return count;
}

int CentredTextEditor::GetCaretX (int index) const
{
    auto glyphs = GetCentredGlyphs();
    const auto count = glyphs.getNumGlyphs();

    if (count == 0)
        return 0;

    // An index past the last glyph gives that glyph's right edge, the caret spot after the text.
    if (index >= 0 && index < count)
        return (int) glyphs.getGlyph (index).getLeft();

    return (int) glyphs.getGlyph (count - 1).getRight();
}

juce::Rectangle<int> CentredTextEditor::GetCaretRectangle() const
{
    const auto fontHeight = juce::roundToInt (getFont().getHeight());
    auto glyphs = GetCentredGlyphs();
    const auto count = glyphs.getNumGlyphs();

    // Empty text gets a 2-pixel caret, font-high and centred: width 100, height 30 and a 14-pixel
    // font give 49, 8, 2, 14.
    if (count == 0)
        return { getWidth() / 2 - 1, getHeight() / 2 - fontHeight / 2, 2, fontHeight };

    if (caretIndex >= 0 && caretIndex < count)
        return { glyphs.getGlyph (caretIndex).getBounds().getTopLeft().roundToInt(), { 2, fontHeight } };

    return { glyphs.getGlyph (count - 1).getBounds().getTopRight().roundToInt(), { 2, fontHeight } };
}

juce::Rectangle<int> CentredTextEditor::getCaretRectangleForCharIndex (int) const
{
    // The index is ignored; the rectangle is always the current caret's.
    return GetCaretRectangle();
}

void CentredTextEditor::UpdateCaret()
{
    caret.setBounds (GetCaretRectangle());
}

void CentredTextEditor::DeleteRange (int start, int end)
{
    const auto text = getText();

    if (text.isEmpty())
        return;

    setText (text.substring (0, start) + text.substring (end), true);
    // The caret and a collapsed selection land at start: "ABCD" with 1..3 becomes "AD" with the
    // caret at 1.
    caretIndex = selectionStart = selectionEnd = juce::jmax (0, start);
    UpdateCaret();
    repaint();
}

void CentredTextEditor::insertTextAtCaret (const juce::String& newText)
{
    auto toInsert = newText;

    // The input filter, such as the one setInputRestrictions installs, may shorten or empty the
    // text; empty leaves everything unchanged.
    if (auto* filter = getInputFilter())
        toInsert = filter->filterNewText (*this, toInsert);

    if (toInsert.isEmpty())
        return;

    if (selectionStart != selectionEnd)
    {
        const auto selected = getHighlightedRegion();
        DeleteRange (selected.getStart(), selected.getEnd());
    }

    const auto text = getText();
    // A negative caret index appends at the end; otherwise "12" with the caret at 1 and "5" gives
    // "152" with the caret at 2.
    setText (caretIndex < 0 ? text + toInsert
                            : text.substring (0, caretIndex) + toInsert + text.substring (caretIndex),
             true);

    caretIndex += toInsert.length();
    UpdateCaret();
    repaint();
    setHighlightedRegion ({ caretIndex, caretIndex });
}

void CentredTextEditor::mouseDown (const juce::MouseEvent& e)
{
    // A click collapses the selection at the hit index; a drag then moves only the end, so the
    // click stays the anchor.
    caretIndex = selectionStart = selectionEnd = GetIndexAt (e.getPosition());
    repaint();
    UpdateCaret();
}

void CentredTextEditor::mouseDrag (const juce::MouseEvent& e)
{
    caretIndex = selectionEnd = GetIndexAt (e.getPosition());
    repaint();
    UpdateCaret();
}

void CentredTextEditor::mouseDoubleClick (const juce::MouseEvent&)
{
    setHighlightedRegion ({ 0, GetCentredGlyphs().getNumGlyphs() });
}

juce::String CentredTextEditor::GetSelectedText() const
{
    const auto selected = getHighlightedRegion();
    return getText().substring (selected.getStart(), selected.getEnd());
}

void CentredTextEditor::MoveCaret (int newIndex, bool extendSelection)
{
    if (! extendSelection)
    {
        selectionStart = selectionEnd = newIndex;
    }
    else
    {
        const auto selected = getHighlightedRegion();

        // Shift with no selection anchors at the old caret. With 2..5 and the caret at 2,
        // shift-left to 1 gives 1..5; with the caret at 5, shift-right to 6 gives 2..6.
        if (selected.isEmpty())
        {
            selectionStart = caretIndex;
            selectionEnd = newIndex;
        }
        else if (caretIndex == selected.getStart())
        {
            selectionStart = newIndex;
            selectionEnd = juce::jmax (selected.getEnd(), newIndex);
        }
        else
        {
            selectionStart = juce::jmin (selected.getStart(), newIndex);
            selectionEnd = newIndex;
        }
    }

    caretIndex = newIndex;
    UpdateCaret();
    repaint();
}

bool CentredTextEditor::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    // Plain means no Shift, Ctrl or Alt; Escape below works with any modifiers.
    const auto plain = ! (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown());
    const auto code = key.getKeyCode();
    const auto ctrlOnly = mods.isCtrlDown() && ! mods.isShiftDown() && ! mods.isAltDown();

    if (code == juce::KeyPress::returnKey && plain)
    {
        returnPressed();
        return true;
    }

    if (code == juce::KeyPress::escapeKey)
    {
        escapePressed();
        return true;
    }

    if (code == juce::KeyPress::backspaceKey && plain)
    {
        // Backspace on empty text is left unconsumed for other handlers; at index 0 with no
        // selection it is consumed with no effect.
        if (getText().isEmpty())
            return false;

        if (selectionStart != selectionEnd)
        {
            const auto selected = getHighlightedRegion();
            DeleteRange (selected.getStart(), selected.getEnd());
        }
        else if (caretIndex > 0)
        {
            DeleteRange (caretIndex - 1, caretIndex);
        }

        return true;
    }

    if (code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey)
    {
        const auto target = code == juce::KeyPress::leftKey
                                ? juce::jmax (0, caretIndex - 1)
                                : juce::jmin (caretIndex + 1, GetCentredGlyphs().getNumGlyphs());
        MoveCaret (target, mods.isShiftDown());
        return true;
    }

    // Uses the typed character when it is printable and the key code otherwise, upper-cased so
    // Ctrl with c or C matches either way.
    const auto letter = juce::CharacterFunctions::toUpperCase (key.getTextCharacter() >= 32
                                                                   ? key.getTextCharacter()
                                                                   : (juce::juce_wchar) code);

    if (ctrlOnly && letter == 'C')
    {
        if (const auto selected = GetSelectedText(); selected.isNotEmpty())
            juce::SystemClipboard::copyTextToClipboard (selected);

        return true;
    }

    if (ctrlOnly && letter == 'X')
    {
        // Cuts the selection only: the rest of the text stays.
        if (selectionStart != selectionEnd)
        {
            const auto selected = getHighlightedRegion();
            juce::SystemClipboard::copyTextToClipboard (GetSelectedText());
            DeleteRange (selected.getStart(), selected.getEnd());
        }

        return true;
    }

    if (ctrlOnly && letter == 'V')
    {
        paste();
        return true;
    }

    if (mods.isCtrlDown() && ! mods.isAltDown() && letter == 'Z')
    {
        if (mods.isShiftDown())
            redo();
        else
            undo();

        return true;
    }

    if (key.getTextCharacter() >= 32)
    {
        insertTextAtCaret (juce::String::charToString (key.getTextCharacter()));
        return true;
    }

    // Up and down are consumed with no effect; any other key is passed on.
    return code == juce::KeyPress::upKey || code == juce::KeyPress::downKey;
}

void CentredTextEditor::DrawSelection (juce::Graphics& g) const
{
    const auto selected = getHighlightedRegion();

    if (selected.isEmpty())
        return;

    // The band runs between the caret positions of the selection's two ends, font-high and centred
    // vertically.
    const auto x1 = GetCaretX (selected.getStart());
    const auto x2 = GetCaretX (selected.getEnd());
    const auto h = getFont().getHeight();

    g.setColour (findColour (juce::TextEditor::highlightColourId));
    g.fillRect (juce::Rectangle<float> ((float) x1, (float) getHeight() * 0.5f - h * 0.5f, (float) (x2 - x1), h));
}

void CentredTextEditor::DrawText (juce::Graphics& g, juce::GlyphArrangement glyphs) const
{
    const auto selected = getHighlightedRegion();
    const auto normal = findColour (juce::TextEditor::textColourId);
    const auto highlighted = findColour (juce::TextEditor::highlightedTextColourId);

    for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
    {
        auto& glyph = glyphs.getGlyph (i);

        if (glyph.isWhitespace())
            continue;

        g.setColour (i >= selected.getStart() && i < selected.getEnd() ? highlighted : normal);
        glyph.draw (g);
    }
}

void CentredTextEditor::paint (juce::Graphics& g)
{
    getLookAndFeel().fillTextEditorBackground (g, getWidth(), getHeight(), *this);
    // Background first, then the selection band, then the text on top, with selected glyphs in the
    // highlighted colour.
    DrawSelection (g);
    DrawText (g, GetCentredGlyphs());
}

} // namespace Corvane::Plexa
