/*
 * Paints a LambdaButton as a rounded, gradient-filled button with a caption, an optional SVG icon
 * and an orange-style glow while active. Every look setting lives as a property in the modifier's
 * ValueTree node, with defaults set in the constructor. SetWidget loads the icon and font once and
 * installs a paint function that reads the other properties on each paint.
 * valueTreePropertyChanged reloads or repaints when properties change. Paint draws the layers in
 * order: shadow, background with top highlight, border, a content image rendered at physical pixel
 * scale and blurred for the glow, then side glows.
 */
#include "Calyra_GlowPainter.h"

#include "Calyra_PainterGeometry.h"
#include "Calyra_PainterModifiers.h"

#include "BlurEffect.h"
#include "LambdaButton.h"
#include "PropertyComponents/Checkbox.h"
#include "PropertyComponents/ColorPicker.h"
#include "PropertyComponents/String.h"

namespace Corvane::Products::Calyra::LookAndFeel
{

namespace
{
namespace Glow
{
// Property names read from the modifier's node and shown in the layout editor.
const juce::Identifier cornerRadius ("CornerRadius"), backgroundOffColor1 ("BackgroundOffColor1"),
    backgroundOffColor2 ("BackgroundOffColor2"), backgroundOnColor1 ("BackgroundOnColor1"),
    backgroundOnColor2 ("BackgroundOnColor2"), textFont ("TextFont"), text ("Text"), textOffColor ("TextOffColor"),
    textOnColor ("TextOnColor"), textFontSize ("TextFontSize"), textOffsetX ("TextOffsetX"), textOffsetY ("TextOffsetY"),
    svgPath ("SVGPath"), svgWidth ("SVGWidth"), svgHeight ("SVGHeight"), drawSideGlow ("DrawSideGlow"),
    drawBackground ("DrawBackground"), drawBorder ("DrawBorder"), drawShadow ("DrawShadow");
}

// A disabled button draws its colours at alpha 102 of 255, which is 40%.
constexpr juce::uint8 disabledAlpha = 102;

juce::Colour StateColour (juce::Colour colour, bool enabled)
{
    // Replaces the colour's alpha, so an enabled colour is always fully opaque whatever its stored
    // alpha.
    return colour.withAlpha (enabled ? (juce::uint8) 255 : disabledAlpha);
}

// The caption and icon at the physical scale, with the glow while active.
void PaintContent (const juce::ValueTree& node, const Geometry::Glow& geometry, float scale, bool active,
                   juce::Colour colour, const juce::Drawable* icon, const juce::Font& font, juce::Image& image)
{
    using namespace Glow;
    // The image is already sized in physical pixels, so everything drawn into it is scaled by
    // hand.
    juce::Graphics gi (image);
    gi.setColour (colour);

    const auto caption = Painters::ReadText (node, text);

    if (caption.isNotEmpty())
    {
        // Font size in image pixels: size 20 at scale 2 gives 40.
        gi.setFont (Painters::WithPoints (font, Painters::ReadNumber (node, textFontSize) * scale));
        // The caption may wrap to two lines but is never squeezed horizontally.
        gi.drawFittedText (caption, geometry.captionBox, juce::Justification::centred, 2, 1.0f);
    }

    // No icon is drawn when the SVG path is empty or failed to load.
    if (icon != nullptr)
        Painters::DrawIcon (gi, *icon, colour, geometry.iconBox);

    // An inactive button keeps the sharp content without any glow.
    if (! active)
        return;

    // Both copies are taken before any blur: the sharp one is drawn back on top so the content
    // stays crisp over its halo.
    auto unchanged = image.createCopy();
    auto blurred = image.createCopy();
    Plexa::BlurEffect blur (3, (int) scale, 0.7f);
    blur.BlurImage (blurred);

    gi.setColour (colour);
    // With fillAlphaChannelWithCurrentBrush set, only the blurred alpha is used and filled with
    // the caption colour, which forms the halo.
    gi.drawImageAt (blurred, 0, 0, true);
    gi.drawImageAt (unchanged, 0, 0, false);
}
} // namespace

LambdaButtonGlowPainterModifier::LambdaButtonGlowPainterModifier (juce::ValueTree modifierNode,
                                                                  PlexaLayout::ResourceManager* resourceManagerToUse)
    : Base (std::move (modifierNode), resourceManagerToUse)
{
    using namespace Glow;
    // Defaults for the properties the modifier reads. Colours are ARGB hex strings whose first
    // byte is alpha.
    SetDefaultProperty (cornerRadius, 8);
    SetDefaultProperty (backgroundOffColor1, "ff2a2b2c");
    SetDefaultProperty (backgroundOffColor2, "ff252627");
    SetDefaultProperty (backgroundOnColor1, "ff212223");
    SetDefaultProperty (backgroundOnColor2, "ff1e1f20");
    SetDefaultProperty (textFont, juce::String());
    SetDefaultProperty (text, "Text");
    SetDefaultProperty (textOffColor, "ff727272");
    SetDefaultProperty (textOnColor, "ffff822a");
    SetDefaultProperty (textFontSize, 20);
    SetDefaultProperty (textOffsetX, 0);
    SetDefaultProperty (textOffsetY, 0);
    SetDefaultProperty (svgPath, juce::String());
    SetDefaultProperty (svgWidth, 10);
    SetDefaultProperty (svgHeight, 10);
    SetDefaultProperty (drawSideGlow, true);
    SetDefaultProperty (drawBackground, true);
    SetDefaultProperty (drawBorder, true);
    SetDefaultProperty (drawShadow, false);
}

void LambdaButtonGlowPainterModifier::SetWidget (juce::Component* newWidget)
{
    using namespace Glow;
    // The widget is stored even when it is not a LambdaButton, so later property changes still
    // reach SetWidget, which returns at the cast.
    widget = newWidget;
    auto* button = dynamic_cast<Plexa::LambdaButton*> (newWidget);

    if (button == nullptr)
        return;

    // Icon and font are loaded only here and captured by the paint function, so a change to either
    // must go through SetWidget again.
    const auto* icon = Painters::LoadIcon (resourceManager, Painters::ReadText (node, svgPath), *button);
    const auto font = Painters::LoadFont (resourceManager, Painters::ReadText (node, textFont));

    // Other properties are read from the node on every paint, so changing them needs no reload.
    button->SetPaintFunction ([this, icon, font] (Plexa::LambdaButton* b, juce::Graphics& g)
                              {
                                  Paint (node, *b, g, icon, font);
                              });
    button->repaint();
}

void LambdaButtonGlowPainterModifier::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    using namespace Glow;

    // Changes from other trees, or before a widget is set, are ignored.
    if (widget == nullptr || tree != node)
        return;

    // A new SVG path or font needs the resources reloaded; the three properties below need only a
    // repaint. Other properties take effect at the next repaint.
    if (property == svgPath || property == textFont)
        SetWidget (widget);
    else if (property == text || property == textFontSize || property == drawShadow)
        widget->repaint();
}

PlexaLayout::PropertyComponents::Base* LambdaButtonGlowPainterModifier::CreatePropertyComponent (juce::ValueTree node,
                                                                                                 const juce::Identifier& property)
{
    using namespace Glow;
    using namespace PlexaLayout::PropertyComponents;

    // Colour properties get a colour picker, switches get a checkbox, and everything else gets a
    // text field.
    if (Painters::IsOneOf (property, { backgroundOffColor1, backgroundOffColor2, backgroundOnColor1, backgroundOnColor2, textOffColor, textOnColor }))
        return new ColorPicker (node, property, {});

    if (Painters::IsOneOf (property, { drawSideGlow, drawBackground, drawBorder, drawShadow }))
        return new Checkbox (node, property, {});

    return new String (node, property, {});
}

void LambdaButtonGlowPainterModifier::Paint (const juce::ValueTree& node, juce::Button& b, juce::Graphics& g,
                                             const juce::Drawable* icon, const juce::Font& font)
{
    using namespace Glow;
    const bool enabled = b.isEnabled();
    // Active selects the on colours and enables the glow layers.
    const bool active = Painters::IsActive (b);
    const auto off = StateColour (Painters::ReadColour (node, textOffColor), enabled);
    const auto on = StateColour (Painters::ReadColour (node, textOnColor), enabled);
    const bool shadow = Painters::ReadSwitch (node, drawShadow);
    // The physical scale keeps the content image sharp on high-density displays.
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();

    // Geometry splits the button into content, shadow, highlight and glow areas and sizes the
    // content image in physical pixels.
    const auto geometry = Geometry::GlowButton ((float) b.getWidth(), (float) b.getHeight(), b.getConnectedEdgeFlags(), shadow,
                                                scale, Painters::ReadNumber (node, textOffsetX), Painters::ReadNumber (node, textOffsetY),
                                                Painters::ReadNumber (node, svgWidth), Painters::ReadNumber (node, svgHeight));
    const auto& a = geometry.content;
    const auto cx = a.getCentreX();
    // Edges connected to a neighbour get square corners.
    const auto corners = Painters::Corners::FromConnectedEdges (b.getConnectedEdgeFlags());

    // Only an unpressed button casts a shadow: black at alpha 76 two units above the content
    // bottom, fading to clear five units below it.
    if (shadow && ! active)
    {
        g.setGradientFill ({ juce::Colours::black.withAlpha ((juce::uint8) 76), cx, a.getBottom() - 2,
                             juce::Colours::transparentBlack, cx, a.getBottom() + 5, false });
        g.fillRect (geometry.shadow);
    }

    const auto shape = Painters::RoundedRectangle (a, Painters::ReadNumber (node, cornerRadius), corners);
    const bool border = Painters::ReadSwitch (node, drawBorder);

    if (Painters::ReadSwitch (node, drawBackground))
    {
        // Active buttons use the on gradient pair, others the off pair. Both are dimmed when
        // disabled.
        const auto top = Painters::ReadColour (node, active ? backgroundOnColor1 : backgroundOffColor1);
        const auto bottom = Painters::ReadColour (node, active ? backgroundOnColor2 : backgroundOffColor2);
        g.setGradientFill ({ StateColour (top, enabled), a.getX(), a.getY(), StateColour (bottom, enabled), a.getX(), a.getBottom(), false });
        g.fillPath (shape);

        if (border)
        {
            // The highlight rounds only the top corners, fading from clear to white at alpha 18
            // over the top two units.
            auto highlightCorners = corners;
            highlightCorners.bottomLeft = highlightCorners.bottomRight = false;
            g.setGradientFill ({ juce::Colours::white.withAlpha ((juce::uint8) 0), cx, a.getY(),
                                 juce::Colours::white.withAlpha ((juce::uint8) 18), cx, a.getY() + 2, false });
            g.fillPath (Painters::RoundedRectangle (geometry.highlight, Painters::ReadNumber (node, cornerRadius), highlightCorners));
        }
    }

    // The black outline is drawn even when the background is switched off.
    if (border)
    {
        g.setColour (juce::Colours::black);
        g.strokePath (shape, Painters::Stroke (1.5f));
    }

    // A tiny button (or a short one with a shadow) has no pixels to render the content into.
    if (geometry.imageWidth > 0 && geometry.imageHeight > 0)
    {
        // The image starts fully transparent, so only caption, icon and glow cover the background.
        juce::Image image (juce::Image::ARGB, geometry.imageWidth, geometry.imageHeight, true);
        PaintContent (node, geometry, scale, active, active ? on : off, icon, font, image);
        // Stretching maps the physical-size image back to logical units: a 100-unit content area
        // at scale 2 has a 200-pixel image.
        g.drawImage (image, a, juce::RectanglePlacement::stretchToFit);
    }

    // Each side glow is clear at top and bottom and peaks at half-alpha on colour in the middle.
    if (Painters::ReadSwitch (node, drawSideGlow) && active)
    {
        juce::ColourGradient glow (juce::Colours::transparentBlack, a.getX(), a.getY(), juce::Colours::transparentBlack, a.getX(), a.getBottom(), false);
        glow.addColour (0.5, on.withAlpha ((juce::uint8) 128));
        g.setGradientFill (glow);
        g.fillRect (geometry.leftGlow);
        g.fillRect (geometry.rightGlow);
    }
}

} // namespace Corvane::Products::Calyra::LookAndFeel
