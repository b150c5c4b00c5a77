/*
 * Implements a drop-down row whose item ids are the choice index plus one, because a combo box
 * uses id 0 for no selection, while the attribute stores the 0-based index. Tree changes select
 * silently, and user selections go out as index values.
 */
#include "PropertyComponents/Choice.h"

#include "ValueForms.h"

#include <limits>

namespace Corvane::PlexaLayout::PropertyComponents
{

Choice::Choice (juce::ValueTree treeToEdit, const juce::Identifier& name, const juce::StringArray& choices,
                const juce::String& helpText)
    : Base (std::move (treeToEdit), name)
{
    StyleNameLabel (nameLabel, name, helpText);
    addAndMakeVisible (nameLabel);

    // An empty entry keeps its index, so later ids do not shift.
    for (int i = 0; i < choices.size(); ++i)
        if (choices[i].isNotEmpty())
            comboBox.addItem (choices[i], i + 1);

    // Shows the stored value before the listener is attached; the silent selection in ShowValue
    // also keeps this from being reported.
    ShowValue();
    comboBox.addListener (this);
    addAndMakeVisible (comboBox);
}

Choice::~Choice()
{
    comboBox.removeListener (this);
}

void Choice::resized()
{
    LayOutRow (nameLabel, comboBox);
}

void Choice::ShowValue()
{
    const auto index = ValueForms::ToInt (tree[propertyName]);
    // An index without an item leaves the box without a selection (setSelectedId would assert).
    const auto id = index < std::numeric_limits<int>::max() ? index + 1 : 0;

    // For example, a stored value of 2 gives id 3; if choice 2 was empty or absent, no item has id
    // 3 and the box is cleared.
    if (comboBox.indexOfItemId (id) >= 0)
        comboBox.setSelectedId (id, juce::dontSendNotification);
    else
        comboBox.setSelectedId (0, juce::dontSendNotification);
}

void Choice::valueTreePropertyChanged (juce::ValueTree& changedTree, const juce::Identifier& property)
{
    if (changedTree == tree && property == propertyName)
        ShowValue();
}

void Choice::comboBoxChanged (juce::ComboBox* box)
{
    // Subtracting one turns id 3 back into index 2; a selected id of 0 gives -1.
    if (box == &comboBox)
        NotifyValueChanged (juce::var (comboBox.getSelectedId() - 1));
}

} // namespace Corvane::PlexaLayout::PropertyComponents
