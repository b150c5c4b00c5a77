/*
 * Binds the toolkit's eight-image button to a layout node. Eight path attributes select the
 * images, four opacity attributes set each image pair's opacity, and one alpha threshold goes with
 * every image change. The wrapper never keeps images of its own: ApplyImages reads the button's
 * current set back, replaces at most one slot and sends all eight again. ApplyImage maps a path
 * attribute to its slot and fetches the image. The wrapper also listens to the image loader, and
 * on a reload it fetches every path again, normal images first.
 */
#include "Wrappers/Plexa/ImageButtonWrapper.h"

#include "Identifiers.h"
#include "PropertyComponents/Checkbox.h"
#include "PropertyComponents/String.h"
#include "ValueForms.h"
#include "Wrappers/Plexa/LambdaWrappers.h"

#include <array>

namespace Corvane::PlexaLayout::Wrappers::Plexa
{

namespace
{
using ToolkitButton = ::Corvane::Plexa::ImageButton;

// The eight image attributes in the button's order: off normal, over, down, disabled, then on.
const juce::Identifier imageAttributes[] = {
    "ButtonOffPath", "ButtonOverOff", "ButtonDownOff", "ButtonDisabledOff",
    "ButtonOnPath",  "ButtonOverOn",  "ButtonDownOn",  "ButtonDisabledOn",
};

// Links an opacity attribute to the toolkit pair it controls.
struct OpacityAttribute { juce::Identifier name; ToolkitButton::Pair pair; };

// Made on first use: the shared identifiers of another file may not exist yet at start-up.
const std::array<OpacityAttribute, 4>& OpacityAttributes()
{
    static const std::array<OpacityAttribute, 4> attributes { {
        { Identifiers::OpacityOnOff, ToolkitButton::normalPair },
        { Identifiers::OpacityOver, ToolkitButton::overPair },
        { Identifiers::OpacityDown, ToolkitButton::downPair },
        { Identifiers::OpacityDisabled, ToolkitButton::disabledPair },
    } };
    return attributes;
}
} // namespace

ImageButton::ImageButton (juce::ValueTree widgetNode, ResourceManager* resourceManagerToUse)
    : Base (std::move (widgetNode), resourceManagerToUse)
{
    // Only the normal off and on paths get defaults, at slots 0 and 4. The other six states start
    // without an attribute.
    SetDefaultProperty (imageAttributes[0], "");
    SetDefaultProperty (imageAttributes[4], "");

    for (const auto& opacity : OpacityAttributes())
        SetDefaultProperty (opacity.name, 1.0);

    // The threshold defaults to empty text rather than a number.
    SetDefaultProperty (Identifiers::AlphaThreshold, "");
    SetDefaultProperty (Identifiers::ClickingToggleState, 1);
    SetDefaultProperty (Identifiers::RadioGroupId, 0);
    SetDefaultProperty (Identifiers::RadioGroupValue, 0);
    ApplyAllProperties();

    if (resourceManager != nullptr)
        if (auto* loader = resourceManager->GetImageLoader())
            loader->AddListener (this);

    // Drags that start on the button do not scroll an enclosing viewport.
    button.setViewportIgnoreDragFlag (true);
}

ImageButton::~ImageButton()
{
    if (resourceManager != nullptr)
        if (auto* loader = resourceManager->GetImageLoader())
            loader->RemoveListener (this);
}

void ImageButton::ApplyImages (int changedIndex, const juce::Image& changedImage)
{
    // States without an image of their own stay empty, so that they keep following their side's
    // normal image when that one changes later.
    juce::Image images[8];

    for (int i = 0; i < 8; ++i)
        images[i] = button.GetImageAsSet (i >= 4, static_cast<ToolkitButton::Pair> (i % 4));

    // A changedIndex of -1 sends the current images unchanged, which only re-applies the
    // threshold.
    if (changedIndex >= 0)
        images[changedIndex] = changedImage;

    // Every image change keeps the node's threshold rather than dropping it to 0.
    button.SetImages (images[0], images[1], images[2], images[3], images[4], images[5], images[6], images[7],
                      ValueForms::ToAlphaThreshold (node[Identifiers::AlphaThreshold]));
}

void ImageButton::ApplyImage (const juce::Identifier& attribute)
{
    for (int i = 0; i < 8; ++i)
    {
        // An attribute that is not one of the eight paths matches no slot, and nothing happens.
        if (attribute != imageAttributes[i])
            continue;

        const auto path = node[attribute].toString();

        // An empty path leaves the button's current image for that slot in place.
        if (path.isNotEmpty())
            ApplyImages (i, FetchImage (resourceManager, path));

        return;
    }
}

void ImageButton::valueTreePropertyChanged (juce::ValueTree& changedNode, const juce::Identifier& attribute)
{
    Base::valueTreePropertyChanged (changedNode, attribute);

    // ApplyButtonAttribute handles the attributes shared with other buttons. When it returns true,
    // the work is done.
    if (changedNode != node || ApplyButtonAttribute (button, node, attribute))
        return;

    if (attribute == Identifiers::AlphaThreshold)
    {
        // Only a finite number re-sends the images. ApplyImages reads the threshold from the node
        // itself.
        if (ValueForms::ToFiniteDouble (node[attribute], attribute))
            ApplyImages (-1, {});

        return;
    }

    for (const auto& opacity : OpacityAttributes())
    {
        if (attribute == opacity.name)
        {
            // The named pair itself, also where images are missing or shared.
            if (const auto value = ValueForms::ToFiniteDouble (node[attribute], attribute))
                button.SetPairOpacity (opacity.pair, (float) *value);

            return;
        }
    }

    // Anything left over is treated as a possible image path.
    ApplyImage (attribute);
}

void ImageButton::ImagesReloaded()
{
    // Both sides' normal images come first, then over, down and disabled pair by pair.
    for (auto index : { 0, 4, 1, 5, 2, 6, 3, 7 })
        ApplyImage (imageAttributes[index]);

    // Re-sends the set even when no path was non-empty above, so the threshold is still applied
    // after a reload.
    ApplyImages (-1, {});
}

PropertyComponents::Base* ImageButton::CreatePropertyComponent (const juce::ValueTree& widgetNode,
                                                                const juce::Identifier& attribute)
{
    if (attribute == Identifiers::AlphaThreshold
        || std::any_of (OpacityAttributes().begin(), OpacityAttributes().end(),
                        [&] (const auto& opacity) { return opacity.name == attribute; }))
        return new PropertyComponents::String (widgetNode, attribute, "Insert a value between 0.0 and 1.0");

    if (attribute == Identifiers::ClickingToggleState)
        return new PropertyComponents::Checkbox (widgetNode, attribute, {});

    return Base::CreatePropertyComponent (widgetNode, attribute);
}

} // namespace Corvane::PlexaLayout::Wrappers::Plexa
