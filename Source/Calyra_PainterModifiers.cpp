/*
 * Helpers every painter modifier uses: typed reads of a layout node with defaults and bounds,
 * alpha scaling, corner choice from connected edges, recolouring and drawing icons, and loading
 * SVGs, fonts and images through a resource manager. Each loader returns null or a default object
 * when its path, name or manager is absent, so a painter can call it without checks and draw
 * whatever comes back.
 */
#include "Calyra_PainterModifiers.h"

#include "Interface/Builder.h"
#include "ValueForms.h"

#include <cmath>

namespace Corvane::Products::Calyra::LookAndFeel::Painters
{

float Bounded (double value) noexcept
{
    // NaN and both infinities become 0; anything else is clamped, so 250000 reads as 100000.
    if (! std::isfinite (value))
        return 0.0f;

    return (float) juce::jlimit (-maxMagnitude, maxMagnitude, value);
}

juce::Colour ReadColour (const juce::ValueTree& node, const juce::Identifier& name)
{
    // The pointer tells an absent property apart from a present but empty one.
    const auto* value = node.getPropertyPointer (name);

    if (value == nullptr)
        return juce::Colour();

    return PlexaLayout::ValueForms::ToColour (*value);
}

float ReadNumber (const juce::ValueTree& node, const juce::Identifier& name, float defaultValue)
{
    const auto* value = node.getPropertyPointer (name);

    if (value == nullptr)
        return defaultValue;

    // A text such as "1e999" converts to infinity: bounded like any other number.
    return Bounded ((double) *value);
}

float ReadNumberFromText (const juce::ValueTree& node, const juce::Identifier& name)
{
    // An absent property gives an empty var, whose text parses to 0.
    return Bounded (node[name].toString().getDoubleValue());
}

bool ReadSwitch (const juce::ValueTree& node, const juce::Identifier& name, bool defaultValue)
{
    const auto* value = node.getPropertyPointer (name);
    // A present value goes through var's bool conversion; only an absent one gets the default.
    return value == nullptr ? defaultValue : (bool) *value;
}

juce::String ReadText (const juce::ValueTree& node, const juce::Identifier& name)
{
    return node[name].toString();
}

juce::Colour MultiplyAlpha (juce::Colour colour, float factor)
{
    // Alpha 200 with factor 1.5 gives 300, capped at 255; a negative factor gives a negative
    // value, raised to 0.
    const auto alpha = juce::jmin (255, juce::roundToInt (colour.getAlpha() * factor));
    return colour.withAlpha ((juce::uint8) juce::jmax (0, alpha));
}

Corners Corners::FromConnectedEdges (int flags) noexcept
{
    const bool left = (flags & juce::Button::ConnectedOnLeft) != 0;
    const bool right = (flags & juce::Button::ConnectedOnRight) != 0;
    const bool top = (flags & juce::Button::ConnectedOnTop) != 0;
    const bool bottom = (flags & juce::Button::ConnectedOnBottom) != 0;

    // Flags 1 | 4 (left and top) make only bottomRight curved: the top corners touch the top edge
    // and bottomLeft touches the left edge.
    return { ! (left || top), ! (right || top), ! (left || bottom), ! (right || bottom) };
}

juce::Path RoundedRectangle (juce::Rectangle<float> area, float cornerSize, Corners corners)
{
    juce::Path path;
    path.addRoundedRectangle (area.getX(), area.getY(), area.getWidth(), area.getHeight(), cornerSize, cornerSize,
                              corners.topLeft, corners.topRight, corners.bottomLeft, corners.bottomRight);
    return path;
}

std::unique_ptr<juce::Drawable> RecolouredCopy (const juce::Drawable& drawable, juce::Colour colour)
{
    auto copy = drawable.createCopy();
    // Only exact opaque black is swapped; every other colour in the drawable stays.
    copy->replaceColour (juce::Colours::black, colour);
    return copy;
}

void DrawIcon (juce::Graphics& g, const juce::Drawable& drawable, juce::Colour colour, juce::Rectangle<float> box)
{
    // An empty box returns before any copy is made.
    if (box.isEmpty())
        return;

    // A fresh recoloured copy is made and dropped on every draw.
    RecolouredCopy (drawable, colour)->drawWithin (g, box, juce::RectanglePlacement::centred, 1.0f);
}

std::unique_ptr<juce::DrawableComposite> LoadSvg (Plexa::Resources::Ptr resources, const juce::String& path)
{
    if (path.isEmpty() || resources == nullptr)
        return nullptr;

    auto stream = resources->GetStream (path);

    if (stream == nullptr)
        return nullptr;

    juce::MemoryBlock data;
    stream->readIntoMemoryBlock (data);
    // The stream is released once its bytes are read, before parsing.
    stream.reset();

    // Only SVG documents make icons; XML that the framework's parser mishandles never reaches it.
    if (data.isEmpty())
        return nullptr;

    auto drawable = PlexaLayout::Interface::Builder::ParseSvg (data.getData(), data.getSize(), path);

    // Any parsed drawable that is not a composite is freed here by its unique_ptr.
    if (dynamic_cast<juce::DrawableComposite*> (drawable.get()) == nullptr)
        return nullptr;

    // Safe to downcast and release only after the type check above.
    return std::unique_ptr<juce::DrawableComposite> (static_cast<juce::DrawableComposite*> (drawable.release()));
}

juce::DrawableComposite* LoadIcon (PlexaLayout::ResourceManager* resourceManager, const juce::String& path,
                                   Plexa::LambdaButton& button)
{
    if (resourceManager == nullptr)
        return nullptr;

    auto composite = LoadSvg (resourceManager->GetResources(), path);

    if (composite == nullptr)
        return nullptr;

    // The button is handed the composite before the unique_ptr lets go of it, so the returned
    // pointer is not owned by the caller.
    button.AddOwnedObject (composite.get());
    return composite.release();
}

juce::Font LoadFont (PlexaLayout::ResourceManager* resourceManager, const juce::String& specification)
{
    if (specification.isEmpty() || resourceManager == nullptr)
        return {};

    // Without a font cache the default font is returned.
    if (auto* fonts = resourceManager->GetFontCache())
        return fonts->GetFont (specification);

    return {};
}

juce::Image LoadImage (PlexaLayout::ResourceManager* resourceManager, const juce::String& name)
{
    if (name.isEmpty() || resourceManager == nullptr)
        return {};

    if (auto* loader = resourceManager->GetImageLoader())
        return loader->GetImage (name);

    return {};
}

juce::Font WithPoints (const juce::Font& font, float points)
{
    return font.withPointHeight (points);
}

juce::PathStrokeType Stroke (float width)
{
    // Mitred joins with flat ends that stop exactly at the path's end points.
    return { width, juce::PathStrokeType::mitered, juce::PathStrokeType::butt };
}

bool IsOneOf (const juce::Identifier& property, std::initializer_list<juce::Identifier> names)
{
    return std::find (names.begin(), names.end(), property) != names.end();
}

bool IsActive (const juce::Button& button)
{
    // Held down or toggled on both count as active.
    return button.getState() == juce::Button::buttonDown || button.getToggleState();
}

bool IsOver (const juce::Component& component)
{
    // Only the component itself counts; the pointer over a child does not.
    return component.isMouseOver (false);
}

} // namespace Corvane::Products::Calyra::LookAndFeel::Painters
