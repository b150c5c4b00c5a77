// Where the painters draw: every worked example of their geometry, against the pure functions
// the paint callables draw from.

#include "Calyra_PainterGeometry.h"
#include "Calyra_PainterModifiers.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

namespace
{
namespace Geometry = Corvane::Products::Calyra::LookAndFeel::Geometry;
namespace Painters = Corvane::Products::Calyra::LookAndFeel::Painters;
using R = juce::Rectangle<float>;
using RI = juce::Rectangle<int>;

// Aliases for juce::Button's connected-edge flags, so that cases can combine them with | the way
// setConnectedEdges takes them.
constexpr int left = juce::Button::ConnectedOnLeft, right = juce::Button::ConnectedOnRight,
              top = juce::Button::ConnectedOnTop, bottom = juce::Button::ConnectedOnBottom;

void ExpectPoints (const Geometry::Chevron& actual, std::initializer_list<juce::Point<float>> expected, const char* what)
{
    // Index into the chevron. It advances once per expected point, so failure messages name the
    // point by its position.
    size_t i = 0;

    for (const auto& p : expected)
    {
        EXPECT_NEAR (actual[i].x, p.x, 1e-4) << what << " point " << i;
        EXPECT_NEAR (actual[i].y, p.y, 1e-4) << what << " point " << i;
        ++i;
    }
}
} // namespace

// Checks GlowButton's areas against worked sizes. The content area is the button inset by 2 on
// each unconnected side. The shadow takes 5 rows from the content. The image is the content size
// times the scale.
TEST (PainterGeometry, GlowButtonAreasImagesAndGlowColumns)
{
    // width and height, connected edges, the shadow switch and the scale go in; the content
    // rectangle, the image size and the shadow strip are expected out.
    struct Case { const char* what; float w, h; int edges; bool shadow; float scale; R content; int iw, ih; R shadowStrip; };
    // Worked rows. 100x40 insets to 96x36. A shadow shrinks that to 31 high, with a 7-high strip
    // at y 31. Left and right joined drops the side insets, giving x 0 and width 100. Scale 2 on
    // 100x30 gives an image of 96*2 by 26*2, which is 192x52. A 3x3 button and a 40x8 button with
    // a shadow both give zero image pixels, yet the strip is still reported.
    const Case cases[] = {
        { "defaults 100x40", 100, 40, 0, false, 1, { 2, 2, 96, 36 }, 96, 36, {} },
        { "shadow", 100, 40, 0, true, 1, { 2, 2, 96, 31 }, 96, 31, { 2, 31, 96, 7 } },
        { "connected left and right", 100, 40, left | right, false, 1, { 0, 2, 100, 36 }, 100, 36, {} },
        { "100x30 at scale 2", 100, 30, 0, false, 2, { 2, 2, 96, 26 }, 192, 52, {} },
        { "tiny: no pixels", 3, 3, 0, false, 1, { 1, 2, 0, 0 }, 0, 0, {} },
        { "short with shadow: no pixels", 40, 8, 0, true, 1, { 2, 2, 36, 0 }, 36, 0, { 2, 0, 36, 7 } },
    };

    for (const auto& c : cases)
    {
        // The trailing four arguments are the caption offsets and the icon size. The scaled call
        // below shows how each of them moves the result.
        const auto g = Geometry::GlowButton (c.w, c.h, c.edges, c.shadow, c.scale, 0, 0, 10, 10);
        EXPECT_EQ (g.content, c.content) << c.what;
        EXPECT_EQ (g.imageWidth, c.iw) << c.what;
        EXPECT_EQ (g.imageHeight, c.ih) << c.what;
        EXPECT_EQ (g.shadow, c.shadowStrip) << c.what;
    }

    // On a 100x40 button the glow columns are each one pixel wide, at the content's left (x 2) and
    // right (2 + 96 - 1 = 97). The highlight is the top two content rows. The caption box is the
    // content size at the origin. The icon box centres the 10x10 icon in that box: (96 - 10) / 2 =
    // 43 and (36 - 10) / 2 = 13.
    const auto g = Geometry::GlowButton (100, 40, 0, false, 1, 0, 0, 10, 10);
    EXPECT_EQ (g.leftGlow, R (2, 2, 1, 36));
    EXPECT_EQ (g.rightGlow, R (97, 2, 1, 36));
    EXPECT_EQ (g.highlight, R (2, 2, 96, 2));
    EXPECT_EQ (g.captionBox, RI (0, 0, 96, 36));
    EXPECT_EQ (g.iconBox, R (43, 13, 10, 10));

    // Caption offsets are image pixels; the icon's are scaled.
    const auto scaled = Geometry::GlowButton (100, 30, 0, false, 2, 3, -4, 10, 10);
    // The caption box takes the offsets (3, -4) unchanged and the image size 192x52.
    EXPECT_EQ (scaled.captionBox, RI (3, -4, 192, 52));
    // The 10x10 icon doubles to 20x20 and is centred at (192 - 20) / 2 = 86 and (52 - 20) / 2 =
    // 16. The offsets are then doubled to 6 and -8 and added to that position.
    EXPECT_EQ (scaled.iconBox, R (86 + 6, 16 - 8, 20, 20));
}

TEST (PainterGeometry, IconBoxesAndChevrons)
{
    // The text-painter case centres the icon across the width and then shifts it right by the
    // third argument: (120 - 10) / 2 + 10 = 65, and y is (30 - 10) / 2 = 10. In the SVG case, (31
    // - 10) / 2 = 10.5 lands on 10.
    EXPECT_EQ (Geometry::CentredIconBox (120, 30, 10, 10, 10), R (65, 10, 10, 10));   // text painter, inset 10
    EXPECT_EQ (Geometry::CentredIconBox (31, 31, 0, 10, 10), R (10, 10, 10, 10));     // SVG painter

    // A down chevron with origin (100, 12), width 8 and height 5. Its tip sits at x + width/2 and
    // y + height, which is (104, 17).
    ExpectPoints (Geometry::DownChevron (100, 12, 8, 5), { { 100, 12 }, { 104, 17 }, { 108, 12 } }, "text chevron");

    // Pointing right, the tip sits at x + width and mid-height, which is (35, 30).
    ExpectPoints (Geometry::NextBackChevron (15, 20, 20, 20, false), { { 24, 20 }, { 35, 30 }, { 24.1f, 40 } }, "right");
    // Pointing left, the tip sits at x, which is (15, 30), and both ends are at x + 10.
    ExpectPoints (Geometry::NextBackChevron (15, 20, 20, 20, true), { { 25, 20 }, { 15, 30 }, { 25, 40 } }, "left");
    // With width 40 the left tip sits at x + 20: a vertical line, as the documents expect.
    ExpectPoints (Geometry::NextBackChevron (15, 20, 40, 20, true), { { 35, 20 }, { 35, 30 }, { 35, 40 } }, "left, width 40");
}

// A 120x50 next/back frame is 2 narrower and 6 shorter than the button (118x44). The outline is
// that frame inset by 2 on the top and left (2, 2, 116, 42). The caption box is placed at the
// offsets (15, 20) with the frame's size.
TEST (PainterGeometry, NextBackFramePanelAndPad)
{
    const auto defaults = Geometry::NextBackButton (120, 50, 0, 15, 20);
    EXPECT_EQ (defaults.frameWidth, 118.0f);
    EXPECT_EQ (defaults.frameHeight, 44.0f);
    EXPECT_EQ (defaults.outline, R (2, 2, 116, 42));
    EXPECT_EQ (defaults.captionBox, RI (15, 20, 118, 44));

    // With both sides joined the frame takes the full 120 width, and the outline runs to the right
    // edge. The float offset 15.9 becomes the integer 15, rounded toward zero rather than to the
    // nearest value.
    const auto joined = Geometry::NextBackButton (120, 50, left | right, 15.9f, 20);
    EXPECT_EQ (joined.frameWidth, 120.0f);
    EXPECT_EQ (joined.outline.getRight(), 120.0f);
    EXPECT_EQ (joined.captionBox.getX(), 15);   // truncated

    // Inputs are the border thickness t and the corner radius r. Expected are the fill rectangle,
    // the fill's corner radius, the border stroke rectangle and the integer fill used for square
    // corners.
    struct PanelCase { const char* what; float t, r; R fill; float corner; R border; RI square; };
    // The fill is inset by the thickness, and its corner is the radius minus the thickness (8 - 2
    // = 6). The border stroke sits at half the thickness (1 for 2, and 0.75 for 1.5). For 1.5 the
    // square fill rounds the position up to 2 but keeps the widths 197 and 97.
    const PanelCase panels[] = {
        { "defaults", 0, 0, { 0, 0, 200, 100 }, 0, { 0, 0, 200, 100 }, { 0, 0, 200, 100 } },
        { "border 2, radius 8", 2, 8, { 2, 2, 196, 96 }, 6, { 1, 1, 198, 98 }, { 2, 2, 196, 96 } },
        { "border 1.5, square", 1.5f, 0, { 1.5f, 1.5f, 197, 97 }, 0, { 0.75f, 0.75f, 198.5f, 98.5f }, { 2, 2, 197, 97 } },
    };

    for (const auto& c : panels)
    {
        const auto p = Geometry::PlainPanel (200, 100, c.t, c.r);
        EXPECT_EQ (p.fill, c.fill) << c.what;
        EXPECT_EQ (p.fillCorner, c.corner) << c.what;
        EXPECT_EQ (p.border, c.border) << c.what;
        EXPECT_EQ (p.squareFill, c.square) << c.what;
    }

    // A pad on a 100x100 button: the area is inset by 2 and is 91 high. The 10-high shadow strip
    // starts at y 88. The icon box is the area inset by another 10. The label box is a band near
    // the top.
    const auto pad = Geometry::PadButton (100, 100, 0);
    EXPECT_EQ (pad.area, R (2, 2, 96, 91));
    EXPECT_EQ (pad.shadow, R (2, 88, 96, 10));
    EXPECT_EQ (pad.iconBox, RI (12, 12, 76, 71));
    EXPECT_EQ (pad.labelBox, RI (2, 6, 89, 23));

    // The bordered outline is a stroke rectangle inset by half the thickness: 2 gives (1, 1, 78,
    // 28).
    EXPECT_EQ (Geometry::BorderedOutline (80, 30, 2), R (1, 1, 78, 28));
}

// Each connected edge squares the two corners on its side. The cases imply the order top-left,
// top-right, bottom-left, bottom-right. Joining left and top therefore leaves only bottom-right
// rounded, and joining all four edges squares every corner.
TEST (PainterMechanism, CornerRule)
{
    using Corners = Painters::Corners;
    struct Case { int edges; Corners expected; };
    const Case cases[] = {
        { 0, { true, true, true, true } },
        { left, { false, true, false, true } },
        { right, { true, false, true, false } },
        { top, { false, false, true, true } },
        { bottom, { true, true, false, false } },
        { left | top, { false, false, false, true } },
        { left | right | top | bottom, { false, false, false, false } },
    };

    // The Corners values are compared as a whole, so every one of the four flags must match.
    for (const auto& c : cases)
        EXPECT_TRUE (Corners::FromConnectedEdges (c.edges) == c.expected) << "edges " << c.edges;
}

// Covers the property readers on one tree: colours from hex text, numbers that are clamped or
// rejected, switches with defaults, and alpha scaling.
TEST (PainterMechanism, PropertyReadersAndBounds)
{
    juce::ValueTree node ("P");
    node.setProperty ("Colour", "ff2a2b2c", nullptr);
    node.setProperty ("Six", "2a2b2c", nullptr);
    node.setProperty ("Zero", "0", nullptr);
    node.setProperty ("Junk", "#ff-00 zz 11 22", nullptr);
    node.setProperty ("Int", 8, nullptr);
    node.setProperty ("Text", "12.5", nullptr);
    node.setProperty ("Huge", "1e300", nullptr);
    node.setProperty ("Inf", std::numeric_limits<double>::infinity(), nullptr);
    node.setProperty ("NaN", std::numeric_limits<double>::quiet_NaN(), nullptr);
    node.setProperty ("Negative", -2e9, nullptr);
    node.setProperty ("Word", "FontSize", nullptr);
    node.setProperty ("On", true, nullptr);

    // Eight hex digits read as ARGB. Six digits read with alpha 0, and "0" or an absent property
    // gives the default Colour. In "#ff-00 zz 11 22" the characters that are not hex digits are
    // skipped, leaving ff001122.
    EXPECT_EQ (Painters::ReadColour (node, "Colour"), juce::Colour (0xff2a2b2c));
    EXPECT_EQ (Painters::ReadColour (node, "Six").getAlpha(), 0);
    EXPECT_EQ (Painters::ReadColour (node, "Zero"), juce::Colour());
    EXPECT_EQ (Painters::ReadColour (node, "Junk"), juce::Colour (0xff001122));
    EXPECT_EQ (Painters::ReadColour (node, "Absent"), juce::Colour());

    // Numbers come from ints or numeric text, and an absent property gives 0. 1e300 and -2e9 clamp
    // to +100000 and -100000. Infinity and NaN give 0. Text that is not a number, such as
    // "FontSize", also reads as 0.
    EXPECT_EQ (Painters::ReadNumber (node, "Int"), 8.0f);
    EXPECT_EQ (Painters::ReadNumber (node, "Text"), 12.5f);
    EXPECT_EQ (Painters::ReadNumber (node, "Absent"), 0.0f);
    EXPECT_EQ (Painters::ReadNumber (node, "Huge"), 100000.0f);
    EXPECT_EQ (Painters::ReadNumber (node, "Inf"), 0.0f);
    EXPECT_EQ (Painters::ReadNumber (node, "NaN"), 0.0f);
    EXPECT_EQ (Painters::ReadNumber (node, "Negative"), -100000.0f);
    EXPECT_EQ (Painters::ReadNumberFromText (node, "Word"), 0.0f);
    EXPECT_EQ (Painters::ReadNumberFromText (node, "Text"), 12.5f);

    // An absent switch gives false unless the third argument supplies another default.
    EXPECT_TRUE (Painters::ReadSwitch (node, "On"));
    EXPECT_FALSE (Painters::ReadSwitch (node, "Absent"));
    EXPECT_TRUE (Painters::ReadSwitch (node, "Absent", true));
    EXPECT_EQ (Painters::ReadText (node, "Absent"), juce::String());

    // 255 * 0.5 = 127.5 comes out as 128. An alpha of 128 times 3 is 384, which is capped at 255.
    EXPECT_EQ (Painters::MultiplyAlpha (juce::Colour (0xff727272), 0.5f).getAlpha(), 128);   // 127.5
    EXPECT_EQ (Painters::MultiplyAlpha (juce::Colour (0x80ffffff), 3.0f).getAlpha(), 255);
}
