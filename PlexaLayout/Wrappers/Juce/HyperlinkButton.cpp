/*
 * Wraps the framework's hyperlink button, keeping its text, link target, colour and font in step
 * with the widget node. Text, link and colour each map one attribute to one setter, while
 * justification, font name, font size and the resize flag all feed UpdateFont, which rebuilds the
 * font from all four whenever any of them changes. A named font comes from the resource manager's
 * font cache when both exist.
 */
#include "Wrappers/Juce/HyperlinkButton.h"

#include "Identifiers.h"
#include "PropertyComponents/Checkbox.h"
#include "PropertyComponents/Choice.h"
#include "PropertyComponents/ColorPicker.h"
#include "PropertyComponents/String.h"
#include "ValueForms.h"

namespace Corvane::PlexaLayout::Wrappers::Juce
{

HyperlinkButton::HyperlinkButton (juce::ValueTree widgetNode, ResourceManager* resourceManagerToUse)
    : Base (std::move (widgetNode), resourceManagerToUse)
{
    SetDefaultProperty (Identifiers::LinkText, "Some Text");
    SetDefaultProperty (Identifiers::LinkURL, "");
    // Stored as text, "cc1111ee", in the form ToColour reads back; justification 8 is centred in
    // the table.
    SetDefaultProperty (Identifiers::TextColor, ValueForms::ColourToText (juce::Colour (0xcc1111ee)));
    SetDefaultProperty (Identifiers::TextJustification, 8);
    SetDefaultProperty (Identifiers::TextFont, "");
    SetDefaultProperty (Identifiers::TextFontSize, 12);
    SetDefaultProperty (Identifiers::ResizeFontIfNeeded, true);
    ApplyAllProperties();
}

HyperlinkButton::~HyperlinkButton() = default;

void HyperlinkButton::valueTreePropertyChanged (juce::ValueTree& changedNode, const juce::Identifier& attribute)
{
    Base::valueTreePropertyChanged (changedNode, attribute);

    if (changedNode != node)
        return;

    if (attribute == Identifiers::LinkText)
        button.setButtonText (node[attribute].toString());
    else if (attribute == Identifiers::LinkURL)
        button.setURL (juce::URL (node[attribute].toString()));
    else if (attribute == Identifiers::TextColor)
        button.setColour (juce::HyperlinkButton::textColourId, ValueForms::ToColour (node[attribute]));
    else if (attribute == Identifiers::TextJustification || attribute == Identifiers::TextFont
             || attribute == Identifiers::TextFontSize || attribute == Identifiers::ResizeFontIfNeeded)
        UpdateFont();
}

void HyperlinkButton::UpdateFont()
{
    // A size that cannot be used becomes 0, and "2000" becomes 1024.
    const auto size = ValueForms::ToFontSize (node[Identifiers::TextFontSize]);
    auto font = juce::Font().withPointHeight (size);
    const auto fontText = node[Identifiers::TextFont].toString();

    // The cached font supplies the face only; the size is applied again so the layout's size wins.
    // Without a name, a manager or a cache the default font is used.
    if (fontText.isNotEmpty() && resourceManager != nullptr && resourceManager->GetFontCache() != nullptr)
        font = resourceManager->GetFontCache()->GetFont (fontText).withPointHeight (size);

    // When the resize flag is true the framework adjusts the font height to the button's height,
    // overriding the point size.
    button.setFont (font, ValueForms::ToBool (node[Identifiers::ResizeFontIfNeeded]),
                    ValueForms::ToJustification (node[Identifiers::TextJustification]));
}

PropertyComponents::Base* HyperlinkButton::CreatePropertyComponent (const juce::ValueTree& widgetNode,
                                                                    const juce::Identifier& attribute)
{
    if (attribute == Identifiers::LinkText || attribute == Identifiers::LinkURL)
        return new PropertyComponents::String (widgetNode, attribute, {});

    if (attribute == Identifiers::TextColor)
        return new PropertyComponents::ColorPicker (widgetNode, attribute, {});

    if (attribute == Identifiers::TextJustification)
        return new PropertyComponents::Choice (widgetNode, attribute, ValueForms::JustificationNames(), {});

    if (attribute == Identifiers::ResizeFontIfNeeded)
        return new PropertyComponents::Checkbox (widgetNode, attribute, {});

    // Font name and font size have no row of their own and are edited as text by the base.
    return Base::CreatePropertyComponent (widgetNode, attribute);
}

} // namespace Corvane::PlexaLayout::Wrappers::Juce
