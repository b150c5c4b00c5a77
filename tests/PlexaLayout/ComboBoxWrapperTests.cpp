/*
 * Checks the combo box wrapper that the layout builder makes from a one-panel XML document whose
 * only child is the combo box with Id 'c'. The Combo fixture writes two SVG files into a scratch
 * folder and registers the folder as a resource location. It then parses and builds the document
 * and hands out the wrapper, its juce::ComboBox and the node in the builder's tree. Tests pass
 * extra attributes at construction or set properties on that node afterwards. They judge the
 * result by pixel checks on snapshots or by calling the wrapper's look-and-feel directly, and the
 * last test clicks an item in the real popup through the window peer.
 */
#include "Interface/Builder.h"
#include "JuceTestSupport.h"
#include "Wrappers/Plexa/PlexaComboBox.h"

#include <gtest/gtest.h>

using Corvane::PlexaLayout::Interface::Builder;
using Corvane::PlexaLayout::Wrappers::Plexa::PlexaComboBox;
using namespace calyra::testing;
namespace Toolkit = Corvane::Plexa;

namespace
{
// Opaque black fill, so after recolouring the pictures test can recognise the square by the text
// colour it is drawn in.
const char* const blackSquare = "<svg xmlns='http://www.w3.org/2000/svg' width='20' height='20'>"
                                "<rect x='0' y='0' width='20' height='20' fill='#000000'/></svg>";

/** One combo box on a panel over a scratch folder holding two SVG pictures. */
struct Combo
{
    // The files are written and the folder added before Build so picture paths in the attributes
    // resolve during the build; the attributes text is pasted unchanged inside the element, so it
    // must already be valid XML attribute syntax.
    explicit Combo (const juce::String& attributes = {})
    {
        folder.Write ("Svg/square.svg", blackSquare);
        // A cut-off SVG that cannot be parsed: naming it leaves a null picture and a log line with
        // its file name.
        folder.Write ("Svg/broken.svg", "<svg><rect");
        resources->AddLocation (folder.Get());
        // The builder keeps the address of host; builder is the last member, so it is destroyed
        // first and never outlives the host.
        builder = std::make_unique<Builder> (&host, Builder::ParseDocument (
            "<Panel Width='300' Height='200'><PlexaComboBox Id='c' X='10' Y='10' Width='200' Height='28' Visible='1' "
            + attributes + "/></Panel>", "combo.xml"));
        // Resources and the font cache are handed over before Build so the build can look pictures
        // and fonts up through them.
        builder->SetResources (resources);
        builder->SetFontCache (&fonts);
        builder->Build();
    }

    PlexaComboBox& Wrapper()   { return Require (dynamic_cast<PlexaComboBox*> (builder->GetWrappers()[0]), "the combo box wrapper"); }
    juce::ComboBox& Box()      { return *Wrapper().GetComboBox(); }
    // A juce::ValueTree is a shared handle, so properties set on this copy reach the live node in
    // the builder's tree.
    juce::ValueTree Node()     { return builder->GetTree ("c"); }

    juce::Image Draw()
    {
        return Box().createComponentSnapshot (Box().getLocalBounds());
    }

    ScratchFolder folder;
    Toolkit::Resources::Ptr resources { new Toolkit::Resources() };
    // Declared after resources because it is constructed from it, and members initialise in
    // declaration order.
    Toolkit::FontCache fonts { resources };
    DesktopHost host { 300, 200 };
    std::unique_ptr<Builder> builder;
};

// Draws one popup item straight through the look-and-feel with no menu: the item is always active,
// with no submenu, shortcut text, icon or text colour, so only the separator, highlight and tick
// flags vary.
juce::Image DrawItem (PlexaComboBox::ComboBoxLookAndFeel& laf, const juce::String& text, bool separator, bool highlighted,
                      bool ticked)
{
    juce::Image image (juce::Image::ARGB, 200, 28, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colours::black);
    laf.drawPopupMenuItem (g, { 0, 0, 200, 28 }, separator, true, highlighted, ticked, false, text, {}, nullptr, nullptr);
    return image;
}

// Counts pixels that equal colour exactly, alpha included; the area is half-open, so { 0, 0, 200,
// 28 } visits x 0 to 199 and y 0 to 27, 5600 pixels.
int CountColour (const juce::Image& image, juce::Colour colour, juce::Rectangle<int> area)
{
    int n = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            n += image.getPixelAt (x, y) == colour ? 1 : 0;

    return n;
}
} // namespace

TEST (PlexaComboBox, ABareNodeGainsTheDefaultsAndDrawsABlackBoxWithAGreyOutline)
{
    Combo combo;
    const auto node = combo.Node();
    // The 22 names in the order the wrapper appends them to a bare node; the loop checks order,
    // not just presence.
    const char* names[] = { "ComboOptions", "LabelTextJustification", "ComboSVGOptions", "ComboSVGInset", "ArrowX",
                            "ArrowY", "ArrowWidth", "ArrowHeight", "CornerRadius", "RoundedAtTop", "RoundedAtBottom",
                            "TextFont", "TextFontSize", "TextColor", "DrawBackground", "CustomPopup", "PopupTextFont",
                            "PopupBackgroundColor", "PopupTextColor", "ComboBoxColor", "OutLineColor", "PopupCustomTexts" };
    // "Id", position, size and "Visible" come first.
    ASSERT_EQ (node.getNumProperties(), 6 + 22);

    for (int i = 0; i < 22; ++i)
        EXPECT_EQ (node.getPropertyName (6 + i).toString(), names[i]);

    EXPECT_EQ (combo.Box().getNumItems(), 1);
    EXPECT_EQ (combo.Box().getItemText (0), "none");
    EXPECT_EQ (combo.Box().getSelectedId(), 0);
    EXPECT_FLOAT_EQ (combo.Wrapper().GetLookAndFeel().getComboBoxFont (combo.Box()).getHeight(), 16.0f);

    const auto image = combo.Draw();
    EXPECT_EQ (image.getPixelAt (100, 14), juce::Colours::black);
    EXPECT_EQ (image.getPixelAt (1, 14), juce::Colour (0xff555555u));   // the 2-pixel outline inside the edge
}

TEST (PlexaComboBox, ArrowAndTextArea)
{
    // The arrow box spans x 100 to 110 and y 10 to 16; a text colour and a selected item give the
    // box text to draw.
    Combo combo ("ArrowX='100' ArrowY='10' ArrowWidth='10' ArrowHeight='6' ComboOptions='a b' TextColor='ffffffff'");
    combo.Box().setSelectedId (1, juce::dontSendNotification);
    auto image = combo.Draw();

    // The triangle (100, 10), (110, 10), (105, 16) in the arrow colour at alpha 0.9.
    EXPECT_GT (image.getPixelAt (105, 11).getRed(), 200);
    EXPECT_EQ (image.getPixelAt (105, 17), juce::Colours::black);
    // At y 15, five of six rows down, the sloping edges have moved in about 4.2 pixels to x 104.2
    // and 105.8, so x 101 lies outside.
    EXPECT_EQ (image.getPixelAt (101, 15), juce::Colours::black);

    // A text wider than the room before the arrow is narrowed to "ArrowX" - 10.
    auto& laf = combo.Wrapper().GetLookAndFeel();
    juce::Label label;
    label.setFont (juce::Font (20.0f));
    label.setSize (200, 28);
    label.setColour (juce::Label::textColourId, juce::Colours::white);
    const auto wide = juce::String ("WWWWWWWWWWWW");
    label.setText (wide, juce::dontSendNotification);
    // The look-and-feel reads the arrow position from the node when it draws, so with ArrowX 60
    // the text gets 60 - 10 = 50 pixels.
    combo.Node().setProperty ("ArrowX", 60, nullptr);

    juce::Image text (juce::Image::ARGB, 200, 28, true);
    {
        juce::Graphics g (text);
        laf.drawLabel (g, label);
    }
    const auto border = laf.getLabelBorderSize (label);
    EXPECT_EQ (CountColour (text, juce::Colours::white, { border.getLeft() + 50, 2, 200 - border.getLeft() - 50, 24 }), 0);
    EXPECT_GT (CountColour (text, juce::Colours::white, { border.getLeft(), 2, 50, 24 }), 0);

    // Without an arrow height the text is never narrowed.
    combo.Node().setProperty ("ArrowHeight", 0, nullptr);
    text.clear (text.getBounds());
    {
        juce::Graphics g (text);
        laf.drawLabel (g, label);
    }
    EXPECT_GT (CountColour (text, juce::Colours::white, { border.getLeft() + 50, 2, 100, 24 }), 0);
}

TEST (PlexaComboBox, PopupTextsSeparatorAndTickedItem)
{
    Combo combo ("ComboOptions='a b c' PopupCustomTexts='a A b B'");
    auto& laf = combo.Wrapper().GetLookAndFeel();
    // A listed name gives the element after it; a name not in the list, such as 'c', comes back
    // unchanged.
    EXPECT_EQ (laf.GetPopupText ("a"), "A");
    EXPECT_EQ (laf.GetPopupText ("b"), "B");
    EXPECT_EQ (laf.GetPopupText ("c"), "c");
    EXPECT_EQ (laf.GetPopupText ("B"), "");   // the last element shows as nothing

    // The ticked item is orange, also while highlighted.
    const juce::Colour orange (0xffff822eu);
    EXPECT_GT (CountColour (DrawItem (laf, "a", false, false, true), orange, { 0, 0, 200, 28 }), 0);
    EXPECT_GT (CountColour (DrawItem (laf, "a", false, true, true), orange, { 0, 0, 200, 28 }), 0);
    EXPECT_EQ (CountColour (DrawItem (laf, "a", false, false, false), orange, { 0, 0, 200, 28 }), 0);

    // A separator: a one-pixel line inset 5 pixels from each side, at the middle.
    const auto line = DrawItem (laf, {}, true, false, false);
    // 28 * 0.5 - 0.5 = 13.5, which rounds to row 14.
    const auto y = juce::roundToInt (28 * 0.5f - 0.5f);
    // On a 200-wide item a 5-pixel inset leaves the line from x 5 to x 194; x 4, x 195 and the row
    // below stay black.
    EXPECT_NE (line.getPixelAt (5, y), juce::Colours::black);
    EXPECT_NE (line.getPixelAt (194, y), juce::Colours::black);
    EXPECT_EQ (line.getPixelAt (4, y), juce::Colours::black);
    EXPECT_EQ (line.getPixelAt (195, y), juce::Colours::black);
    EXPECT_EQ (line.getPixelAt (100, y + 1), juce::Colours::black);

    int w = 0, h = 0;
    // A separator asks for width 50 and height 2, not the standard height of 28 passed in.
    laf.getIdealPopupMenuItemSize ({}, true, 28, w, h);
    EXPECT_EQ (w, 50);
    EXPECT_EQ (h, 2);
}

TEST (PlexaComboBox, PicturesKeepTheirItemsAndTakeTheTextColour)
{
    // Created before the combo so it captures what the build logs while loading the pictures.
    LogCapture log;
    Combo combo ("ComboOptions='x y z' ComboSVGOptions='Svg/missing.svg Svg/square.svg Svg/broken.svg'"
                 " TextColor='ff00ff00' ComboSVGInset='4'");
    const auto& pictures = combo.Wrapper().GetLookAndFeel().GetPictures();
    // One slot per option even when loading fails, so slot indices stay in step with item indices;
    // the missing and the broken file both leave null.
    ASSERT_EQ (pictures.size(), 3u);
    EXPECT_EQ (pictures[0], nullptr);
    EXPECT_NE (pictures[1], nullptr);
    EXPECT_EQ (pictures[2], nullptr);
    EXPECT_TRUE (log.GetLines().joinIntoString ("\n").contains ("broken.svg"));

    combo.Box().setSelectedItemIndex (1, juce::dontSendNotification);
    auto image = combo.Draw();
    EXPECT_EQ (image.getPixelAt (100, 14), juce::Colour (0xff00ff00u));   // black drawn in "TextColor"
    EXPECT_EQ (image.getPixelAt (100, 3), juce::Colours::black);           // outside the inset

    combo.Box().setSelectedItemIndex (0, juce::dontSendNotification);
    EXPECT_EQ (combo.Draw().getPixelAt (100, 14), juce::Colours::black);   // a missing picture shows none
}

TEST (PlexaComboBox, TheTextFollowsTextColorAtOnce)
{
    Combo combo ("ComboOptions='Warm Flat' TextFontSize='14'");
    // Selects 'Warm' so there is text to draw; the colour then changes on the live node with no
    // rebuild.
    combo.Box().setSelectedId (1, juce::dontSendNotification);
    combo.Node().setProperty ("TextColor", "ffff0000", nullptr);
    EXPECT_GT (CountColour (combo.Draw(), juce::Colour (0xffff0000u), { 0, 0, 200, 28 }), 0);
}

TEST (PlexaComboBox, TheOpenPopupShowsItsItemsAndTakesAClickInItsOwnWindow)
{
    Combo combo ("ComboOptions='Flat Warm Near' PopupCustomTexts='Near \"Near field\"' CustomPopup='1'"
                 " PopupTextColor='ffc0c0c0' PopupBackgroundColor='ff202830'");
    combo.Box().setSelectedId (1, juce::dontSendNotification);

    // A menu closes at once while no window of the program has the focus. The framework counts
    // the program as focused only once the window system's focus event has been handled, which
    // comes later than the focus itself: a menu opened in between closes on its first check.
    combo.host.setWantsKeyboardFocus (true);
    // The grab is retried on every pass, since it may not take effect at once.
    ASSERT_TRUE (PumpMessagesUntil ([&]
    {
        if (! combo.host.hasKeyboardFocus (true))
            combo.host.grabKeyboardFocus();

        return combo.host.hasKeyboardFocus (true) && juce::Process::isForegroundProcess();
    }));

    combo.Box().showPopup();

    juce::Component* popup = nullptr;
    ASSERT_TRUE (PumpMessagesUntil ([&]
    {
        // The popup is any showing desktop window other than the host that is taller than one
        // 28-pixel row; three items at the box's height make it well over that.
        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
            if (auto* c = juce::Desktop::getInstance().getComponent (i); c != &combo.host && c->isShowing()
                                                                           && c->getHeight() > 28)
                popup = c;

        return popup != nullptr;
    }));

    const auto snapshot = popup->createComponentSnapshot (popup->getLocalBounds());
    const auto file = juce::File (CALYRA_TEST_OUTPUT_DIR).getChildFile ("combo-popup-open.png");
    // juce::FileOutputStream appends to an existing file, so the old picture is deleted first or
    // the new PNG would land after it.
    file.deleteFile();
    juce::FileOutputStream out (file);
    EXPECT_TRUE (out.openedOk() && juce::PNGImageFormat().writeImageToStream (snapshot, out));

    EXPECT_GT (CountColour (snapshot, juce::Colour (0xffff822eu), snapshot.getBounds()), 0);   // the ticked "Flat"
    EXPECT_GT (CountColour (snapshot, juce::Colour (0xffc0c0c0u), snapshot.getBounds()), 0);

    // The menu takes clicks only a moment after it opened. Items are as high as the box: the
    // second item's middle is about one and a half heights down.
    juce::Component::SafePointer<juce::Component> menu (popup);
    const auto opened = juce::Time::getMillisecondCounter();
    PumpMessagesUntil ([&] { return menu == nullptr || juce::Time::getMillisecondCounter() > opened + 400; });
    ASSERT_NE (menu, nullptr) << "the menu closed by itself";
    // 28 * 1.5 + 2 = 44, inside the second row's band from 28 to 56.
    const juce::Point<float> second ((float) popup->getWidth() / 2.0f, 28.0f * 1.5f + 2.0f);
    MoveThroughPeer (*popup->getPeer(), second);
    ClickThroughPeer (*popup->getPeer(), second);
    EXPECT_TRUE (PumpMessagesUntil ([&] { return combo.Box().getSelectedId() == 2; }));
}
