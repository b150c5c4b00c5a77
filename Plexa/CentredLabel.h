#pragma once

#include "CentredTextEditor.h"

#include <functional>

namespace Corvane::Plexa
{

/**
    A label for short values that the user edits in place with a single click: its editor is a
    CentredTextEditor, restricted to `maxTextLength` characters drawn from `allowedCharacters`.
    The typed text stays when the editor loses the focus. Message thread only.
*/
class CentredLabel : public juce::Label
{
public:
    CentredLabel (const juce::String& componentName = {}, const juce::String& labelText = {});

    /** Characters the editor accepts; empty means any. */
    juce::String allowedCharacters;
    /** Most characters the editor accepts; 0 means no limit. */
    int maxTextLength = 8;
    /** Supplies the editor instead of a new CentredTextEditor when set. */
    std::function<juce::TextEditor*()> createEditorFunction;

protected:
    juce::TextEditor* createEditorComponent() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CentredLabel)
};

/** Gives a new centred editor the label's font, restrictions and look-and-feel, as the knob and
    slider text boxes need. */
CentredTextEditor* CreateRestrictedEditor (juce::Label& label, int maxTextLength, const juce::String& allowedCharacters);

} // namespace Corvane::Plexa
