/*
 * Implements the process-wide look-and-feel. The constructor loads three Roboto fonts from the
 * shared font cache and fills the colour table, and the overrides repaint combo boxes, linear
 * sliders, popup menus, tooltips, tabs and title bars. Popup item sizing reads the menu target
 * that getParentComponentForMenuOptions stores, so item widths follow the component the menu was
 * opened from. Tooltip sizing and drawing both go through LayoutTooltipText, so the box that is
 * measured is the box that is drawn. The title bar's close button is a LambdaButton painted by the
 * static PaintCloseButton.
 */
#include "Calyra_LookAndFeel.h"

#include "Calyra_SharedData.h"

namespace Corvane::Products::Calyra::LookAndFeel
{

JUCE_IMPLEMENT_SINGLETON (CalyraLookAndFeel)

namespace
{
const juce::String regularFontFile ("Fonts/Roboto-Regular.ttf");
const juce::String mediumFontFile ("Fonts/Roboto-Medium.ttf");

/** The pack's font file measured in points; the default font while there is no shared data (the
    look-and-feel is made after it in the program, but a tool or test may come first). */
juce::Font PackFont (const juce::String& file, float points)
{
    juce::Font font;

    // getInstanceWithoutCreating keeps font loading from creating the shared data; with no shared
    // data or no font cache, the default-constructed font is kept.
    if (auto* shared = SharedData::getInstanceWithoutCreating())
        if (auto* fonts = shared->GetFontCache())
            font = fonts->GetFont (file);

    // The height is set in points, not pixels, whichever font was found.
    return font.withPointHeight (points);
}

// The combo box's chevron, drawn in a 100 by 100 box.
juce::Path ComboArrowPath()
{
    juce::Path path;
    // The outline runs from the chevron's bottom tip up the outer edges and back through the inner
    // notch at (50, 59.66), giving a V about 14 units thick; drawComboBox scales it into
    // ComboArrowBox.
    path.startNewSubPath (50.0f, 73.45f);
    path.lineTo (10.0f, 33.44f);
    path.lineTo (16.89f, 26.55f);
    path.lineTo (50.0f, 59.66f);
    path.lineTo (83.11f, 26.55f);
    path.lineTo (90.0f, 33.44f);
    path.closeSubPath();
    path.setUsingNonZeroWinding (true);
    return path;
}
} // namespace

//==============================================================================
CalyraLookAndFeel::CalyraLookAndFeel()
    : LookAndFeel_V4 (LookAndFeel_V4::getDarkColourScheme()),
      regularFont (PackFont (regularFontFile, 11.0f)),
      mediumFont (PackFont (mediumFontFile, 11.0f)),
      regularLargeFont (PackFont (regularFontFile, 13.0f))
{
    // Each entry pairs a colour id with its ARGB value; the three slider entries reuse the member
    // colours, which drawLinearSlider overrides on each slider at every paint.
    const struct { int id; juce::uint32 argb; } colourTable[] = {
        { juce::PopupMenu::backgroundColourId,             0xff212121 },
        { juce::PopupMenu::highlightedBackgroundColourId,  0xff464646 },
        { juce::PopupMenu::textColourId,                   0xffe6e6e6 },
        { juce::PopupMenu::highlightedTextColourId,        0xffeaeaea },
        { juce::PopupMenu::headerTextColourId,             0xff4d4d4d },
        { juce::Slider::textBoxOutlineColourId,            0x00000000 },
        { juce::Slider::trackColourId,                     accentColour.getARGB() },
        { juce::Slider::thumbColourId,                     sliderThumbColour.getARGB() },
        { juce::Slider::backgroundColourId,                sliderBackgroundColour.getARGB() },
        { juce::ComboBox::arrowColourId,                   0xffb3b3b3 },
        { juce::ComboBox::textColourId,                    0xffb3b3b3 },
        { juce::TabbedButtonBar::frontTextColourId,        0xfff26522 },
        { juce::TabbedButtonBar::tabTextColourId,          0xffb3b3b3 },
        { juce::TabbedButtonBar::tabOutlineColourId,       0xff1b1b1b },
        { juce::TabbedButtonBar::frontOutlineColourId,     0xff1b1b1b },
        { juce::TooltipWindow::textColourId,               0xffb3b3b3 },
        { juce::TooltipWindow::backgroundColourId,         0xff323232 },
        { juce::TooltipWindow::outlineColourId,            0xff323232 },
    };

    for (const auto& entry : colourTable)
        setColour (entry.id, juce::Colour (entry.argb));
}

CalyraLookAndFeel::~CalyraLookAndFeel()
{
    // Clears the singleton's pointer so a later getInstance builds a new look-and-feel instead of
    // returning this deleted one.
    clearSingletonInstance();
}

//==============================================================================
juce::Path CalyraLookAndFeel::getTickShape (float height)
{
    juce::Path path;
    path.addEllipse (0.0f, 0.0f, 1.0f, 1.0f);
    // The tick is a filled circle: a unit ellipse scaled, keeping its proportions, into a
    // height-by-height square.
    path.applyTransform (path.getTransformToScaleToFit (0.0f, 0.0f, height, height, true));
    return path;
}

//==============================================================================
juce::Rectangle<float> CalyraLookAndFeel::ComboArrowBox (int width, int height) noexcept
{
    const auto m = juce::jmin (width, 25);
    // Integer arithmetic: with m the right-hand strip (at most 25 wide), the box is centred both
    // in that strip and vertically. For width 200 and height 30, m is 25, x is 7 + 175 = 182 and y
    // is 10; for width 20, m is 20 and x is 5.
    return { (float) ((m - 10) / 2 + width - m), (float) ((height - 10) / 2), 10.0f, 10.0f };
}

void CalyraLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                      juce::ComboBox& box)
{
    // The property panels' choice rows sit flush with their neighbours.
    const auto corner = box.findParentComponentOfClass<juce::ChoicePropertyComponent>() != nullptr ? 0.0f : 3.0f;
    // The whole box is filled, with square corners inside ChoicePropertyComponent rows and 3-pixel
    // corners elsewhere; the button-state parameters are not used.
    g.setColour (juce::Colour (0xff000000u));
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, corner);

    auto arrow = ComboArrowPath();
    arrow.applyTransform (arrow.getTransformToScaleToFit (ComboArrowBox (width, height), true));
    // The chevron's alpha drops from 0.9 to 0.2 while the box is disabled.
    g.setColour (box.findColour (juce::ComboBox::arrowColourId).withAlpha (box.isEnabled() ? 0.9f : 0.2f));
    g.fillPath (arrow);
}

juce::Font CalyraLookAndFeel::getComboBoxFont (juce::ComboBox& box)
{
    // Replaces the 13-point height with half the box height, capped at 16: a 24-pixel box gets 12
    // and a 40-pixel box gets 16.
    return regularLargeFont.withHeight (juce::jmin ((float) box.getHeight() * 0.5f, 16.0f));
}

juce::Label* CalyraLookAndFeel::createComboBoxTextBox (juce::ComboBox& box)
{
    auto* label = LookAndFeel_V4::createComboBoxTextBox (box);
    // A minimum horizontal scale of 1 stops the label from squeezing text to fit its width.
    label->setMinimumHorizontalScale (1.0f);
    return label;
}

//==============================================================================
void CalyraLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                          float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                                          juce::Slider& slider)
{
    // The slider keeps these colours; the framework only reacts when one actually changes.
    // (isEnabled is false when an ancestor is disabled, too.)
    const bool enabled = slider.isEnabled();
    slider.setColour (juce::Slider::textBoxTextColourId, juce::Colour (enabled ? 0xfff26522u : 0xff525252u));
    slider.setColour (juce::Slider::trackColourId, juce::Colour (enabled ? 0xfff26522u : 0xff323232u));
    slider.setColour (juce::Slider::thumbColourId, juce::Colour (enabled ? 0xffffffffu : 0xff525252u));

    // The base class draws with the colours just stored on the slider, which take precedence over
    // the look-and-feel's own slider colours.
    LookAndFeel_V4::drawLinearSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
}

juce::Label* CalyraLookAndFeel::createSliderTextBox (juce::Slider& slider)
{
    auto* label = LookAndFeel_V4::createSliderTextBox (slider);
    // Slider text boxes use the 10-point regular pack font instead of the base class's font.
    label->setFont (PackFont (regularFontFile, 10.0f));
    return label;
}

juce::Slider::SliderLayout CalyraLookAndFeel::getSliderLayout (juce::Slider& slider)
{
    auto layout = LookAndFeel_V4::getSliderLayout (slider);

    // Only the plain Rotary style moves its text box up 6 pixels; the other rotary styles keep the
    // base layout.
    if (slider.getSliderStyle() == juce::Slider::Rotary)
        layout.textBoxBounds.translate (0, -6);

    return layout;
}

//==============================================================================
void CalyraLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                           bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                           const juce::String& text, const juce::String&, const juce::Drawable*,
                                           const juce::Colour* textColour)
{
    if (isSeparator)
    {
        // A separator is a 1-pixel line across the area, inset 5 pixels on each side and placed
        // near the middle: for a 5-pixel-high separator, the top 2 rows are skipped and row 2 is
        // filled.
        auto r = area.reduced (5, 0);
        r.removeFromTop (juce::roundToInt ((float) r.getHeight() * 0.5f - 0.5f));
        g.setColour (findColour (juce::PopupMenu::headerTextColourId));
        g.fillRect (r.removeFromTop (1));
        return;
    }

    // A ticked item shows its state by its amber text alone.
    auto colour = isTicked ? juce::Colour (tickedTextColour)
                           : textColour != nullptr ? *textColour : findColour (juce::PopupMenu::textColourId);

    auto r = area.reduced (1);

    if (isHighlighted)
    {
        g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRect (r);
        // Highlighting keeps a ticked item's colour, so a ticked item never takes the highlighted
        // text colour.
        colour = isTicked ? juce::Colour (tickedTextColour) : findColour (juce::PopupMenu::highlightedTextColourId);
    }

    g.setColour (colour);

    // The opacity is set after the colour because a later setColour would replace it; inactive
    // items draw at 30%.
    if (! isActive)
        g.setOpacity (0.3f);

    // A 20-pixel left margin, clamped to the width; the icon and the shortcut text are not drawn.
    r.removeFromLeft (juce::jmin (20, r.getWidth()));

    if (hasSubMenu)
    {
        // The submenu arrow is sized from the popup menu font's ascent: for an ascent of 15, a is
        // 9, so the arrow starts 13 pixels from the right edge, is 9 tall and points right over
        // 5.4 pixels.
        const auto a = 0.6f * getPopupMenuFont().getAscent();
        const auto x = (float) r.getRight() - juce::jmin ((float) r.getWidth(), a + 4.0f);
        const auto c = (float) r.getY() + (float) r.getHeight() * 0.5f;

        juce::Path arrow;
        arrow.addTriangle (x, c - a * 0.5f, x + 0.6f * a, c, x, c + a * 0.5f);
        g.fillPath (arrow);
    }

    // Item text uses the 11-point regular font, not getPopupMenuFont, which only sizes the arrow.
    g.setFont (regularFont);
    r.removeFromRight (juce::jmin (3, r.getWidth()));
    g.drawFittedText (text, r, juce::Justification::centredLeft, 1);
}

void CalyraLookAndFeel::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                    const juce::String& sectionName)
{
    const auto r = area.reduced (1);
    auto textArea = r;
    textArea.removeFromLeft (juce::jmin (20, textArea.getWidth()));
    textArea.removeFromRight (juce::jmin (3, textArea.getWidth()));
    // The title keeps the item text's 20- and 3-pixel side margins and leaves 4 pixels at the
    // bottom for the rule.
    textArea.removeFromBottom (juce::jmin (4, textArea.getHeight()));

    g.setFont (mediumFont);
    // An alpha of 178 out of 255 draws the header text at about 70% of the menu text colour.
    g.setColour (findColour (juce::PopupMenu::textColourId).withAlpha ((juce::uint8) 178));
    g.drawFittedText (sectionName, textArea, juce::Justification::centredLeft, 1);

    // A 1-pixel rule two rows above the bottom of the inset area, skipped when no width is left to
    // draw across.
    if (r.getWidth() > 0)
    {
        g.setColour (findColour (juce::PopupMenu::headerTextColourId));
        g.fillRect (r.getX(), r.getBottom() - 2, r.getWidth(), 1);
    }
}

void CalyraLookAndFeel::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int,
                                                   int& idealWidth, int& idealHeight)
{
    // Menus are at least as wide as the button that opened them.
    const auto* target = GetMenuTargetComponent();
    // Without a live target, items are at least 100 pixels wide.
    const auto baseWidth = target != nullptr ? target->getWidth() : 100;

    if (isSeparator)
    {
        idealWidth = baseWidth;
        idealHeight = 5;
        return;
    }

    idealHeight = 24;
    // Text width is rounded up and padded by 45 for the margins and arrow, with the target's width
    // as the floor: 80.3-pixel text gives 126, which is raised to 150 under a 150-pixel button.
    idealWidth = juce::jmax (baseWidth, (int) std::ceil (regularFont.getStringWidthFloat (text)) + 45);
}

juce::Component* CalyraLookAndFeel::getParentComponentForMenuOptions (const juce::PopupMenu::Options& options)
{
    // The target is stored as a SafePointer for getIdealPopupMenuItemSize; the parent component
    // passes through unchanged.
    menuTargetComponent = options.getTargetComponent();
    return options.getParentComponent();
}

//==============================================================================
juce::TextLayout CalyraLookAndFeel::LayoutTooltipText (const juce::String& text, juce::Colour colour) const
{
    juce::AttributedString string;
    string.setJustification (juce::Justification::centred);
    string.append (text, regularFont.withPointHeight (13.0f), colour);

    juce::TextLayout layout;
    // The text is centred, set in 13 points, and broken into lines of balanced length at most 400
    // wide.
    layout.createLayoutWithBalancedLineLengths (string, 400.0f);
    return layout;
}

juce::Rectangle<int> CalyraLookAndFeel::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                                          juce::Rectangle<int> parentArea)
{
    // The box sits 15 pixels right of and 16 below the pointer and pads the layout by 50 across
    // and 10 down: a 120 by 16 layout gives a 170 by 26 box, which is then moved inside
    // parentArea.
    const auto layout = LayoutTooltipText (tipText, findColour (juce::TooltipWindow::textColourId));

    // Always below and right of the pointer; near an edge it is pushed back inside, never flipped.
    return juce::Rectangle<int> (screenPos.x + 15, screenPos.y + 16, (int) (layout.getWidth() + 50.0f),
                                 (int) (layout.getHeight() + 10.0f))
        .constrainedWithin (parentArea);
}

void CalyraLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    const juce::Rectangle<float> area ((float) width, (float) height);
    g.setColour (findColour (juce::TooltipWindow::backgroundColourId));
    g.fillRoundedRectangle (area, 4.0f);
    // The same layout is rebuilt and drawn into the whole rounded box using its centred
    // justification.
    LayoutTooltipText (text, findColour (juce::TooltipWindow::textColourId)).draw (g, area);
}

//==============================================================================
int CalyraLookAndFeel::getTabButtonBestWidth (juce::TabBarButton&, int)
{
    // Every tab is tabWidth wide, whatever its text or depth.
    return tabWidth;
}

void CalyraLookAndFeel::drawTabButton (juce::TabBarButton& button, juce::Graphics& g, bool, bool)
{
    const bool front = button.isFrontTab();
    g.setColour (front ? frontTabColour : otherTabColour);
    // The front tab fills with frontTabColour and the others with otherTabColour;
    // fillTabButtonShape uses the same pair, so shape and body match.
    g.fillRect (button.getActiveArea());

    const auto textArea = button.getTextArea();
    g.setColour (findColour (front ? juce::TabbedButtonBar::frontTextColourId : juce::TabbedButtonBar::tabTextColourId));
    g.setFont (regularLargeFont);
    g.drawText (button.getButtonText(), 0, 0, textArea.getWidth(), textArea.getHeight(),
                juce::Justification::centred, true);
}

void CalyraLookAndFeel::fillTabButtonShape (juce::TabBarButton& button, juce::Graphics& g, const juce::Path& path,
                                            bool, bool)
{
    g.setColour (button.isFrontTab() ? frontTabColour : otherTabColour);
    g.fillPath (path);
}

//==============================================================================
void CalyraLookAndFeel::fillResizableWindowBackground (juce::Graphics& g, int w, int h, const juce::BorderSize<int>&,
                                                       juce::ResizableWindow& window)
{
    // Only the window's own background colour is used; the border is ignored.
    g.setColour (window.findColour (juce::ResizableWindow::backgroundColourId));
    g.fillRect (0, 0, w, h);
}

void CalyraLookAndFeel::drawDocumentWindowTitleBar (juce::DocumentWindow& window, juce::Graphics& g, int w, int h,
                                                    int, int, const juce::Image*, bool)
{
    g.setColour (juce::Colour (0xff323232u));
    g.fillRect (0, 0, w, h);
    g.setColour (juce::Colour (0xffb3b3b3u));
    g.setFont (regularFont);
    // The title is always centred; the icon and left-alignment parameters are not used.
    g.drawFittedText (window.getName(), 0, 0, w, h, juce::Justification::centred, 1);
}

void CalyraLookAndFeel::PaintCloseButton (Plexa::LambdaButton* button, juce::Graphics& g)
{
    if (button == nullptr)
        return;

    // While held down, background and cross swap colours; a disabled button also halves the
    // cross's alpha.
    const bool down = button->isDown();
    auto iconColour = juce::Colour (down ? 0xff323232u : 0xffb3b3b3u);

    g.fillAll (juce::Colour (down ? 0xffb3b3b3u : 0xff323232u));

    if (! button->isEnabled())
        iconColour = iconColour.withMultipliedAlpha (0.5f);

    juce::Path cross;
    cross.addLineSegment ({ 0.0f, 0.0f, 0.5f, 0.5f }, 0.1f);
    // Two crossing 0.1-thick segments in a half-unit square are scaled into a 12 by 12 box centred
    // by integer division: a 40 by 30 button gives a box at (14, 9).
    cross.addLineSegment ({ 0.5f, 0.0f, 0.0f, 0.5f }, 0.1f);

    const juce::Rectangle<float> box ((float) ((button->getWidth() - 12) / 2), (float) ((button->getHeight() - 12) / 2),
                                      12.0f, 12.0f);
    cross.applyTransform (cross.getTransformToScaleToFit (box, true));
    g.setColour (iconColour);
    g.fillPath (cross);
}

juce::Button* CalyraLookAndFeel::createDocumentWindowButton (int buttonType)
{
    switch (buttonType)
    {
        case juce::DocumentWindow::closeButton:
        {
            auto* button = new Plexa::LambdaButton ("CloseButton");
            // Only the close button gets the custom paint; minimise and maximise are plain text
            // buttons, and any other type gets no button.
            button->SetPaintFunction (&CalyraLookAndFeel::PaintCloseButton);
            return button;
        }
        case juce::DocumentWindow::minimiseButton:   return new juce::TextButton ("m");
        case juce::DocumentWindow::maximiseButton:   return new juce::TextButton ("M");
        default:                                     return nullptr;
    }
}

void CalyraLookAndFeel::positionDocumentWindowButtons (juce::DocumentWindow&, int titleBarX, int titleBarY,
                                                       int titleBarW, int titleBarH, juce::Button* minimiseButton,
                                                       juce::Button* maximiseButton, juce::Button* closeButton,
                                                       bool positionTitleBarButtonsOnLeft)
{
    // A title bar that starts below the top loses that offset from its height. Each button is 1.2
    // times as wide as it is high, truncated: height 24 gives 28-pixel buttons, the first at
    // titleBarX + titleBarW - 28 on the right.
    const auto h = titleBarY > 0 ? titleBarH - titleBarY : titleBarH;
    const auto b = (int) ((double) h * 1.2);
    auto x = positionTitleBarButtonsOnLeft ? titleBarX : titleBarX + titleBarW - b;
    const auto step = positionTitleBarButtonsOnLeft ? b : -b;

    // The close button takes the outer place; a missing button leaves no gap.
    juce::Button* order[] = { closeButton,
                              positionTitleBarButtonsOnLeft ? minimiseButton : maximiseButton,
                              positionTitleBarButtonsOnLeft ? maximiseButton : minimiseButton };

    // On the right, the order from the edge inward is close, maximise, minimise; on the left, it
    // is close, minimise, maximise.
    for (auto* button : order)
    {
        if (button == nullptr)
            continue;

        button->setBounds (x, titleBarY, b, h);
        x += step;
    }
}

} // namespace Corvane::Products::Calyra::LookAndFeel
