/*
 * Implements the boolean row. The toggle mirrors the attribute and reports each click to the row's
 * listeners as a bool, and those listeners write the tree.
 */
#include "PropertyComponents/Checkbox.h"

#include "ValueForms.h"

namespace Corvane::PlexaLayout::PropertyComponents
{

Checkbox::Checkbox (juce::ValueTree treeToEdit, const juce::Identifier& name, const juce::String& helpText)
    : Base (std::move (treeToEdit), name)
{
    StyleNameLabel (nameLabel, name, helpText);
    addAndMakeVisible (nameLabel);

    // dontSendNotification keeps the initial state and mirrored changes from reaching listeners as
    // if the user had entered them.
    toggle.setToggleState (ValueForms::ToBool (tree[propertyName]), juce::dontSendNotification);
    toggle.addListener (this);
    addAndMakeVisible (toggle);
}

Checkbox::~Checkbox()
{
    toggle.removeListener (this);
}

void Checkbox::resized()
{
    LayOutRow (nameLabel, toggle);
}

void Checkbox::valueTreePropertyChanged (juce::ValueTree& changedTree, const juce::Identifier& property)
{
    // A ValueTree listener also hears changes in child nodes, so only this node's own attribute is
    // mirrored.
    if (changedTree == tree && property == propertyName)
        toggle.setToggleState (ValueForms::ToBool (tree[propertyName]), juce::dontSendNotification);
}

void Checkbox::buttonClicked (juce::Button* button)
{
    if (button == &toggle)
        NotifyValueChanged (juce::var (toggle.getToggleState()));
}

} // namespace Corvane::PlexaLayout::PropertyComponents
