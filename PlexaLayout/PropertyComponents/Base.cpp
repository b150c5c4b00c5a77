/*
 * Provides the plumbing shared by every property-editor row. Each row listens to the tree it edits
 * from construction until destruction. It styles its name label and lays out a label of limited
 * width beside its editor. User edits go to the row's listeners through notifications that stop if
 * the row is deleted.
 */
#include "PropertyComponents/Base.h"

namespace Corvane::PlexaLayout::PropertyComponents
{

Base::Base (juce::ValueTree treeToEdit, const juce::Identifier& name)
    : tree (std::move (treeToEdit)), propertyName (name)
{
    tree.addListener (this);
}

Base::~Base()
{
    tree.removeListener (this);
}

// Does nothing by default; only rows that keep swatches override it.
void Base::SetSwatchColours (juce::Array<juce::Colour>*) {}

void Base::StyleNameLabel (juce::Label& label, const juce::Identifier& name, const juce::String& helpText)
{
    label.setText (name.toString(), juce::dontSendNotification);
    label.setColour (juce::Label::textColourId, juce::Colour (0xffd3d3d3));
    label.setJustificationType (juce::Justification::right);
    label.setTooltip (helpText);
}

juce::Rectangle<int> Base::LayOutRow (juce::Label& nameLabel, juce::Component& editor)
{
    // Leaves one pixel above and below: a 20-pixel row gives an 18-pixel area starting at y 1, and
    // negative sizes are clamped to 0.
    auto area = juce::Rectangle<int> (0, 1, juce::jmax (0, getWidth()), juce::jmax (0, getHeight() - 2));
    // The label takes at most 150 pixels, so a row 400 pixels wide leaves 250 for the editor, less
    // the one-pixel right margin.
    nameLabel.setBounds (area.removeFromLeft (juce::jmin (150, area.getWidth())));

    if (area.getWidth() > 0)
        area.removeFromRight (1);

    editor.setBounds (area);
    return area;
}

// The listener may delete the row: these are the last things a callback does.
void Base::NotifyValueChanged (const juce::var& value)
{
    // The checker ends the loop once this component is deleted, so no later listener is called on
    // a dead row.
    const juce::Component::BailOutChecker checker (this);
    listeners.callChecked (checker, [this, value] (Listener& listener) { listener.PropertyValueChanged (this, value); });
}

void Base::NotifyRemoveRequested()
{
    const juce::Component::BailOutChecker checker (this);
    listeners.callChecked (checker, [this] (Listener& listener) { listener.PropertyRemoveRequested (this); });
}

} // namespace Corvane::PlexaLayout::PropertyComponents
