/*
 * Wraps a juce::ComboBox for the layout and draws it through its own look-and-feel, whose drawing
 * calls read the wrapper's node for colours, fonts, corner rounding, arrow geometry and per-item
 * SVG pictures. One attribute table drives both the defaults written in the constructor and what
 * each change does: refill items, change justification, reload pictures, recolour, repaint or
 * nothing. The look-and-feel holds pointers to the combo box, the wrapper's node and the resource
 * manager, and the destructor detaches it from the box. With CustomPopup on, popup items can use
 * their own font and colour; popup items show any replacement text from PopupCustomTexts either
 * way.
 */
#include "Wrappers/Plexa/PlexaComboBox.h"

#include "Identifiers.h"
#include "Interface/Builder.h"
#include "PropertyComponents/Checkbox.h"
#include "PropertyComponents/Choice.h"
#include "PropertyComponents/ColorPicker.h"
#include "PropertyComponents/String.h"
#include "ValueForms.h"
#include "Wrappers/Juce/ComboBox.h"

#include <cmath>

namespace Corvane::PlexaLayout::Wrappers::Plexa
{

namespace
{
// Ticked popup items use this colour whether highlighted or not; pure black in an item's picture
// is replaced by the box's text colour.
const juce::Colour tickedColour (0xffff822eu);
const juce::Colour pictureBlack (0xff000000u);

// Attribute, default, and what a change does on the live node.
enum class OnChange { items, justification, pictures, textColour, popupBackground, repaint, nothing };
// One table row: the attribute name, its default, and the branch of valueTreePropertyChanged it
// takes.
struct Attribute { const char* name; juce::var value; OnChange change; };

const std::vector<Attribute>& Attributes()
{
    // Built once on the first call and shared; its order is the order in which defaults are
    // written and in which the change handler searches.
    static const std::vector<Attribute> attributes {
        { "ComboOptions", "none", OnChange::items },
        { "LabelTextJustification", 0, OnChange::justification },
        { "ComboSVGOptions", "", OnChange::pictures },
        { "ComboSVGInset", 4, OnChange::repaint },
        { "ArrowX", 0, OnChange::repaint },
        { "ArrowY", 0, OnChange::repaint },
        { "ArrowWidth", 0, OnChange::repaint },
        { "ArrowHeight", 0, OnChange::repaint },
        { "CornerRadius", 0, OnChange::repaint },
        { "RoundedAtTop", true, OnChange::repaint },
        { "RoundedAtBottom", true, OnChange::repaint },
        { "TextFont", "", OnChange::repaint },
        { "TextFontSize", 0, OnChange::repaint },
        { "TextColor", "ff555555", OnChange::textColour },
        { "DrawBackground", true, OnChange::repaint },
        { "CustomPopup", false, OnChange::nothing },
        { "PopupTextFont", "", OnChange::nothing },
        { "PopupBackgroundColor", "ff000000", OnChange::popupBackground },
        { "PopupTextColor", "ff555555", OnChange::nothing },
        { "ComboBoxColor", "ff000000", OnChange::nothing },
        { "OutLineColor", "ff555555", OnChange::nothing },
        { "PopupCustomTexts", "", OnChange::nothing },
    };
    return attributes;
}

/** A text box that draws nothing: the picture stands in its place. */
class FakeLabel : public juce::Label
{
public:
    // Empty name and text, and paint draws nothing, so only drawComboBox's picture shows.
    FakeLabel() : juce::Label ({}, {}) {}
    void paint (juce::Graphics&) override {}
};

double Number (const juce::var& value)
{
    // Non-finite results such as NaN or infinity become 0, so the geometry below never sees them.
    const auto number = ValueForms::ToDouble (value);
    return std::isfinite (number) ? number : 0.0;
}
} // namespace

//==============================================================================
PlexaComboBox::ComboBoxLookAndFeel::ComboBoxLookAndFeel (juce::ComboBox* box, juce::ValueTree* widgetNode,
                                                         ResourceManager* resources)
    : comboBox (box), node (widgetNode), resourceManager (resources)
{
    // Starting colours, later replaced by TextColor and PopupBackgroundColor; the highlight
    // background is set only here.
    setColour (juce::ComboBox::textColourId, juce::Colour (0xff555555u));
    setColour (juce::ComboBox::arrowColourId, juce::Colour (0xff555555u));
    setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xff000000u));
    setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0x4c808080u));
}

juce::StringArray PlexaComboBox::ComboBoxLookAndFeel::GetSvgOptionNames() const
{
    return ValueForms::ParseItemList (Get ("ComboSVGOptions").toString());
}

juce::StringArray PlexaComboBox::ComboBoxLookAndFeel::GetPopupCustomTexts() const
{
    return ValueForms::ParseItemList (Get ("PopupCustomTexts").toString());
}

void PlexaComboBox::ComboBoxLookAndFeel::LoadSvgOptions()
{
    // Rebuilt from scratch on each call. Each non-empty name gets one entry, which is null when
    // the resource is missing or does not parse to a DrawableComposite; drawComboBox skips null
    // entries.
    pictures.clear();

    for (const auto& name : GetSvgOptionNames())
    {
        if (name.isEmpty())
            continue;

        std::unique_ptr<juce::DrawableComposite> picture;
        auto resources = resourceManager != nullptr ? resourceManager->GetResources() : nullptr;
        // The stream is owned here and freed at the end of each pass; a missing resource manager
        // or resource set counts as not found.
        std::unique_ptr<juce::InputStream> stream (resources != nullptr ? resources->GetStream (name) : nullptr);

        if (stream == nullptr)
        {
            juce::Logger::writeToLog ("Layout: picture \"" + name + "\" not found");
        }
        else
        {
            juce::MemoryBlock bytes;
            stream->readIntoMemoryBlock (bytes);

            // Only a DrawableComposite result is kept; any other drawable is freed when drawable
            // goes out of scope.
            if (auto drawable = Interface::Builder::ParseSvg (bytes.getData(), bytes.getSize(), name))
                if (dynamic_cast<juce::DrawableComposite*> (drawable.get()) != nullptr)
                    picture.reset (static_cast<juce::DrawableComposite*> (drawable.release()));
        }

        // An empty entry keeps every later picture with its own item.
        pictures.push_back (std::move (picture));
    }
}

juce::String PlexaComboBox::ComboBoxLookAndFeel::GetPopupText (const juce::String& itemText) const
{
    // Finds the item in the parsed list and shows the entry after it: with "Low, Quiet", item
    // "Low" shows "Quiet". An item not in the list shows as it is, and a match in the last place
    // shows an empty string.
    const auto list = GetPopupCustomTexts();
    const auto index = list.indexOf (itemText);

    if (index < 0)
        return itemText;

    return index + 1 < list.size() ? list[index + 1] : juce::String();
}

juce::Font PlexaComboBox::ComboBoxLookAndFeel::SizedFont (juce::Font font, juce::ComboBox& box) const
{
    const auto size = ValueForms::ToFontSize (Get ("TextFontSize"));

    // With TextFontSize at 0 or less, the font is sized from the box: a 14-pixel box gives 11.9
    // and a 30-pixel box is capped at 16. Otherwise the size is used as a point height.
    if (size <= 0.0f)
        return font.withHeight (juce::jmin (0.85f * (float) box.getHeight(), 16.0f));

    return font.withPointHeight (size);
}

juce::Font PlexaComboBox::ComboBoxLookAndFeel::getComboBoxFont (juce::ComboBox& box)
{
    juce::Font font;
    const auto name = Get ("TextFont").toString();

    // The default font is kept unless TextFont names a font and a font cache exists.
    if (name.isNotEmpty() && resourceManager != nullptr)
        if (auto* fonts = resourceManager->GetFontCache())
            font = fonts->GetFont (name);

    return SizedFont (font, box);
}

juce::Font PlexaComboBox::ComboBoxLookAndFeel::GetPopupFont (juce::ComboBox& box)
{
    const auto name = Get ("PopupTextFont").toString();

    // The popup font differs only when CustomPopup is on and PopupTextFont is set, and it is sized
    // by the same rule as the box font.
    if (ValueForms::ToBool (Get ("CustomPopup")) && name.isNotEmpty() && resourceManager != nullptr)
        if (auto* fonts = resourceManager->GetFontCache())
            return SizedFont (fonts->GetFont (name), box);

    return getComboBoxFont (box);
}

juce::Label* PlexaComboBox::ComboBoxLookAndFeel::createComboBoxTextBox (juce::ComboBox&)
{
    // Any picture list swaps the text box for a FakeLabel. This runs when the box's look-and-feel
    // changes, which is why the change handler calls lookAndFeelChanged after reloading pictures.
    if (Get ("ComboSVGOptions").toString().isNotEmpty())
        return new FakeLabel();

    auto* label = new juce::Label ({}, {});
    // A horizontal scale of 1 keeps the text from being squeezed to fit.
    label->setMinimumHorizontalScale (1.0f);
    return label;
}

void PlexaComboBox::ComboBoxLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // The label covers the whole box; room for the arrow is made in drawLabel instead.
    label.setBounds (0, 0, box.getWidth(), box.getHeight());
    label.setFont (getComboBoxFont (box));
}

void PlexaComboBox::ComboBoxLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int,
                                                       int, juce::ComboBox& box)
{
    // With DrawBackground off, only the arrow and the picture are drawn.
    if (ValueForms::ToBool (Get ("DrawBackground")))
    {
        const auto fill = ValueForms::ToColour (Get ("ComboBoxColor"));
        const auto outline = ValueForms::ToColour (Get ("OutLineColor"));
        const auto radius = (float) Number (Get ("CornerRadius"));

        if (radius > 0.0f)
        {
            const auto top = ValueForms::ToBool (Get ("RoundedAtTop"));
            const auto bottom = ValueForms::ToBool (Get ("RoundedAtBottom"));
            juce::Path path;
            // Inset by 1 on each side under a 2-pixel stroke; RoundedAtTop and RoundedAtBottom
            // each round both corners on their own side.
            path.addRoundedRectangle (1.0f, 1.0f, (float) width - 2.0f, (float) height - 2.0f, radius, radius,
                                      top, top, bottom, bottom);

            if (! g.getClipBounds().isEmpty() && ! path.isEmpty())
            {
                g.setColour (fill);
                g.fillPath (path);
            }

            g.setColour (outline);
            g.strokePath (path, juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
        }
        else
        {
            g.setColour (fill);
            g.fillRect (0, 0, width, height);
            g.setColour (outline);
            // Square case: a full fill, then a 2-pixel outline on a rectangle shrunk by one pixel,
            // clamped so that a 0-size box gives a 0-size rectangle.
            g.drawRect (juce::Rectangle<float> (0.5f, 0.5f, (float) juce::jmax (width - 1, 0),
                                                (float) juce::jmax (height - 1, 0)), 2.0f);
        }
    }

    const auto arrowW = (float) Number (Get ("ArrowWidth")), arrowH = (float) Number (Get ("ArrowHeight"));
    const auto arrowX = (float) Number (Get ("ArrowX")), arrowY = (float) Number (Get ("ArrowY"));

    // An arrow is drawn only when both of its sizes are positive, at alpha 0.9 when enabled and
    // 0.2 when disabled.
    if (arrowW > 0.0f && arrowH > 0.0f)
        DrawArrow (g, { arrowX, arrowY, arrowW, arrowH },
                   box.findColour (juce::ComboBox::arrowColourId).withAlpha (box.isEnabled() ? 0.9f : 0.2f));

    const auto index = box.getSelectedItemIndex();

    // The selected item's picture is drawn from a copy, so recolouring leaves the stored picture
    // unchanged. With inset 4 in a 100 by 30 box, it fits within (4, 4, 92, 22).
    if (index >= 0 && index < (int) pictures.size() && pictures[(size_t) index] != nullptr)
    {
        const auto inset = (float) Number (Get ("ComboSVGInset"));
        auto copy = pictures[(size_t) index]->createCopy();
        copy->replaceColour (pictureBlack, findColour (juce::ComboBox::textColourId));
        copy->drawWithin (g, juce::Rectangle<float> (inset, inset, juce::jmax ((float) width - 2.0f * inset, 0.0f),
                                                     juce::jmax ((float) height - 2.0f * inset, 0.0f)),
                          juce::RectanglePlacement::centred, 1.0f);
    }
}

void PlexaComboBox::ComboBoxLookAndFeel::DrawArrow (juce::Graphics& g, juce::Rectangle<float> box, juce::Colour colour)
{
    juce::Path arrow;
    // A downward triangle: the two top corners of the box and the centre of its bottom edge.
    arrow.addTriangle (box.getX(), box.getY(), box.getRight(), box.getY(), box.getCentreX(), box.getBottom());
    g.setColour (colour);
    g.fillPath (arrow);
}

void PlexaComboBox::ComboBoxLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    g.fillAll (label.findColour (juce::Label::backgroundColourId));

    if (! label.isBeingEdited())
    {
        const auto alpha = label.isEnabled() ? 1.0f : 0.5f;
        const auto font = getLabelFont (label);
        g.setColour (label.findColour (juce::Label::textColourId).withMultipliedAlpha (alpha));
        g.setFont (font);

        auto textArea = getLabelBorderSize (label).subtractedFrom (label.getLocalBounds());

        // When an arrow is set, text that would come within 10 pixels of it is clipped. An arrow
        // at x 60 with text 70 wide gives 60 < 80, so the area shrinks to 50.
        if (Number (Get ("ArrowWidth")) > 0.0 && Number (Get ("ArrowHeight")) > 0.0)
        {
            const auto textWidth = (int) std::ceil (font.getStringWidthFloat (label.getText()));
            const auto arrowX = (int) Number (Get ("ArrowX"));

            // Compared with the arrow's x alone, not with the text area's left edge plus the width.
            if (arrowX < textWidth + 10)
                textArea.setWidth (juce::jmax (arrowX - 10, 0));
        }

        // At least one line; more only when the area is several font heights tall.
        g.drawFittedText (label.getText(), textArea, label.getJustificationType(),
                          juce::jmax (1, (int) ((float) textArea.getHeight() / font.getHeight())),
                          label.getMinimumHorizontalScale());

        g.setColour (label.findColour (juce::Label::outlineColourId).withMultipliedAlpha (alpha));
    }
    else if (label.isEnabled())
    {
        g.setColour (label.findColour (juce::Label::outlineColourId));
    }

    g.drawRect (label.getLocalBounds());
}

void PlexaComboBox::ComboBoxLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                            bool isSeparator, bool isActive, bool isHighlighted,
                                                            bool isTicked, bool hasSubMenu, const juce::String& text,
                                                            const juce::String& shortcutKeyText, const juce::Drawable*,
                                                            const juce::Colour*)
{
    const auto custom = ValueForms::ToBool (Get ("CustomPopup"));
    // Item text colour comes from PopupTextColor only when CustomPopup is on; otherwise it comes
    // from the box's text colour.
    const auto base = custom ? ValueForms::ToColour (Get ("PopupTextColor")) : findColour (juce::ComboBox::textColourId);

    if (isSeparator)
    {
        auto r = area.reduced (5, 0);
        // A 1-pixel line at about mid-height in a strip inset 5 pixels at each side: an 11-pixel
        // separator puts it 5 pixels down.
        r.removeFromTop (juce::roundToInt ((float) juce::jmax (0, area.getHeight()) * 0.5f - 0.5f));
        g.setColour (base.withAlpha ((juce::uint8) 0x4c));
        g.fillRect (r.removeFromTop (1));
        return;
    }

    auto r = area.reduced (1);
    juce::Colour colour;

    // Highlighted active items get the highlight fill, ticked items always use tickedColour, and
    // inactive items get half alpha.
    if (isHighlighted && isActive)
    {
        g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRect (r);
        colour = isTicked ? tickedColour : findColour (juce::PopupMenu::highlightedTextColourId);
    }
    else if (isTicked)
    {
        colour = tickedColour;
    }
    else
    {
        colour = base.withMultipliedAlpha (isActive ? 1.0f : 0.5f);
    }

    g.setColour (colour);

    // The side margin is a twentieth of the width, at most 5: a 60-pixel row gives 3 and a
    // 200-pixel row gives 5.
    const auto margin = juce::jmin (5, area.getWidth() / 20);
    r = r.withTrimmedLeft (margin).withWidth (juce::jmax (0, r.getWidth() - 2 * margin));

    // The font follows GetPopupFont when the box is known, else the plain popup menu font. It is
    // then capped so that 1.3 font heights fit: a 26-pixel row allows 20.
    auto font = comboBox != nullptr ? GetPopupFont (*comboBox) : getPopupMenuFont();

    if (font.getHeight() > (float) r.getHeight() / 1.3f)
        font.setHeight ((float) r.getHeight() / 1.3f);

    g.setFont (font);

    if (hasSubMenu)
    {
        // The sub-menu chevron is sized from the standard popup font's ascent, not from the font
        // chosen above.
        const auto a = 0.6f * getPopupMenuFont().getAscent();
        const auto x = (float) r.getRight() - a;
        const auto y = (float) (r.getY() + r.getHeight() / 2);
        juce::Path path;
        path.startNewSubPath (x, y - a * 0.5f);
        path.lineTo (x + a * 0.6f, y);
        path.lineTo (x, y + a * 0.5f);
        g.strokePath (path, juce::PathStrokeType (2.0f));
    }

    // Items follow the box's justification and show any PopupCustomTexts replacement.
    const auto justification = comboBox != nullptr ? comboBox->getJustificationType() : juce::Justification::centredLeft;
    g.drawFittedText (GetPopupText (text), r, justification, 1);

    if (shortcutKeyText.isNotEmpty())
    {
        // Shortcut text is drawn at three-quarters height, slightly narrowed and right-aligned on
        // the same row.
        auto small = font;
        small.setHeight (font.getHeight() * 0.75f);
        small.setHorizontalScale (0.95f);
        g.setFont (small);
        g.drawText (shortcutKeyText, r, juce::Justification::centredRight, true);
    }
}

void PlexaComboBox::ComboBoxLookAndFeel::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator,
                                                                    int standardMenuItemHeight, int& idealWidth,
                                                                    int& idealHeight)
{
    // Separators are 50 wide and a tenth of the standard height tall: 24 gives 2, and 0 or less
    // gives 10.
    if (isSeparator)
    {
        idealWidth = 50;
        idealHeight = standardMenuItemHeight > 0 ? standardMenuItemHeight / 10 : 10;
        return;
    }

    auto font = getPopupMenuFont();

    // With a standard height, the font is capped to that height divided by 1.3 and the row keeps
    // the height; without one, the row is 1.3 font heights tall.
    if (standardMenuItemHeight > 0)
    {
        if (font.getHeight() > (float) standardMenuItemHeight / 1.3f)
            font.setHeight ((float) standardMenuItemHeight / 1.3f);

        idealHeight = standardMenuItemHeight;
    }
    else
    {
        idealHeight = juce::roundToInt (font.getHeight() * 1.3f);
    }

    // The width is the replacement text's width plus twice the row height, measured with the popup
    // menu font rather than GetPopupFont.
    idealWidth = (int) std::ceil (font.getStringWidthFloat (GetPopupText (text))) + 2 * idealHeight;
}

//==============================================================================
PlexaComboBox::PlexaComboBox (juce::ValueTree widgetNode, ResourceManager* resourceManagerToUse)
    : Base (std::move (widgetNode), resourceManagerToUse)
{
    comboBox.setWantsKeyboardFocus (false);
    // The look-and-feel gets the address of this wrapper's node member and must exist before
    // ApplyAllProperties, because the change handler dereferences it.
    lookAndFeel = std::make_unique<ComboBoxLookAndFeel> (&comboBox, &node, resourceManager);
    comboBox.setLookAndFeel (lookAndFeel.get());

    for (const auto& attribute : Attributes())
        SetDefaultProperty (attribute.name, attribute.value);

    ApplyAllProperties();
}

PlexaComboBox::~PlexaComboBox()
{
    // Detaches the box so it keeps no pointer to the look-and-feel while that is destroyed.
    comboBox.setLookAndFeel (nullptr);
}

void PlexaComboBox::valueTreePropertyChanged (juce::ValueTree& changedNode, const juce::Identifier& attribute)
{
    Base::valueTreePropertyChanged (changedNode, attribute);

    if (changedNode != node)
        return;

    // A linear search of the table: an attribute not in it does nothing here, and a match returns
    // after its one branch.
    for (const auto& entry : Attributes())
    {
        if (attribute != juce::Identifier (entry.name))
            continue;

        switch (entry.change)
        {
            case OnChange::items:
                // Items are refilled by the same helper the plain ComboBox wrapper uses.
                Juce::ComboBox::FillItems (comboBox, node);
                break;
            case OnChange::justification:
                comboBox.setJustificationType (ValueForms::ToJustification (node[attribute]));
                break;
            case OnChange::pictures:
                // Pictures are reloaded first, then lookAndFeelChanged remakes the text box so it
                // switches between a FakeLabel and a real label.
                lookAndFeel->LoadSvgOptions();
                comboBox.lookAndFeelChanged();
                break;
            case OnChange::textColour:
                lookAndFeel->setColour (juce::ComboBox::textColourId, ValueForms::ToColour (node[attribute]));
                // The arrow takes the text colour too.
                lookAndFeel->setColour (juce::ComboBox::arrowColourId, ValueForms::ToColour (node[attribute]));
                // The text box keeps colours copied when it was made: remake it with the new one.
                comboBox.lookAndFeelChanged();
                comboBox.repaint();
                break;
            case OnChange::popupBackground:
                lookAndFeel->setColour (juce::PopupMenu::backgroundColourId, ValueForms::ToColour (node[attribute]));
                comboBox.repaint();
                break;
            case OnChange::repaint:
                comboBox.repaint();
                break;
            // These attributes are read by the drawing code each time it runs, so nothing is done
            // on change.
            case OnChange::nothing:
                break;
        }

        return;
    }
}

PropertyComponents::Base* PlexaComboBox::CreatePropertyComponent (const juce::ValueTree& widgetNode,
                                                                  const juce::Identifier& attribute)
{
    const auto name = attribute.toString();

    // ComboOptions reuses the plain ComboBox wrapper's row.
    if (name == "ComboOptions")
        return Juce::ComboBox::CreatePropertyComponent (widgetNode, attribute);

    if (name == "LabelTextJustification")
        return new PropertyComponents::Choice (widgetNode, attribute, ValueForms::JustificationNames(), {});

    if (name == "ComboSVGOptions")
        return new PropertyComponents::String (widgetNode, attribute,
                                               "Alternate list of menu items. These should be SVG paths.");

    if (name == "PopupCustomTexts")
        return new PropertyComponents::String (widgetNode, attribute,
                                               "Optional alternative names to be displayed in the Popup.If a single "
                                               "item is made by multiple words, wrap them in double quotes (ie: ciccio, "
                                               "pasticcio, \"ciccio pasticcio\"");

    // Booleans get checkboxes and colours get colour pickers; insets, arrow geometry, corner
    // radius and fonts fall back to Base's row.
    if (name == "RoundedAtTop" || name == "RoundedAtBottom" || name == "DrawBackground" || name == "CustomPopup")
        return new PropertyComponents::Checkbox (widgetNode, attribute, {});

    if (name == "TextColor" || name == "PopupBackgroundColor" || name == "PopupTextColor" || name == "ComboBoxColor"
        || name == "OutLineColor")
        return new PropertyComponents::ColorPicker (widgetNode, attribute, {});

    return Base::CreatePropertyComponent (widgetNode, attribute);
}

} // namespace Corvane::PlexaLayout::Wrappers::Plexa
