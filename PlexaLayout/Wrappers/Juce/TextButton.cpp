/*
 * Wraps juce::TextButton as a layout widget whose only attribute of its own is the button text.
 * The constructor sets a default for it, and the text is pushed to the button whenever it changes
 * on this widget's node. Every other attribute is left to Base.
 */
#include "Wrappers/Juce/TextButton.h"

#include "Identifiers.h"
#include "PropertyComponents/String.h"

namespace Corvane::PlexaLayout::Wrappers::Juce
{

TextButton::TextButton (juce::ValueTree widgetNode, ResourceManager* resourceManagerToUse)
    : Base (std::move (widgetNode), resourceManagerToUse)
{
    SetDefaultProperty (Identifiers::ButtonText, "Insert text");
    ApplyAllProperties();
}

TextButton::~TextButton() = default;

void TextButton::valueTreePropertyChanged (juce::ValueTree& changedNode, const juce::Identifier& attribute)
{
    Base::valueTreePropertyChanged (changedNode, attribute);

    // Both tests are needed, because a child node holding the same attribute also reports here.
    if (changedNode == node && attribute == Identifiers::ButtonText)
        button.setButtonText (node[attribute].toString());
}

PropertyComponents::Base* TextButton::CreatePropertyComponent (const juce::ValueTree& widgetNode,
                                                               const juce::Identifier& attribute)
{
    if (attribute == Identifiers::ButtonText)
        return new PropertyComponents::String (widgetNode, attribute, {});

    return Base::CreatePropertyComponent (widgetNode, attribute);
}

} // namespace Corvane::PlexaLayout::Wrappers::Juce
