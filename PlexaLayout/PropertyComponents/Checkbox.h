/*
 * Declares the boolean row, which listens both to the tree, through Base, and to its own toggle.
 */
#pragma once

#include "PropertyComponents/Base.h"

namespace Corvane::PlexaLayout::PropertyComponents
{

/** A row that edits a boolean attribute with a toggle. */
class Checkbox : public Base,
                 public juce::Button::Listener
{
public:
    Checkbox (juce::ValueTree tree, const juce::Identifier& propertyName, const juce::String& helpText);
    // Detaches from the toggle before the members are destroyed.
    ~Checkbox() override;

    void resized() override;
    void valueTreePropertyChanged (juce::ValueTree& changedTree, const juce::Identifier& property) override;
    void buttonClicked (juce::Button* button) override;

    // Gives direct access to the toggle the row mirrors.
    juce::ToggleButton& GetToggle() noexcept   { return toggle; }

private:
    juce::Label nameLabel;
    // Declared after the label, so it is destroyed first.
    juce::ToggleButton toggle;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Checkbox)
};

} // namespace Corvane::PlexaLayout::PropertyComponents
