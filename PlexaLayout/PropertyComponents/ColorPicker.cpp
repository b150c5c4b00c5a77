/*
 * Implements a colour row. The background of the swatch label shows the attribute. A click on it
 * launches an asynchronous call-out that holds a colour selector aware of the swatch list. Each
 * colour change in the selector goes to the row's listeners as text. The call-out owns the
 * selector, and the row keeps only a SafePointer to it.
 */
#include "PropertyComponents/ColorPicker.h"

#include "PropertyComponents/ColourSelectorWithSwatches.h"
#include "ValueForms.h"

namespace Corvane::PlexaLayout::PropertyComponents
{

ColorPicker::ColorPicker (juce::ValueTree treeToEdit, const juce::Identifier& name, const juce::String& helpText)
    : Base (std::move (treeToEdit), name)
{
    StyleNameLabel (nameLabel, name, helpText);
    addAndMakeVisible (nameLabel);

    // Listening to the child label's mouse events lets this row's own mouseUp react to clicks on
    // the swatch.
    swatchLabel.addMouseListener (this, false);
    addAndMakeVisible (swatchLabel);
    UpdateColour();
}

ColorPicker::~ColorPicker()
{
    swatchLabel.removeMouseListener (this);

    // A row deleted while its selector is still open must not be told of later changes.
    if (auto* selector = dynamic_cast<juce::ColourSelector*> (openSelector.getComponent()))
        selector->removeChangeListener (this);
}

void ColorPicker::SetSwatchColours (juce::Array<juce::Colour>* swatchList)
{
    swatches = swatchList;
}

void ColorPicker::resized()
{
    LayOutRow (nameLabel, swatchLabel);
}

void ColorPicker::mouseUp (const juce::MouseEvent& event)
{
    // Only a release on the swatch opens a selector, and each release opens a new one.
    if (event.eventComponent == &swatchLabel)
        ShowColourSelector();
}

juce::Colour ColorPicker::ReadColour() const
{
    return ValueForms::ToColour (tree[propertyName]);
}

void ColorPicker::UpdateColour()
{
    swatchLabel.setColour (juce::Label::backgroundColourId, ReadColour());
}

void ColorPicker::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property)
{
    // Any tree that reaches this listener with the same attribute name refreshes the swatch, and
    // the colour is always read again from this row's own tree.
    if (property == propertyName)
        UpdateColour();
}

void ColorPicker::ShowColourSelector()
{
    // The selector receives the shared swatch list pointer, which stays null if SetSwatchColours
    // was never called.
    auto selector = std::make_unique<ColourSelectorWithSwatches> (swatches);
    selector->setName ("Label Color");
    selector->setCurrentColour (ReadColour());
    selector->setColour (juce::ColourSelector::backgroundColourId, juce::Colours::transparentBlack);
    selector->setSize (300, 400);
    selector->addChangeListener (this);
    // Stored before ownership moves to the call-out; the SafePointer clears itself when the
    // call-out deletes the selector.
    openSelector = selector.get();

    // With a null parent the call-out opens on the desktop, pointing at the swatch's screen
    // bounds.
    juce::CallOutBox::launchAsynchronously (std::move (selector), swatchLabel.getScreenBounds(), nullptr);
}

void ColorPicker::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // The selector always shows its alpha channel (the framework keeps its flags private), so the
    // colour is reported as it is.
    if (auto* selector = dynamic_cast<juce::ColourSelector*> (source))
        NotifyValueChanged (juce::var (ValueForms::ColourToText (selector->getCurrentColour())));
}

} // namespace Corvane::PlexaLayout::PropertyComponents
