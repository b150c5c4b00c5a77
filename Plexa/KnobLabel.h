#pragma once

#include "CentredLabel.h"

namespace Corvane::Plexa
{

/** The text box the knob look-and-feels give a knob: a label whose editor is a restricted
    CentredTextEditor in the label's font and look-and-feel. */
class KnobLabel : public juce::Label
{
public:
    KnobLabel() = default;

    void SetMaxTextLength (int length) noexcept                  { maxTextLength = length; }
    int GetMaxTextLength() const noexcept                        { return maxTextLength; }
    void SetAllowedCharacters (const juce::String& characters)   { allowedCharacters = characters; }
    juce::String GetAllowedCharacters() const                    { return allowedCharacters; }

protected:
    juce::TextEditor* createEditorComponent() override
    {
        return CreateRestrictedEditor (*this, maxTextLength, allowedCharacters);
    }

private:
    int maxTextLength = 0;
    juce::String allowedCharacters;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KnobLabel)
};

} // namespace Corvane::Plexa
