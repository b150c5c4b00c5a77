// The painters on bare toolkit widgets: defaults, reactions to property changes, colours per
// state, pixel probes on real renders, bad numbers, and a gallery per painter in the build folder.

#include "Calyra_ButtonPainters.h"
#include "Calyra_GlowPainter.h"
#include "Calyra_PanelPainters.h"

#include "PainterTestSupport.h"

namespace
{
using namespace calyra::testing;
namespace LookAndFeel = Corvane::Products::Calyra::LookAndFeel;

// Columns for the button galleries. The glow painter adds a column for disabled while toggled.
const std::vector<State> buttonStates { State::normal, State::over, State::down, State::toggled, State::disabled };
const std::vector<State> glowStates { State::normal, State::over, State::down, State::toggled, State::disabled, State::disabledToggled };

// Returns the names in the tree's own order, so a comparison against a list checks both which
// defaults are declared and where they land.
juce::StringArray PropertyNames (const juce::ValueTree& node)
{
    juce::StringArray names;

    for (int i = 0; i < node.getNumProperties(); ++i)
        names.add (node.getPropertyName (i).toString());

    return names;
}

/** Counts what reaches the modifier's own listener callback. */
template <typename Painter>
struct Counting : public Painter
{
    using Painter::Painter;
    // Counts each property change delivered to this modifier's listener, then forwards it. A count
    // of 0 after construction shows that declaring defaults did not notify the modifier itself.
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override
    {
        ++notified;
        Painter::valueTreePropertyChanged (tree, property);
    }
    int notified = 0;
};

/** Counts the repaints the button asks for: the framework hands every repaint of a component
    with a cached image to that image first. */
struct RepaintCounter : public juce::CachedComponentImage
{
    // Holds a reference to a count owned by CountedButton. Every invalidation call, whole or
    // partial, adds one. paint draws nothing, so renders must go through paintButton directly.
    explicit RepaintCounter (int& countToUse) : count (countToUse) {}
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override                     { ++count; return false; }
    bool invalidate (const juce::Rectangle<int>&) override   { ++count; return false; }
    void releaseResources() override {}
    int& count;
};

/** A visible button whose repaint requests are counted. */
struct CountedButton
{
    // The button is made visible because JUCE drops repaint requests from a hidden component
    // before they reach the cached image. The component takes ownership of the RepaintCounter.
    CountedButton()
    {
        button.setSize (100, 40);
        button.setVisible (true);
        button.setCachedComponentImage (new RepaintCounter (repaints));
    }

    /** True when the button asked for a repaint since the last call. */
    bool Repainted()
    {
        // Resetting here means each check sees only the requests made since the previous check.
        const auto asked = repaints > 0;
        repaints = 0;
        return asked;
    }

    /** The button as painted now (its own painting, not the counter's). */
    juce::Image Paint()
    {
        // Calls paintButton directly, because paintEntireComponent would go through the cached
        // image, and RepaintCounter paints nothing.
        juce::Image image (juce::Image::ARGB, button.getWidth(), button.getHeight(), true);
        juce::Graphics g (image);
        button.paintButton (g, false, false);
        return image;
    }

    // Declared before the button, so it is destroyed after it. The RepaintCounter owned by the
    // button keeps a reference to this count until then.
    int repaints = 0;
    Toolkit::LambdaButton button;
};
} // namespace

TEST (GlowPainter, DefaultsInOrderWithoutSelfNotificationAndKeepsLayoutValues)
{
    FixtureResources resources;
    juce::ValueTree node ("LambdaButtonGlowPainter");
    node.setProperty ("Text", "Play", nullptr);
    // Wrapped in Counting so notified reveals any change the modifier made to its own node during
    // construction.
    Counting<LookAndFeel::LambdaButtonGlowPainterModifier> painter (node, &resources);

    EXPECT_EQ (painter.notified, 0);
    // A property set before construction keeps its place and its value. The defaults are appended
    // after it in their declaration order.
    EXPECT_EQ (PropertyNames (node), juce::StringArray ({ "Text", "CornerRadius", "BackgroundOffColor1", "BackgroundOffColor2",
                                                          "BackgroundOnColor1", "BackgroundOnColor2", "TextFont", "TextOffColor",
                                                          "TextOnColor", "TextFontSize", "TextOffsetX", "TextOffsetY", "SVGPath",
                                                          "SVGWidth", "SVGHeight", "DrawSideGlow", "DrawBackground", "DrawBorder",
                                                          "DrawShadow" }));
    EXPECT_EQ (node["Text"].toString(), "Play");

    // On a fresh node "Text" is declared among the defaults and lands at index 6, right after
    // TextFont. In the list above it stays at index 0 instead.
    juce::ValueTree fresh ("LambdaButtonGlowPainter");
    LookAndFeel::LambdaButtonGlowPainterModifier defaults (fresh, &resources);
    // ASSERT stops the test here, so the index checks below never read past the properties that
    // exist.
    ASSERT_EQ (fresh.getNumProperties(), 19);
    EXPECT_EQ (fresh.getPropertyName (0).toString(), "CornerRadius");
    EXPECT_EQ (fresh.getPropertyName (6).toString(), "Text");
    EXPECT_EQ (fresh["BackgroundOffColor1"].toString(), "ff2a2b2c");
    EXPECT_EQ (fresh["TextOnColor"].toString(), "ffff822a");
    EXPECT_EQ ((int) fresh["TextFontSize"], 20);
    EXPECT_TRUE ((bool) fresh["DrawSideGlow"]);
    EXPECT_FALSE ((bool) fresh["DrawShadow"]);
}

TEST (GlowPainter, ColoursPerStateOnRealRenders)
{
    FixtureResources resources;
    juce::ValueTree node ("LambdaButtonGlowPainter");
    node.setProperty ("Text", "", nullptr);   // background probes only
    LookAndFeel::LambdaButtonGlowPainterModifier painter (node, &resources);
    Toolkit::LambdaButton button;
    button.setSize (100, 40);
    painter.SetWidget (&button);

    // Each case gives the gradient colour near the top (y 5), the colour near the bottom of the
    // content (y 36), and whether the side glow is lit. Pressed and toggled share the darker
    // gradient and the glow.
    struct Case { State state; juce::Colour top, bottom; bool sideGlow; };
    const Case cases[] = {
        { State::normal, juce::Colour (0xff2a2b2c), juce::Colour (0xff252627), false },
        { State::toggled, juce::Colour (0xff212223), juce::Colour (0xff1e1f20), true },
        { State::down, juce::Colour (0xff212223), juce::Colour (0xff1e1f20), true },
    };

    for (const auto& c : cases)
    {
        SetState (button, c.state);
        const auto image = PaintAt (button);
        EXPECT_TRUE (PixelNear (image, 50, 5, c.top, 3)) << StateName (c.state);
        EXPECT_TRUE (PixelNear (image, 50, 36, c.bottom, 3)) << StateName (c.state);
        // y 38 lies just below the content area (2 + 36), where the dark outline is drawn.
        EXPECT_TRUE (PixelNear (image, 50, 38, juce::Colours::black, 20)) << "outline " << StateName (c.state);
        // The side glow column at x 2 is orange half-way down while active.
        EXPECT_EQ (image.getPixelAt (2, 20).getRed() > 100, c.sideGlow) << StateName (c.state);
    }

    // Disabled: the background drawn with alpha 102, so the transparent image stays faint.
    SetState (button, State::disabled);
    // An alpha of 102 is 0.4 of 255. The probe sits at mid-height, inside the background.
    EXPECT_NEAR (PaintAt (button).getPixelAt (50, 20).getAlpha(), 102, 3);
}

TEST (GlowPainter, CaptionGlowsAtScaleTwoAndTinyButtonsPaintSafely)
{
    FixtureResources resources;
    juce::ValueTree node ("LambdaButtonGlowPainter");
    node.setProperty ("Text", "WWWW", nullptr);
    // Background, border and side glow are all switched off, so every painted pixel comes from the
    // caption.
    node.setProperty ("DrawBackground", false, nullptr);
    node.setProperty ("DrawBorder", false, nullptr);
    node.setProperty ("DrawSideGlow", false, nullptr);
    LookAndFeel::LambdaButtonGlowPainterModifier painter (node, &resources);
    Toolkit::LambdaButton button;
    button.setSize (100, 30);
    painter.SetWidget (&button);

    // Off, the caption is near the grey 727272. On, it is near the orange ffff822a, which is the
    // TextOnColor default.
    const auto off = PaintAt (button, 2.0f);
    EXPECT_GT (CountPixelsNear (off, off.getBounds(), juce::Colour (0xff727272), 30), 20);

    button.setToggleState (true, juce::dontSendNotification);
    const auto on = PaintAt (button, 2.0f);
    EXPECT_GT (CountPixelsNear (on, on.getBounds(), juce::Colour (0xffff822a), 40), 20);

    // The glow spreads the caption: more pixels are touched than without it.
    auto touched = [] (const juce::Image& image)
    {
        int n = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                n += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
        return n;
    };
    EXPECT_GT (touched (on), touched (off));

    // A button too small for the content area, and a short one with a shadow, paint without an image.
    for (auto size : { juce::Point<int> (3, 3), juce::Point<int> (40, 8), juce::Point<int> (0, 0) })
    {
        // The shadow is on only for the 8-high size, which reproduces the "short with shadow"
        // geometry row.
        node.setProperty ("DrawShadow", size.y == 8, nullptr);
        button.setSize (size.x, size.y);
        for (auto state : glowStates)
        {
            SetState (button, state);
            PaintAt (button);
            PaintAt (button, 2.0f);
        }
    }
}

TEST (GlowPainter, RepaintsForCaptionChangesNotForColours)
{
    FixtureResources resources;
    CountedButton w;
    juce::ValueTree node ("LambdaButtonGlowPainter");
    LookAndFeel::LambdaButtonGlowPainterModifier painter (node, &resources);
    painter.SetWidget (&w.button);
    // Installing the painter on the widget asks for one repaint, and checking here clears that
    // request.
    EXPECT_TRUE (w.Repainted()) << "installing repaints";

    // A colour change asks for no repaint. The paint below still shows red, so the colour is read
    // when painting.
    node.setProperty ("BackgroundOffColor1", "ffff0000", nullptr);
    EXPECT_FALSE (w.Repainted());
    EXPECT_TRUE (PixelNear (w.Paint(), 50, 4, juce::Colours::red, 20)) << "shown at the next repaint (top of the gradient)";

    // Each of these properties asks for a repaint. The value "1" is arbitrary, and Repainted()
    // clears the count between properties.
    for (auto* property : { "Text", "TextFontSize", "DrawShadow", "SVGPath", "TextFont" })
    {
        node.setProperty (property, "1", nullptr);
        EXPECT_TRUE (w.Repainted()) << property;
    }
}

// Every numeric property is set to 1e308, and TextOffsetY to "nan". Going by the readers above,
// these become ±100000 or 0. The test passes if every state paints.
TEST (GlowPainter, BadNumbersFromTheDocumentPaintSafely)
{
    FixtureResources resources;
    juce::ValueTree node ("LambdaButtonGlowPainter");
    for (auto* name : { "CornerRadius", "TextFontSize", "TextOffsetX", "TextOffsetY", "SVGWidth", "SVGHeight" })
        node.setProperty (name, "1e308", nullptr);
    node.setProperty ("TextOffsetY", "nan", nullptr);
    node.setProperty ("SVGPath", "Icons/Plus.svg", nullptr);
    LookAndFeel::LambdaButtonGlowPainterModifier painter (node, &resources);
    Toolkit::LambdaButton button;
    button.setSize (100, 40);
    painter.SetWidget (&button);

    for (auto state : glowStates)
    {
        SetState (button, state);
        PaintAt (button);
    }
}

TEST (GlowPainter, Gallery)
{
    FixtureResources resources;
    struct Row { const char* name; std::function<void (juce::ValueTree&)> set; int edges; };
    const std::vector<Row> rows {
        { "defaults", [] (auto&) {}, 0 },
        { "icon", [] (auto& n) { n.setProperty ("Text", "", nullptr); n.setProperty ("SVGPath", "Icons/Plus.svg", nullptr);
                                 n.setProperty ("SVGWidth", 16, nullptr); n.setProperty ("SVGHeight", 16, nullptr); }, 0 },
        { "connected", [] (auto&) {}, juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight },
        { "shadow", [] (auto& n) { n.setProperty ("DrawShadow", true, nullptr); }, 0 },
    };

    // The array keeps each modifier alive beyond the prepare call that creates it, because
    // SaveGallery paints the button only after prepare returns.
    juce::OwnedArray<LookAndFeel::LambdaButtonGlowPainterModifier> painters;
    juce::StringArray names;
    for (const auto& r : rows)
        names.add (r.name);

    // prepare runs once per cell, so each state column gets a fresh node and modifier built from
    // the row's settings and edges.
    SaveGallery ("GlowPainter", names, [&] (int row, juce::Button& b)
    {
        juce::ValueTree node ("LambdaButtonGlowPainter");
        rows[(size_t) row].set (node);
        b.setConnectedEdges (rows[(size_t) row].edges);
        painters.add (new LookAndFeel::LambdaButtonGlowPainterModifier (node, &resources))->SetWidget (&b);
    }, { 100, 40 }, glowStates);
}

TEST (TextPainter, ColoursChevronAndTheNextRepaint)
{
    FixtureResources resources;
    juce::ValueTree node ("LambdaButtonTextPainter");
    node.setProperty ("Text", "", nullptr);
    node.setProperty ("BackgroundOnColor", "ff0000ff", nullptr);
    node.setProperty ("ArrowX", 100, nullptr);
    node.setProperty ("ArrowY", 12, nullptr);
    node.setProperty ("ArrowWidth", 8, nullptr);
    node.setProperty ("ArrowHeight", 5, nullptr);
    Counting<LookAndFeel::LambdaButtonTextPainterModifier> painter (node, &resources);
    // The five properties set above plus the declared defaults make 19. notified stays 0 because
    // declaring them did not notify the modifier.
    EXPECT_EQ (node.getNumProperties(), 19);
    EXPECT_EQ (painter.notified, 0);

    Toolkit::LambdaButton button;
    button.setSize (120, 30);
    painter.SetWidget (&button);

    // Background: off colour normally, on colour pressed or toggled; corners cut by the radius 8.
    EXPECT_TRUE (PixelNear (PaintAt (button), 60, 15, juce::Colour (0xff808080), 2));
    // The corner pixel stays transparent because the radius 8 cuts it away.
    EXPECT_EQ (PaintAt (button).getPixelAt (0, 0).getAlpha(), 0);

    // The chevron tip (104, 17) is the off colour at alpha 230, toggled the on colour; pressed keeps off.
    struct Case { State state; juce::Colour background; juce::Colour chevron; };
    const Case cases[] = {
        { State::normal, juce::Colour (0xff808080), juce::Colour (0xff727272) },
        { State::down, juce::Colour (0xff0000ff), juce::Colour (0xff727272) },
        { State::toggled, juce::Colour (0xff0000ff), juce::Colour (0xffff822a) },
    };

    for (const auto& c : cases)
    {
        SetState (button, c.state);
        // Painted on opaque black, so the background and chevron colours are compared without
        // transparency.
        const auto image = PaintAt (button, 1.0f, juce::Colours::black);
        EXPECT_TRUE (PixelNear (image, 30, 15, c.background, 2)) << StateName (c.state);
        // The chevron is drawn at alpha 230, so the expected colour is the background blended
        // 230/255 of the way toward the chevron colour. The probe sits one row above the tip at
        // (104, 17), and the tolerance of 40 allows for antialiasing.
        EXPECT_TRUE (PixelNear (image, 104, 16, c.background.interpolatedWith (c.chevron, 230.0f / 255.0f), 40)) << StateName (c.state);
    }

    // Disabled: background unchanged.
    SetState (button, State::disabled);
    EXPECT_TRUE (PixelNear (PaintAt (button), 30, 15, juce::Colour (0xff808080), 2));
}

TEST (TextPainter, IconAndTextChanges)
{
    FixtureResources resources;
    CountedButton w;
    w.button.setSize (120, 30);
    juce::ValueTree node ("LambdaButtonTextPainter");
    node.setProperty ("DrawBackground", false, nullptr);
    node.setProperty ("Text", "", nullptr);
    node.setProperty ("SVGPath", "Icons/Plus.svg", nullptr);
    node.setProperty ("SVGOffColor", "ff00ff00", nullptr);
    LookAndFeel::LambdaButtonTextPainterModifier painter (node, &resources);
    painter.SetWidget (&w.button);

    // The icon box (65, 10, 10, 10): the plus's centre is green, the box's corner empty.
    auto image = w.Paint();
    // (70, 15) is the centre of the icon box (65, 10, 10, 10), where the plus's arms cross. (66,
    // 11) lies in the box's corner, between the arms.
    EXPECT_TRUE (PixelNear (image, 70, 15, juce::Colour (0xff00ff00), 10));
    EXPECT_EQ (image.getPixelAt (66, 11).getAlpha(), 0);
    // With the text empty, no caption-grey pixels appear in the left 60 columns.
    EXPECT_EQ (CountPixelsNear (image, { 0, 0, 60, 30 }, juce::Colour (0xff727272), 40), 0);

    // "Text" asks for no repaint; the next repaint shows it.
    w.Repainted();
    node.setProperty ("Text", "Caption", nullptr);
    // Unlike the glow painter, this one asks for no repaint when "Text" changes.
    EXPECT_FALSE (w.Repainted());
    image = w.Paint();
    EXPECT_GT (CountPixelsNear (image, { 0, 0, 60, 30 }, juce::Colour (0xff727272), 40), 5);
}

TEST (SvgPainter, IconsColoursAndReloads)
{
    FixtureResources resources;
    juce::ValueTree node ("LambdaButtonSVGPainter");
    Counting<LookAndFeel::LambdaButtonSvgModifier> painter (node, &resources);
    // Exactly these five properties are declared, in this order.
    EXPECT_EQ (PropertyNames (node), juce::StringArray ({ "SVGPath", "SVGOffColor", "SVGOnColor", "SVGWidth", "SVGHeight" }));
    EXPECT_EQ (painter.notified, 0);

    Toolkit::LambdaButton button;
    button.setSize (31, 31);
    painter.SetWidget (&button);

    // Samples the centre of a fresh render, where the plus's arms cross.
    auto centre = [&] { return PaintAt (button).getPixelAt (15, 15); };
    EXPECT_EQ (centre().getAlpha(), 0);   // no icon by default

    // A new path shows at once: the callable is replaced with the new icon.
    node.setProperty ("SVGPath", "Icons/Plus.svg", nullptr);
    node.setProperty ("SVGOffColor", "ff00ff00", nullptr);
    EXPECT_TRUE (PixelNear (PaintAt (button), 15, 15, juce::Colour (0xff00ff00), 10));
    EXPECT_EQ (PaintAt (button).getPixelAt (10, 10).getAlpha(), 0);   // box (10, 10, 10, 10): plus arms only

    button.setToggleState (true, juce::dontSendNotification);
    // Toggled, the plus at the centre is drawn white.
    EXPECT_TRUE (PixelNear (PaintAt (button), 15, 15, juce::Colours::white, 10));

    button.setEnabled (false);
    // Disabled, the arm at (15, 11) is drawn at about half alpha, 128.
    EXPECT_NEAR (PaintAt (button).getPixelAt (15, 11).getAlpha(), 128, 3);   // one arm of the plus
    button.setEnabled (true);

    // Only black takes the icon colour.
    node.setProperty ("SVGPath", "Icons/Square.svg", nullptr);
    EXPECT_TRUE (PixelNear (PaintAt (button), 15, 15, juce::Colour (0xff00ff00), 10));

    // Colour "0" and six-digit colours paint nothing.
    node.setProperty ("SVGPath", "Icons/Plus.svg", nullptr);
    // "0" reads as the default colour and "ffffff" reads with alpha 0, so neither leaves a visible
    // pixel.
    for (auto* colour : { "0", "ffffff" })
    {
        node.setProperty ("SVGOnColor", colour, nullptr);
        EXPECT_EQ (centre().getAlpha(), 0) << colour;
    }

    // A PNG, a missing entry and a path outside the folder give no icon.
    node.setProperty ("SVGOnColor", "ffffffff", nullptr);
    for (auto* path : { "Icons/Black.png", "Icons/Missing.svg", "../painters/Icons/Plus.svg" })
    {
        node.setProperty ("SVGPath", path, nullptr);
        EXPECT_EQ (centre().getAlpha(), 0) << path;
    }
}

TEST (NextBackPainter, OutlineCaptionChevronAndPointer)
{
    FixtureResources resources;
    // The host gives the button a real peer, so pointer moves sent through it change isMouseOver.
    DesktopHost host { 200, 80 };
    Toolkit::LambdaButton button;
    button.setBounds (0, 0, 120, 50);
    host.addAndMakeVisible (button);

    juce::ValueTree node ("LambdaButtonNextBack");
    node.setProperty ("Text", "", nullptr);
    LookAndFeel::LambdaButtonNextBackModifier painter (node, &resources);
    // DeclareDefaults stores the literal name as the value of the font property, as the "Font"
    // check shows.
    LookAndFeel::LambdaButtonNextBackModifier::DeclareDefaults (painter);
    EXPECT_EQ (node["Font"].toString(), "Font");
    painter.SetWidget (&button);

    const juce::Colour grey (0xffb1b1b1), dark (0xff464646);
    // Moves the pointer to (190, 70), outside the button's 120x50 bounds, and pumps messages until
    // the button sees the pointer outside it.
    MovePointerThroughPeer (host.Peer(), { 190, 70 });
    ASSERT_TRUE (PumpMessagesUntil ([&] { return ! button.isMouseOver (false); }));

    auto image = PaintAt (button);
    // y 2 is the top of the outline rectangle (2, 2, 116, 42) from the geometry checks. (34, 30)
    // is next to the right chevron tip at (35, 30), which NextBackChevron gives for origin (15,
    // 20).
    EXPECT_TRUE (PixelNear (image, 60, 2, grey, 30)) << "outline top at y 2";
    EXPECT_EQ (image.getPixelAt (60, 25).getAlpha(), 0) << "no veil without the pointer";
    EXPECT_TRUE (PixelNear (image, 34, 30, grey, 60)) << "right chevron tip near (35, 30)";

    // The real pointer over the button lights the veil.
    MovePointerThroughPeer (host.Peer(), { 60, 25 });
    ASSERT_TRUE (PumpMessagesUntil ([&] { return button.isMouseOver (false); }));
    image = PaintAt (button);
    // The veil's alpha of 51 is 0.2 of 255.
    EXPECT_NEAR (image.getPixelAt (60, 25).getAlpha(), 51, 3);

    // Disabled: dark outline, never a veil.
    button.setEnabled (false);
    image = PaintAt (button);
    EXPECT_EQ (image.getPixelAt (60, 25).getAlpha(), 0);
    EXPECT_TRUE (PixelNear (image, 60, 2, dark, 30));
    button.setEnabled (true);

    // Pressing or toggling changes nothing.
    const auto over = PaintAt (button);
    button.setToggleState (true, juce::dontSendNotification);
    button.setState (juce::Button::buttonDown);
    const auto pressed = PaintAt (button);
    // If pressing or toggling changed any grey pixel, the counts of exact-grey pixels would
    // differ.
    EXPECT_EQ (CountPixelsNear (pressed, pressed.getBounds(), grey, 0), CountPixelsNear (over, over.getBounds(), grey, 0));

    // Left arrow: the tip at (15, 30).
    node.setProperty ("LeftArrow", true, nullptr);
    // The pointer is moved away again, so the veil does not cover the arrow probes below.
    button.setToggleState (false, juce::dontSendNotification);
    MovePointerThroughPeer (host.Peer(), { 190, 70 });
    ASSERT_TRUE (PumpMessagesUntil ([&] { return ! button.isMouseOver (false); }));
    image = PaintAt (button);
    EXPECT_TRUE (PixelNear (image, 16, 30, grey, 60));
    // The right tip's position is empty once the arrow points left.
    EXPECT_EQ (image.getPixelAt (34, 30).getAlpha(), 0);
}

TEST (PanelPainters, PlainPanelDefaultsAndBorders)
{
    FixtureResources resources;
    juce::ValueTree node ("LambdaComponentPainter");
    LookAndFeel::LambdaComponentStraightColorModifier painter (node, &resources);
    EXPECT_EQ (PropertyNames (node), juce::StringArray ({ "BackgroundColor", "BorderColor", "BorderThickness", "CornerRadius",
                                                          "RoundedOnTop", "RoundedOnBottom" }));
    // RoundedOnTop is stored as an int, not a bool.
    EXPECT_TRUE (node["RoundedOnTop"].isInt());

    Toolkit::LambdaComponent panel;
    panel.setSize (200, 100);
    painter.SetWidget (&panel);

    auto image = PaintAt (panel);
    // Both corners are filled: the default radius is 0, so the fill reaches every edge.
    EXPECT_TRUE (PixelNear (image, 0, 0, juce::Colour (0xff555555), 0));
    EXPECT_TRUE (PixelNear (image, 199, 99, juce::Colour (0xff555555), 0));

    node.setProperty ("CornerRadius", 8, nullptr);
    node.setProperty ("BorderThickness", 2, nullptr);
    node.setProperty ("BorderColor", "ffffffff", nullptr);
    image = PaintAt (panel);
    // y 1 lies on the border stroke, which sits at half the thickness. The centre keeps the fill
    // colour.
    EXPECT_TRUE (PixelNear (image, 100, 1, juce::Colours::white, 8)) << "border band";
    EXPECT_TRUE (PixelNear (image, 100, 50, juce::Colour (0xff555555), 0));
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0) << "rounded corner";

    // Square bottom corners: the bottom-left pixel inside the border is filled.
    node.setProperty ("RoundedOnBottom", 0, nullptr);
    image = PaintAt (panel);
    EXPECT_TRUE (PixelNear (image, 1, 98, juce::Colours::white, 8));
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);

    // Colour "0" paints nothing.
    node.setProperty ("BackgroundColor", "0", nullptr);
    // The border is also set to 0, so the probe at the centre sees only the background colour "0".
    node.setProperty ("BorderThickness", 0, nullptr);
    image = PaintAt (panel);
    EXPECT_EQ (image.getPixelAt (100, 50).getAlpha(), 0);
}

TEST (PanelPainters, UnregisteredPainters)
{
    FixtureResources resources;
    Toolkit::LambdaButton button;
    button.setSize (100, 100);

    juce::ValueTree pad ("Pad");
    pad.setProperty ("BackgroundColor", "ff303030", nullptr);
    pad.setProperty ("BorderColor", "ff00ff00", nullptr);
    pad.setProperty ("BorderOnColor", "0", nullptr);
    pad.setProperty ("CornerRadius", 4, nullptr);
    LookAndFeel::LambdaButtonPadPainterModifier padPainter (pad, &resources);
    padPainter.SetWidget (&button);
    auto image = PaintAt (button, 1.0f, juce::Colours::black);
    EXPECT_TRUE (PixelNear (image, 50, 50, juce::Colour (0xff303030), 2));
    // The tolerance of 90 allows for the antialiased outline stroke at y 2.
    EXPECT_TRUE (PixelNear (image, 50, 2, juce::Colour (0xff00ff00), 90)) << "one outline in the border colour";
    EXPECT_GT (image.getPixelAt (50, 95).getRed(), -1);   // the shadow strip paints (no crash at the bottom)

    juce::ValueTree bordered ("Bordered");
    bordered.setProperty ("BorderColor", "ff0000ff", nullptr);
    bordered.setProperty ("BorderOnColor", "ffff0000", nullptr);
    bordered.setProperty ("BorderThickness", 4, nullptr);
    bordered.setProperty ("Text", "OFF", nullptr);
    bordered.setProperty ("TextOn", "ON", nullptr);
    bordered.setProperty ("FontSize", 20, nullptr);
    LookAndFeel::LambdaButtonBorderedModifier borderedPainter (bordered, &resources);
    borderedPainter.SetWidget (&button);
    // y 1 lies on the 4-thick border, which is blue when off and red when toggled. The toggled
    // caption "ON" is also drawn in the on colour.
    EXPECT_TRUE (PixelNear (PaintAt (button), 50, 1, juce::Colour (0xff0000ff), 10));
    button.setToggleState (true, juce::dontSendNotification);
    image = PaintAt (button);
    EXPECT_TRUE (PixelNear (image, 50, 1, juce::Colour (0xffff0000), 10));
    EXPECT_GT (CountPixelsNear (image, { 20, 20, 60, 60 }, juce::Colour (0xffff0000), 30), 5) << "caption in the on colour";

    juce::ValueTree effect ("Effect");
    effect.setProperty ("BackgroundColor", "ff808080", nullptr);
    effect.setProperty ("Disabled", true, nullptr);
    LookAndFeel::LambdaButtonEffectPainterModifier effectPainter (effect, &resources);
    effectPainter.SetWidget (&button);
    image = PaintAt (button, 1.0f, juce::Colours::black);
    // With "Disabled" set, the background is still painted at full alpha.
    EXPECT_TRUE (PixelNear (image, 50, 50, juce::Colour (0xff808080), 2));
    EXPECT_NEAR (PaintAt (button).getPixelAt (50, 50).getAlpha(), 255, 1);
}

TEST (ButtonPainters, Galleries)
{
    FixtureResources resources;
    // Owns every modifier built by the galleries, so each one outlives the painting of its cell.
    std::vector<std::unique_ptr<Layout::Modifiers::Base>> painters;
    using Set = std::function<void (juce::ValueTree&)>;

    auto gallery = [&] (const juce::String& name, const juce::String& type, juce::Point<int> size,
                        std::vector<std::pair<const char*, Set>> rows, int connectedRow)
    {
        juce::StringArray names;
        for (const auto& r : rows)
            names.add (r.first);

        SaveGallery (name, names, [&] (int row, juce::Button& b)
        {
            juce::ValueTree node (type);
            rows[(size_t) row].second (node);
            // Only the row at connectedRow is joined on both sides. Passing -1 means no row is
            // joined.
            b.setConnectedEdges (row == connectedRow ? juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight : 0);
            std::unique_ptr<Layout::Modifiers::Base> painter;

            if (type == "LambdaButtonTextPainter")
                painter = std::make_unique<LookAndFeel::LambdaButtonTextPainterModifier> (node, &resources);
            else if (type == "LambdaButtonSVGPainter")
                painter = std::make_unique<LookAndFeel::LambdaButtonSvgModifier> (node, &resources);
            else
            {
                painter = std::make_unique<LookAndFeel::LambdaButtonNextBackModifier> (node, &resources);
                LookAndFeel::LambdaButtonNextBackModifier::DeclareDefaults (*painter);
                // After DeclareDefaults, FontSize holds its own name as a value. That value reads
                // as 0, so it is replaced with 16 while any real size is kept.
                node.setProperty ("FontSize", node["FontSize"].toString() == "FontSize" ? "16" : node["FontSize"].toString(), nullptr);
            }

            painter->SetWidget (&b);
            painters.push_back (std::move (painter));
        }, size, buttonStates);
    };

    // Row 3 ("connected") is the one drawn joined on both sides.
    gallery ("TextPainter", "LambdaButtonTextPainter", { 120, 30 },
             { { "defaults", [] (auto&) {} },
               { "icon", [] (auto& n) { n.setProperty ("SVGPath", "Icons/Plus.svg", nullptr); n.setProperty ("Text", "", nullptr); } },
               { "chevron", [] (auto& n) { n.setProperty ("ArrowX", 100, nullptr); n.setProperty ("ArrowY", 12, nullptr);
                                           n.setProperty ("ArrowWidth", 8, nullptr); n.setProperty ("ArrowHeight", 5, nullptr);
                                           n.setProperty ("TextFontSize", 14, nullptr); } },
               { "connected", [] (auto&) {} },
               { "long caption", [] (auto& n) { n.setProperty ("Text", "A caption far wider than the button", nullptr); } } }, 3);

    gallery ("SvgPainter", "LambdaButtonSVGPainter", { 31, 31 },
             { { "defaults", [] (auto&) {} },
               { "icon", [] (auto& n) { n.setProperty ("SVGPath", "Icons/Plus.svg", nullptr); n.setProperty ("SVGOffColor", "ff808080", nullptr);
                                        n.setProperty ("SVGWidth", 16, nullptr); n.setProperty ("SVGHeight", 16, nullptr); } },
               { "green icon", [] (auto& n) { n.setProperty ("SVGPath", "Icons/Square.svg", nullptr); } } }, -1);

    gallery ("NextBackPainter", "LambdaButtonNextBack", { 120, 50 },
             { { "defaults (size 16)", [] (auto&) {} },
               { "left arrow", [] (auto& n) { n.setProperty ("LeftArrow", true, nullptr); n.setProperty ("Text", "Back", nullptr); } },
               { "connected", [] (auto& n) { n.setProperty ("Text", "Next", nullptr); } } }, 2);
}

TEST (PanelPainters, Gallery)
{
    FixtureResources resources;
    struct Row { const char* name; std::function<void (juce::ValueTree&)> set; };
    const std::vector<Row> rows {
        { "defaults", [] (auto&) {} },
        { "radius 8, border 2", [] (auto& n) { n.setProperty ("CornerRadius", 8, nullptr); n.setProperty ("BorderThickness", 2, nullptr);
                                               n.setProperty ("BorderColor", "ffffffff", nullptr); } },
        { "rounded on top only", [] (auto& n) { n.setProperty ("CornerRadius", 8, nullptr); n.setProperty ("RoundedOnBottom", 0, nullptr); } },
        { "square, border 1.5", [] (auto& n) { n.setProperty ("BorderThickness", 1.5, nullptr); n.setProperty ("BorderColor", "fff26522", nullptr); } },
    };

    // Drawn by hand rather than with SaveGallery, because SaveGallery paints buttons and these
    // rows are plain panels. Each row is 60 high, with a 10-pixel top margin.
    juce::Image sheet (juce::Image::ARGB, 260, 10 + 60 * (int) rows.size(), true);
    juce::Graphics g (sheet);
    g.fillAll (juce::Colour (0xff1b1b1b));

    for (size_t r = 0; r < rows.size(); ++r)
    {
        juce::ValueTree node ("LambdaComponentPainter");
        rows[r].set (node);
        // The modifier and the panel live for one iteration only. The panel is painted into the
        // sheet before both are destroyed.
        LookAndFeel::LambdaComponentStraightColorModifier painter (node, &resources);
        Toolkit::LambdaComponent panel;
        panel.setSize (100, 50);
        painter.SetWidget (&panel);
        g.setColour (juce::Colours::white);
        g.drawText (rows[r].name, 4, 10 + 60 * (int) r, 140, 50, juce::Justification::centredLeft);
        g.drawImageAt (PaintAt (panel), 150, 10 + 60 * (int) r);
    }

    SavePng (PainterOutput(), "PlainPanelPainter", sheet);
    // The file's existence confirms that SavePng wrote the sheet into the painters output folder.
    EXPECT_TRUE (PainterOutput().getChildFile ("PlainPanelPainter.png").existsAsFile());
}
