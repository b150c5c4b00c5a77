/*
 * Wraps the toolkit's film-strip knob as a layout widget driven by its node's attributes. The
 * constructor gives each knob attribute a default and then applies them all. After that,
 * valueTreePropertyChanged sends each change on the node to the matching setter on the widget.
 * Ranges and angles are applied only when finite, and sensitivity and velocity only when positive.
 * Reloading the film strip first re-applies NumFrames and loads nothing if that count is refused.
 */
#include "Wrappers/Plexa/RotatableKnob.h"

#include "Identifiers.h"
#include "Modifiers/FrameNames.h"
#include "PropertyComponents/Checkbox.h"
#include "ValueForms.h"
#include "Wrappers/Plexa/CheckedValues.h"
#include "Wrappers/Plexa/MeterRanges.h"

namespace Corvane::PlexaLayout::Wrappers::Plexa
{

namespace Ids = Identifiers;

namespace
{
// The knob's own attribute names, visible only in this file; the shared ones come from
// Identifiers.
const juce::Identifier verticalRangeStart ("VerticalRangeStart"), verticalRangeEnd ("VerticalRangeEnd"),
    horizontalRangeStart ("HorizontalRangeStart"), horizontalRangeEnd ("HorizontalRangeEnd"), startAngle ("StartAngle"),
    endAngle ("EndAngle"), dragSensitivity ("DragSensitivity"), velocity ("Velocity"), filmStripPath ("FilmStripPath"),
    filmStripFileName ("FilmStripFileName"), numFrames ("NumFrames"), imageInset ("ImageInset");

} // namespace

RotatableKnob::RotatableKnob (juce::ValueTree widgetNode, ResourceManager* resourceManagerToUse)
    : Base (std::move (widgetNode), resourceManagerToUse)
{
    // Every attribute gets a default before ApplyAllProperties below, so the first application
    // never reads a missing value.
    SetDefaultProperty (Ids::EnableRightClick, false);
    SetDefaultProperty (verticalRangeStart, 0);
    SetDefaultProperty (verticalRangeEnd, 1);
    SetDefaultProperty (horizontalRangeStart, 0);
    SetDefaultProperty (horizontalRangeEnd, 1);
    SetDefaultProperty (startAngle, -0.1);
    SetDefaultProperty (endAngle, 0.1);
    SetDefaultProperty (dragSensitivity, 100);
    SetDefaultProperty (velocity, 5);
    SetDefaultProperty (filmStripPath, "");
    SetDefaultProperty (filmStripFileName, "");
    SetDefaultProperty (numFrames, 0);
    SetDefaultProperty (imageInset, 0);
    ApplyAllProperties();
}

RotatableKnob::~RotatableKnob() = default;

void RotatableKnob::valueTreePropertyChanged (juce::ValueTree& changedNode, const juce::Identifier& attribute)
{
    // Base handles the attributes it knows first; only changes on this widget's own node, not on
    // other nodes, go on to the knob.
    Base::valueTreePropertyChanged (changedNode, attribute);

    if (changedNode != node)
        return;

    if (attribute == Ids::EnableRightClick)
    {
        widget.SetRightClickEnabled (ValueForms::ToBool (node[attribute]));
    }
    else if (IsOneOf (attribute, { verticalRangeStart, verticalRangeEnd }))
    {
        // Both ends are read on a change to either, because the widget takes the range as one
        // pair. If either end is not finite, the previous range stays.
        const auto s = ReadFinite (node, verticalRangeStart);
        const auto e = ReadFinite (node, verticalRangeEnd);

        if (s && e)
            widget.SetVerticalRange (*s, *e);
    }
    else if (IsOneOf (attribute, { horizontalRangeStart, horizontalRangeEnd }))
    {
        const auto s = ReadFinite (node, horizontalRangeStart);
        const auto e = ReadFinite (node, horizontalRangeEnd);

        if (s && e)
            widget.SetHorizontalRange (*s, *e);
    }
    else if (attribute == startAngle)
    {
        if (const auto radians = ReadFinite (node, attribute))
            widget.SetStartAngle (*radians);
    }
    else if (attribute == endAngle)
    {
        if (const auto radians = ReadFinite (node, attribute))
            widget.SetEndAngle (*radians);
    }
    else if (attribute == dragSensitivity)
    {
        // A zero, negative or unreadable value leaves the previous sensitivity in place; velocity
        // below follows the same rule.
        if (const auto pixels = ReadPositive (node, attribute))
            widget.SetDragSensitivity (*pixels);
    }
    else if (attribute == velocity)
    {
        if (const auto factor = ReadPositive (node, attribute))
            widget.SetVelocity (*factor);
    }
    else if (IsOneOf (attribute, { filmStripPath, filmStripFileName }))
    {
        // A change to either part of the name reloads the whole strip, which also re-checks
        // NumFrames.
        ReloadFilmStrip();
    }
    else if (attribute == numFrames)
    {
        ApplyNumFrames();
    }
    else if (attribute == imageInset)
    {
        widget.SetImageInset (ValueForms::ToInt (node[attribute]));
    }
}

bool RotatableKnob::ApplyNumFrames()
{
    const auto n = ValueForms::ToInt (node[numFrames]);

    // The accepted range is 0 to maxKnobFrames inclusive; for example, NumFrames 12 passes and
    // sets the last frame to 11.
    if (n < 0 || n > Modifiers::maxKnobFrames)
    {
        juce::Logger::writeToLog ("Layout: ERROR: PlexaRotatableKnob \"" + node[Ids::Id].toString() + "\": NumFrames "
                                  + juce::String (n) + " refused (0 to " + juce::String (Modifiers::maxKnobFrames)
                                  + "), the frames are kept");
        // On refusal nothing on the widget changes, and ReloadFilmStrip loads nothing either.
        return false;
    }

    widget.SetLastFrame (n - 1);
    return true;
}

void RotatableKnob::ReloadFilmStrip()
{
    // The frame count is applied before loading, so a refused count stops the reload with the old
    // frames kept.
    if (! ApplyNumFrames())
        return;

    const auto path = node[filmStripPath].toString();
    const auto name = node[filmStripFileName].toString();

    // The name is split as the knob look-and-feel splits its frame names, but with nothing taken
    // off its end: "gain_000.png" counts seven digits, so names are given without ".png".
    const auto pattern = Modifiers::ParseKnobFrameName (path, name, {});

    // An empty name or one the parser cannot split leaves the frames that are already loaded.
    if (name.isEmpty() || ! pattern)
        return;

    // Without a resource manager, a null loader and a null cache are passed.
    widget.LoadFrames (pattern->path, pattern->base, pattern->format, ".png",
                       resourceManager != nullptr ? resourceManager->GetImageLoader() : nullptr,
                       resourceManager != nullptr ? resourceManager->GetImageCache() : nullptr);
}

PropertyComponents::Base* RotatableKnob::CreatePropertyComponent (const juce::ValueTree& widgetNode,
                                                                  const juce::Identifier& attribute)
{
    // Right click is edited as a checkbox; every other attribute gets Base's editor.
    if (attribute == Ids::EnableRightClick)
        return new PropertyComponents::Checkbox (widgetNode, attribute, {});

    return Base::CreatePropertyComponent (widgetNode, attribute);
}

} // namespace Corvane::PlexaLayout::Wrappers::Plexa
