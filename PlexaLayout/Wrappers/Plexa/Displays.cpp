/*
 * Wraps several toolkit display widgets as layout widgets: a wave displayer, a delay graph, a row
 * of slicer buttons, a slicer slider, and two tuner displays that share one template. Each wrapper
 * follows the same pattern. The constructor sets defaults and applies them,
 * valueTreePropertyChanged maps each attribute of its own node to a widget setter, and
 * CreatePropertyComponent gives colour attributes a colour picker while leaving the rest to Base.
 * Attribute names that are not in Identifiers are declared once here, and some are shared between
 * wrappers.
 */
#include "Wrappers/Plexa/Displays.h"

#include "Identifiers.h"
#include "PropertyComponents/Checkbox.h"
#include "PropertyComponents/ColorPicker.h"
#include "ValueForms.h"
#include "Wrappers/Plexa/CheckedValues.h"
#include "Wrappers/Plexa/MeterRanges.h"

namespace Corvane::PlexaLayout::Wrappers::Plexa
{

namespace Ids = Identifiers;

namespace
{
// "WidthBands" and "RectangleStep" are each used by two wrappers. Declaring them once keeps the
// stored attribute name the same in both.
const juce::Identifier waveColour ("WaveColour"), freqParameterId ("FreqParameterId"), ampParameterId ("AmpParameterId"),
    backgroundColour ("BackgroundColour"), bandColour ("BandColour"), bandSelectedColour ("BandSelectedColour"),
    bandDivisorColour ("BandDivisorColour"), cornerRadius ("CornerRadius"), widthBands ("WidthBands"),
    numberButtons ("NumberButtons"), widthButtons ("WidthButtons"), heightButtons ("HeightButtons"),
    spaceButtons ("SpaceButtons"), rectangleStep ("RectangleStep"), numberBand ("NumberBand"), sliderColor ("SliderColor"),
    sliderBackgroundColor ("SliderBackgroundColor"), rectangleColor ("RectangleColor");

// Shorthand for reading an attribute as a colour through ValueForms.
juce::Colour ColourOf (const juce::ValueTree& node, const juce::Identifier& attribute)
{
    return ValueForms::ToColour (node[attribute]);
}

// Shared row factory: it returns a colour picker when the attribute is in colours and the Base row
// otherwise. Wrappers that need another kind of row, such as SlicerButton's checkbox, must test
// for it before calling this.
PropertyComponents::Base* ColourRowOrDefault (const juce::ValueTree& widgetNode, const juce::Identifier& attribute,
                                              std::initializer_list<juce::Identifier> colours)
{
    if (IsOneOf (attribute, colours))
        return new PropertyComponents::ColorPicker (widgetNode, attribute, {});

    return Base::CreatePropertyComponent (widgetNode, attribute);
}
} // namespace

//==============================================================================
WaveDisplayer::WaveDisplayer (juce::ValueTree widgetNode, ResourceManager* resourceManagerToUse)
    : Base (std::move (widgetNode), resourceManagerToUse)
{
    // Both parameter ids start empty, and an empty id is passed to the widget as it is.
    SetDefaultProperty (waveColour, "ff000000");
    SetDefaultProperty (freqParameterId, "");
    SetDefaultProperty (ampParameterId, "");
    ApplyAllProperties();
}

WaveDisplayer::~WaveDisplayer() = default;

void WaveDisplayer::valueTreePropertyChanged (juce::ValueTree& changedNode, const juce::Identifier& attribute)
{
    Base::valueTreePropertyChanged (changedNode, attribute);

    if (changedNode != node)
        return;

    // The parameter ids go to the widget as plain text, with no parsing.
    if (attribute == waveColour)            widget.SetWaveColour (ColourOf (node, attribute));
    else if (attribute == freqParameterId)  widget.SetFreqParameterId (node[attribute].toString());
    else if (attribute == ampParameterId)   widget.SetAmpParameterId (node[attribute].toString());
}

PropertyComponents::Base* WaveDisplayer::CreatePropertyComponent (const juce::ValueTree& widgetNode,
                                                                  const juce::Identifier& attribute)
{
    // Only the wave colour gets a picker; the two parameter ids fall back to the Base rows.
    return ColourRowOrDefault (widgetNode, attribute, { waveColour });
}

//==============================================================================
DelayGraph::DelayGraph (juce::ValueTree widgetNode, ResourceManager* resourceManagerToUse)
    : Base (std::move (widgetNode), resourceManagerToUse)
{
    // Four colour defaults, then the shape: a corner radius of 3 and a band width of 3.
    SetDefaultProperty (backgroundColour, "ff000000");
    SetDefaultProperty (bandColour, "ffdb2f20");
    SetDefaultProperty (bandSelectedColour, "ffff0000");
    SetDefaultProperty (bandDivisorColour, "ffff9f0a");
    SetDefaultProperty (cornerRadius, 3.0);
    SetDefaultProperty (widthBands, 3);
    ApplyAllProperties();
}

DelayGraph::~DelayGraph() = default;

void DelayGraph::valueTreePropertyChanged (juce::ValueTree& changedNode, const juce::Identifier& attribute)
{
    Base::valueTreePropertyChanged (changedNode, attribute);

    if (changedNode != node)
        return;

    if (attribute == backgroundColour)         widget.SetBackgroundColour (ColourOf (node, attribute));
    else if (attribute == bandColour)          widget.SetBandColour (ColourOf (node, attribute));
    else if (attribute == bandSelectedColour)  widget.SetBandSelectedColour (ColourOf (node, attribute));
    else if (attribute == bandDivisorColour)   widget.SetBandDivisorColour (ColourOf (node, attribute));
    else if (IsOneOf (attribute, { cornerRadius, widthBands }))
    {
        // Both are read together; a radius that is no finite number keeps the current one.
        if (const auto radius = ReadFinite (node, cornerRadius))
            widget.SetCornerRadius (*radius);

        // The width is applied on every change to either attribute, whatever happened to the
        // radius above.
        widget.SetWidthBands (ValueForms::ToInt (node[widthBands]));
    }
}

PropertyComponents::Base* DelayGraph::CreatePropertyComponent (const juce::ValueTree& widgetNode,
                                                               const juce::Identifier& attribute)
{
    // The four colours each get a picker. The radius and width use the Base rows.
    return ColourRowOrDefault (widgetNode, attribute, { backgroundColour, bandColour, bandSelectedColour, bandDivisorColour });
}

//==============================================================================
SlicerButton::SlicerButton (juce::ValueTree widgetNode, ResourceManager* resourceManagerToUse)
    : Base (std::move (widgetNode), resourceManagerToUse)
{
    // By default, eight buttons of 13 by 13 with a gap of 6 between them.
    SetDefaultProperty (numberButtons, 8);
    SetDefaultProperty (widthButtons, 13);
    SetDefaultProperty (heightButtons, 13);
    SetDefaultProperty (spaceButtons, 6);
    SetDefaultProperty (rectangleStep, 0);
    SetDefaultProperty (Ids::ButtonColourOn, "ff000000");
    SetDefaultProperty (Ids::ButtonColourOff, "ffffffff");
    SetDefaultProperty (Ids::RectangleColour, "ffff0000");
    SetDefaultProperty (Ids::ShowBorder, true);
    ApplyAllProperties();
}

SlicerButton::~SlicerButton() = default;

void SlicerButton::valueTreePropertyChanged (juce::ValueTree& changedNode, const juce::Identifier& attribute)
{
    Base::valueTreePropertyChanged (changedNode, attribute);

    if (changedNode != node)
        return;

    // Read once before the branches; each branch below uses it only for its own attribute.
    const auto value = node[attribute];

    // Integer attributes go through ToInt, colours through ToColour and the border switch through
    // ToBool, each into exactly one setter.
    if (attribute == numberButtons)                widget.SetNumberButtons (ValueForms::ToInt (value));
    else if (attribute == widthButtons)            widget.SetWidthButtons (ValueForms::ToInt (value));
    else if (attribute == heightButtons)           widget.SetHeightButtons (ValueForms::ToInt (value));
    else if (attribute == spaceButtons)            widget.SetSpaceButtons (ValueForms::ToInt (value));
    else if (attribute == rectangleStep)           widget.SetRectangleStep (ValueForms::ToInt (value));
    else if (attribute == Ids::ButtonColourOn)     widget.SetButtonColourOn (ValueForms::ToColour (value));
    else if (attribute == Ids::ButtonColourOff)    widget.SetButtonColourOff (ValueForms::ToColour (value));
    else if (attribute == Ids::RectangleColour)    widget.SetRectangleColour (ValueForms::ToColour (value));
    else if (attribute == Ids::ShowBorder)         widget.SetShowBorder (ValueForms::ToBool (value));
}

PropertyComponents::Base* SlicerButton::CreatePropertyComponent (const juce::ValueTree& widgetNode,
                                                                 const juce::Identifier& attribute)
{
    // Tested before the colour helper, which would otherwise hand this attribute to Base.
    if (attribute == Ids::ShowBorder)
        return new PropertyComponents::Checkbox (widgetNode, attribute, {});

    return ColourRowOrDefault (widgetNode, attribute, { Ids::ButtonColourOn, Ids::ButtonColourOff, Ids::RectangleColour });
}

//==============================================================================
SlicerSlider::SlicerSlider (juce::ValueTree widgetNode, ResourceManager* resourceManagerToUse)
    : Base (std::move (widgetNode), resourceManagerToUse)
{
    // By default, eight bands of width 13, with the step at 0.
    SetDefaultProperty (numberBand, 8);
    SetDefaultProperty (sliderColor, "ff000000");
    SetDefaultProperty (sliderBackgroundColor, "0");
    SetDefaultProperty (rectangleColor, "ffff0000");
    SetDefaultProperty (widthBands, 13);
    SetDefaultProperty (rectangleStep, 0);
    ApplyAllProperties();
}

SlicerSlider::~SlicerSlider() = default;

void SlicerSlider::valueTreePropertyChanged (juce::ValueTree& changedNode, const juce::Identifier& attribute)
{
    Base::valueTreePropertyChanged (changedNode, attribute);

    if (changedNode != node)
        return;

    const auto value = node[attribute];

    // Band count and width are set together, so a change to either reapplies both.
    if (IsOneOf (attribute, { numberBand, widthBands }))
    {
        widget.SetNumberBand (ValueForms::ToInt (node[numberBand]));
        // The widget takes a float, but the value first goes through ToInt, so only whole-number
        // widths reach it.
        widget.SetWidthBands (static_cast<float> (ValueForms::ToInt (node[widthBands])));
    }
    else if (attribute == sliderColor)            widget.SetSliderColor (ValueForms::ToColour (value));
    else if (attribute == sliderBackgroundColor)  widget.SetSliderBackgroundColor (ValueForms::ToColour (value));
    else if (attribute == rectangleColor)         widget.SetRectangleColor (ValueForms::ToColour (value));
    else if (attribute == rectangleStep)          widget.SetRectangleStep (ValueForms::ToInt (value));
}

PropertyComponents::Base* SlicerSlider::CreatePropertyComponent (const juce::ValueTree& widgetNode,
                                                                 const juce::Identifier& attribute)
{
    // Three colour pickers. The band count, width and step use the Base rows.
    return ColourRowOrDefault (widgetNode, attribute, { sliderColor, sliderBackgroundColor, rectangleColor });
}

//==============================================================================
template <typename Display>
TunerDisplay<Display>::TunerDisplay (juce::ValueTree widgetNode, ResourceManager* resourceManagerToUse)
    : Base (std::move (widgetNode), resourceManagerToUse)
{
    // Display is the toolkit widget type, and each tuner display starts with the same green wave
    // colour.
    SetDefaultProperty (Ids::WaveColor, "ff008000");
    ApplyAllProperties();
}

template <typename Display>
void TunerDisplay<Display>::valueTreePropertyChanged (juce::ValueTree& changedNode, const juce::Identifier& attribute)
{
    Base::valueTreePropertyChanged (changedNode, attribute);

    // Both tests are needed, because a child node holding the same attribute also reports here.
    if (changedNode == node && attribute == Ids::WaveColor)
        widget.SetWaveColor (ValueForms::ToColour (node[attribute]));
}

template <typename Display>
PropertyComponents::Base* TunerDisplay<Display>::CreatePropertyComponent (const juce::ValueTree& widgetNode,
                                                                          const juce::Identifier& attribute)
{
    // Only the wave colour gets a dedicated row.
    return ColourRowOrDefault (widgetNode, attribute, { Ids::WaveColor });
}

// Explicit instantiations compile the template members defined in this file for the seismograph
// and oscilloscope displays.
template class TunerDisplay<::Corvane::Plexa::TunerSeismograph>;
template class TunerDisplay<::Corvane::Plexa::TunerOscilloscope>;

} // namespace Corvane::PlexaLayout::Wrappers::Plexa
