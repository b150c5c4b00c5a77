/*
 * Four painter modifiers, each giving a LambdaComponent or LambdaButton a paint function that
 * reads the modifier's node at every paint and draws from Geometry results and Painters reads. The
 * straight-colour panel fills a rounded or square rectangle with an optional border; the bordered
 * button draws an outline and a centred caption; the pad draws a shadow, tile, borders, icon and
 * label; the effect button draws a background, a stretched image and a veil when disabled. The pad
 * and effect modifiers load their font and images once in SetWidget and capture them in the
 * closure, so a change to those sources re-runs SetWidget, while other listed properties only
 * repaint.
 */
#include "Calyra_PanelPainters.h"

#include "Calyra_PainterGeometry.h"
#include "Calyra_PainterModifiers.h"

#include "LambdaButton.h"
#include "LambdaComponent.h"
#include "PropertyComponents/Checkbox.h"
#include "PropertyComponents/ColorPicker.h"
#include "PropertyComponents/String.h"

namespace Corvane::Products::Calyra::LookAndFeel
{

namespace
{
namespace Panel
{
// Property names as the layout documents spell them, grouped by painter; the same spelling in two
// groups names the same node property.
const juce::Identifier backgroundColor ("BackgroundColor"), borderColor ("BorderColor"), borderThickness ("BorderThickness"),
    cornerRadius ("CornerRadius"), roundedOnTop ("RoundedOnTop"), roundedOnBottom ("RoundedOnBottom");
}

namespace Bordered
{
const juce::Identifier borderColor ("BorderColor"), borderOnColor ("BorderOnColor"), cornerRadius ("CornerRadius"),
    borderThickness ("BorderThickness"), text ("Text"), textOn ("TextOn"), fontSize ("FontSize");
}

namespace Pad
{
const juce::Identifier cornerRadius ("CornerRadius"), backgroundColor ("BackgroundColor"), backgroundOnColor ("BackgroundOnColor"),
    borderColor ("BorderColor"), borderOnColor ("BorderOnColor"), textFont ("TextFont"), text ("Text"),
    textOffColor ("TextOffColor"), textOnColor ("TextOnColor"), textFontSize ("TextFontSize"), iconPath ("IconPath"),
    selected ("Selected");
}

namespace Effect
{
const juce::Identifier backgroundColor ("BackgroundColor"), cornerRadius ("CornerRadius"), image ("Image"), disabled ("Disabled");
}

using Painters::IsOneOf;
using Painters::Stroke;
} // namespace

//==============================================================================
LambdaComponentStraightColorModifier::LambdaComponentStraightColorModifier (juce::ValueTree modifierNode,
                                                                            PlexaLayout::ResourceManager* resourceManagerToUse)
    : Base (std::move (modifierNode), resourceManagerToUse)
{
    using namespace Panel;
    // Opaque grey background; zero thickness and radius give a square fill with no border.
    SetDefaultProperty (backgroundColor, "ff555555");
    SetDefaultProperty (borderColor, "0");
    SetDefaultProperty (borderThickness, 0);
    SetDefaultProperty (cornerRadius, 0);
    // Stored as integers, as the documents already in use hold them.
    SetDefaultProperty (roundedOnTop, 1);
    SetDefaultProperty (roundedOnBottom, 1);
}

void LambdaComponentStraightColorModifier::SetWidget (juce::Component* widget)
{
    if (auto* component = dynamic_cast<Plexa::LambdaComponent*> (widget))
    {
        // The closure captures this and reads node at each paint, so node edits show on the next
        // repaint.
        component->SetPaintFunction ([this] (Plexa::LambdaComponent* c, juce::Graphics& g) { Paint (node, *c, g); });
        component->repaint();
    }
}

PlexaLayout::PropertyComponents::Base* LambdaComponentStraightColorModifier::CreatePropertyComponent (juce::ValueTree node,
                                                                                                      const juce::Identifier& property)
{
    using namespace PlexaLayout::PropertyComponents;

    // Colour properties get a colour picker, the rounding flags a checkbox, everything else a text
    // field.
    if (IsOneOf (property, { Panel::backgroundColor, Panel::borderColor }))
        return new ColorPicker (node, property, {});

    if (IsOneOf (property, { Panel::roundedOnTop, Panel::roundedOnBottom }))
        return new Checkbox (node, property, {});

    return new String (node, property, {});
}

void LambdaComponentStraightColorModifier::Paint (const juce::ValueTree& node, juce::Component& c, juce::Graphics& g)
{
    using namespace Panel;
    // Absent thickness and radius read as 0, which selects the square path below.
    const auto t = Painters::ReadNumber (node, borderThickness);
    const auto r = Painters::ReadNumber (node, cornerRadius);
    const auto geometry = Geometry::PlainPanel ((float) c.getWidth(), (float) c.getHeight(), t, r);

    // The top flag sets both top corners and the bottom flag both bottom ones: RoundedOnTop 1 and
    // RoundedOnBottom 0 curve only the top.
    if (r > 0)
    {
        const bool top = Painters::ReadSwitch (node, roundedOnTop), bottom = Painters::ReadSwitch (node, roundedOnBottom);
        const Painters::Corners corners { top, top, bottom, bottom };

        g.setColour (Painters::ReadColour (node, backgroundColor));
        // The fill uses the reduced corner (0.75 r when bordered) while the border below uses the
        // full r.
        g.fillPath (Painters::RoundedRectangle (geometry.fill, geometry.fillCorner, corners));

        if (t > 0)
        {
            g.setColour (Painters::ReadColour (node, borderColor));
            g.strokePath (Painters::RoundedRectangle (geometry.border, r, corners), Stroke (t));
        }

        return;
    }

    g.setColour (Painters::ReadColour (node, backgroundColor));
    // The square path fills whole pixels, so its edges are not blended.
    g.fillRect (geometry.squareFill);

    // The border's outline is stroked only when it has a thickness.
    if (t > 0)
    {
        juce::Path border;
        border.addRectangle (geometry.border);
        g.setColour (Painters::ReadColour (node, borderColor));
        g.strokePath (border, Stroke (t));
    }
}

//==============================================================================
void LambdaButtonBorderedModifier::SetWidget (juce::Component* widget)
{
    if (auto* button = dynamic_cast<Plexa::LambdaButton*> (widget))
    {
        button->SetPaintFunction ([this] (Plexa::LambdaButton* b, juce::Graphics& g) { Paint (node, *b, g); });
        button->repaint();
    }
}

void LambdaButtonBorderedModifier::Paint (const juce::ValueTree& node, juce::Button& b, juce::Graphics& g)
{
    using namespace Bordered;
    // The toggle state chooses both the border colour and the caption.
    const bool toggled = b.getToggleState();
    g.setColour (Painters::ReadColour (node, toggled ? borderOnColor : borderColor));

    const auto t = Painters::ReadNumber (node, borderThickness);
    g.drawRoundedRectangle (Geometry::BorderedOutline ((float) b.getWidth(), (float) b.getHeight(), t),
                            Painters::ReadNumber (node, cornerRadius), t);

    // The default font at FontSize points; an absent size reads as 0.
    g.setFont (Painters::WithPoints (juce::Font(), Painters::ReadNumber (node, fontSize)));
    // One line, centred in the full bounds, never squeezed horizontally.
    g.drawFittedText (Painters::ReadText (node, toggled ? textOn : text), b.getLocalBounds(), juce::Justification::centred, 1, 1.0f);
}

//==============================================================================
void LambdaButtonPadPainterModifier::SetWidget (juce::Component* newWidget)
{
    // Kept even when the widget is not a LambdaButton, so property changes can still repaint it.
    widget = newWidget;
    auto* button = dynamic_cast<Plexa::LambdaButton*> (newWidget);

    if (button == nullptr)
        return;

    // Loaded once here and captured by value, so a change in either source takes a new SetWidget
    // call.
    const auto font = Painters::LoadFont (resourceManager, Painters::ReadText (node, Pad::textFont));
    const auto icon = Painters::LoadImage (resourceManager, Painters::ReadText (node, Pad::iconPath));

    button->SetPaintFunction ([this, icon, font] (Plexa::LambdaButton* b, juce::Graphics& g) { Paint (node, *b, g, icon, font); });
    button->repaint();
}

void LambdaButtonPadPainterModifier::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    using namespace Pad;

    // Only changes to this node itself count; those in child nodes are ignored.
    if (widget == nullptr || tree != node)
        return;

    // Source changes reload through SetWidget; the listed visual properties repaint.
    if (IsOneOf (property, { iconPath, textFont }))
        SetWidget (widget);
    else if (IsOneOf (property, { backgroundColor, backgroundOnColor, borderColor, borderOnColor, text, textFontSize, selected }))
        widget->repaint();
}

void LambdaButtonPadPainterModifier::Paint (const juce::ValueTree& node, juce::Button& b, juce::Graphics& g,
                                            const juce::Image& icon, const juce::Font& font)
{
    using namespace Pad;
    const auto edges = b.getConnectedEdgeFlags();
    const auto geometry = Geometry::PadButton ((float) b.getWidth(), (float) b.getHeight(), edges);
    const auto& a = geometry.area;
    const auto cx = a.getCentreX();
    const auto r = Painters::ReadNumber (node, cornerRadius);
    const auto connected = [edges] (int edge) { return (edges & edge) != 0; };

    // Shadow top corners are always square; a bottom corner curves unless its side or the bottom
    // edge is connected.
    const Painters::Corners shadowCorners { false, false,
                                            ! (connected (juce::Button::ConnectedOnLeft) || connected (juce::Button::ConnectedOnBottom)),
                                            ! (connected (juce::Button::ConnectedOnRight) || connected (juce::Button::ConnectedOnBottom)) };
    // From black at alpha 76, 5 pixels above the area's bottom, fading to transparent 5 pixels
    // below it.
    g.setGradientFill ({ juce::Colours::black.withAlpha ((juce::uint8) 76), cx, a.getBottom() - 5,
                         juce::Colours::transparentBlack, cx, a.getBottom() + 5, false });
    g.fillPath (Painters::RoundedRectangle (geometry.shadow, r, shadowCorners));

    const auto tile = Painters::RoundedRectangle (a, r, Painters::Corners::FromConnectedEdges (edges));
    g.setColour (Painters::ReadColour (node, backgroundColor));
    g.fillPath (tile);

    // An absent on-colour reads as transparent black, so no overlay is drawn.
    const auto onFill = Painters::ReadColour (node, backgroundOnColor);

    if (onFill.getAlpha() != 0)
    {
        g.setColour (onFill);
        g.fillPath (tile);
    }

    const auto border = Painters::ReadColour (node, borderColor);
    g.setColour (border);
    g.strokePath (tile, Stroke (1.5f));

    const auto onBorder = Painters::ReadColour (node, borderOnColor);

    // The on-border is stroked at alpha 204, then overdrawn by a gradient from the base border at
    // y 2 to the on-border at the area's bottom.
    if (onBorder.getAlpha() != 0)
    {
        g.setColour (onBorder.withAlpha ((juce::uint8) 204));
        g.strokePath (tile, Stroke (1.5f));
        g.setGradientFill ({ border, cx, 2, onBorder, cx, a.getBottom(), false });
        g.strokePath (tile, Stroke (1.5f));
    }

    // Fitted and centred within the icon box.
    if (icon.isValid())
        g.drawImageWithin (icon, geometry.iconBox.getX(), geometry.iconBox.getY(), geometry.iconBox.getWidth(),
                           geometry.iconBox.getHeight(), juce::RectanglePlacement::centred);

    const auto label = Painters::ReadText (node, text);

    if (label.isNotEmpty())
    {
        // The Selected switch picks the text colour.
        g.setColour (Painters::ReadColour (node, Painters::ReadSwitch (node, selected) ? textOnColor : textOffColor));
        g.setFont (Painters::WithPoints (font, Painters::ReadNumber (node, textFontSize)));
        // Top-right aligned in the label box.
        g.drawFittedText (label, geometry.labelBox, juce::Justification::topRight, 1, 1.0f);
    }
}

//==============================================================================
void LambdaButtonEffectPainterModifier::SetWidget (juce::Component* newWidget)
{
    // Kept even when the widget is not a LambdaButton, so property changes can still repaint it.
    widget = newWidget;
    auto* button = dynamic_cast<Plexa::LambdaButton*> (newWidget);

    if (button == nullptr)
        return;

    // Loaded once and captured by value; a new image name takes a new SetWidget call.
    const auto image = Painters::LoadImage (resourceManager, Painters::ReadText (node, Effect::image));
    button->SetPaintFunction ([this, image] (Plexa::LambdaButton* b, juce::Graphics& g) { Paint (node, *b, g, image); });
    button->repaint();
}

void LambdaButtonEffectPainterModifier::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    using namespace Effect;

    if (widget == nullptr || tree != node)
        return;

    // An image change reloads through SetWidget; the listed properties only repaint.
    if (property == image)
        SetWidget (widget);
    else if (IsOneOf (property, { backgroundColor, cornerRadius, disabled }))
        widget->repaint();
}

void LambdaButtonEffectPainterModifier::Paint (const juce::ValueTree& node, juce::Button& b, juce::Graphics& g, const juce::Image& image)
{
    using namespace Effect;
    const auto bounds = b.getLocalBounds().toFloat();
    const auto background = Painters::ReadColour (node, backgroundColor);

    g.setColour (background);
    g.fillRoundedRectangle (bounds, Painters::ReadNumber (node, cornerRadius));

    // Stretched to the full bounds, ignoring the image's aspect ratio and the rounded corners.
    if (image.isValid())
        g.drawImage (image, bounds, juce::RectanglePlacement::stretchToFit);

    // The disabled veil is the background colour at alpha 178 over the whole square bounds.
    if (Painters::ReadSwitch (node, disabled))
    {
        g.setColour (background.withAlpha ((juce::uint8) 178));
        g.fillRect (bounds);
    }
}

} // namespace Corvane::Products::Calyra::LookAndFeel
