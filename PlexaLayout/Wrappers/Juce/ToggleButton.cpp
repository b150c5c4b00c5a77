/*
 * Wraps juce::ToggleButton as a layout widget with two attributes: the toggle state and the label
 * text. The constructor sets defaults for both and applies them. Later changes on this widget's
 * own node update the button, and the property panel shows a checkbox for the state and a text
 * field for the label.
 */
#include "Wrappers/Juce/ToggleButton.h"

#include "Identifiers.h"
#include "PropertyComponents/Checkbox.h"
#include "PropertyComponents/String.h"
#include "ValueForms.h"

namespace Corvane::PlexaLayout::Wrappers::Juce
{

ToggleButton::ToggleButton (juce::ValueTree widgetNode, ResourceManager* resourceManagerToUse)
    : Base (std::move (widgetNode), resourceManagerToUse)
{
    SetDefaultProperty (Identifiers::ButtonToggleState, false);
    SetDefaultProperty (Identifiers::ButtonTextLabel, "Insert text");
    ApplyAllProperties();
}

ToggleButton::~ToggleButton() = default;

void ToggleButton::valueTreePropertyChanged (juce::ValueTree& changedNode, const juce::Identifier& attribute)
{
    Base::valueTreePropertyChanged (changedNode, attribute);

    if (changedNode != node)
        return;

    if (attribute == Identifiers::ButtonToggleState)
        button.setToggleState (ValueForms::ToBool (node[attribute]), juce::dontSendNotification);
    else if (attribute == Identifiers::ButtonTextLabel)
        button.setButtonText (node[attribute].toString());
}

PropertyComponents::Base* ToggleButton::CreatePropertyComponent (const juce::ValueTree& widgetNode,
                                                                 const juce::Identifier& attribute)
{
    // A checkbox row, matching the true or false value that ToBool reads.
    if (attribute == Identifiers::ButtonToggleState)
        return new PropertyComponents::Checkbox (widgetNode, attribute, {});

    if (attribute == Identifiers::ButtonTextLabel)
        return new PropertyComponents::String (widgetNode, attribute, {});

    return Base::CreatePropertyComponent (widgetNode, attribute);
}

} // namespace Corvane::PlexaLayout::Wrappers::Juce
