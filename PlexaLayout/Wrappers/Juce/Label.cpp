/*
 * Wraps juce::Label as a layout widget whose text, justification, font and colours come from
 * attributes of its node. The constructor gives every attribute a default and then applies them
 * all. After that, valueTreePropertyChanged sends each change on this widget's own node to the
 * matching setter, and the three font attributes are rebuilt together by UpdateFont.
 * CreatePropertyComponent picks the editor row for each attribute: a text field, a choice list or
 * a colour picker.
 */
#include "Wrappers/Juce/Label.h"

#include "Identifiers.h"
#include "PropertyComponents/Choice.h"
#include "PropertyComponents/ColorPicker.h"
#include "PropertyComponents/String.h"
#include "ValueForms.h"

#include <cmath>

namespace Corvane::PlexaLayout::Wrappers::Juce
{

namespace
{
// Links one layout attribute to the framework colour id it sets. The attribute is stored as a
// reference, not a copy, so the Identifier it names must live at least as long as this table.
struct ColourAttribute
{
    const juce::Identifier& attribute;
    int colourId;
};

// "EditorOutlineColor" sets two colours and is treated on its own.
const ColourAttribute colourAttributes[] = {
    { Identifiers::LabelTextColor,             juce::Label::textColourId },
    { Identifiers::LabelBackgroundColor,       juce::Label::backgroundColourId },
    { Identifiers::EditorTextColor,            juce::TextEditor::textColourId },
    { Identifiers::EditorHighlightedTextColor, juce::TextEditor::highlightedTextColourId },
    { Identifiers::EditorHighlightColor,       juce::TextEditor::highlightColourId },
    { Identifiers::EditorBackgroundColor,      juce::TextEditor::backgroundColourId },
    { Identifiers::EditorCaretColor,           juce::CaretComponent::caretColourId },
};
} // namespace

Label::Label (juce::ValueTree widgetNode, ResourceManager* resourceManagerToUse)
    : Base (std::move (widgetNode), resourceManagerToUse)
{
    SetDefaultProperty (Identifiers::LabelText, "Insert text");
    SetDefaultProperty (Identifiers::LabelTextJustification, 0);
    SetDefaultProperty (Identifiers::LabelFont, "");
    SetDefaultProperty (Identifiers::LabelFontSize, 12);
    SetDefaultProperty (Identifiers::LabelFontKerning, 0);
    SetDefaultProperty (Identifiers::LabelTextColor, "ffffffff");
    SetDefaultProperty (Identifiers::LabelBackgroundColor, "0");
    SetDefaultProperty (Identifiers::EditorTextColor, "ffffffff");
    // Opaque black, passed through ColourToText so it is stored in the same text form as the
    // literal colour strings around it.
    SetDefaultProperty (Identifiers::EditorHighlightedTextColor, ValueForms::ColourToText (juce::Colour (0xff000000)));
    SetDefaultProperty (Identifiers::EditorHighlightColor, "ffffffff");
    SetDefaultProperty (Identifiers::EditorBackgroundColor, "0");
    SetDefaultProperty (Identifiers::EditorCaretColor, "ffffffff");
    SetDefaultProperty (Identifiers::EditorOutlineColor, "0");
    // Runs only after every default is set, so UpdateFont never meets a node that holds a size but
    // no kerning.
    ApplyAllProperties();
}

Label::~Label() = default;

void Label::valueTreePropertyChanged (juce::ValueTree& changedNode, const juce::Identifier& attribute)
{
    // The base handles its shared attributes first. A ValueTree listener also hears property
    // changes in child trees, so the node check below keeps this wrapper from reacting to them.
    Base::valueTreePropertyChanged (changedNode, attribute);

    if (changedNode != node)
        return;

    if (attribute == Identifiers::LabelText)
    {
        // dontSendNotification keeps a layout edit from firing the label's own change listeners.
        widget.setText (node[attribute].toString(), juce::dontSendNotification);
    }
    else if (attribute == Identifiers::LabelTextJustification)
    {
        widget.setJustificationType (ValueForms::ToJustification (node[attribute]));
    }
    else if (attribute == Identifiers::LabelFont || attribute == Identifiers::LabelFontSize
             || attribute == Identifiers::LabelFontKerning)
    {
        // Any one of the three attributes rebuilds the whole font, because the font is built from
        // all three values together.
        UpdateFont();
    }
    else if (attribute == Identifiers::EditorOutlineColor)
    {
        // One attribute sets both outline ids, so the editor outline looks the same whether or not
        // it has focus.
        const auto colour = ValueForms::ToColour (node[attribute]);
        widget.setColour (juce::TextEditor::outlineColourId, colour);
        widget.setColour (juce::TextEditor::focusedOutlineColourId, colour);
    }
    else
    {
        // Searches the colour table in order. An attribute found in none of the branches or
        // entries is left to Base alone.
        for (const auto& entry : colourAttributes)
            if (attribute == entry.attribute)
                widget.setColour (entry.colourId, ValueForms::ToColour (node[attribute]));
    }
}

void Label::UpdateFont()
{
    const auto fontText = node[Identifiers::LabelFont].toString();
    const auto size = ValueForms::ToFontSize (node[Identifiers::LabelFontSize]);
    // The kerning is parsed from the attribute's text form, so a number stored either as text or
    // as a number is read the same way.
    auto kerning = static_cast<float> (node[Identifiers::LabelFontKerning].toString().getDoubleValue());

    // A kerning the framework cannot lay out with is no kerning.
    if (! std::isfinite (kerning))
        kerning = 0.0f;

    // A default font stays in use when no font name is given or no font cache can be reached.
    auto font = juce::Font();

    // The resource manager and its font cache may each be null, and both are checked before use.
    if (fontText.isNotEmpty() && resourceManager != nullptr && resourceManager->GetFontCache() != nullptr)
        font = resourceManager->GetFontCache()->GetFont (fontText);

    // Size and kerning are applied on top of whichever font was chosen, so a named font still
    // takes the node's point height and spacing.
    widget.setFont (font.withPointHeight (size).withExtraKerningFactor (kerning));
}

PropertyComponents::Base* Label::CreatePropertyComponent (const juce::ValueTree& widgetNode,
                                                          const juce::Identifier& attribute)
{
    // All four are edited as plain text, the numeric size and kerning included; they are parsed
    // only when applied.
    if (attribute == Identifiers::LabelText || attribute == Identifiers::LabelFont
        || attribute == Identifiers::LabelFontSize || attribute == Identifiers::LabelFontKerning)
        return new PropertyComponents::String (widgetNode, attribute, {});

    if (attribute == Identifiers::LabelTextJustification)
        return new PropertyComponents::Choice (widgetNode, attribute, ValueForms::JustificationNames(), {});

    // Checked on its own because the outline attribute is not in the colour table.
    if (attribute == Identifiers::EditorOutlineColor)
        return new PropertyComponents::ColorPicker (widgetNode, attribute, {});

    for (const auto& entry : colourAttributes)
        if (attribute == entry.attribute)
            return new PropertyComponents::ColorPicker (widgetNode, attribute, {});

    // Every other attribute gets the Base row.
    return Base::CreatePropertyComponent (widgetNode, attribute);
}

} // namespace Corvane::PlexaLayout::Wrappers::Juce
