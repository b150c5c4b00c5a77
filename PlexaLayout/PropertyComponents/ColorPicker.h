/*
 * Declares the colour row, which is a tree listener through Base and a change listener on each
 * selector it opens.
 */
#pragma once

#include "PropertyComponents/Base.h"

namespace Corvane::PlexaLayout::PropertyComponents
{

/** A row that edits a colour attribute: a swatch that opens a colour selector. */
class ColorPicker : public Base,
                    public juce::ChangeListener
{
public:
    ColorPicker (juce::ValueTree tree, const juce::Identifier& propertyName, const juce::String& helpText);
    ~ColorPicker() override;

    void SetSwatchColours (juce::Array<juce::Colour>* swatches) override;

    void resized() override;
    void mouseUp (const juce::MouseEvent& event) override;
    void valueTreePropertyChanged (juce::ValueTree& changedTree, const juce::Identifier& property) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    // Public, so the selector can be opened without a click on the swatch.
    void ShowColourSelector();

    juce::Label& GetSwatchLabel() noexcept   { return swatchLabel; }

private:
    void UpdateColour();
    juce::Colour ReadColour() const;

    juce::Label nameLabel;
    juce::Label swatchLabel;
    // Not owned; it is set by SetSwatchColours and passed to every selector opened after that.
    juce::Array<juce::Colour>* swatches = nullptr;
    // Points at the most recently opened selector and becomes null once the call-out deletes it.
    juce::Component::SafePointer<juce::Component> openSelector;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ColorPicker)
};

} // namespace Corvane::PlexaLayout::PropertyComponents
