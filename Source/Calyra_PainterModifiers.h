#pragma once

#include "ResourceManager.h"
#include "LambdaButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace Corvane::Products::Calyra::LookAndFeel
{

/**
    What every painter modifier shares: reading its node's properties (which come from layout
    documents in the pack, so every number is made finite and bounded before it becomes geometry),
    the corner rule of connected buttons, the single-colour icon copy, and the installation steps
    that load icons, fonts and images through the panel's resource manager. Message thread only.
*/
namespace Painters
{

/** Numbers beyond this are clamped: the renderer converts coordinates to int. */
constexpr double maxMagnitude = 100000.0;

/** A finite number within the bound; anything not finite reads as 0. */
float Bounded (double value) noexcept;

/** Absent: transparent black. Only the hexadecimal digits of the text count, so six digits give alpha 0. */
juce::Colour ReadColour (const juce::ValueTree& node, const juce::Identifier& name);

/** Absent: the default (0 unless given). */
float ReadNumber (const juce::ValueTree& node, const juce::Identifier& name, float defaultValue = 0.0f);

/** The number parsed from the value's text (so a word reads as 0); absent reads as 0. */
float ReadNumberFromText (const juce::ValueTree& node, const juce::Identifier& name);

bool ReadSwitch (const juce::ValueTree& node, const juce::Identifier& name, bool defaultValue = false);
juce::String ReadText (const juce::ValueTree& node, const juce::Identifier& name);

/** Alpha of 0..255 multiplied by f, as min (255, round (alpha × f)). */
juce::Colour MultiplyAlpha (juce::Colour colour, float factor);

/** Which corners of a button's rounded rectangle are curved. */
struct Corners
{
    bool topLeft = true, topRight = true, bottomLeft = true, bottomRight = true;

    /** A corner is curved only when neither of its two edges is connected (left 1, right 2, top 4, bottom 8). */
    static Corners FromConnectedEdges (int flags) noexcept;

    bool operator== (const Corners& other) const noexcept
    {
        return topLeft == other.topLeft && topRight == other.topRight
            && bottomLeft == other.bottomLeft && bottomRight == other.bottomRight;
    }
};

juce::Path RoundedRectangle (juce::Rectangle<float> area, float cornerSize, Corners corners);

/** A copy of the drawable with its pure black taken by the colour; other colours stay. */
std::unique_ptr<juce::Drawable> RecolouredCopy (const juce::Drawable& drawable, juce::Colour colour);

/** Draws that copy fitted and centred into the box at full opacity. */
void DrawIcon (juce::Graphics& g, const juce::Drawable& drawable, juce::Colour colour, juce::Rectangle<float> box);

/** The SVG document named by the path in the resources; null for an empty path, a missing entry
    or content that is not an SVG document. */
std::unique_ptr<juce::DrawableComposite> LoadSvg (Plexa::Resources::Ptr resources, const juce::String& path);

/** The SVG document named by the path, handed to the button (which keeps it until it is deleted);
    null for an empty path, a missing entry or content that is not an SVG document. */
juce::DrawableComposite* LoadIcon (PlexaLayout::ResourceManager* resourceManager, const juce::String& path,
                                   Plexa::LambdaButton& button);

/** The default font, or the font cache's font for a non-empty specification. */
juce::Font LoadFont (PlexaLayout::ResourceManager* resourceManager, const juce::String& specification);

/** The image by name through the image loader; an empty name (or no loader) gives none. */
juce::Image LoadImage (PlexaLayout::ResourceManager* resourceManager, const juce::String& name);

/** A copy of the font at a height in points (bounded the way the framework bounds heights). */
juce::Font WithPoints (const juce::Font& font, float points);

/** Strokes are mitred with flat ends unless a painter says otherwise. */
juce::PathStrokeType Stroke (float width);

bool IsOneOf (const juce::Identifier& property, std::initializer_list<juce::Identifier> names);

/** The widget-state terms the painters draw from. */
bool IsActive (const juce::Button& button);
bool IsOver (const juce::Component& component);

} // namespace Painters

} // namespace Corvane::Products::Calyra::LookAndFeel
