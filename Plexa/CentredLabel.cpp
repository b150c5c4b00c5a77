/*
 * Builds centred, restricted editors for labels: createEditorComponent makes one from the label's
 * settings and colours, and CreateRestrictedEditor sets one up from a label's font and
 * look-and-feel.
 */
#include "CentredLabel.h"

namespace Corvane::Plexa
{

CentredLabel::CentredLabel (const juce::String& name, const juce::String& labelText)
    : juce::Label (name, labelText)
{
    // A single click starts editing, a double click does not, and losing the focus keeps the typed
    // text.
    setEditable (true, false, false);
}

juce::TextEditor* CentredLabel::createEditorComponent()
{
    // Whichever editor is made, the restrictions, font and colours below are applied to it, and
    // the label takes it over.
    auto* newEditor = createEditorFunction ? createEditorFunction() : new CentredTextEditor();

    newEditor->setEscapeAndReturnKeysConsumed (false);
    newEditor->setFont (getLookAndFeel().getLabelFont (*this));
    newEditor->setInputRestrictions (maxTextLength, allowedCharacters);
    copyAllExplicitColoursTo (*newEditor);

    const std::pair<int, int> carried[] = {
        { juce::Label::textWhenEditingColourId,       juce::TextEditor::textColourId },
        { juce::Label::backgroundWhenEditingColourId, juce::TextEditor::backgroundColourId },
        { juce::Label::outlineWhenEditingColourId,    juce::TextEditor::focusedOutlineColourId },
    };

    // The label's own editing colour wins; otherwise the look-and-feel's editor colour is used if
    // it defines one; otherwise the editor keeps its default.
    for (const auto& [labelId, editorId] : carried)
    {
        if (isColourSpecified (labelId))
            newEditor->setColour (editorId, findColour (labelId));
        else if (getLookAndFeel().isColourSpecified (editorId))
            newEditor->setColour (editorId, findColour (editorId));
    }

    return newEditor;
}

CentredTextEditor* CreateRestrictedEditor (juce::Label& label, int maxTextLength, const juce::String& allowedCharacters)
{
    auto* newEditor = new CentredTextEditor();
    newEditor->setEscapeAndReturnKeysConsumed (false);
    newEditor->setFont (label.getFont());
    newEditor->setInputRestrictions (maxTextLength, allowedCharacters);

    if (&newEditor->getLookAndFeel() != &label.getLookAndFeel())
        newEditor->setLookAndFeel (&label.getLookAndFeel());

    return newEditor;
}

} // namespace Corvane::Plexa
