/*
 * Computes the rectangles and chevron points the painters draw, each as a pure function of size,
 * connected-edge flags and the painter's numbers. ButtonArea is the shared first step of the glow,
 * next/back and pad buttons: it removes a bottom reserve, then top and bottom margins, then a side
 * margin on each edge not joined to a neighbour. Inset clamps sizes at zero, so margins larger
 * than the widget give an empty rectangle instead of a negative one.
 */
#include "Calyra_PainterGeometry.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Corvane::Products::Calyra::LookAndFeel::Geometry
{

namespace
{
// Tests one juce::Button connected-edge bit.
bool Connected (int flags, int edge) noexcept   { return (flags & edge) != 0; }

// Content areas of the buttons: the bottom reserve, the top and bottom margins, then the side
// margins except where the button joins a neighbour.
juce::Rectangle<float> ButtonArea (float width, float height, float bottomReserve, float margin, float sideMargin, int edges)
{
    // Example: width 100, height 40, reserve 5, margin 2, side 2, ConnectedOnRight gives height
    // 35, then y 2 height 31, no right trim, then x 2 width 98: (2, 2, 98, 31).
    juce::Rectangle<float> area (0, 0, juce::jmax (0.0f, width), juce::jmax (0.0f, height));
    area = Inset (area, 0, 0, 0, bottomReserve);
    area = Inset (area, 0, margin, 0, margin);
    area = Inset (area, 0, 0, Connected (edges, juce::Button::ConnectedOnRight) ? 0 : sideMargin, 0);
    return Inset (area, Connected (edges, juce::Button::ConnectedOnLeft) ? 0 : sideMargin, 0, 0, 0);
}
} // namespace

juce::Rectangle<float> Inset (juce::Rectangle<float> area, float left, float top, float right, float bottom)
{
    // The origin moves by at most the area's own size, so an oversized inset pins an empty
    // rectangle at the far edge: area (0, 0, 10, 10) with left 15 gives x 10, width 0.
    const auto width = juce::jmax (0.0f, area.getWidth() - left - right);
    const auto height = juce::jmax (0.0f, area.getHeight() - top - bottom);
    return { area.getX() + juce::jmin (left, area.getWidth()), area.getY() + juce::jmin (top, area.getHeight()), width, height };
}

juce::Path ToPath (const Chevron& points)
{
    juce::Path path;
    // Start, tip, end, with no closing segment, so the chevron is stroked as an open V.
    path.startNewSubPath (points[0]);
    path.lineTo (points[1]);
    path.lineTo (points[2]);
    return path;
}

Glow GlowButton (float width, float height, int edges, bool drawShadow, float scale,
                 float textOffsetX, float textOffsetY, float svgWidth, float svgHeight)
{
    Glow glow;
    // The 5-pixel reserve under the content exists only when a shadow is drawn; otherwise the
    // shadow stays an empty rectangle.
    const auto a = ButtonArea (width, height, drawShadow ? 5.0f : 0.0f, 2, 2, edges);
    glow.content = a;

    if (drawShadow)
        glow.shadow = { a.getX(), a.getBottom() - 2, a.getWidth(), 7 };

    glow.highlight = { a.getX(), a.getY(), a.getWidth(), 2 };
    // Image sizes are the content size times the scale, truncated to whole pixels.
    glow.imageWidth = (int) (a.getWidth() * scale);
    glow.imageHeight = (int) (a.getHeight() * scale);
    glow.captionBox = { juce::roundToInt (textOffsetX), juce::roundToInt (textOffsetY),
                        juce::roundToInt (a.getWidth() * scale), juce::roundToInt (a.getHeight() * scale) };

    // The scaled SVG is centred in the scaled content, then shifted by the offsets times the
    // scale: content 100×30, scale 2, SVG 10×10 and offsets 0 give (90, 20, 20, 20).
    const auto iw = svgWidth * scale, ih = svgHeight * scale;
    glow.iconBox = { (a.getWidth() * scale - iw) / 2 + textOffsetX * scale,
                     (a.getHeight() * scale - ih) / 2 + textOffsetY * scale, iw, ih };

    // One-pixel strips along the content's left and right edges.
    glow.leftGlow = { a.getX(), a.getY(), 1, a.getHeight() };
    glow.rightGlow = { a.getRight() - 1, a.getY(), 1, a.getHeight() };
    return glow;
}

juce::Rectangle<float> CentredIconBox (int width, int height, float offsetX, float iconWidth, float iconHeight)
{
    // Integer halving first: width 41 gives 20, and then the offset is added.
    const auto cx = (float) (width / 2) + offsetX;
    const auto cy = (float) (height / 2);
    return { cx - iconWidth / 2, cy - iconHeight / 2, iconWidth, iconHeight };
}

Chevron DownChevron (float x, float y, float width, float height)
{
    // Top-left, down to the bottom middle, back up to top-right.
    return { { { x, y }, { x + width / 2, y + height }, { x + width, y } } };
}

NextBack NextBackButton (float width, float height, int edges, float textX, float textY)
{
    NextBack geometry;
    // No bottom reserve, margins of 3 and side margins of 1; the outline and caption box use the
    // frame's size from a fixed origin, not its position.
    const auto frame = ButtonArea (width, height, 0, 3, 1, edges);
    geometry.frameWidth = frame.getWidth();
    geometry.frameHeight = frame.getHeight();
    geometry.outline = { 2, 2, geometry.frameWidth - 2, geometry.frameHeight - 2 };
    geometry.captionBox = { (int) textX, (int) textY, (int) geometry.frameWidth, (int) geometry.frameHeight };
    return geometry;
}

Chevron NextBackChevron (float x, float y, float width, float height, bool leftArrow)
{
    // The left arrow's tip is at x + width − 20, and its ends sit at half the width.
    if (leftArrow)
        return { { { x + width / 2, y }, { x + width - 20, y + height / 2 }, { x + width / 2, y + height } } };

    return { { { x + width / 2 - 1, y }, { x + width, y + height / 2 }, { x + width / 2 - 0.9f, y + height } } };
}

Panel PlainPanel (float width, float height, float t, float r)
{
    Panel panel;
    // The fill is inset by the full thickness and the border by half of it, so a stroke of
    // thickness t centred on the border covers the band outside the fill: t 2, width 100 gives
    // fill x 2 width 96 and border x 1 width 98.
    panel.fill = { t, t, juce::jmax (0.0f, width - 2 * t), juce::jmax (0.0f, height - 2 * t) };
    panel.border = { t / 2, t / 2, juce::jmax (0.0f, width - t), juce::jmax (0.0f, height - t) };
    panel.fillCorner = t > 0 ? 0.75f * r : r;

    // roundToInt takes halves to even in JUCE 7.0.5, as the fill of a 1.5 border expects.
    panel.squareFill = { juce::roundToInt (panel.fill.getX()), juce::roundToInt (panel.fill.getY()),
                         juce::roundToInt (panel.fill.getWidth()), juce::roundToInt (panel.fill.getHeight()) };
    return panel;
}

Pad PadButton (float width, float height, int edges)
{
    Pad pad;
    // Shadow is 10 tall, starting 5 above the area's bottom; the icon box is 10 in from the left
    // at y 12 and 20 smaller each way; the label box starts at y 6, 7 narrower than the area and a
    // quarter of its height.
    const auto a = ButtonArea (width, height, 5, 2, 2, edges);
    pad.area = a;
    pad.shadow = { a.getX(), a.getBottom() - 5, a.getWidth(), 10 };
    pad.iconBox = { juce::roundToInt (a.getX() + 10), 12, juce::jmax (0, juce::roundToInt (a.getWidth() - 20)),
                    juce::jmax (0, juce::roundToInt (a.getHeight() - 20)) };
    pad.labelBox = { juce::roundToInt (a.getX()), 6, juce::jmax (0, juce::roundToInt (a.getWidth() - 7)),
                     juce::jmax (0, juce::roundToInt (a.getHeight() * 0.25f)) };
    return pad;
}

juce::Rectangle<float> BorderedOutline (float width, float height, float t)
{
    // The same half-thickness inset as the panel border, so the stroke stays inside the widget.
    return { t / 2, t / 2, juce::jmax (0.0f, width - t), juce::jmax (0.0f, height - t) };
}

} // namespace Corvane::Products::Calyra::LookAndFeel::Geometry
