/*
 * Wraps three toolkit widgets (a drag button, a centred editable label and a button with one image
 * per state) so that a layout node's attributes drive their look. Each constructor stores the
 * default attribute values through SetDefaultProperty before calling ApplyAllProperties. Later
 * changes arrive in valueTreePropertyChanged, which first passes them to Base and then ignores
 * changes to any other node. CreatePropertyComponent chooses a colour picker, checkbox or text row
 * for each attribute and leaves the rest to Base. The image button also listens to the resource
 * manager's image loader and rebuilds its image list whenever the names, the folder or the loaded
 * images change.
 */
#include "Wrappers/Plexa/DragAndLabelWrappers.h"

#include "Identifiers.h"
#include "PropertyComponents/Checkbox.h"
#include "PropertyComponents/ColorPicker.h"
#include "PropertyComponents/String.h"
#include "ValueForms.h"

#include <vector>

namespace Corvane::PlexaLayout::Wrappers::Plexa
{

namespace Ids = Identifiers;

namespace
{
// Attribute names used only by these wrappers. Shared names come from Identifiers.
const juce::Identifier sensibility ("Sensibility"), cornerRadius ("CornerRadius"), font ("Font"),
    fontSize ("FontSize"), imagesFolder ("ImagesFolder"), imageNames ("ImageNames");

/** The font of a font name (the cache's, or the default for none) at a size in points. */
juce::Font ReadFont (ResourceManager* resourceManager, const juce::var& name, const juce::var& size)
{
    // A default-constructed font is kept when the name is empty, when there is no resource manager
    // or when it has no font cache. Only the point height is then set.
    juce::Font result;

    if (name.toString().isNotEmpty() && resourceManager != nullptr)
        if (auto* fonts = resourceManager->GetFontCache())
            result = fonts->GetFont (name.toString());

    return result.withPointHeight (ValueForms::ToFontSize (size));
}

// Colour defaults are stored in the node as text made by ColourToText rather than as raw numbers.
juce::String Hex (juce::uint32 argb)   { return ValueForms::ColourToText (juce::Colour (argb)); }

// Made on first use: the shared identifiers of another file may not exist yet at start-up.
bool IsDragColour (const juce::Identifier& attribute)
{
    // The six colour attributes of the drag button. CreatePropertyComponent uses this list to give
    // each of them a colour picker.
    return IsOneOf (attribute, { Ids::TextOffColour, Ids::TextOnColour, Ids::BackgroundOffColour1,
                                 Ids::BackgroundOffColour2, Ids::BackgroundOnColour1, Ids::BackgroundOnColour2 });
}

// One row per label colour: the node attribute, the JUCE colour ID it sets and its default as an
// ARGB value.
struct LabelColour { juce::Identifier attribute; int colourId; juce::uint32 defaultColour; };

const std::vector<LabelColour>& LabelColours()
{
    // Being a function-local static, the table is built on its first call. The constructor,
    // valueTreePropertyChanged and CreatePropertyComponent all read this one table, so a new row
    // gets its default, its application and its editor together.
    static const std::vector<LabelColour> colours {
        { Ids::LabelTextColor,             juce::Label::textColourId,                  0xffffffff },
        { Ids::LabelBackgroundColor,       juce::Label::backgroundColourId,            0x00000000 },
        { Ids::EditorTextColor,            juce::TextEditor::textColourId,             0xffffffff },
        { Ids::EditorHighlightedTextColor, juce::TextEditor::highlightedTextColourId,  0xff000000 },
        { Ids::EditorHighlightColor,       juce::TextEditor::highlightColourId,        0xffffffff },
        { Ids::EditorBackgroundColor,      juce::TextEditor::backgroundColourId,       0x00000000 },
        { Ids::EditorCaretColor,           juce::CaretComponent::caretColourId,        0xffffffff },
    };
    return colours;
}
} // namespace

//==============================================================================
DragButton::DragButton (juce::ValueTree widgetNode, ResourceManager* resourceManagerToUse)
    : Base (std::move (widgetNode), resourceManagerToUse)
{
    // The defaults must be in the node before ApplyAllProperties below runs.
    SetDefaultProperty (Ids::Editable, false);
    SetDefaultProperty (sensibility, 0.3);
    SetDefaultProperty (Ids::DrawBackground, true);
    SetDefaultProperty (Ids::DrawBorder, true);
    SetDefaultProperty (Ids::DrawShadow, true);
    SetDefaultProperty (Ids::DrawLight, true);
    SetDefaultProperty (cornerRadius, 4.0);
    SetDefaultProperty (font, "");
    SetDefaultProperty (fontSize, 12);
    SetDefaultProperty (Ids::TextOffColour, Hex (0xff484848));
    SetDefaultProperty (Ids::TextOnColour, Hex (0xffa9a9a9));
    SetDefaultProperty (Ids::BackgroundOffColour1, Hex (0xff2c2c2c));
    SetDefaultProperty (Ids::BackgroundOffColour2, Hex (0xff252525));
    SetDefaultProperty (Ids::BackgroundOnColour1, Hex (0xff212121));
    SetDefaultProperty (Ids::BackgroundOnColour2, Hex (0xff1f1f1f));
    ApplyAllProperties();
}

DragButton::~DragButton() = default;

void DragButton::valueTreePropertyChanged (juce::ValueTree& changedNode, const juce::Identifier& attribute)
{
    // Base sees every change first, including changes to nodes other than this widget's own.
    Base::valueTreePropertyChanged (changedNode, attribute);

    if (changedNode != node)
        return;

    // A reference into the node's value, read by whichever branch below matches.
    const auto& v = node[attribute];

    if (attribute == Ids::Editable)                    button.SetEditable (ValueForms::ToBool (v));
    else if (attribute == Ids::DrawBackground)         button.SetDrawBackground (ValueForms::ToBool (v));
    else if (attribute == Ids::DrawBorder)             button.SetDrawBorder (ValueForms::ToBool (v));
    else if (attribute == Ids::DrawShadow)             button.SetDrawShadow (ValueForms::ToBool (v));
    else if (attribute == Ids::DrawLight)              button.SetDrawLight (ValueForms::ToBool (v));
    else if (attribute == Ids::TextOffColour)          button.SetTextOffColour (ValueForms::ToColour (v));
    else if (attribute == Ids::TextOnColour)           button.SetTextOnColour (ValueForms::ToColour (v));
    else if (attribute == Ids::BackgroundOffColour1)   button.SetBackgroundOffColour1 (ValueForms::ToColour (v));
    else if (attribute == Ids::BackgroundOffColour2)   button.SetBackgroundOffColour2 (ValueForms::ToColour (v));
    else if (attribute == Ids::BackgroundOnColour1)    button.SetBackgroundOnColour1 (ValueForms::ToColour (v));
    else if (attribute == Ids::BackgroundOnColour2)    button.SetBackgroundOnColour2 (ValueForms::ToColour (v));
    else if (attribute == font || attribute == fontSize)
        button.SetFont (ReadFont (resourceManager, node[font], node[fontSize]));
    else if (attribute == sensibility)
    {
        // ToFiniteDouble yields nothing for text that is not a finite number. The button then
        // keeps its previous sensibility.
        if (const auto number = ValueForms::ToFiniteDouble (v, attribute))
            button.SetSensibility ((float) *number);
    }
    else if (attribute == cornerRadius)
    {
        // The same rule as for sensibility: the old radius stays when the value is not a finite
        // number.
        if (const auto number = ValueForms::ToFiniteDouble (v, attribute))
            button.SetCornerRadius ((float) *number);
    }
}

PropertyComponents::Base* DragButton::CreatePropertyComponent (const juce::ValueTree& widgetNode,
                                                               const juce::Identifier& attribute)
{
    if (IsDragColour (attribute))
        return new PropertyComponents::ColorPicker (widgetNode, attribute, {});

    if (IsOneOf (attribute, { Ids::Editable, Ids::DrawBackground, Ids::DrawBorder, Ids::DrawShadow, Ids::DrawLight }))
        return new PropertyComponents::Checkbox (widgetNode, attribute, {});

    // Sensibility, corner radius, font and font size fall through to Base here.
    return Base::CreatePropertyComponent (widgetNode, attribute);
}

//==============================================================================
CentredLabel::CentredLabel (juce::ValueTree widgetNode, ResourceManager* resourceManagerToUse)
    : Base (std::move (widgetNode), resourceManagerToUse)
{
    // Centring is fixed at construction and is not an attribute, so no node value can change it.
    label.setJustificationType (juce::Justification::centred);
    SetDefaultProperty (Ids::LabelText, "Insert text");
    SetDefaultProperty (Ids::LabelFont, "");
    SetDefaultProperty (Ids::LabelFontSize, 12);

    // Every label and editor colour gets its default from the shared table.
    for (const auto& colour : LabelColours())
        SetDefaultProperty (colour.attribute, Hex (colour.defaultColour));

    ApplyAllProperties();
}

CentredLabel::~CentredLabel() = default;

void CentredLabel::valueTreePropertyChanged (juce::ValueTree& changedNode, const juce::Identifier& attribute)
{
    Base::valueTreePropertyChanged (changedNode, attribute);

    if (changedNode != node)
        return;

    if (attribute == Ids::LabelText)
    {
        // With dontSendNotification, text set from the node does not notify the label's own change
        // listeners.
        label.setText (node[attribute].toString(), juce::dontSendNotification);
        // Returning here skips the colour loop below, which could not match a text attribute.
        return;
    }

    if (attribute == Ids::LabelFont || attribute == Ids::LabelFontSize)
    {
        label.setFont (ReadFont (resourceManager, node[Ids::LabelFont], node[Ids::LabelFontSize]));
        return;
    }

    // At most one row matches, since each table row names a different attribute.
    for (const auto& colour : LabelColours())
        if (attribute == colour.attribute)
            label.setColour (colour.colourId, ValueForms::ToColour (node[attribute]));
}

PropertyComponents::Base* CentredLabel::CreatePropertyComponent (const juce::ValueTree& widgetNode,
                                                                 const juce::Identifier& attribute)
{
    // Font size is edited as text too, and ReadFont turns it into a point height.
    if (IsOneOf (attribute, { Ids::LabelText, Ids::LabelFont, Ids::LabelFontSize }))
        return new PropertyComponents::String (widgetNode, attribute, {});

    for (const auto& colour : LabelColours())
        if (attribute == colour.attribute)
            return new PropertyComponents::ColorPicker (widgetNode, attribute, {});

    return Base::CreatePropertyComponent (widgetNode, attribute);
}

//==============================================================================
MultipleStatesImageButton::MultipleStatesImageButton (juce::ValueTree widgetNode, ResourceManager* resourceManagerToUse)
    : Base (std::move (widgetNode), resourceManagerToUse)
{
    SetDefaultProperty (imagesFolder, "");
    SetDefaultProperty (imageNames, "");
    ApplyAllProperties();

    // The listener is registered after the images were first loaded by ApplyAllProperties. It is
    // removed in the destructor through the same lookup.
    if (resourceManager != nullptr)
        if (auto* loader = resourceManager->GetImageLoader())
            loader->AddListener (this);
}

MultipleStatesImageButton::~MultipleStatesImageButton()
{
    // Removing the listener here stops the loader from calling ImagesReloaded on a destroyed
    // object.
    if (resourceManager != nullptr)
        if (auto* loader = resourceManager->GetImageLoader())
            loader->RemoveListener (this);
}

void MultipleStatesImageButton::valueTreePropertyChanged (juce::ValueTree& changedNode, const juce::Identifier& attribute)
{
    Base::valueTreePropertyChanged (changedNode, attribute);

    // Either attribute reloads the whole list, because each image path depends on both the folder
    // and the names.
    if (changedNode == node && (attribute == imagesFolder || attribute == imageNames))
        LoadImages();
}

void MultipleStatesImageButton::ImagesReloaded()
{
    LoadImages();
}

void MultipleStatesImageButton::LoadImages()
{
    juce::StringArray tokens;
    // Names are split on spaces, tabs and line breaks, and double quotes keep a quoted section
    // from being split.
    tokens.addTokens (node[imageNames].toString(), " \t\r\n", "\"");

    const auto folder = node[imagesFolder].toString();
    juce::Array<juce::Image> images;

    for (const auto& token : tokens)
    {
        // Consecutive separators can yield empty tokens, and these are skipped, so they add no
        // empty state.
        if (token.isEmpty())
            continue;

        // Through the loader when the panel has one, else the image cache. An empty folder means
        // the name alone: "/" + name is no resource name.
        images.add (FetchImage (resourceManager, folder.isEmpty() ? token : folder + "/" + token));
    }

    // The image order follows the order of the names. An empty name list passes an empty array.
    button.SetImages (images);
}

} // namespace Corvane::PlexaLayout::Wrappers::Plexa
