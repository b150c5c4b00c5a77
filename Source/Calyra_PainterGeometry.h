#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace Corvane::Products::Calyra::LookAndFeel
{

/**
    Where each painter draws: pure functions of the widget's size, its connected edges, the scale
    and the painter's numbers. The paint callables draw from these and nothing else decides a
    position, so the tests check the geometry here without a renderer.
*/
namespace Geometry
{

/** The area with the given amounts taken off its sides (width and height not below 0). */
juce::Rectangle<float> Inset (juce::Rectangle<float> area, float left, float top, float right, float bottom);

/** An open path of three points (a chevron). */
using Chevron = std::array<juce::Point<float>, 3>;
juce::Path ToPath (const Chevron& points);

struct Glow
{
    juce::Rectangle<float> content;     // A
    juce::Rectangle<float> shadow;      // empty without "DrawShadow"
    juce::Rectangle<float> highlight;   // the top 2 pixels of A
    int imageWidth = 0, imageHeight = 0;
    juce::Rectangle<int> captionBox;    // in image pixels
    juce::Rectangle<float> iconBox;     // in image pixels
    juce::Rectangle<float> leftGlow, rightGlow;
};

Glow GlowButton (float width, float height, int connectedEdges, bool drawShadow, float scale,
                 float textOffsetX, float textOffsetY, float svgWidth, float svgHeight);

/** Centred on (w div 2 + offsetX, h div 2); the text painter passes "ComboSVGInset", the SVG painter 0. */
juce::Rectangle<float> CentredIconBox (int width, int height, float offsetX, float iconWidth, float iconHeight);

/** The V pointing down of the text painter and the combo box. */
Chevron DownChevron (float x, float y, float width, float height);

struct NextBack
{
    float frameWidth = 0, frameHeight = 0;
    juce::Rectangle<float> outline;
    juce::Rectangle<int> captionBox;
};

NextBack NextBackButton (float width, float height, int connectedEdges, float textX, float textY);

/** The left chevron's tip sits at x + width − 20: with the default width 20 that is x. */
Chevron NextBackChevron (float x, float y, float width, float height, bool leftArrow);

struct Panel
{
    juce::Rectangle<float> fill;      // R1
    juce::Rectangle<float> border;    // R2
    float fillCorner = 0;
    juce::Rectangle<int> squareFill;  // R1 rounded to whole pixels, for square corners
};

Panel PlainPanel (float width, float height, float thickness, float cornerRadius);

struct Pad
{
    juce::Rectangle<float> area;      // A
    juce::Rectangle<float> shadow;
    juce::Rectangle<int> iconBox;
    juce::Rectangle<int> labelBox;
};

Pad PadButton (float width, float height, int connectedEdges);

juce::Rectangle<float> BorderedOutline (float width, float height, float thickness);

} // namespace Geometry

} // namespace Corvane::Products::Calyra::LookAndFeel
