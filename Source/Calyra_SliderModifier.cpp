/*
 * Drives a slider's floating value label and its track and thumb colours from the properties of
 * one modifier tree. The constructor registers defaults. valueTreePropertyChanged then pushes each
 * changed property of that tree to the slider or its label handler. For properties that can move
 * the label, it calls Replace, which sets the offset and re-positions the label while it is
 * attached. CreatePropertyComponent picks the editor type for each property.
 */
#include "Calyra_SliderModifier.h"

#include "Knob.h"
#include "LambdaSlider.h"
#include "PropertyComponents/Checkbox.h"
#include "PropertyComponents/Choice.h"
#include "PropertyComponents/ColorPicker.h"
#include "PropertyComponents/String.h"
#include "ResourceManager.h"
#include "Slider.h"
#include "ValueForms.h"

namespace Corvane::Products::Calyra::LookAndFeel
{

namespace
{
using namespace PlexaLayout;
using namespace PlexaLayout::Modifiers::SliderLabelIds;
// Property ids that belong to this modifier alone, used for the defaults, the change handling and
// the editor choice; the label ids come from SliderLabelIds.
const juce::Identifier knobTrackColor ("KnobTrackColor"), thumbColor ("ThumbColor");
} // namespace

SliderModifier::SliderModifier (juce::ValueTree modifierNode, PlexaLayout::ResourceManager* resourceManagerToUse)
    : SliderLabelModifier (std::move (modifierNode), resourceManagerToUse)
{
    // The label-on-top flag and both colours start with these values; colours are kept as strings
    // and read back through ValueForms::ToColour.
    SetDefaultProperty (knobLabelOnTop, false);
    SetDefaultProperty (knobTrackColor, "ffffffff");
    SetDefaultProperty (thumbColor, "ffffffff");
}

// Sets the offset first, then moves the label only while the handler has a slider, so a detached
// label is not moved but keeps its offset for the next attach.
void SliderModifier::Replace()
{
    WithSlider ([this] (auto& slider)
    {
        auto& handler = slider.labelHandler;
        handler.SetOffset (ValueForms::ToInt (node[labelOffsetX]), ValueForms::ToInt (node[labelOffsetY]));

        if (handler.GetSlider() != nullptr)
            handler.GetDynamicLabel().UpdatePosition();
    });
}

void SliderModifier::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // Changes on any other tree, such as a child of this node, are ignored.
    if (tree != node)
        return;

    WithSlider ([this, &property] (auto& slider)
    {
        auto& handler = slider.labelHandler;

        if (property == labelIsVisible)
        {
            // The flag is stored on the slider as well as attaching or detaching the handler; a
            // label turned back on is re-placed at the end.
            slider.labelVisible = ValueForms::ToBool (node[labelIsVisible]);

            if (slider.labelVisible)
                handler.AttachTo (&slider);
            else
                handler.Detach();
        }
        else if (property == labelAlternatesWithValue)
        {
            handler.SetAlternatesWithValue (ValueForms::ToBool (node[labelAlternatesWithValue]));
        }
        else if (property == knobLabelOnTop)
        {
            slider.SetLabelOnTop (ValueForms::ToBool (node[knobLabelOnTop]));
        }
        else if (property == labelColor)
        {
            handler.SetColour (ValueForms::ToColour (node[labelColor]));
        }
        else if (property == labelFont || property == labelFontSize)
        {
            const auto size = ValueForms::ToFontSize (node[labelFontSize]);
            const auto name = node[labelFont].toString();
            auto font = juce::Font (size);

            // Without a font name or a font cache the label gets the framework's default font at
            // the requested size.
            if (name.isNotEmpty() && resourceManager != nullptr && resourceManager->GetFontCache() != nullptr)
                font = resourceManager->GetFontCache()->GetFont (name).withPointHeight (size);

            handler.SetFont (font);
        }
        else if (property == labelImage)
        {
            const auto name = node[labelImage].toString();
            juce::Image image;

            // A name containing '@' is loaded as a path, any other as an image name; an empty name
            // or a missing loader leaves the image null.
            if (name.isNotEmpty() && resourceManager != nullptr)
                if (auto* loader = resourceManager->GetImageLoader())
                    image = name.containsChar ('@') ? loader->GetImageFromPath (name) : loader->GetImage (name);

            // The image is set only when it differs, but the size is always recomputed and
            // SetLabelVisible (false) always called, also when the image is cleared.
            if (image != handler.GetDynamicLabel().GetImage())
                handler.GetDynamicLabel().SetImage (image);

            handler.UpdateLabelSize();
            handler.GetDynamicLabel().SetLabelVisible (false);
        }
        else if (property == labelText || property == labelTextNumLines)
        {
            handler.SetText (node[labelText].toString(), ValueForms::ToInt (node[labelTextNumLines]));
        }
        else if (property == labelWidth)
        {
            handler.SetLabelWidth (ValueForms::ToInt (node[labelWidth]));
        }
        else if (property == labelHeight)
        {
            handler.SetLabelHeight (ValueForms::ToInt (node[labelHeight]));
        }
        else if (property == labelTextJustification)
        {
            slider.SetLabelJustification (ValueForms::ToJustification (node[labelTextJustification]));
        }
        else if (property == knobTrackColor)
        {
            // Colours of the slider itself return early and never re-place the label.
            slider.setColour (juce::Slider::trackColourId, ValueForms::ToColour (node[knobTrackColor]));
            return;
        }
        else if (property == thumbColor)
        {
            slider.setColour (juce::Slider::thumbColourId, ValueForms::ToColour (node[thumbColor]));
            return;
        }
        else if (property != labelOffsetX && property != labelOffsetY)
        {
            // Unknown properties stop here; only the two offsets reach the end without a branch of
            // their own.
            return;
        }

        // Colours and fonts do not move the label; every other property re-places it.
        if (property != labelColor && property != labelFont && property != labelFontSize)
            Replace();
    });
}

// Checkboxes for the three flags, colour pickers for the three colours, a choice of justification
// names, and a text editor for everything else, numbers included; each call allocates a new
// component.
PlexaLayout::PropertyComponents::Base* SliderModifier::CreatePropertyComponent (juce::ValueTree node, const juce::Identifier& property)
{
    using namespace PlexaLayout::PropertyComponents;

    if (property == labelIsVisible || property == labelAlternatesWithValue || property == knobLabelOnTop)
        return new Checkbox (node, property, {});

    if (property == labelColor || property == knobTrackColor || property == thumbColor)
        return new ColorPicker (node, property, {});

    if (property == labelTextJustification)
        return new Choice (node, property, ValueForms::JustificationNames(), {});

    return new String (node, property, {});
}

} // namespace Corvane::Products::Calyra::LookAndFeel
