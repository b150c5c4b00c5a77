#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Corvane::InterfaceBuilder
{

/**
    Four rows (red, green, blue, alpha), each turning a decimal channel value into two
    hexadecimal digits and back as either side is edited. Values are not clamped. Message thread
    only.
*/
class HexConverterComponent : public juce::Component,
                              public juce::Label::Listener
{
public:
    static constexpr int numChannels = 4;

    HexConverterComponent();
    ~HexConverterComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void labelTextChanged (juce::Label* label) override;
    void editorShown (juce::Label* label, juce::TextEditor& textEditor) override;

    juce::Label& GetDecimalLabel (int channel)   { return *decimalLabels[channel]; }
    juce::Label& GetHexLabel (int channel)       { return *hexLabels[channel]; }

    /** The decimal text's value as lower-case hexadecimal, at least two digits. */
    static juce::String DecimalToHex (const juce::String& decimalText);

    /** The hexadecimal digits of the text as a decimal number. */
    static juce::String HexToDecimal (const juce::String& hexText);

private:
    juce::OwnedArray<juce::Label> decimalLabels;
    juce::OwnedArray<juce::Label> hexLabels;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HexConverterComponent)
};

} // namespace Corvane::InterfaceBuilder
