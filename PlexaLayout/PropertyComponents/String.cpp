/*
 * Implements a text row. An editable label mirrors the attribute and reports edits as strings. A
 * row that edits the custom-properties node also shows a remove button at its left edge. That
 * button opens an undo transaction and asks the listeners to remove the property.
 */
#include "PropertyComponents/String.h"

#include "Identifiers.h"

namespace Corvane::PlexaLayout::PropertyComponents
{

String::String (juce::ValueTree treeToEdit, const juce::Identifier& name, const juce::String& helpText)
    : Base (std::move (treeToEdit), name)
{
    StyleNameLabel (nameLabel, name, helpText);
    addAndMakeVisible (nameLabel);

    // Editing starts on a single click, and losing focus keeps the edit instead of discarding it.
    valueLabel.setEditable (true, false, false);
    valueLabel.setColour (juce::Label::backgroundColourId,
                          getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
    // Silent, so the initial text is not reported as an edit.
    valueLabel.setText (tree[propertyName].toString(), juce::dontSendNotification);
    valueLabel.addListener (this);
    addAndMakeVisible (valueLabel);

    if (tree.getType() == Identifiers::CustomProperties)
    {
        removeButton.setColour (juce::ComboBox::outlineColourId, juce::Colours::transparentBlack);
        removeButton.addListener (this);
        addAndMakeVisible (removeButton);
    }
}

String::~String()
{
    valueLabel.removeListener (this);
    // Removing a listener that was never added has no effect, so rows without the button can use
    // the same destructor.
    removeButton.removeListener (this);
}

void String::resized()
{
    LayOutRow (nameLabel, valueLabel);
    // The button is a square of the row height minus 4, placed at x 4: in a 20-pixel row it is 16
    // by 16 and lies over the left end of the name label.
    removeButton.setBounds (4, 2, getHeight() - 4, getHeight() - 4);
}

void String::valueTreePropertyChanged (juce::ValueTree& changedTree, const juce::Identifier& property)
{
    if (changedTree == tree && property == propertyName)
        valueLabel.setText (tree[propertyName].toString(), juce::dontSendNotification);
}

void String::labelTextChanged (juce::Label* label)
{
    if (label == &valueLabel)
        NotifyValueChanged (juce::var (valueLabel.getText()));
}

void String::buttonClicked (juce::Button* button)
{
    if (button != &removeButton)
        return;

    // The transaction is opened before the listeners run, so the removal they carry out becomes
    // its own undo step.
    if (undoManager != nullptr)
        undoManager->beginNewTransaction();

    NotifyRemoveRequested();
}

} // namespace Corvane::PlexaLayout::PropertyComponents
