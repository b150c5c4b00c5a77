#include "PainterTestSupport.h"

#include <Calyra_ComboBoxLookAndFeel.h>
#include <Interface/Builder.h>
#include <ValueForms.h>
#include <Wrappers/Plexa/PlexaComboBox.h>

using Corvane::Products::Calyra::LookAndFeel::CalyraComboBoxLookAndFeel;
using namespace calyra::testing;

namespace
{
/** A "PlexaComboBox" node built by the layout builder over the painter fixtures, drawn by the
    application's combo look set up on the box and its node. */
struct ComboFixture
{
    explicit ComboFixture (const juce::String& attributes, int height = 28)
    {
        builder = std::make_unique<Layout::Interface::Builder> (&host, Layout::Interface::Builder::ParseDocument (
            "<Panel Width='300' Height='100'><PlexaComboBox Id='c' X='0' Y='0' Width='200' Height='" + juce::String (height)
            + "' Visible='1' ComboOptions='Left, Right, \"Centre speaker\", R' " + attributes + "/></Panel>", "combo.xml"));
        builder->SetResources (resources.resources);
        builder->SetFontCache (&resources.fonts);
        builder->Build();

        box = dynamic_cast<juce::ComboBox*> (builder->FindComponent ("c"));
        node = builder->GetTree ("c");
        look = std::make_unique<CalyraComboBoxLookAndFeel> (box, &node, &resources);
        // Set up as the toolkit's wrapper sets up its own look: the node's text colour, its icons.
        look->setColour (juce::ComboBox::textColourId, Layout::ValueForms::ToColour (node["TextColor"]));
        look->LoadSvgOptions();
        box->setLookAndFeel (look.get());
    }

    ~ComboFixture()
    {
        box->setLookAndFeel (nullptr);
    }

    juce::Image Draw()
    {
        return box->createComponentSnapshot (box->getLocalBounds());
    }

    juce::Image DrawItem (const juce::String& text, bool highlighted, bool ticked, bool active = true)
    {
        juce::Image image (juce::Image::ARGB, 200, 28, true);
        juce::Graphics g (image);
        g.fillAll (juce::Colours::black);
        look->drawPopupMenuItem (g, { 0, 0, 200, 28 }, false, active, highlighted, ticked, false, text, {}, nullptr, nullptr);
        return image;
    }

    FixtureResources resources;
    juce::Component host;
    std::unique_ptr<Layout::Interface::Builder> builder;
    juce::ComboBox* box = nullptr;
    juce::ValueTree node;
    std::unique_ptr<CalyraComboBoxLookAndFeel> look;
};
} // namespace

// Pairs of shown text and replacement; quotes group words, commas go.
TEST (CalyraComboBoxLook, PopupTextSubstitution)
{
    const struct { const char* texts; const char* item; const char* shown; } rows[] = {
        { "\"Left\" \"L\" \"Right\" \"R\"", "Left", "L" },
        { "\"Left\" \"L\" \"Right\" \"R\"", "R", "" },            // the last token: nothing after it
        { "\"Left\" \"L\" \"Right\" \"R\"", "Centre", "Centre" }, // no token: unchanged
        { "\"Left\" \"L\" \"Right\" \"R\"", "left", "left" },     // exact, case-sensitive
        { "\"Left\" \"L\" \"Right\" \"R\"", "L", "Right" },       // tokens are not read as pairs
        { "\"Centre speaker\", C, Left, L", "Centre speaker", "C" },
        { "Left, L, Left, X", "Left", "L" },                      // the first match wins
        { "", "Left", "Left" },
    };

    for (const auto& row : rows)
    {
        ComboFixture combo (juce::String ("PopupCustomTexts='") + juce::String (row.texts).replace ("\"", "&quot;") + "'");
        EXPECT_EQ (combo.look->GetPopupText (row.item), row.shown) << row.texts << " / " << row.item;
    }
}

// "TextFontSize" 0 or less: min (0.85 × height, 16); otherwise that many points.
TEST (CalyraComboBoxLook, BoxFontHeights)
{
    const struct { int height; const char* size; float expected; bool points; } rows[] = {
        { 30, "0", 16.0f, false }, { 15, "0", 12.75f, false }, { 15, "-3", 12.75f, false }, { 30, "12", 12.0f, true },
    };

    for (const auto& row : rows)
    {
        ComboFixture combo (juce::String ("TextFontSize='") + row.size + "'", row.height);
        const auto font = combo.look->getComboBoxFont (*combo.box);

        if (row.points)
            EXPECT_NEAR (font.getHeightInPoints(), row.expected, 0.01f) << row.height << " " << row.size;
        else
            EXPECT_FLOAT_EQ (font.getHeight(), row.expected) << row.height << " " << row.size;
    }
}

// A ticked item is orange whether highlighted or not; others take the text colour (or the highlight's).
TEST (CalyraComboBoxLook, TickedItemIsOrange)
{
    ComboFixture combo ("TextColor='ff40c0ff'");
    const juce::Colour orange (0xffff822e), text (0xff40c0ff);
    const juce::Rectangle<int> textArea (6, 1, 120, 26);

    for (bool highlighted : { false, true })
    {
        EXPECT_GT (CountPixelsNear (combo.DrawItem ("Left", highlighted, true), textArea, orange, 24), 0) << highlighted;
        EXPECT_EQ (CountPixelsNear (combo.DrawItem ("Left", highlighted, false), textArea, orange, 60), 0) << highlighted;
    }

    EXPECT_GT (CountPixelsNear (combo.DrawItem ("Left", false, false), textArea, text, 24), 0);
    // Inactive: half the alpha.
    EXPECT_EQ (CountPixelsNear (combo.DrawItem ("Left", false, false, false), textArea, text, 40), 0);
}

// The arrow is an open chevron stroked through its box, alpha 230 enabled and 51 disabled; the
// label's text stops 10 pixels before it.
TEST (CalyraComboBoxLook, ChevronAndTheLabelClearOfIt)
{
    const juce::String text ("Centre speaker, a long name that runs on");
    const auto visibleIn = [] (const juce::Image& image, juce::Rectangle<int> area)
    {
        int n = 0;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                n += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;

        return n;
    };
    const auto arrowAlpha = [] (const juce::Image& image)
    {
        int alpha = 0;

        for (int y = 8; y <= 18; ++y)
            alpha = juce::jmax (alpha, (int) image.getPixelAt (81, y).getAlpha());

        return alpha;
    };

    ComboFixture combo ("DrawBackground='0' ArrowX='80' ArrowY='8' ArrowWidth='16' ArrowHeight='10' TextFontSize='14'");
    combo.box->setColour (juce::ComboBox::arrowColourId, juce::Colours::white);
    combo.box->setText (text, juce::dontSendNotification);

    auto image = combo.Draw();
    // The tip at the bottom middle; the open top between the two arms stays clear.
    EXPECT_GT (image.getPixelAt (88, 17).getAlpha(), 100);
    EXPECT_EQ (image.getPixelAt (88, 9).getAlpha(), 0);
    EXPECT_NEAR (arrowAlpha (image), 230, 30);

    // The text area ends 10 pixels before the arrow (x 5 + 70): nothing of the text near or past it.
    EXPECT_GT (visibleIn (image, { 5, 0, 70, 28 }), 0);
    EXPECT_EQ (visibleIn (image, { 76, 0, 3, 28 }), 0);
    EXPECT_EQ (visibleIn (image, { 100, 0, 100, 28 }), 0);

    // Without an arrow the same text runs on across the box.
    ComboFixture noArrow ("DrawBackground='0' TextFontSize='14'");
    noArrow.box->setText (text, juce::dontSendNotification);
    EXPECT_GT (visibleIn (noArrow.Draw(), { 100, 0, 100, 28 }), 0);

    combo.box->setEnabled (false);
    image = combo.Draw();
    EXPECT_LE (arrowAlpha (image), 51);
    EXPECT_GT (arrowAlpha (image), 20);
}

// With SVG options the text box draws nothing, and the selected item's icon fills the box less
// the inset, its black taken by the text colour; other colours of a picture stay.
TEST (CalyraComboBoxLook, FakeLabelAndTheInsetIcon)
{
    ComboFixture plain ("");
    std::unique_ptr<juce::Label> label (plain.look->createComboBoxTextBox (*plain.box));
    EXPECT_EQ (label->getMinimumHorizontalScale(), 1.0f);

    ComboFixture combo ("DrawBackground='0' ComboSVGInset='6' TextColor='ff40c0ff' "
                        "ComboSVGOptions='Icons/Plus.svg, Icons/Square.svg'", 40);
    combo.box->setSize (40, 40);

    std::unique_ptr<juce::Label> fake (combo.look->createComboBoxTextBox (*combo.box));
    fake->setText ("Left", juce::dontSendNotification);
    fake->setColour (juce::Label::backgroundColourId, juce::Colours::red);
    fake->setBounds (0, 0, 40, 40);
    const auto fakeImage = fake->createComponentSnapshot (fake->getLocalBounds());
    EXPECT_EQ (CountPixelsNear (fakeImage, fakeImage.getBounds(), juce::Colours::red, 60), 0);

    combo.box->setSelectedItemIndex (0, juce::dontSendNotification);
    auto image = combo.Draw();
    // The plus spans the inset box (6..34): its bars reach the inset edges and no farther.
    EXPECT_TRUE (PixelNear (image, 20, 7, juce::Colour (0xff40c0ff), 24));
    EXPECT_TRUE (PixelNear (image, 7, 20, juce::Colour (0xff40c0ff), 24));
    EXPECT_EQ (image.getPixelAt (20, 4).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (4, 20).getAlpha(), 0);

    combo.box->setSelectedItemIndex (1, juce::dontSendNotification);
    image = combo.Draw();
    EXPECT_TRUE (PixelNear (image, 8, 8, juce::Colour (0xff00ff00), 8));
    EXPECT_EQ (image.getPixelAt (3, 3).getAlpha(), 0);

    // An index past the icons draws none.
    combo.box->setSelectedItemIndex (3, juce::dontSendNotification);
    image = combo.Draw();
    EXPECT_EQ (CountPixelsNear (image, image.getBounds(), juce::Colour (0xff00ff00), 8), 0);
}
