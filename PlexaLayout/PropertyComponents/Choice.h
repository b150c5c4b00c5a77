#pragma once

#include "PropertyComponents/Base.h"

namespace Corvane::PlexaLayout::PropertyComponents
{

/** A row that edits an enumerated attribute, stored as the 0-based index into the choices. */
class Choice : public Base,
               public juce::ComboBox::Listener
{
public:
    Choice (juce::ValueTree tree, const juce::Identifier& propertyName, const juce::StringArray& choices,
            const juce::String& helpText);
    ~Choice() override;

    void resized() override;
    void valueTreePropertyChanged (juce::ValueTree& changedTree, const juce::Identifier& property) override;
    void comboBoxChanged (juce::ComboBox* box) override;

    juce::ComboBox& GetComboBox() noexcept   { return comboBox; }

private:
    void ShowValue();

    juce::Label nameLabel;
    juce::ComboBox comboBox;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Choice)
};

} // namespace Corvane::PlexaLayout::PropertyComponents
