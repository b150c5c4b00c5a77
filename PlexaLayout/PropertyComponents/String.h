#pragma once

#include "PropertyComponents/Base.h"

namespace Corvane::PlexaLayout::PropertyComponents
{

/** A row that edits an attribute as text; on a custom property it also offers an "X" button
    that asks for the property's removal. */
class String : public Base,
               public juce::Label::Listener,
               public juce::Button::Listener
{
public:
    String (juce::ValueTree tree, const juce::Identifier& propertyName, const juce::String& helpText);
    ~String() override;

    void resized() override;
    void valueTreePropertyChanged (juce::ValueTree& changedTree, const juce::Identifier& property) override;
    void labelTextChanged (juce::Label* label) override;
    void buttonClicked (juce::Button* button) override;

    juce::Label& GetValueLabel() noexcept        { return valueLabel; }
    juce::TextButton& GetRemoveButton() noexcept { return removeButton; }

private:
    juce::Label nameLabel;
    juce::Label valueLabel;
    juce::TextButton removeButton { "X" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (String)
};

} // namespace Corvane::PlexaLayout::PropertyComponents
