/*
 * Checks the application's look-and-feel singleton against stock JUCE components: its colour table
 * and fonts, and how combo boxes, sliders, popup menu items, tooltips, tabs and document-window
 * title bars are sized and drawn. Every test runs on LookFixture. The fixture starts the shell
 * environment on the test pack and rebuilds the singleton, so its fonts come from that pack.
 * Afterwards it clears the default look and deletes the singleton. Drawing is checked by rendering
 * into offscreen images and sampling single pixels or areas with colour tolerances, not by
 * comparing whole images. The last test writes a gallery image for a person to inspect.
 */
#include "ShellTestSupport.h"
#include "SnapshotSupport.h"

#include <Calyra_LayoutFactory.h>
#include <Calyra_LookAndFeel.h>
#include <Calyra_MainView.h>
#include <Interface/CustomFactory.h>
#include <LambdaButton.h>

using Corvane::Products::Calyra::LookAndFeel::CalyraLookAndFeel;
using calyra::testing::ShellEnvironment;

namespace
{
/** Shared data on the application's pack, and a look-and-feel made after it so its fonts are the pack's. */
struct LookFixture : ::testing::Test
{
    void SetUp() override
    {
        // The resource path has to be set before Start, because Start is what loads the pack the
        // look's fonts are read from.
        env.SetResPath (juce::File (CALYRA_TEST_PACK));
        // A fatal failure in SetUp stops the test body from running, so no test draws with an
        // environment that failed to start.
        ASSERT_NE (env.Start(), nullptr);
        ASSERT_TRUE (env.Start()->IsInitialised());
        // Deleting first throws away any instance left by an earlier test. getInstance then builds
        // a fresh one after the pack is loaded, which is what gives it the pack's fonts.
        CalyraLookAndFeel::deleteInstance();
        laf = CalyraLookAndFeel::getInstance();
    }

    void TearDown() override
    {
        // The default look is cleared before the singleton is deleted, because several tests
        // install laf as the default and JUCE would otherwise keep a pointer to a deleted look.
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        CalyraLookAndFeel::deleteInstance();
    }

    ShellEnvironment env;
    // Not owned: the singleton owns itself. The pointer goes stale on any deleteInstance, so a
    // test that deletes the instance must reassign it.
    CalyraLookAndFeel* laf = nullptr;
};

// Folder where the gallery test writes its image.
juce::File Output()   { return juce::File (CALYRA_TEST_OUTPUT_DIR).getChildFile ("lookandfeel"); }

/** An image of the size, cleared to the colour, with a context for one drawing call. */
struct Canvas
{
    // The image is created cleared to transparent, then filled with the background. With the
    // default background, pixels the drawing leaves alone keep alpha 0, so rounded corners can be
    // checked through alpha.
    Canvas (int w, int h, juce::Colour background = juce::Colours::transparentBlack)
        : image (juce::Image::ARGB, w, h, true), g (image)
    {
        g.fillAll (background);
    }

    juce::Image image;
    // Declared after image so it is built after it: members initialise in declaration order, and
    // the context is constructed on the image.
    juce::Graphics g;
};

// True when CountPixelsNear finds at least one pixel in the area within the tolerance of the
// colour. This lets text and anti-aliased shapes be found without knowing their exact pixels.
bool AnyPixelNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance = 12)
{
    return calyra::testing::CountPixelsNear (image, area, colour, tolerance) > 0;
}
} // namespace

//==============================================================================
TEST_F (LookFixture, OneInstanceMadeOnFirstUse)
{
    // A second getInstance returns the same object. The dynamic_cast shows the look derives from
    // LookAndFeel_V4, so anything it does not override falls back to V4.
    EXPECT_EQ (CalyraLookAndFeel::getInstance(), laf);
    EXPECT_NE (dynamic_cast<juce::LookAndFeel_V4*> (laf), nullptr);

    // getInstanceWithoutCreating returning null shows that deletion really drops the instance, and
    // the following getInstance shows a new one is made lazily on the next use.
    CalyraLookAndFeel::deleteInstance();
    EXPECT_EQ (CalyraLookAndFeel::getInstanceWithoutCreating(), nullptr);
    // Reassigned so the fixture's pointer is not left pointing at the deleted instance.
    laf = CalyraLookAndFeel::getInstance();
    EXPECT_NE (laf, nullptr);
}

TEST_F (LookFixture, ColourTable)
{
    // Expected ARGB per colour id. A failing row prints its id in hex, so it can be found in the
    // table.
    const struct { int id; juce::uint32 argb; } rows[] = {
        { 0x1000700, 0xff212121 }, { 0x1000900, 0xff464646 }, { 0x1000600, 0xffe6e6e6 }, { 0x1000800, 0xffeaeaea },
        { 0x1000601, 0xff4d4d4d }, { 0x1001700, 0x00000000 }, { 0x1001310, 0xfff26522 }, { 0x1001300, 0xffffffff },
        { 0x1001200, 0xff323232 }, { 0x1000e00, 0xffb3b3b3 }, { 0x1000a00, 0xffb3b3b3 }, { 0x1005815, 0xfff26522 },
        { 0x1005813, 0xffb3b3b3 }, { 0x1005812, 0xff1b1b1b }, { 0x1005814, 0xff1b1b1b }, { 0x1001c00, 0xffb3b3b3 },
        { 0x1001b00, 0xff323232 }, { 0x1001c10, 0xff323232 },
    };

    for (const auto& row : rows)
        EXPECT_EQ (laf->findColour (row.id).getARGB(), row.argb) << std::hex << row.id;

    // Everything else is the V4 dark scheme's.
    const auto dark = juce::LookAndFeel_V4::getDarkColourScheme();
    // Only windowBackground is compared, as a spot check that the scheme underneath the overridden
    // colours is the V4 dark one.
    EXPECT_EQ (laf->getCurrentColourScheme().getUIColour (juce::LookAndFeel_V4::ColourScheme::windowBackground),
               dark.getUIColour (juce::LookAndFeel_V4::ColourScheme::windowBackground));
}

// The fonts are the pack's Roboto files, measured in points.
TEST_F (LookFixture, RobotoFontsAtTheirPointSizes)
{
    // The rows hold references to fonts kept inside laf, which lives through the whole loop.
    const struct { const juce::Font& font; const char* style; float points; } rows[] = {
        { laf->GetRegularFont(), "Regular", 11.0f },
        { laf->GetMediumFont(), "Medium", 11.0f },
        { laf->GetRegularLargeFont(), "Regular", 13.0f },
    };

    for (const auto& row : rows)
    {
        EXPECT_EQ (row.font.getTypefaceName(), "Roboto");
        EXPECT_EQ (row.font.getTypefaceStyle(), row.style);
        // Sizes are checked in points, not in the pixel height getHeight reports.
        EXPECT_NEAR (row.font.getHeightInPoints(), row.points, 0.01f);
    }

    juce::Slider slider;
    // createSliderTextBox hands a new Label to the caller, so it is owned here. Its font is a
    // separate, smaller 10-point size rather than any of the three above.
    std::unique_ptr<juce::Label> box (laf->createSliderTextBox (slider));
    EXPECT_EQ (box->getFont().getTypefaceName(), "Roboto");
    EXPECT_NEAR (box->getFont().getHeightInPoints(), 10.0f, 0.01f);
}

//==============================================================================
TEST_F (LookFixture, ComboBoxCornersArrowAndFont)
{
    // The arrow's box: 10 by 10, x = (m - 10) / 2 + width - m with m = min (width, 25), y = (height - 10) / 2.
    const struct { int w, h; float x, y; } boxes[] = {
        { 100, 24, 82.0f, 7.0f }, { 20, 15, 5.0f, 2.0f }, { 25, 11, 7.0f, 0.0f }, { 8, 8, -1.0f, -1.0f },
    };

    // Halves are integer divisions. For 100×24: m = 25, so x = 15 / 2 + 75 = 7 + 75 = 82 and y =
    // 14 / 2 = 7. For 25×11: x = 7 + 0 and y = 1 / 2 = 0. For 8×8 the box is larger than the
    // combo: m = 8, x = −2 / 2 = −1 and y = −1.
    for (const auto& row : boxes)
        EXPECT_EQ (CalyraLookAndFeel::ComboArrowBox (row.w, row.h), juce::Rectangle<float> (row.x, row.y, 10.0f, 10.0f))
            << row.w << "x" << row.h;

    juce::ComboBox box;
    box.setBounds (0, 0, 120, 24);
    // A white arrow makes its opacity measurable as a grey level over the black fill.
    box.setColour (juce::ComboBox::arrowColourId, juce::Colours::white);

    // The box itself is passed and not just its size, because the look inspects the box's parent
    // to choose the corner shape.
    const auto draw = [&] (juce::ComboBox& combo)
    {
        Canvas canvas (120, 24);
        laf->drawComboBox (canvas.g, 120, 24, false, 0, 0, 0, 0, combo);
        return canvas.image;
    };

    // Rounded by 3 on its own: the corner pixel stays clear; the arrow is white at alpha 0.9.
    auto image = draw (box);
    // The corner staying below half alpha shows the body was drawn rounded.
    EXPECT_LT (image.getPixelAt (0, 0).getAlpha(), 128);
    EXPECT_EQ (image.getPixelAt (60, 12).getARGB(), 0xff000000u);
    const auto arrowArea = CalyraLookAndFeel::ComboArrowBox (120, 24).toNearestInt();
    // 0.9 × 255 ≈ 230 = 0xe6 per channel over black, checked with a tolerance of 4.
    EXPECT_TRUE (AnyPixelNear (image, arrowArea, juce::Colour (0xffe6e6e6), 4)) << "0.9 white over black";

    // Disabled through its parent: alpha 0.2.
    juce::Component parent;
    parent.addAndMakeVisible (box);
    // Disabling the parent disables the box, since a component counts as enabled only while its
    // parents are. 0.2 × 255 ≈ 51 = 0x33.
    parent.setEnabled (false);
    image = draw (box);
    // No pixel near mid grey confirms the arrow is dimmed to 0.2 rather than to some half-way
    // level.
    EXPECT_FALSE (AnyPixelNear (image, arrowArea, juce::Colour (0xff808080), 30));
    EXPECT_TRUE (AnyPixelNear (image, arrowArea, juce::Colour (0xff333333), 3)) << "0.2 white over black";
    // Taken back out so the same box can be put into the property row next.
    parent.removeChildComponent (&box);

    // Inside a choice row of a property panel: square corners.
    juce::Value choice;
    // The look recognises a ChoicePropertyComponent parent. The opaque corner pixel below shows
    // the corners are square there.
    juce::ChoicePropertyComponent row (choice, "Choice", { "a", "b" }, { 1, 2 });
    row.addAndMakeVisible (box);
    image = draw (box);
    EXPECT_EQ (image.getPixelAt (0, 0).getARGB(), 0xff000000u);
    // Removed before the row goes out of scope, so the row does not hold a child that lives longer
    // than it.
    row.removeChildComponent (&box);

    // Font: the large regular font at min (height × 0.5, 16); the text is never squeezed.
    const struct { int height; float font; } fonts[] = { { 24, 12.0f }, { 31, 15.5f }, { 32, 16.0f }, { 60, 16.0f } };

    // Font height is min(height × 0.5, 16): 24 → 12, 31 → 15.5, 32 → 16 exactly at the cap, 60 →
    // still 16.
    for (const auto& f : fonts)
    {
        box.setSize (120, f.height);
        EXPECT_FLOAT_EQ (laf->getComboBoxFont (box).getHeight(), f.font) << f.height;
        EXPECT_EQ (laf->getComboBoxFont (box).getTypefaceName(), "Roboto");
    }

    std::unique_ptr<juce::Label> label (laf->createComboBoxTextBox (box));
    // A minimum horizontal scale of 1 means the label may not compress its text horizontally to
    // fit.
    EXPECT_EQ (label->getMinimumHorizontalScale(), 1.0f);
}

//==============================================================================
TEST_F (LookFixture, LinearSliderColoursFollowEnablement)
{
    // The slider is disabled through this parent, the same way a disabled panel disables its
    // widgets.
    juce::Component parent;
    juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::TextBoxRight);
    parent.setBounds (0, 0, 200, 30);
    slider.setBounds (0, 0, 200, 30);
    // Set on the slider itself because laf is not the default look in this test.
    slider.setLookAndFeel (laf);
    parent.addAndMakeVisible (slider);

    // The third row repeats the first to show the enabled colours come back after the disabled
    // pass and are not left at the disabled values.
    const struct { bool enabled; juce::uint32 text, track, thumb; } rows[] = {
        { true, 0xfff26522, 0xfff26522, 0xffffffff },
        { false, 0xff525252, 0xff323232, 0xff525252 },
        { true, 0xfff26522, 0xfff26522, 0xffffffff },
    };

    for (const auto& row : rows)
    {
        parent.setEnabled (row.enabled);
        // Each row paints before reading, because the expected colours are the ones found on the
        // slider once it has been drawn in the current state.
        calyra::testing::PaintComponent (slider);
        EXPECT_EQ (slider.findColour (juce::Slider::textBoxTextColourId).getARGB(), row.text) << row.enabled;
        EXPECT_EQ (slider.findColour (juce::Slider::trackColourId).getARGB(), row.track) << row.enabled;
        EXPECT_EQ (slider.findColour (juce::Slider::thumbColourId).getARGB(), row.thumb) << row.enabled;
    }

    // Detaches the slider from the singleton before the slider is destroyed.
    slider.setLookAndFeel (nullptr);
}

// The rotary style's text box sits 6 pixels higher than the V4 layout puts it; other styles keep it.
TEST_F (LookFixture, RotaryTextBoxMovedUp)
{
    // A stock V4 look supplies the reference layout, so only the offset is asserted and not
    // absolute positions.
    juce::LookAndFeel_V4 plain;

    for (auto style : { juce::Slider::Rotary, juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::LinearVertical })
    {
        juce::Slider slider (style, juce::Slider::TextBoxBelow);
        slider.setBounds (0, 0, 100, 120);
        // Only the exact Rotary style gets the −6 shift. RotaryHorizontalVerticalDrag is also
        // rotary but must keep the V4 layout.
        const auto expected = plain.getSliderLayout (slider).textBoxBounds.translated (0, style == juce::Slider::Rotary ? -6 : 0);
        EXPECT_EQ (laf->getSliderLayout (slider).textBoxBounds, expected) << (int) style;
    }
}

//==============================================================================
TEST_F (LookFixture, PopupItemSizesFollowTheMenuTarget)
{
    int w = 0, h = 0;
    const juce::String longText ("A rather long menu entry that is wider than any button");
    // An item's width is its text width rounded up plus 45. The ASSERT keeps the long text wider
    // than the 250 target; otherwise the long rows would not test the branch where the text wins.
    const auto longWidth = (int) std::ceil (laf->GetRegularFont().getStringWidthFloat (longText)) + 45;
    ASSERT_GT (longWidth, 250);

    struct Row { const char* what; int target; bool separator; juce::String text; int w, h; };
    // Width is the larger of a base and the text width plus 45, where the base is the target's
    // width or 100 without a target. Height is 5 for a separator and 24 otherwise; the standard
    // height of 17 passed in does not change it.
    const std::vector<Row> rows {
        { "no target, separator", 0, true, "", 100, 5 },
        { "no target, short item", 0, false, "Mute", 100, 24 },
        { "no target, long item", 0, false, longText, longWidth, 24 },
        { "target 250, separator", 250, true, "", 250, 5 },
        { "target 250, short item", 250, false, "Mute", 250, 24 },
        { "target 250, long item", 250, false, longText, longWidth, 24 },
    };

    juce::Component target;

    for (const auto& row : rows)
    {
        target.setSize (row.target, 30);
        // Fresh options each row, so a target from an earlier row never carries over.
        juce::PopupMenu::Options options;

        if (row.target > 0)
            options = options.withTargetComponent (&target);

        // Returns null, so menus are not parented into a component. As a side effect the call
        // records the options' target, which is why it must run before getIdealPopupMenuItemSize.
        EXPECT_EQ (laf->getParentComponentForMenuOptions (options), nullptr);
        laf->getIdealPopupMenuItemSize (row.text, row.separator, 17, w, h);
        EXPECT_EQ (w, row.w) << row.what;
        EXPECT_EQ (h, row.h) << row.what;
    }

    // A target deleted while its menu is open is never read: the menu falls back to 100.
    {
        // The target lives only in this scope, so it is destroyed while the look still refers to
        // it.
        juce::Component gone;
        gone.setSize (300, 30);
        laf->getParentComponentForMenuOptions (juce::PopupMenu::Options().withTargetComponent (&gone));
        EXPECT_EQ (laf->GetMenuTargetComponent(), &gone);
    }
    // Once the component is destroyed the recorded target reads back as null. That is why the
    // separator that follows falls back to the 100 base instead of reading the dead 300.
    EXPECT_EQ (laf->GetMenuTargetComponent(), nullptr);
    laf->getIdealPopupMenuItemSize ({}, true, 17, w, h);
    EXPECT_EQ (w, 100);
}

// A real menu over a real button: its items are at least as wide as the button.
TEST_F (LookFixture, ShownMenuIsAsWideAsItsButton)
{
    // A real menu draws with the default look, so laf has to be the default for the size rules to
    // apply.
    juce::LookAndFeel::setDefaultLookAndFeel (laf);
    juce::TextButton button ("Speaker");
    button.setBounds (100, 100, 260, 30);
    // The button is put on the desktop so the menu has an on-screen target to position against.
    button.addToDesktop (0);
    button.setVisible (true);

    juce::PopupMenu menu;
    menu.addItem (1, "Rulvan");
    menu.addItem (2, "Hollin");
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&button));

    juce::Component* window = nullptr;
    // The menu opens asynchronously, so messages are pumped until a showing desktop component
    // other than the button appears; that component is the menu window.
    ASSERT_TRUE (calyra::testing::PumpMessagesUntil ([&]
    {
        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
            if (auto* c = juce::Desktop::getInstance().getComponent (i); c != &button && c->isShowing())
                window = c;

        return window != nullptr;
    }));

    // At least 260 is the button's width, fed through the recorded target into the item widths.
    EXPECT_GE (window->getWidth(), 260);
    EXPECT_EQ (laf->GetMenuTargetComponent(), &button);
    // The SafePointer turns null when the menu window is deleted. This lets the test wait until
    // dismissal has fully finished before the button is destroyed.
    juce::Component::SafePointer<juce::Component> menuWindow (window);
    juce::PopupMenu::dismissAllActiveMenus();
    EXPECT_TRUE (calyra::testing::PumpMessagesUntil ([&] { return menuWindow == nullptr; }));
}

TEST_F (LookFixture, PopupItemsInEveryState)
{
    const juce::Rectangle<int> area (0, 0, 200, 24);
    // The same values as the first two rows of the colour table: the menu background and the
    // highlighted-item fill.
    const auto background = juce::Colour (0xff212121);
    const auto highlight = juce::Colour (0xff464646);
    const juce::Colour amber (0xffffba00), text (0xffe6e6e6), highlightedText (0xffeaeaea);

    // A shortcut text is passed on purpose, so the test can check it is never drawn.
    const auto draw = [&] (bool active, bool highlighted, bool ticked, bool subMenu, const juce::Colour* colour = nullptr)
    {
        Canvas canvas (200, 24, background);
        laf->drawPopupMenuItem (canvas.g, area, false, active, highlighted, ticked, subMenu, "Speaker", "Ctrl+S", nullptr, colour);
        return canvas.image;
    };

    // The text starts 21 pixels in (1 reduced, 20 removed); nothing is drawn left of it (no tick mark).
    const juce::Rectangle<int> textArea (21, 1, 100, 22), tickArea (1, 1, 19, 22);
    // A text colour passed in by the caller, used for rows that supply one.
    const juce::Colour given (0xff40c0ff);

    // A ticked item shows no tick mark; its text turns amber instead. Amber wins over both the
    // highlighted text colour and a given colour.
    const struct { const char* what; bool active, highlighted, ticked; const juce::Colour* colour; juce::Colour fill, ink; } rows[] = {
        { "normal", true, false, false, nullptr, background, text },
        { "given colour", true, false, false, &given, background, given },
        { "highlighted", true, true, false, nullptr, highlight, highlightedText },
        { "ticked", true, false, true, nullptr, background, amber },
        { "ticked and highlighted", true, true, true, nullptr, highlight, amber },
        { "ticked over a given colour", true, false, true, &given, background, amber },
    };

    for (const auto& row : rows)
    {
        const auto image = draw (row.active, row.highlighted, row.ticked, false, row.colour);
        // (5, 12) falls inside the tick column, where only the fill may appear.
        EXPECT_TRUE (calyra::testing::PixelNear (image, 5, 12, row.fill, 2)) << row.what;
        // Every one of the 19 × 22 = 418 pixels in the tick column must match the fill; any tick
        // mark would break the count.
        EXPECT_EQ (calyra::testing::CountPixelsNear (image, tickArea, row.fill, 2), tickArea.getWidth() * tickArea.getHeight()) << row.what;
        // The tolerance of 24 allows for anti-aliased glyph edges, where few pixels reach the
        // exact ink colour.
        EXPECT_TRUE (AnyPixelNear (image, textArea, row.ink, 24)) << row.what;
        // No shortcut text at the right end.
        EXPECT_EQ (calyra::testing::CountPixelsNear (image, { 150, 1, 49, 22 }, row.fill, 2), 49 * 22) << row.what;
    }

    // Inactive: text at 0.3 opacity, the highlight itself still full.
    const auto inactive = draw (false, true, false, false);
    // Being inactive dims only the text; the highlight fill stays at full strength.
    EXPECT_TRUE (calyra::testing::PixelNear (inactive, 5, 12, highlight, 2));
    EXPECT_FALSE (AnyPixelNear (inactive, textArea, highlightedText, 40));
    // Text at 0.3 opacity over the highlight is the highlight blended 30 % toward the text colour.
    EXPECT_TRUE (AnyPixelNear (inactive, textArea, highlight.interpolatedWith (highlightedText, 0.3f), 16));

    // Sub-menu: a filled triangle near the right edge, the text area not narrowed for it.
    const auto sub = draw (true, false, false, true);
    // The arrow sits in x 180 to 197. It is drawn over the full-width text area, not in space cut
    // out of it.
    EXPECT_TRUE (AnyPixelNear (sub, { 180, 8, 18, 8 }, text, 24));
    // The same strip without a sub-menu holds nothing close to the text colour, even at tolerance
    // 60.
    EXPECT_FALSE (AnyPixelNear (draw (true, false, false, false), { 180, 8, 18, 8 }, text, 60));

    // Separator: one line in the header colour, 5 pixels in from each side, at the middle.
    Canvas separator (200, 10, background);
    // Passing true for the separator flag ignores the text and state arguments; only the line is
    // drawn.
    laf->drawPopupMenuItem (separator.g, { 0, 0, 200, 10 }, true, true, false, false, false, {}, {}, nullptr, nullptr);
    const juce::Colour header (0xff4d4d4d);
    // 10 × 0.5 − 0.5 = 4.5 rounds to 4 (halves to even): the line is row 4.
    EXPECT_TRUE (calyra::testing::PixelNear (separator.image, 5, 4, header, 1));
    // The inset line spans x 5 to 194, because the right inset puts its last pixel at 200 − 5 − 1.
    EXPECT_TRUE (calyra::testing::PixelNear (separator.image, 194, 4, header, 1));
    // Pixels 4 and 195 are the first ones outside each inset.
    EXPECT_TRUE (calyra::testing::PixelNear (separator.image, 4, 4, background, 1));
    EXPECT_TRUE (calyra::testing::PixelNear (separator.image, 195, 4, background, 1));
    // Rows 3 and 5 staying background show the line is exactly one pixel thick.
    EXPECT_TRUE (calyra::testing::PixelNear (separator.image, 100, 3, background, 1));
    EXPECT_TRUE (calyra::testing::PixelNear (separator.image, 100, 5, background, 1));

    // Section header: dimmed text and a rule 2 pixels above the reduced area's bottom.
    Canvas section (200, 24, background);
    // Section headers are drawn separately from items, over the same 200 × 24 area.
    laf->drawPopupMenuSectionHeader (section.g, area, "VOICING");
    // The area reduced by 1 is (1, 1, 198, 22), so its bottom is 23 and the rule sits on row 23 −
    // 2 = 21. It spans x 1 to 198; column 199 lies outside the reduced area.
    EXPECT_TRUE (calyra::testing::PixelNear (section.image, 1, 21, header, 1));
    EXPECT_TRUE (calyra::testing::PixelNear (section.image, 198, 21, header, 1));
    EXPECT_TRUE (calyra::testing::PixelNear (section.image, 199, 21, background, 1));
    EXPECT_FALSE (AnyPixelNear (section.image, { 21, 1, 100, 18 }, text, 24)) << "alpha 0.7, never full";
    // Text at alpha 0.7 lands 70 % of the way from the background to the text colour.
    EXPECT_TRUE (AnyPixelNear (section.image, { 21, 1, 100, 18 }, background.interpolatedWith (text, 0.7f), 20));
}

TEST_F (LookFixture, TickShapeIsACircleInItsBox)
{
    // A 14-point tick fills a 14 × 14 box from the origin. The centre is inside but a point near
    // the corner is not, which a square would contain.
    const auto tick = laf->getTickShape (14.0f);
    EXPECT_EQ (tick.getBounds(), juce::Rectangle<float> (0.0f, 0.0f, 14.0f, 14.0f));
    EXPECT_TRUE (tick.contains (7.0f, 7.0f));
    EXPECT_FALSE (tick.contains (0.5f, 0.5f));
}

//==============================================================================
TEST_F (LookFixture, TooltipBelowRightOfThePointerAndKeptInside)
{
    const juce::Rectangle<int> screen (0, 0, 1920, 1080);
    // The tip is placed 15 pixels right of and 16 below the pointer: 500 + 15 = 515 and 400 + 16 =
    // 416.
    const auto shortTip = laf->getTooltipBounds ("Rulvan SN-L", { 500, 400 }, screen);
    EXPECT_EQ (shortTip.getPosition(), juce::Point<int> (515, 416));
    EXPECT_GT (shortTip.getWidth(), 50);
    EXPECT_GT (shortTip.getHeight(), 10);
    EXPECT_LT (shortTip.getHeight(), 40) << "one line";

    // Longer than 400 pixels: wrapped, so at most 450 wide and taller.
    const juce::String longText ("A tooltip long enough to need more than one line at thirteen points, balanced over its lines so that neither is much longer than the other one");
    // Text over 400 pixels is wrapped, so the tip grows taller instead of wider than 450.
    const auto longTip = laf->getTooltipBounds (longText, { 500, 400 }, screen);
    EXPECT_LE (longTip.getWidth(), 450);
    EXPECT_GT (longTip.getHeight(), shortTip.getHeight());

    // Near the bottom-right corner: pushed inside, not flipped to the other side of the pointer.
    const auto corner = laf->getTooltipBounds ("Rulvan SN-L", { 1910, 1075 }, screen);
    // Near the corner, the tip is clamped so its right and bottom edges meet the screen's.
    EXPECT_EQ (corner.getRight(), 1920);
    EXPECT_EQ (corner.getBottom(), 1080);
    // Same size as the unclamped tip, so clamping only moves it and never reflows the text.
    EXPECT_EQ (corner.withZeroOrigin(), shortTip.withZeroOrigin());

    // Drawn rounded on its background, no outline.
    Canvas canvas (shortTip.getWidth(), shortTip.getHeight());
    laf->drawTooltip (canvas.g, "Rulvan SN-L", shortTip.getWidth(), shortTip.getHeight());
    // The corner pixel stays partly transparent because of the rounding.
    EXPECT_LT (canvas.image.getPixelAt (0, 0).getAlpha(), 200);
    // Four pixels in at mid height is inside the rounded fill but clear of the text, and there is
    // no outline colour there.
    EXPECT_EQ (canvas.image.getPixelAt (4, shortTip.getHeight() / 2).getARGB(), 0xff323232u);
    EXPECT_TRUE (AnyPixelNear (canvas.image, canvas.image.getBounds(), juce::Colour (0xffb3b3b3), 24));
}

//==============================================================================
TEST_F (LookFixture, TabsAre318WideFrontTabDark)
{
    juce::TabbedComponent tabs (juce::TabbedButtonBar::TabsAtTop);
    tabs.setLookAndFeel (laf);
    // Passing true lets the tabbed component delete each content component, so the raw news are
    // owned.
    tabs.addTab ("SETTINGS", juce::Colour (0xff1b1b1b), new juce::Component(), true);
    tabs.addTab ("INFO", juce::Colour (0xff1b1b1b), new juce::Component(), true);
    tabs.setBounds (0, 0, 700, 200);

    auto& bar = tabs.getTabbedButtonBar();
    ASSERT_EQ (bar.getNumTabs(), 2);

    // The best width is 318 whatever the tab's name or the depth of 30 passed in.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ (laf->getTabButtonBestWidth (*bar.getTabButton (i), 30), 318);

    bar.setCurrentTabIndex (0);
    const auto image = calyra::testing::PaintComponent (bar);
    const auto front = bar.getTabButton (0)->getBounds(), other = bar.getTabButton (1)->getBounds();
    EXPECT_EQ (front.getWidth(), 318);
    // Sampled four pixels in from the left edge, on the tab fill and clear of the label: the front
    // tab takes the dark 1b fill, the other tab the lighter 32 grey.
    EXPECT_TRUE (calyra::testing::PixelNear (image, front.getX() + 4, front.getCentreY(), juce::Colour (0xff1b1b1b), 2));
    EXPECT_TRUE (calyra::testing::PixelNear (image, other.getX() + 4, other.getCentreY(), juce::Colour (0xff323232), 2));
    // The accent colour appears only on the front tab.
    EXPECT_TRUE (AnyPixelNear (image, front, juce::Colour (0xfff26522), 30));
    EXPECT_FALSE (AnyPixelNear (image, other, juce::Colour (0xfff26522), 30));
    // Detached before the tabs are destroyed at the end of the test.
    tabs.setLookAndFeel (nullptr);
}

//==============================================================================
TEST_F (LookFixture, TitleBarButtonsPlacedFromTheOuterEnd)
{
    // Only needed as the method's window argument; the flags of 0 give it no buttons of its own.
    juce::DocumentWindow window ("Calyra under test", juce::Colours::black, 0);
    juce::TextButton minimise, maximise, close;

    struct Row { const char* what; int y, h; bool onLeft; bool withClose; int closeX, maxX, minX, w, height; };
    // A button's height is h − y and its width is 1.2 times that: 30 → 36, and 25 → 30. On the
    // right, buttons are laid leftward from 300 − w: close, then maximise, then minimise, so 264,
    // 228, 192. On the left, close comes first at 0, then minimise, then maximise. Without close,
    // the next button takes its slot.
    const Row rows[] = {
        { "right, all three", 0, 30, false, true, 264, 228, 192, 36, 30 },
        { "left, all three", 0, 30, true, true, 0, 72, 36, 36, 30 },
        { "right, no close", 0, 30, false, false, -1, 264, 228, 36, 30 },
        { "left, no close", 0, 30, true, false, -1, 36, 0, 36, 30 },
        { "below the top", 5, 35, false, true, 264, 228, 192, 36, 30 },
        { "odd height", 0, 25, false, true, 270, 240, 210, 30, 25 },
    };

    for (const auto& row : rows)
    {
        // Resetting to an impossible rectangle means a button the method leaves unplaced fails the
        // checks, instead of passing with the previous row's bounds.
        for (auto* b : { &minimise, &maximise, &close })
            b->setBounds (-1, -1, 0, 0);

        // A null close button is how the window says it has none.
        laf->positionDocumentWindowButtons (window, 0, row.y, 300, row.h, &minimise, &maximise,
                                            row.withClose ? &close : nullptr, row.onLeft);

        if (row.withClose)
        {
            EXPECT_EQ (close.getBounds(), juce::Rectangle<int> (row.closeX, row.y, row.w, row.height)) << row.what;
        }

        EXPECT_EQ (maximise.getBounds(), juce::Rectangle<int> (row.maxX, row.y, row.w, row.height)) << row.what;
        EXPECT_EQ (minimise.getBounds(), juce::Rectangle<int> (row.minX, row.y, row.w, row.height)) << row.what;
    }
}

TEST_F (LookFixture, TitleBarButtonTypes)
{
    // The close button is the look's own painted button, named so it can be found later, with a
    // paint function installed.
    std::unique_ptr<juce::Button> close (laf->createDocumentWindowButton (juce::DocumentWindow::closeButton));
    auto* lambda = dynamic_cast<Corvane::Plexa::LambdaButton*> (close.get());
    ASSERT_NE (lambda, nullptr);
    EXPECT_EQ (lambda->getName(), "CloseButton");
    EXPECT_TRUE ((bool) lambda->PaintFunction);

    // Minimise and maximise stay plain text buttons named "m" and "M".
    for (const auto& [type, name] : { std::pair { (int) juce::DocumentWindow::minimiseButton, "m" },
                                      std::pair { (int) juce::DocumentWindow::maximiseButton, "M" } })
    {
        std::unique_ptr<juce::Button> button (laf->createDocumentWindowButton (type));
        ASSERT_NE (dynamic_cast<juce::TextButton*> (button.get()), nullptr) << name;
        EXPECT_EQ (button->getName(), name);
    }

    // The other button type values tried produce no button at all.
    for (int type : { 0, 3, 5, 8 })
        EXPECT_EQ (std::unique_ptr<juce::Button> (laf->createDocumentWindowButton (type)), nullptr) << type;
}

TEST_F (LookFixture, CloseButtonInvertsWhenHeld)
{
    std::unique_ptr<juce::Button> close (laf->createDocumentWindowButton (juce::DocumentWindow::closeButton));
    close->setBounds (0, 0, 36, 30);
    const juce::Colour dark (0xff323232), light (0xffb3b3b3);
    // The cross's 12 × 12 box is centred in the 36 × 30 button at (12, 9).
    const juce::Point<int> centre (18, 15);   // the cross's middle: (36 - 12) / 2 + 3, (30 - 12) / 2 + 3

    // Pressing inverts the button: the fill takes the light colour and the cross the dark one.
    // Disabled keeps the dark fill and draws the cross half-way between the two.
    const struct { const char* what; juce::Button::ButtonState state; bool enabled; juce::Colour fill, icon; } rows[] = {
        { "up", juce::Button::buttonNormal, true, dark, light },
        { "over", juce::Button::buttonOver, true, dark, light },
        { "down", juce::Button::buttonDown, true, light, dark },
        { "disabled", juce::Button::buttonNormal, false, dark, dark.interpolatedWith (light, 0.5f) },
    };

    for (const auto& row : rows)
    {
        // A fresh parent for each row, so the button's enablement is exactly the row's.
        juce::Component parent;
        parent.addAndMakeVisible (*close);
        parent.setEnabled (row.enabled);
        // The state is set directly, with no mouse events.
        close->setState (row.state);
        const auto image = calyra::testing::PaintComponent (*close);
        // (2, 2) lies clear of the cross, so it shows the button's fill.
        EXPECT_TRUE (calyra::testing::PixelNear (image, 2, 2, row.fill, 1)) << row.what;
        EXPECT_TRUE (calyra::testing::PixelNear (image, centre.x, centre.y, row.icon, 12)) << row.what;
        // The cross fits the 12 by 12 box at (12, 9): nothing of it outside.
        EXPECT_TRUE (calyra::testing::PixelNear (image, 10, 15, row.fill, 1)) << row.what;
        // y = 7 lies above the box's top edge at 9.
        EXPECT_TRUE (calyra::testing::PixelNear (image, 18, 7, row.fill, 1)) << row.what;
        // Removed before this iteration's parent is destroyed, so the button can join the next
        // parent.
        parent.removeChildComponent (close.get());
    }
}

// A document window with the look: the bar is grey with the name, the close button is ours.
TEST_F (LookFixture, DocumentWindowTitleBarAndBackground)
{
    // Only a close button, which the look creates.
    juce::DocumentWindow window ("Calyra under test", juce::Colour (0xff1b1b1b), juce::DocumentWindow::closeButton);
    window.setLookAndFeel (laf);
    // A non-native title bar is needed for the look to draw and lay out the bar at all.
    window.setUsingNativeTitleBar (false);
    window.setTitleBarHeight (30);
    window.setBounds (0, 0, 400, 200);

    // The title bar starts below the 1-pixel border, so its buttons are (30 - 1) × 1.2 = 34 wide.
    auto* close = window.getCloseButton();
    ASSERT_NE (close, nullptr);
    EXPECT_EQ (close->getName(), "CloseButton");
    // Inside a 1-pixel border on each side the bar is 398 wide, so close sits at 1 + 398 − 34 =
    // 365.
    EXPECT_EQ (close->getBounds(), juce::Rectangle<int> (1 + 398 - 34, 1, 34, 29));

    const auto image = calyra::testing::PaintComponent (window);
    // The title bar is grey at (20, 10), and its name is drawn in the text colour around the
    // middle.
    EXPECT_TRUE (calyra::testing::PixelNear (image, 20, 10, juce::Colour (0xff323232), 1));
    EXPECT_TRUE (AnyPixelNear (image, { 150, 0, 100, 30 }, juce::Colour (0xffb3b3b3), 30)) << "the name, centred";
    // Below the bar, the body shows the window's own 1b background.
    EXPECT_TRUE (calyra::testing::PixelNear (image, 200, 120, juce::Colour (0xff1b1b1b), 1));
    window.setLookAndFeel (nullptr);
}

//==============================================================================
// The main view installs the look and the layout factory; leaving, it takes the look down again.
TEST_F (LookFixture, MainViewInstallsTheLookAndTheFactory)
{
    namespace Calyra = Corvane::Products::Calyra;
    {
        // Constructing the view installs laf as the default look and a LayoutFactory as the custom
        // factory.
        Calyra::Views::MainView view;
        EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), laf);
        EXPECT_NE (dynamic_cast<Calyra::LookAndFeel::LayoutFactory*> (Corvane::PlexaLayout::Interface::GetCustomFactory()), nullptr);

        // A plain combo box anywhere now draws in the application's look.
        juce::ComboBox combo;
        // A combo with no look of its own resolves to the default, which is now laf.
        EXPECT_EQ (&combo.getLookAndFeel(), laf);
    }
    // Destroying the view removed laf as the default.
    EXPECT_NE (&juce::LookAndFeel::getDefaultLookAndFeel(), laf);
}

// The tooltip window polls the pointer for as long as it exists: it is made when the pointer moves
// over the view, stays while a tip shows, and goes once the pointer has been still for a while.
TEST_F (LookFixture, MainViewKeepsATooltipWindowOnlyWhileThePointerMovesOrATipShows)
{
    namespace Calyra = Corvane::Products::Calyra;
    using namespace calyra::testing;
    // A real desktop host gives the view a peer, so pointer moves arrive as genuine mouse events.
    DesktopHost host { 300, 200 };
    Calyra::Views::MainView view;
    view.setBounds (host.getLocalBounds());
    host.addAndMakeVisible (view);

    juce::TextButton tipped ("Tipped");
    tipped.setTooltip ("Rulvan SN-L");
    tipped.setBounds (200, 150, 80, 40);
    view.addAndMakeVisible (tipped);

    // No tooltip window exists until the pointer has moved.
    EXPECT_EQ (view.GetTooltipWindow(), nullptr) << "none before the pointer moves";

    MovePointerThroughPeer (host.Peer(), { 50, 50 });
    ASSERT_NE (view.GetTooltipWindow(), nullptr) << "made by the move";

    // Kept a while after the last event, then gone.
    PumpMessagesUntil ([] { return false; }, 500);
    EXPECT_NE (view.GetTooltipWindow(), nullptr) << "kept for a while after the last event";
    // Allows the rest time plus 5 s of slack for the window to be torn down.
    ASSERT_TRUE (PumpMessagesUntil ([&] { return view.GetTooltipWindow() == nullptr; },
                                    Calyra::Views::MainView::tooltipRestMs + 5000));

    // Over a button with a tip: the tip shows and the window stays beyond the rest time. Tips show
    // only in the foreground process, so the window takes the focus first. The focus and the real
    // pointer are the shared display's: another test's window may take either for a while, which
    // hides the tip or delays it, so a try that saw either go is made again.
    const juce::Point<float> overTip { 240, 170 };
    // In screen coordinates, to compare with the real pointer position.
    const auto tipPoint = host.Peer().localToGlobal (overTip).roundToInt();
    bool disturbed = false;
    // The flag latches: once the focus or the pointer is seen to leave, it stays set until the
    // next attempt resets it.
    const auto watch = [&]
    {
        disturbed = disturbed || ! juce::Process::isForegroundProcess() || juce::Desktop::getMousePosition() != tipPoint;
        return disturbed;
    };

    bool tried = false;

    // Up to five attempts; tried is set only by an attempt nobody disturbed.
    for (int attempt = 0; attempt < 5 && ! tried; ++attempt)
    {
        host.toFront (true);

        // Without the foreground the tip would never show, so this attempt is abandoned.
        if (! PumpMessagesUntil ([] { return juce::Process::isForegroundProcess(); }))
            continue;

        MovePointerThroughPeer (host.Peer(), overTip);
        ASSERT_NE (view.GetTooltipWindow(), nullptr);
        // Each attempt starts undisturbed.
        disturbed = false;
        // Stops on either a disturbance or the tip becoming visible.
        const auto visible = PumpMessagesUntil ([&]
        {
            auto* w = view.GetTooltipWindow();
            return watch() || (w != nullptr && w->isVisible());
        });

        if (disturbed)
            continue;

        ASSERT_TRUE (visible) << "the tip shows";
        const auto shown = juce::Time::getMillisecondCounter();
        // Waits until 500 ms past the rest time after the tip showed. The unsigned subtraction
        // stays correct if the millisecond counter wraps.
        PumpMessagesUntil ([&] { return watch() || juce::Time::getMillisecondCounter() - shown > (juce::uint32) Calyra::Views::MainView::tooltipRestMs + 500; },
                           Calyra::Views::MainView::tooltipRestMs + 2000);

        if (disturbed)
            continue;

        // Only an undisturbed attempt reaches the checks below, so a disturbance never reads as a
        // failure.
        tried = true;
        auto* window = view.GetTooltipWindow();
        ASSERT_NE (window, nullptr) << "kept while the tip shows";
        EXPECT_TRUE (window->isVisible());
    }

    // Skipped rather than failed, since only outside windows could have prevented every try.
    if (! tried)
        GTEST_SKIP() << "other windows took the focus or the pointer on every try";

    // Children are taken out before the locals are destroyed, so no parent keeps pointers to
    // children already gone.
    view.removeChildComponent (&tipped);
    host.removeChildComponent (&view);
}

//==============================================================================
// One sheet for a person to look at: combo boxes, sliders, popup items in every state, a tooltip,
// tabs and a title bar with its close button up and down.
TEST_F (LookFixture, Gallery)
{
    // Components without their own look draw with the default, so they all draw with laf.
    juce::LookAndFeel::setDefaultLookAndFeel (laf);
    juce::Image sheet (juce::Image::ARGB, 900, 640, true);
    juce::Graphics g (sheet);
    g.fillAll (juce::Colour (0xff1b1b1b));

    const auto caption = [&] (const juce::String& text, int x, int y)
    {
        g.setColour (juce::Colours::white);
        g.setFont (laf->GetRegularFont());
        g.drawText (text, x, y, 200, 14, juce::Justification::centredLeft);
    };
    // Each component is rendered to its own image and stamped onto the sheet at (x, y).
    const auto place = [&] (juce::Component& c, int x, int y)
    {
        g.drawImageAt (calyra::testing::PaintComponent (c), x, y);
    };
    // Disabled through a parent, as a disabled panel disables its widgets.
    const auto placeDisabled = [&] (juce::Component& c, int x, int y)
    {
        // The temporary parent disables the component only while it is drawn. Removing it
        // afterwards lets the same component be placed again.
        juce::Component parent;
        parent.setBounds (c.getLocalBounds());
        parent.addAndMakeVisible (c);
        parent.setEnabled (false);
        place (c, x, y);
        parent.removeChildComponent (&c);
    };

    // Combo boxes: enabled, disabled, in a property panel.
    caption ("Combo boxes: enabled, disabled, choice row", 10, 6);
    juce::ComboBox combo;
    combo.addItemList ({ "Rulvan", "Hollin" }, 1);
    combo.setSelectedId (1, juce::dontSendNotification);
    combo.setBounds (0, 0, 160, 28);
    place (combo, 10, 24);
    placeDisabled (combo, 180, 24);
    juce::Value side;
    juce::ChoicePropertyComponent choiceRow (side, "Speaker", { "Left", "Right" }, { 1, 2 });
    choiceRow.setBounds (0, 0, 260, 28);
    place (choiceRow, 350, 24);

    // Sliders: enabled and disabled, linear and rotary.
    caption ("Sliders: enabled, disabled, rotary", 10, 64);
    juce::Slider linear (juce::Slider::LinearHorizontal, juce::Slider::TextBoxRight);
    linear.setRange (0.0, 10.0);
    linear.setValue (6.5);
    linear.setBounds (0, 0, 240, 30);
    place (linear, 10, 82);
    placeDisabled (linear, 260, 82);
    juce::Slider rotary (juce::Slider::Rotary, juce::Slider::TextBoxBelow);
    rotary.setRange (0.0, 10.0);
    rotary.setValue (3.0);
    rotary.setBounds (0, 0, 90, 90);
    place (rotary, 520, 64);

    // Popup items: every state in a column, on the menu background.
    caption ("Popup menu items", 10, 160);
    // Rows are 24 pixels tall; the single separator is 5.
    juce::Image menuImage (juce::Image::ARGB, 220, 10 * 24 + 5, true);
    {
        juce::Graphics mg (menuImage);
        mg.fillAll (laf->findColour (juce::PopupMenu::backgroundColourId));
        int y = 0;
        laf->drawPopupMenuSectionHeader (mg, { 0, y, 220, 24 }, "SPEAKERS");
        y += 24;

        const struct { const char* text; bool active, highlighted, ticked, sub; } items[] = {
            { "Normal", true, false, false, false }, { "Highlighted", true, true, false, false },
            { "Ticked", true, false, true, false },  { "Ticked, highlighted", true, true, true, false },
            { "Inactive", false, false, false, false }, { "Inactive, highlighted", false, true, false, false },
            { "Sub-menu", true, false, false, true }, { "Sub-menu, highlighted", true, true, false, true },
        };

        for (const auto& item : items)
        {
            laf->drawPopupMenuItem (mg, { 0, y, 220, 24 }, false, item.active, item.highlighted, item.ticked, item.sub,
                                    item.text, {}, nullptr, nullptr);
            y += 24;

            // After the header and four items y is 24 × 5 = 120, so the separator falls between
            // the ticked and the inactive items.
            if (y == 24 * 5)
            {
                laf->drawPopupMenuItem (mg, { 0, y, 220, 5 }, true, true, false, false, false, {}, {}, nullptr, nullptr);
                y += 5;
            }
        }
    }
    g.drawImageAt (menuImage, 10, 178);

    // A tooltip.
    caption ("Tooltip", 260, 160);
    // Only the size is used, so the pointer position and the 1000 × 1000 screen just need to leave
    // the tip unclamped.
    const auto tipBounds = laf->getTooltipBounds ("Rulvan  SN-L", {}, { 0, 0, 1000, 1000 });
    juce::Image tip (juce::Image::ARGB, tipBounds.getWidth(), tipBounds.getHeight(), true);
    {
        juce::Graphics tg (tip);
        laf->drawTooltip (tg, "Rulvan  SN-L", tip.getWidth(), tip.getHeight());
    }
    g.drawImageAt (tip, 260, 178);

    // Tabs.
    caption ("Tabs", 260, 230);
    juce::TabbedComponent tabs (juce::TabbedButtonBar::TabsAtTop);
    tabs.addTab ("SETTINGS", juce::Colour (0xff1b1b1b), new juce::Component(), true);
    tabs.addTab ("INFO", juce::Colour (0xff1b1b1b), new juce::Component(), true);
    tabs.setBounds (0, 0, 636, 80);
    place (tabs, 260, 248);

    // Title bars: close button up and down.
    caption ("Title bar: close button up, down", 260, 350);
    juce::DocumentWindow window ("Calyra under test", juce::Colour (0xff1b1b1b), juce::DocumentWindow::closeButton);
    window.setUsingNativeTitleBar (false);
    window.setTitleBarHeight (30);
    window.setBounds (0, 0, 500, 80);
    place (window, 260, 368);
    ASSERT_NE (window.getCloseButton(), nullptr);
    // The same window drawn again with the close button pressed, to show its inverted colours.
    window.getCloseButton()->setState (juce::Button::buttonDown);
    place (window, 260, 468);

    calyra::testing::SavePng (Output(), "lookandfeel-gallery", sheet);
    // The file's existence is the only assertion; the image itself is for a person to review.
    EXPECT_TRUE (Output().getChildFile ("lookandfeel-gallery.png").existsAsFile());
}
