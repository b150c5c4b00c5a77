/*
 * Wraps the toolkit's needle meter as a layout widget. Its geometry, shadow, motion blur, refresh
 * rate and overlay settings are all stored as node attributes, most of them named locally.
 * valueTreePropertyChanged treats attributes that feed one setter as a group: it rereads the whole
 * group on any change and calls the setter only when every number checks out. As a result, one bad
 * field leaves the meter's current setting unchanged. The overlay image comes from the resource
 * manager's image loader or, failing that, its image cache.
 */
#include "Wrappers/Plexa/AnalogMeter.h"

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
// The strings are the attribute names as stored in the layout, so renaming one breaks layouts
// already saved under the old name.
const juce::Identifier hingePointX ("HingePointX"), hingePointY ("HingePointY"), minPointX ("MinPointX"),
    minPointY ("MinPointY"), maxPointX ("MaxPointX"), maxPointY ("MaxPointY"), indicatorThickness ("IndicatorThickness"),
    shadowOffsetX ("ShadowOffsetX"), shadowOffsetY ("ShadowOffsetY"), shadowThickness ("ShadowThickness"),
    motionBlurIntensity ("MotionBlurIntensity"), motionBlurAlpha ("MotionBlurAlpha"), refreshRate ("RefreshRate"),
    overlayImage ("OverlayImage"), overlayImageX ("OverlayImageX"), overlayImageY ("OverlayImageY"),
    overlayImageW ("OverlayImageW"), overlayImageH ("OverlayImageH");
} // namespace

AnalogMeter::AnalogMeter (juce::ValueTree widgetNode, ResourceManager* resourceManagerToUse)
    : Base (std::move (widgetNode), resourceManagerToUse)
{
    // Set before the defaults are applied, and no attribute here changes it afterwards.
    widget.SetRange (UnitMeterRange());

    SetDefaultProperty (hingePointX, 0);
    SetDefaultProperty (hingePointY, 0);
    SetDefaultProperty (minPointX, 0);
    SetDefaultProperty (minPointY, 0);
    SetDefaultProperty (maxPointX, 0);
    SetDefaultProperty (maxPointY, 0);
    SetDefaultProperty (indicatorThickness, 1);
    SetDefaultProperty (Ids::IndicatorColor, "ff000000");
    SetDefaultProperty (Ids::ShadowOn, true);
    SetDefaultProperty (Ids::ShadowColor, "ff000000");
    SetDefaultProperty (shadowOffsetX, 0);
    SetDefaultProperty (shadowOffsetY, 0);
    SetDefaultProperty (shadowThickness, 0);
    SetDefaultProperty (Ids::MotionBlur, true);
    SetDefaultProperty (motionBlurIntensity, 12);
    SetDefaultProperty (motionBlurAlpha, 0.15);
    SetDefaultProperty (refreshRate, 25);
    SetDefaultProperty (overlayImage, "");
    SetDefaultProperty (overlayImageX, 0);
    SetDefaultProperty (overlayImageY, 0);
    SetDefaultProperty (overlayImageW, 0);
    SetDefaultProperty (overlayImageH, 0);
    // Applied after every default is set, so each grouped setter finds all of its partner
    // attributes already present.
    ApplyAllProperties();
}

AnalogMeter::~AnalogMeter() = default;

void AnalogMeter::valueTreePropertyChanged (juce::ValueTree& changedNode, const juce::Identifier& attribute)
{
    Base::valueTreePropertyChanged (changedNode, attribute);

    if (changedNode != node)
        return;

    // The meter takes a whole point, so a change to either coordinate rereads both. If either
    // coordinate is refused, the previous point stays.
    if (IsOneOf (attribute, { hingePointX, hingePointY }))
    {
        if (const auto p = ReadFinitePoint (node, hingePointX, hingePointY))
            widget.SetHingePoint (*p);
    }
    else if (IsOneOf (attribute, { minPointX, minPointY }))
    {
        if (const auto p = ReadFinitePoint (node, minPointX, minPointY))
            widget.SetMinPoint (*p);
    }
    else if (IsOneOf (attribute, { maxPointX, maxPointY }))
    {
        if (const auto p = ReadFinitePoint (node, maxPointX, maxPointY))
            widget.SetMaxPoint (*p);
    }
    else if (attribute == indicatorThickness)
    {
        if (const auto t = ReadFinite (node, attribute))
            widget.SetIndicatorThickness (*t);
    }
    else if (attribute == Ids::IndicatorColor)
    {
        // Set through the widget's colour id, not through a dedicated setter.
        widget.setColour (::Corvane::Plexa::AnalogMeter::indicatorColourId, ValueForms::ToColour (node[attribute]));
    }
    else if (attribute == Ids::ShadowOn)
    {
        widget.SetShadowOn (ValueForms::ToBool (node[attribute]));
    }
    else if (IsOneOf (attribute, { Ids::ShadowColor, shadowOffsetX, shadowOffsetY, shadowThickness }))
    {
        // Colour, offset and thickness go into one call, so a change to any of the four rereads
        // all of them. For example, a "ShadowOffsetX" of "nan" blocks even a colour change until
        // it is corrected.
        const auto offset = ReadFinitePoint (node, shadowOffsetX, shadowOffsetY);
        const auto thickness = ReadFinite (node, shadowThickness);

        if (offset && thickness)
            widget.SetShadow (ValueForms::ToColour (node[Ids::ShadowColor]), *offset, *thickness);
    }
    else if (attribute == Ids::MotionBlur)
    {
        widget.SetMotionBlur (ValueForms::ToBool (node[attribute]));
    }
    else if (IsOneOf (attribute, { motionBlurIntensity, motionBlurAlpha }))
    {
        // The two values are applied together. The defaults, 12 and 0.15, are both finite and pass
        // straight through.
        const auto intensity = ReadFinite (node, motionBlurIntensity);
        const auto alpha = ReadFinite (node, motionBlurAlpha);

        if (intensity && alpha)
            widget.SetMotionBlurParameters (*intensity, *alpha);
    }
    else if (attribute == refreshRate)
    {
        // ReadPositive refuses 0 and negative values. For example, "0" is logged and the previous
        // rate is kept.
        if (const auto rate = ReadPositive (node, attribute))
            widget.SetRefreshRate (*rate);
    }
    else if (attribute == overlayImage)
    {
        // Only the path attribute reloads the image; its bounds are handled in the next branch.
        ApplyOverlayImage();
    }
    else if (IsOneOf (attribute, { overlayImageX, overlayImageY, overlayImageW, overlayImageH }))
    {
        // All four are read again into one rectangle of x, y, width and height. With the defaults
        // this is an empty rectangle at 0,0.
        widget.SetOverlayImageBounds ({ ValueForms::ToInt (node[overlayImageX]), ValueForms::ToInt (node[overlayImageY]),
                                        ValueForms::ToInt (node[overlayImageW]), ValueForms::ToInt (node[overlayImageH]) });
    }
}

void AnalogMeter::ApplyOverlayImage()
{
    // The path is read as text, so a path stored in any form is compared and passed on as a
    // string.
    const auto path = node[overlayImage].toString();

    // An empty path keeps the overlay there is.
    if (path.isEmpty() || resourceManager == nullptr)
        return;

    // The image loader is preferred over the image cache. If neither is available, the overlay
    // stays as it is.
    if (auto* loader = resourceManager->GetImageLoader())
        widget.SetOverlayImage (loader->GetImage (path));
    else if (auto* cache = resourceManager->GetImageCache())
        widget.SetOverlayImage (cache->GetImage (path));
}

PropertyComponents::Base* AnalogMeter::CreatePropertyComponent (const juce::ValueTree& widgetNode,
                                                                const juce::Identifier& attribute)
{
    // Checkbox rows for the two on and off switches.
    if (IsOneOf (attribute, { Ids::ShadowOn, Ids::MotionBlur }))
        return new PropertyComponents::Checkbox (widgetNode, attribute, {});

    if (IsOneOf (attribute, { Ids::IndicatorColor, Ids::ShadowColor }))
        return new PropertyComponents::ColorPicker (widgetNode, attribute, {});

    // Every other attribute, the numeric ones included, gets the Base row.
    return Base::CreatePropertyComponent (widgetNode, attribute);
}

} // namespace Corvane::PlexaLayout::Wrappers::Plexa
