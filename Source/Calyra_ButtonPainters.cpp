/*
 * Three layout modifiers that take over the painting of a LambdaButton. Each one registers default
 * values for its properties in the modifier's node. SetWidget then resolves the icon and font once
 * and installs a paint lambda that captures this and those resolved parts. Colours, sizes and text
 * are read from the node on every paint, so edits to them show on the next repaint.
 * CreatePropertyComponent picks the editor for each property: a colour picker, a checkbox or a
 * text field.
 */
#include "Calyra_ButtonPainters.h"

#include "Calyra_PainterGeometry.h"
#include "Calyra_PainterModifiers.h"

#include "LambdaButton.h"
#include "PropertyComponents/Checkbox.h"
#include "PropertyComponents/ColorPicker.h"
#include "PropertyComponents/String.h"

namespace Corvane::Products::Calyra::LookAndFeel
{

namespace
{
namespace Text
{
// These are the property names in the modifier node; the Text and Svg sets use the same names for
// the icon properties.
const juce::Identifier cornerRadius ("CornerRadius"), backgroundOffColor ("BackgroundOffColor"),
    backgroundOnColor ("BackgroundOnColor"), textOffColor ("TextOffColor"), textOnColor ("TextOnColor"),
    textFont ("TextFont"), text ("Text"), textFontSize ("TextFontSize"), drawBackground ("DrawBackground"),
    arrowX ("ArrowX"), arrowY ("ArrowY"), arrowWidth ("ArrowWidth"), arrowHeight ("ArrowHeight"), svgPath ("SVGPath"),
    svgOffColor ("SVGOffColor"), svgOnColor ("SVGOnColor"), svgWidth ("SVGWidth"), svgHeight ("SVGHeight"),
    comboSvgInset ("ComboSVGInset");
}

namespace Svg
{
const juce::Identifier svgPath ("SVGPath"), svgOffColor ("SVGOffColor"), svgOnColor ("SVGOnColor"),
    svgWidth ("SVGWidth"), svgHeight ("SVGHeight");
}

namespace NextBack
{
const juce::Identifier text ("Text"), font ("Font"), fontSize ("FontSize"), arrowX ("ArrowX"), arrowY ("ArrowY"),
    arrowWidth ("ArrowWidth"), arrowHeight ("ArrowHeight"), textX ("TextX"), textY ("TextY"), leftArrow ("LeftArrow"),
    cornersRadius ("CornersRadius");
}

using Painters::IsOneOf;
using Painters::Stroke;
} // namespace

//==============================================================================
LambdaButtonTextPainterModifier::LambdaButtonTextPainterModifier (juce::ValueTree modifierNode,
                                                                  PlexaLayout::ResourceManager* resourceManagerToUse)
    : Base (std::move (modifierNode), resourceManagerToUse)
{
    using namespace Text;
    // Colours are given as text and parsed by ReadColour at paint time, so the node holds them as
    // plain strings.
    SetDefaultProperty (cornerRadius, 8);
    SetDefaultProperty (backgroundOffColor, "ff808080");
    SetDefaultProperty (backgroundOnColor, "ff808080");
    SetDefaultProperty (textOffColor, "ff727272");
    SetDefaultProperty (textOnColor, "ffff822a");
    SetDefaultProperty (textFont, juce::String());
    SetDefaultProperty (text, "Text");
    SetDefaultProperty (textFontSize, 20);
    SetDefaultProperty (drawBackground, true);
    SetDefaultProperty (arrowX, 0);
    SetDefaultProperty (arrowY, 0);
    // Arrow width and height default to 0, which Paint takes as no chevron at all; both must be
    // set above 0 to draw it.
    SetDefaultProperty (arrowWidth, 0);
    SetDefaultProperty (arrowHeight, 0);
    SetDefaultProperty (svgPath, juce::String());
    SetDefaultProperty (svgOffColor, "ff000000");
    SetDefaultProperty (svgOnColor, "ffffffff");
    SetDefaultProperty (svgWidth, 10);
    SetDefaultProperty (svgHeight, 10);
    // comboSvgInset narrows the box the icon is placed in; the SVG modifier passes 0 there
    // instead.
    SetDefaultProperty (comboSvgInset, 10);
}

// The widget is stored even when it is not a LambdaButton, but only a LambdaButton gets a paint
// function.
void LambdaButtonTextPainterModifier::SetWidget (juce::Component* newWidget)
{
    widget = newWidget;
    auto* button = dynamic_cast<Plexa::LambdaButton*> (newWidget);

    if (button == nullptr)
        return;

    // The icon and font are resolved here, once, and captured into the lambda; a later change to
    // svgPath or textFont does not reach the installed paint function until SetWidget runs again.
    const auto* icon = Painters::LoadIcon (resourceManager, Painters::ReadText (node, Text::svgPath), *button);
    const auto font = Painters::LoadFont (resourceManager, Painters::ReadText (node, Text::textFont));

    button->SetPaintFunction ([this, icon, font] (Plexa::LambdaButton* b, juce::Graphics& g) { Paint (node, *b, g, icon, font); });
    button->repaint();
}

PlexaLayout::PropertyComponents::Base* LambdaButtonTextPainterModifier::CreatePropertyComponent (juce::ValueTree node,
                                                                                                 const juce::Identifier& property)
{
    using namespace PlexaLayout::PropertyComponents;
    using namespace Text;

    // The four colour properties get a colour picker and drawBackground gets a checkbox; every
    // other property, numbers included, falls through to a text field.
    if (IsOneOf (property, { backgroundOffColor, backgroundOnColor, textOffColor, textOnColor }))
        return new ColorPicker (node, property, {});

    if (property == drawBackground)
        return new Checkbox (node, property, {});

    return new String (node, property, {});
}

void LambdaButtonTextPainterModifier::Paint (const juce::ValueTree& node, juce::Button& b, juce::Graphics& g,
                                             const juce::Drawable* icon, const juce::Font& font)
{
    using namespace Text;
    // A disabled button fades the text and icon colours by half their alpha, so opaque text
    // becomes half transparent; the background fill is not faded.
    const auto f = b.isEnabled() ? 1.0f : 0.5f;
    const bool active = Painters::IsActive (b);
    const auto textOff = Painters::MultiplyAlpha (Painters::ReadColour (node, textOffColor), f);
    const auto textOn = Painters::MultiplyAlpha (Painters::ReadColour (node, textOnColor), f);
    const auto bounds = b.getLocalBounds().toFloat();

    if (Painters::ReadSwitch (node, drawBackground))
    {
        g.setColour (Painters::ReadColour (node, active ? backgroundOnColor : backgroundOffColor));
        // The outline shape depends on both the corner radius and the button's connected-edge
        // flags.
        g.fillPath (Painters::RoundedRectangle (bounds, Painters::ReadNumber (node, cornerRadius),
                                                Painters::Corners::FromConnectedEdges (b.getConnectedEdgeFlags())));
    }

    const auto caption = Painters::ReadText (node, text);

    // An empty Text property leaves the caption out, so the same modifier can serve icon-only
    // buttons.
    if (caption.isNotEmpty())
    {
        g.setColour (active ? textOn : textOff);
        // The loaded font is resized to TextFontSize at every paint, so size edits take effect
        // without reloading the font.
        g.setFont (Painters::WithPoints (font, Painters::ReadNumber (node, textFontSize)));
        g.drawText (caption, bounds, juce::Justification::centred, true);
    }

    if (icon != nullptr)
    {
        // The icon box is computed from the button's current size on every paint, so it follows a
        // resize.
        const auto box = Geometry::CentredIconBox (b.getWidth(), b.getHeight(), Painters::ReadNumber (node, comboSvgInset),
                                                   Painters::ReadNumber (node, svgWidth), Painters::ReadNumber (node, svgHeight));
        const auto colour = Painters::MultiplyAlpha (Painters::ReadColour (node, active ? svgOnColor : svgOffColor), f);
        Painters::DrawIcon (g, *icon, colour, box);
    }

    const auto cw = Painters::ReadNumber (node, arrowWidth), ch = Painters::ReadNumber (node, arrowHeight);

    if (cw > 0 && ch > 0)
    {
        // The chevron follows the toggle state only, not the press.
        const auto colour = (b.getToggleState() ? textOn : textOff).withAlpha (b.isEnabled() ? (juce::uint8) 230 : (juce::uint8) 51);
        // The chevron's alpha replaces the text colour's own: 230 of 255 when enabled and 51 when
        // disabled, instead of the half factor used above.
        g.setColour (colour);
        g.strokePath (Geometry::ToPath (Geometry::DownChevron (Painters::ReadNumber (node, arrowX), Painters::ReadNumber (node, arrowY), cw, ch)),
                      Stroke (1.0f));
    }
}

//==============================================================================
LambdaButtonSvgModifier::LambdaButtonSvgModifier (juce::ValueTree modifierNode, PlexaLayout::ResourceManager* resourceManagerToUse)
    : Base (std::move (modifierNode), resourceManagerToUse)
{
    using namespace Svg;
    SetDefaultProperty (svgPath, juce::String());
    SetDefaultProperty (svgOffColor, "ff000000");
    SetDefaultProperty (svgOnColor, "ffffffff");
    SetDefaultProperty (svgWidth, 10);
    SetDefaultProperty (svgHeight, 10);
}

void LambdaButtonSvgModifier::SetWidget (juce::Component* newWidget)
{
    widget = newWidget;
    auto* button = dynamic_cast<Plexa::LambdaButton*> (newWidget);

    if (button == nullptr)
        return;

    const auto* icon = Painters::LoadIcon (resourceManager, Painters::ReadText (node, Svg::svgPath), *button);
    button->SetPaintFunction ([this, icon] (Plexa::LambdaButton* b, juce::Graphics& g) { Paint (node, *b, g, icon); });
    button->repaint();
}

// Only a change to svgPath on this modifier's own node needs the icon reloaded, since other
// properties are read at paint time; nothing happens before a widget is set.
void LambdaButtonSvgModifier::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (widget != nullptr && tree == node && property == Svg::svgPath)
        SetWidget (widget);
}

PlexaLayout::PropertyComponents::Base* LambdaButtonSvgModifier::CreatePropertyComponent (juce::ValueTree node, const juce::Identifier& property)
{
    using namespace PlexaLayout::PropertyComponents;

    // Both colours get a colour picker; the width, height and path are edited as text.
    if (IsOneOf (property, { Svg::svgOffColor, Svg::svgOnColor }))
        return new ColorPicker (node, property, {});

    return new String (node, property, {});
}

void LambdaButtonSvgModifier::Paint (const juce::ValueTree& node, juce::Button& b, juce::Graphics& g, const juce::Drawable* icon)
{
    using namespace Svg;

    // Without a loaded icon this painter draws nothing, not even a background.
    if (icon == nullptr)
        return;

    const auto f = b.isEnabled() ? 1.0f : 0.5f;
    const auto colour = Painters::MultiplyAlpha (Painters::ReadColour (node, Painters::IsActive (b) ? svgOnColor : svgOffColor), f);
    // No inset is used here, unlike the text modifier's comboSvgInset.
    const auto box = Geometry::CentredIconBox (b.getWidth(), b.getHeight(), 0.0f, Painters::ReadNumber (node, svgWidth),
                                               Painters::ReadNumber (node, svgHeight));
    Painters::DrawIcon (g, *icon, colour, box);
}

//==============================================================================
void LambdaButtonNextBackModifier::DeclareDefaults (PlexaLayout::Modifiers::Base& modifier)
{
    using namespace NextBack;
    // "Font" and "FontSize" default to these words: a layout is expected to set both.
    modifier.SetDefaultProperty (text, "Hello");
    modifier.SetDefaultProperty (font, "Font");
    modifier.SetDefaultProperty (fontSize, "FontSize");
    // Unlike in the text modifier, the arrow sizes default to 20, so a chevron is drawn unless the
    // layout sets a size to 0 or below.
    modifier.SetDefaultProperty (arrowX, 15);
    modifier.SetDefaultProperty (arrowY, 20);
    modifier.SetDefaultProperty (arrowWidth, 20);
    modifier.SetDefaultProperty (arrowHeight, 20);
    modifier.SetDefaultProperty (textX, 15);
    modifier.SetDefaultProperty (textY, 20);
    modifier.SetDefaultProperty (leftArrow, false);
    modifier.SetDefaultProperty (cornersRadius, 20);
}

// The font is resolved and sized once here; Font and FontSize edits reach the paint function only
// through another SetWidget call.
void LambdaButtonNextBackModifier::SetWidget (juce::Component* widget)
{
    auto* button = dynamic_cast<Plexa::LambdaButton*> (widget);

    if (button == nullptr)
        return;

    // The font cache is asked even for an empty specification: it gives its own fallback.
    auto font = juce::Font();

    // Without a resource manager or font cache the default font is kept, and only its size is
    // changed.
    if (resourceManager != nullptr && resourceManager->GetFontCache() != nullptr)
        font = resourceManager->GetFontCache()->GetFont (Painters::ReadText (node, NextBack::font));

    font = Painters::WithPoints (font, Painters::ReadNumberFromText (node, NextBack::fontSize));

    button->SetPaintFunction ([this, font] (Plexa::LambdaButton* b, juce::Graphics& g) { Paint (node, *b, g, font); });
    button->repaint();
}

PlexaLayout::PropertyComponents::Base* LambdaButtonNextBackModifier::CreatePropertyComponent (juce::ValueTree node,
                                                                                              const juce::Identifier& property)
{
    using namespace PlexaLayout::PropertyComponents;
    using namespace NextBack;

    if (property == leftArrow)
        return new Checkbox (node, property, {});

    if (IsOneOf (property, { text, font, fontSize, cornersRadius, textX, textY, arrowX, arrowY, arrowWidth, arrowHeight }))
        return new String (node, property, {});

    // Properties outside the list get no editor at all, unlike the other two modifiers, which fall
    // back to a text field.
    return nullptr;
}

void LambdaButtonNextBackModifier::Paint (const juce::ValueTree& node, juce::Button& b, juce::Graphics& g, const juce::Font& font)
{
    using namespace NextBack;
    // Geometry gives the rounded outline and the caption box from the button size, its connected
    // edges and the TextX and TextY offsets.
    const auto geometry = Geometry::NextBackButton ((float) b.getWidth(), (float) b.getHeight(), b.getConnectedEdgeFlags(),
                                                    Painters::ReadNumberFromText (node, textX), Painters::ReadNumberFromText (node, textY));
    juce::Path shape;
    const auto corner = Painters::ReadNumberFromText (node, cornersRadius);
    shape.addRoundedRectangle (geometry.outline, corner);

    const bool enabled = b.isEnabled();
    // The outline and caption colours are fixed here rather than read from node properties; the
    // caption is drawn in the colour set for the outline stroke.
    const auto colour = enabled ? juce::Colour (0xffb1b1b1) : juce::Colour (0xff464646);

    // The hover fill is drawn only for an enabled button, as a light grey at alpha 51 of 255 under
    // the outline.
    if (enabled && Painters::IsOver (b))
    {
        g.setColour (juce::Colour (0xffd3d3d3).withAlpha ((juce::uint8) 51));
        g.fillPath (shape);
    }

    g.setColour (colour);
    g.strokePath (shape, Stroke (2.2f));

    g.setFont (font);
    g.drawText (Painters::ReadText (node, text), geometry.captionBox, juce::Justification::centred, true);

    const auto cw = Painters::ReadNumber (node, arrowWidth), ch = Painters::ReadNumber (node, arrowHeight);

    if (cw > 0 && ch > 0)
    {
        // LeftArrow picks the chevron's direction; the chevron is stroked in the outline's colour,
        // since no other colour is set after it.
        const auto chevron = Geometry::NextBackChevron (Painters::ReadNumber (node, arrowX), Painters::ReadNumber (node, arrowY), cw, ch,
                                                        Painters::ReadSwitch (node, leftArrow, true));
        g.strokePath (Geometry::ToPath (chevron), Stroke (1.6f));
    }
}

} // namespace Corvane::Products::Calyra::LookAndFeel
