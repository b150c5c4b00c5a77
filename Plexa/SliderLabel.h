#pragma once

#include "CentredLabel.h"

namespace Corvane::Plexa
{

/** The value text box of the slider look-and-feels: edited in a restricted CentredTextEditor
    that is narrowed to its text. */
class SliderLabel : public juce::Label
{
public:
    SliderLabel() = default;

    void SetMaxTextLength (int length) noexcept                  { maxTextLength = length; }
    int GetMaxTextLength() const noexcept                        { return maxTextLength; }
    void SetAllowedCharacters (const juce::String& characters)   { allowedCharacters = characters; }
    juce::String GetAllowedCharacters() const                    { return allowedCharacters; }

    void paint (juce::Graphics& g) override   { getLookAndFeel().drawLabel (g, *this); }
    void resized() override;

protected:
    juce::TextEditor* createEditorComponent() override
    {
        return CreateRestrictedEditor (*this, maxTextLength, allowedCharacters);
    }

private:
    int maxTextLength = 0;
    juce::String allowedCharacters;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SliderLabel)
};

} // namespace Corvane::Plexa
