/*
 * Maps the attributes of a "PlexaDynamicSlider" node onto the label handler of the slider it is
 * bound to. A property change runs only the Apply step for that attribute. Each step is a generic
 * lambda handed to WithSlider, so the same code serves each slider kind. Most steps end with
 * ApplyOffset, because a change to size, text, image, visibility or layout moves the label and it
 * must be placed again. CreatePropertyComponent picks the editor row for each attribute.
 */
#include "Modifiers/PlexaDynamicSlider.h"

#include "Knob.h"
#include "LambdaSlider.h"
#include "PropertyComponents/Checkbox.h"
#include "PropertyComponents/Choice.h"
#include "PropertyComponents/ColorPicker.h"
#include "PropertyComponents/String.h"
#include "ResourceManager.h"
#include "Slider.h"
#include "ValueForms.h"

namespace Corvane::PlexaLayout::Modifiers
{

namespace
{
using namespace SliderLabelIds;
// The one attribute declared here; the other label attributes come from SliderLabelIds.
const juce::Identifier labelInteractionOnDrag ("LabelInteractionOnDrag");
} // namespace

PlexaDynamicSlider::PlexaDynamicSlider (juce::ValueTree modifierNode, ResourceManager* resourceManagerToUse)
    : SliderLabelModifier (std::move (modifierNode), resourceManagerToUse)
{
    // Written only when the node lacks them, so saved layouts keep their own values.
    SetDefaultProperty (labelInteractionOnDrag, false);
    SetDefaultProperty (knobLabelOnTop, false);
}

void PlexaDynamicSlider::ApplyOffset()
{
    WithSlider ([this] (auto& slider)
    {
        slider.labelHandler.SetOffset (ValueForms::ToInt (node[labelOffsetX]), ValueForms::ToInt (node[labelOffsetY]));
    });
}

void PlexaDynamicSlider::ApplyColour()
{
    WithSlider ([this] (auto& slider) { slider.labelHandler.SetColour (ValueForms::ToColour (node[labelColor])); });
}

void PlexaDynamicSlider::ApplyFont()
{
    WithSlider ([this] (auto& slider)
    {
        const auto size = ValueForms::ToFontSize (node[labelFontSize]);
        // The default font at the node's size, replaced below by the cached font of that name when
        // there is one; the size is applied again to the cached font.
        auto font = juce::Font().withPointHeight (size);
        const auto name = node[labelFont].toString();

        // An empty name, a missing resource manager or a missing font cache keeps the default
        // font.
        if (name.isNotEmpty() && resourceManager != nullptr)
            if (auto* fonts = resourceManager->GetFontCache())
                font = fonts->GetFont (name).withPointHeight (size);

        slider.labelHandler.SetFont (font);
    });
}

void PlexaDynamicSlider::ApplyImage()
{
    WithSlider ([this] (auto& slider)
    {
        const auto path = node[labelImage].toString();
        juce::Image image;

        // A path containing '@' goes to GetImageFromPath and any other to GetImage. With an empty
        // path or no loader, the null image is still passed to SetImage.
        if (path.isNotEmpty() && resourceManager != nullptr)
            if (auto* loader = resourceManager->GetImageLoader())
                image = path.containsChar ('@') ? loader->GetImageFromPath (path) : loader->GetImage (path);

        slider.labelHandler.SetImage (image);
    });

    // Placed again because the image can change what the label shows.
    ApplyOffset();
}

void PlexaDynamicSlider::ApplyText()
{
    WithSlider ([this] (auto& slider)
    {
        // Text and line count are set before the size is recomputed, and the position is updated
        // after it, so the label fits the new text.
        auto& label = slider.labelHandler.GetDynamicLabel();
        label.SetText (node[labelText].toString());
        label.SetNumLines (ValueForms::ToInt (node[labelTextNumLines]));
        slider.labelHandler.UpdateLabelSize();
        label.SetLabelVisible (false);
        label.UpdatePosition();
    });

    ApplyOffset();
}

void PlexaDynamicSlider::valueTreePropertyChanged (juce::ValueTree& changedNode, const juce::Identifier& attribute)
{
    // A tree listener also hears property changes in child nodes, so only this node's own changes
    // are handled.
    if (changedNode != node)
        return;

    // An attribute matched by none of these branches is ignored.
    if (attribute == labelOffsetX || attribute == labelOffsetY)
        ApplyOffset();
    else if (attribute == labelColor)
        ApplyColour();
    else if (attribute == labelFont || attribute == labelFontSize)
        ApplyFont();
    else if (attribute == labelImage)
        ApplyImage();
    else if (attribute == labelText || attribute == labelTextNumLines)
        ApplyText();
    else if (attribute == labelWidth || attribute == labelHeight)
    {
        WithSlider ([this] (auto& slider)
        {
            // Both width and height are read again whichever one changed.
            slider.labelHandler.labelWidth = ValueForms::ToInt (node[labelWidth]);
            slider.labelHandler.labelHeight = ValueForms::ToInt (node[labelHeight]);
            slider.labelHandler.UpdateLabelSize();
        });
        ApplyOffset();
    }
    else if (attribute == labelTextJustification)
    {
        WithSlider ([this] (auto& slider)
        {
            slider.SetLabelJustification (ValueForms::ToJustification (node[labelTextJustification]));
        });
        ApplyOffset();
    }
    else if (attribute == labelIsVisible)
    {
        WithSlider ([this] (auto& slider)
        {
            // When shown, the label is attached to the slider, and when hidden it is detached from
            // it.
            slider.labelVisible = ValueForms::ToBool (node[labelIsVisible]);

            if (slider.labelVisible)
                slider.labelHandler.AttachTo (&slider);
            else
                slider.labelHandler.Detach();
        });
        ApplyOffset();
    }
    else if (attribute == labelAlternatesWithValue)
    {
        WithSlider ([this] (auto& slider)
        {
            slider.labelHandler.SetAlternatesWithValue (ValueForms::ToBool (node[labelAlternatesWithValue]));
        });
        ApplyOffset();
    }
    else if (attribute == labelInteractionOnDrag)
    {
        WithSlider ([this] (auto& slider)
        {
            // Drag interaction and the label's own mouse clicks are set as opposites: enabling one
            // disables the other.
            const auto on = ValueForms::ToBool (node[labelInteractionOnDrag]);
            slider.labelHandler.SetInteractionOnDrag (on);
            slider.labelHandler.SetLabelInterceptsMouseClicks (! on);
        });
        ApplyOffset();
    }
    else if (attribute == knobLabelOnTop)
    {
        WithSlider ([this] (auto& slider) { slider.SetLabelOnTop (ValueForms::ToBool (node[knobLabelOnTop])); });
        ApplyOffset();
    }
}

PropertyComponents::Base* PlexaDynamicSlider::CreatePropertyComponent (const juce::ValueTree& modifierNode,
                                                                       const juce::Identifier& attribute)
{
    // A colour picker for the colour, a choice from the justification names, and checkboxes for
    // the four boolean attributes. Every other attribute, numbers included, gets a text row.
    if (attribute == labelColor)
        return new PropertyComponents::ColorPicker (modifierNode, attribute, {});

    if (attribute == labelTextJustification)
        return new PropertyComponents::Choice (modifierNode, attribute, ValueForms::JustificationNames(), {});

    if (attribute == labelIsVisible || attribute == labelAlternatesWithValue || attribute == labelInteractionOnDrag
        || attribute == knobLabelOnTop)
        return new PropertyComponents::Checkbox (modifierNode, attribute, {});

    return new PropertyComponents::String (modifierNode, attribute, {});
}

} // namespace Corvane::PlexaLayout::Modifiers
