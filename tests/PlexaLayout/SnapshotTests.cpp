/*
 * Builds whole panels from fixture documents over images written to a scratch folder, shows them,
 * checks a few pixels and writes each snapshot as a PNG to look at. The first test puts a plain
 * component on the desktop itself; the second uses a DesktopHost and installs the test factory, so
 * the lambda widgets get FillPainter modifiers. In both, resources, image cache and font cache are
 * handed to the builder before Build(), and widget values are set after it.
 */
#include "Interface/Builder.h"
#include "JuceTestSupport.h"
#include "DragButton.h"
#include "TestFactory.h"
#include "ToolkitResources.h"

#include <gtest/gtest.h>

using Corvane::PlexaLayout::Interface::Builder;
using calyra::testing::ScratchFolder;

namespace
{
// A fatal assertion in a helper only leaves the helper, so the test goes on even if encoding
// fails.
void WritePng (const ScratchFolder& folder, const juce::String& path, const juce::Image& image)
{
    juce::MemoryOutputStream out;
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
    folder.Write (path, out.getMemoryBlock());
}
} // namespace

// Puts a panel holding each framework widget on the (virtual) desktop and saves what it shows,
// for a person to look at: build/tests/PlexaLayout/framework-widgets.png.
TEST (Snapshot, PanelOfEveryFrameworkWidget)
{
    ScratchFolder folder;

    // The braces end the Graphics context before the image is encoded.
    juce::Image picture (juce::Image::ARGB, 60, 40, true);
    {
        juce::Graphics g (picture);
        g.setGradientFill (juce::ColourGradient (juce::Colours::orange, 0, 0, juce::Colours::purple, 60, 40, false));
        g.fillAll();
    }
    WritePng (folder, "snapshot/picture.png", picture);

    juce::Image button (juce::Image::ARGB, 40, 40, true);
    {
        juce::Graphics g (button);
        g.setColour (juce::Colours::teal);
        g.fillEllipse (2, 2, 36, 36);
    }
    WritePng (folder, "snapshot/button.png", button);

    // The scratch folder is added as a resource location, so the images written to it can be found
    // by path.
    Corvane::Plexa::Resources::Ptr resources (new Corvane::Plexa::Resources());
    resources->AddLocation (folder.Get());
    Corvane::Plexa::ImageCache images (resources);
    Corvane::Plexa::FontCache fonts (resources);

    juce::Component panelView;
    panelView.setOpaque (true);

    auto panel = calyra::testing::LoadFixture ("AllFrameworkWidgets.xml");
    Builder builder (&panelView, panel);
    builder.SetResources (resources);
    builder.SetImageCache (&images);
    builder.SetFontCache (&fonts);
    builder.Build();

    // Nine wrappers are expected from the fixture; the lookups below rely on the names it gives.
    ASSERT_EQ (builder.GetWrappers().size(), 9);
    // Values are set without notification, only to make them show in the snapshot.
    builder.FindComponentAs<juce::ComboBox> ("Voicing")->setSelectedId (3, juce::dontSendNotification);
    builder.FindComponentAs<juce::Slider> ("Gain")->setValue (4.2, juce::dontSendNotification);

    // No style flags are passed, so the panel is shown without a title bar; showing happens
    // through messages, hence the pumping.
    panelView.addToDesktop (0);
    panelView.setVisible (true);
    ASSERT_TRUE (calyra::testing::PumpMessagesUntil ([&] { return panelView.isShowing(); }));

    const auto snapshot = panelView.createComponentSnapshot (panelView.getLocalBounds());
    // The snapshot has the size of the panel as the fixture lays it out.
    EXPECT_EQ (snapshot.getWidth(), 420);
    EXPECT_EQ (snapshot.getHeight(), 300);

    // The picture is centred in its box and the button image is drawn.
    EXPECT_NE (snapshot.getPixelAt (70, 50), snapshot.getPixelAt (2, 2));
    // Only the green channel is compared, as the teal ellipse in the button image is drawn over
    // the panel.
    EXPECT_EQ (snapshot.getPixelAt (190, 50).getGreen(), juce::Colours::teal.getGreen());

    const auto file = juce::File (CALYRA_TEST_OUTPUT_DIR).getChildFile ("framework-widgets.png");
    // Deleting first keeps an old image from being left behind; FileOutputStream appends to an
    // existing file.
    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk());
    EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (snapshot, out));

    panelView.removeFromDesktop();
}

// A panel holding each toolkit control, over the toolkit test resources:
// build/tests/PlexaLayout/toolkit-controls.png.
TEST (Snapshot, PanelOfEveryToolkitControl)
{
    ScratchFolder folder;
    calyra::testing::WriteToolkitResources (folder.Get());

    Corvane::Plexa::Resources::Ptr resources (new Corvane::Plexa::Resources());
    resources->AddLocation (folder.Get());
    Corvane::Plexa::ImageCache images (resources);
    Corvane::Plexa::FontCache fonts (resources);

    // Without the factory the lambda widgets' painter modifiers would have nothing to make them.
    calyra::testing::ScopedTestFactory factory;
    calyra::testing::DesktopHost view (480, 300);
    auto panel = calyra::testing::LoadFixture ("AllToolkitControls.xml");
    Builder builder (&view, panel);
    builder.SetResources (resources);
    builder.SetImageCache (&images);
    builder.SetFontCache (&fonts);
    builder.Build();

    ASSERT_EQ (builder.GetWrappers().size(), 11);
    // The property is set on the built trees, so the panel must follow the change after Build().
    builder.GetTree ("Panel").setProperty ("PaintFunction", 1, nullptr);
    builder.GetTree ("Toggle").setProperty ("PaintFunction", 2, nullptr);
    builder.FindComponentAs<juce::Slider> ("Gain")->setValue (1.0, juce::sendNotificationSync);
    builder.FindComponentAs<juce::Slider> ("Level")->setValue (0.5, juce::sendNotificationSync);
    builder.FindComponentAs<juce::ComboBox> ("Voicing")->setSelectedId (2, juce::dontSendNotification);
    builder.FindComponentAs<juce::ComboBox> ("Shape")->setSelectedId (2, juce::dontSendNotification);
    builder.FindComponentAs<Corvane::Plexa::DragButton> ("Delay")->SetValue (12.0f, false);

    // Writes the snapshot to the given file and returns the image.
    const auto snapshot = view.Snapshot (juce::File (CALYRA_TEST_OUTPUT_DIR).getChildFile ("toolkit-controls.png"));

    // The knob at its top shows the last frame; the slider's thumb is white; the painters fill.
    EXPECT_EQ (snapshot.getPixelAt (35, 50), calyra::testing::KnobFrameColour (calyra::testing::knobFrames - 1));
    EXPECT_EQ (snapshot.getPixelAt (135, 85), juce::Colours::white);
    // 0xff2080ff is FillPainter's default "Colour", so these pixels show that the painters ran.
    EXPECT_EQ (snapshot.getPixelAt (210, 40), juce::Colour (0xff2080ffu));
    EXPECT_EQ (snapshot.getPixelAt (210, 92), juce::Colour (0xff2080ffu));
    EXPECT_EQ (snapshot.getPixelAt (312, 192), juce::Colours::red);                      // state 0
    EXPECT_EQ (snapshot.getPixelAt (390, 254), juce::Colour (0xff40c0ffu));              // the triangle picture
    // The red channel may be off by one, so it is compared with a tolerance.
    EXPECT_NEAR (snapshot.getPixelAt (30, 184).getRed(), 0x30, 1);                       // the label's background
}
