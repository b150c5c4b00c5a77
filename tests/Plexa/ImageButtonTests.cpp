/*
 * Tests for the Plexa ImageButton, which holds eight images (normal, over, down and disabled, for
 * the off and the on toggle side) and picks one from the button state, the toggle state and
 * whether it or a parent is enabled. Images fills all eight with distinct solid colours, and Same
 * tells which was picked by comparing pixel-data pointers. Further tests cover aspect-fitted image
 * bounds, per-image and per-pair opacities handed to the look-and-feel, hit testing against an
 * alpha threshold, and right-button presses on this class and the Plexa DrawableButton.
 */
#include "ImageButton.h"
#include "JuceTestSupport.h"

#include <gtest/gtest.h>

using calyra::testing::MakeMouseEvent;
using PlexaImageButton = Corvane::Plexa::ImageButton;

namespace
{
// Each call allocates its own pixels, so two images of the same colour are still different for
// Same.
juce::Image Solid (juce::Colour colour, int w = 4, int h = 4)
{
    juce::Image image (juce::Image::ARGB, w, h, false, juce::SoftwareImageType());
    image.clear (image.getBounds(), colour);
    return image;
}

// This compares identity, not colour: images match when they share pixel data, and two null images
// also match.
bool Same (const juce::Image& a, const juce::Image& b)
{
    return a.isNull() ? b.isNull() : a.getPixelData() == b.getPixelData();
}

struct Images
{
    juce::Image offNormal = Solid (juce::Colours::red), offOver = Solid (juce::Colours::green),
                offDown = Solid (juce::Colours::blue), offDisabled = Solid (juce::Colours::grey),
                onNormal = Solid (juce::Colours::yellow), onOver = Solid (juce::Colours::cyan),
                onDown = Solid (juce::Colours::magenta), onDisabled = Solid (juce::Colours::white);

    // Passes the images in the order SetImages takes them: the four off images, then the four on
    // ones, each side as normal, over, down, disabled. threshold is the alpha fraction used for
    // hit testing.
    void SetOn (PlexaImageButton& b, float threshold = 0.0f) const
    {
        b.SetImages (offNormal, offOver, offDown, offDisabled, onNormal, onOver, onDown, onDisabled, threshold);
    }
};
} // namespace

TEST (ImageButton, StateToImageTable)
{
    const Images im;
    const juce::Image none;

    struct Case
    {
        juce::Button::ButtonState state;
        bool toggle, enabled;
        // expectedWithOnlyNormals is what a button holding only the two normal images shows. Each
        // missing over, down or disabled image gives way to the normal image of the same toggle
        // side.
        juce::Image expected, expectedWithOnlyNormals;
    };

    const Case cases[] = {
        { juce::Button::buttonDown,   true,  true,  im.onDown,      im.onNormal },
        { juce::Button::buttonDown,   false, true,  im.offDown,     im.offNormal },
        { juce::Button::buttonOver,   true,  true,  im.onOver,      im.onNormal },
        { juce::Button::buttonOver,   false, true,  im.offOver,     im.offNormal },
        { juce::Button::buttonNormal, true,  true,  im.onNormal,    im.onNormal },
        { juce::Button::buttonNormal, false, true,  im.offNormal,   im.offNormal },
        { juce::Button::buttonNormal, true,  false, im.onDisabled,  im.onNormal },
        { juce::Button::buttonNormal, false, false, im.offDisabled, im.offNormal },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ((int) c.state) + (c.toggle ? " on" : " off") + (c.enabled ? "" : " disabled"));
        // A fresh parent and fresh buttons per case keep the enablement and state of one case out
        // of the next.
        juce::Component parent;
        PlexaImageButton full ("full"), normalsOnly ("normals");

        for (auto* b : { &full, &normalsOnly })
        {
            parent.addAndMakeVisible (b);
            b->setToggleState (c.toggle, juce::dontSendNotification);
            b->setState (c.state);
        }

        // Disabled through the parent counts as disabled.
        parent.setEnabled (c.enabled);

        // The images are installed after state and enablement are set, and GetCurrentImage is read
        // without any paint.
        im.SetOn (full);
        normalsOnly.SetImages (im.offNormal, none, none, none, im.onNormal, none, none, none, 0.0f);

        EXPECT_TRUE (Same (full.GetCurrentImage(), c.expected));
        EXPECT_TRUE (Same (normalsOnly.GetCurrentImage(), c.expectedWithOnlyNormals));
    }

    // A toggle button without on images draws its on state with nothing.
    PlexaImageButton offOnly;
    offOnly.SetImages (im.offNormal, none, none, none, none, none, none, none, 0.0f);
    offOnly.setToggleState (true, juce::dontSendNotification);
    EXPECT_TRUE (offOnly.GetCurrentImage().isNull());
    // With no over images, GetOverImage (false) yields offNormal.
    EXPECT_TRUE (Same (offOnly.GetOverImage (false), im.offNormal));
}

TEST (ImageButton, ImagesAreScaledKeepingTheirProportionsAndDrawnWithTheirPair)
{
    const Images im;
    PlexaImageButton button;
    button.setBounds (0, 0, 100, 50);

    // With no images nothing is drawn.
    EXPECT_EQ (button.createComponentSnapshot (button.getLocalBounds()).getPixelAt (50, 25).getAlpha(), 0);

    im.SetOn (button);
    auto shot = button.createComponentSnapshot (button.getLocalBounds());
    // Square 4 x 4 images in a 100 x 50 button fit a 50 x 50 square centred across: x = (100 - 50)
    // / 2 = 25.
    EXPECT_EQ (button.GetImageBounds(), juce::Rectangle<int> (25, 0, 50, 50));
    // The margin left of the fitted square stays transparent.
    EXPECT_EQ (shot.getPixelAt (10, 25).getAlpha(), 0);

    // Enabled and at rest, off or on: the normal pair's opacity.
    button.SetImageOpacity (im.offNormal, 0.5f);
    // Opacity 0.5 of an opaque image gives alpha 0.5 * 255 = 127.5, so about 128.
    EXPECT_NEAR (button.createComponentSnapshot (button.getLocalBounds()).getPixelAt (50, 25).getAlpha(), 128, 2);
    button.SetImageOpacity (im.offNormal, 1.0f);
    button.setToggleState (true, juce::dontSendNotification);
    // Toggled on at full opacity, the centre shows onNormal's yellow.
    EXPECT_EQ (button.createComponentSnapshot (button.getLocalBounds()).getPixelAt (50, 25), juce::Colours::yellow);

    button.SetImageOpacity (im.onNormal, 0.25f);
    // 0.25 * 255 = 63.75, about 64, on the on side's normal image.
    EXPECT_NEAR (button.createComponentSnapshot (button.getLocalBounds()).getPixelAt (50, 25).getAlpha(), 64, 2);

    // An image that is none of the eight changes nothing.
    const auto stranger = Solid (juce::Colours::black);
    // SetImageOpacity hands back the image it was given. The drawn alpha stays at 64.
    EXPECT_TRUE (Same (button.SetImageOpacity (stranger, 0.0f), stranger));
    EXPECT_NEAR (button.createComponentSnapshot (button.getLocalBounds()).getPixelAt (50, 25).getAlpha(), 64, 2);

    // A tall image in a wide button: 50 / 4 = 12.5 is drawn 12 wide, roundToInt rounding halves to even.
    button.SetImages (Solid (juce::Colours::red, 10, 40), {}, {}, {}, {}, {}, {}, {}, 0.0f);
    button.setToggleState (false, juce::dontSendNotification);
    button.createComponentSnapshot (button.getLocalBounds());
    // A 10 x 40 image in 100 x 50 scales by 50 / 40 = 1.25 to 12.5 x 50, is drawn 12 wide, and
    // sits at x = (100 - 12) / 2 = 44. The bounds are read after a snapshot has painted the
    // button.
    EXPECT_EQ (button.GetImageBounds(), juce::Rectangle<int> (44, 0, 12, 50));
}

// The opacity handed to the look-and-feel is the one of the state whose image is drawn, whatever
// the toggle state: normal at rest, over, down, and disabled while the button or a parent is.
TEST (ImageButton, EachStateIsDrawnWithThePairOfItsImage)
{
    // Draws nothing and only records the opacity of each drawImageButton call.
    struct Recorder : juce::LookAndFeel_V4
    {
        void drawImageButton (juce::Graphics&, juce::Image*, int, int, int, int, const juce::Colour&, float opacity,
                              juce::ImageButton&) override
        {
            opacities.add (opacity);
        }

        juce::Array<float> opacities;
    };

    const Images im;
    Recorder recorder;
    juce::Component parent;
    PlexaImageButton button;
    parent.addAndMakeVisible (button);
    button.setBounds (0, 0, 20, 20);
    button.setLookAndFeel (&recorder);
    im.SetOn (button);

    using B = PlexaImageButton;
    // Four distinct values, so each recorded opacity names one pair.
    const float normal = 0.9f, over = 0.7f, down = 0.5f, disabled = 0.3f;
    // A pair is the off and the on image of one state. Cases with toggled true and false expect
    // the same value.
    button.SetPairOpacity (B::normalPair, normal);
    button.SetPairOpacity (B::overPair, over);
    button.SetPairOpacity (B::downPair, down);
    button.SetPairOpacity (B::disabledPair, disabled);

    enum Enablement { enabled, buttonDisabled, parentDisabled };
    struct Case { Enablement enablement; bool toggled, highlighted, pressed; float opacity; };
    const Case cases[] = {
        { enabled, false, false, false, normal },
        { enabled, true, false, false, normal },
        { enabled, false, true, false, over },
        { enabled, true, true, false, over },
        { enabled, false, true, true, down },
        { enabled, true, false, true, down },
        { buttonDisabled, false, false, false, disabled },
        { buttonDisabled, true, false, false, disabled },
        { buttonDisabled, true, true, true, disabled },   // a disabled button is neither highlighted nor down
        { parentDisabled, true, false, false, disabled },
    };

    juce::Image canvas (juce::Image::ARGB, 20, 20, true, juce::SoftwareImageType());

    for (const auto& c : cases)
    {
        // Both the button's and the parent's enablement are set in every case, so each case starts
        // from its own setting.
        button.setEnabled (c.enablement != buttonDisabled);
        parent.setEnabled (c.enablement != parentDisabled);
        button.setToggleState (c.toggled, juce::dontSendNotification);
        recorder.opacities.clear();
        juce::Graphics g (canvas);
        // paintButton gets the highlighted and down flags directly, so no mouse state of the
        // button is involved.
        button.paintButton (g, c.highlighted, c.pressed);

        // Each paint must reach the look-and-feel exactly once.
        ASSERT_EQ (recorder.opacities.size(), 1);
        EXPECT_EQ (recorder.opacities[0], c.opacity)
            << "enablement " << c.enablement << ", toggled " << c.toggled << ", highlighted " << c.highlighted
            << ", down " << c.pressed;
    }

    button.setLookAndFeel (nullptr);
}

TEST (ImageButton, AlphaThresholdHitTest)
{
    juce::Image mask (juce::Image::ARGB, 2, 1, true, juce::SoftwareImageType());
    // Two pixels on either side of the threshold stored for 0.5, alpha 128 and 129.
    mask.setPixelAt (0, 0, juce::Colour ((juce::uint8) 255, 0, 0, (juce::uint8) 128));
    mask.setPixelAt (1, 0, juce::Colour ((juce::uint8) 255, 0, 0, (juce::uint8) 129));

    PlexaImageButton button;
    button.setBounds (0, 0, 20, 10);
    button.SetImages (mask, {}, {}, {}, {}, {}, {}, {}, 0.5f);
    // 0.5 * 255 = 127.5 is stored as 128.
    EXPECT_EQ (button.GetAlphaThreshold(), 128);

    EXPECT_FALSE (button.hitTest (15, 5)) << "before the first paint every point is refused";

    // The snapshot paints the button, after which hit tests use the image.
    button.createComponentSnapshot (button.getLocalBounds());
    // The 2 x 1 image fits the 20 x 10 button exactly at scale 10, so x 5 falls on pixel 0 and x
    // 15 on pixel 1.
    EXPECT_FALSE (button.hitTest (5, 5)) << "alpha 128 is not above 128";
    EXPECT_TRUE (button.hitTest (15, 5)) << "alpha 129 is";

    button.setInterceptsMouseClicks (false, false);
    // A button that does not intercept clicks refuses even the opaque pixel.
    EXPECT_FALSE (button.hitTest (15, 5));

    // The fraction is clamped to 0 to 1 and scaled by 255, so 1.5 gives 255 and -0.2 gives 0.
    const struct { float threshold; int stored; } thresholds[] = { { 0.0f, 0 }, { 0.5f, 128 }, { 1.0f, 255 }, { 1.5f, 255 }, { -0.2f, 0 } };
    for (const auto& t : thresholds)
    {
        PlexaImageButton b;
        b.SetImages ({}, {}, {}, {}, {}, {}, {}, {}, t.threshold);
        EXPECT_EQ ((int) b.GetAlphaThreshold(), t.stored) << t.threshold;
    }

    // No images: every point inside is accepted, whatever the threshold.
    PlexaImageButton empty;
    empty.setBounds (0, 0, 20, 10);
    empty.SetImages ({}, {}, {}, {}, {}, {}, {}, {}, 0.9f);
    EXPECT_TRUE (empty.hitTest (3, 3));
}

TEST (ImageButton, RightButtonNeitherPressesNorClicksEitherClass)
{
    PlexaImageButton image ("image");
    Corvane::Plexa::DrawableButton drawable ("drawable", juce::DrawableButton::ImageFitted);

    for (juce::Button* button : { static_cast<juce::Button*> (&image), static_cast<juce::Button*> (&drawable) })
    {
        // The mouse callbacks as the framework calls them, through the component.
        juce::Component& component = *button;
        SCOPED_TRACE (button->getName());
        int clicks = 0;
        button->setBounds (0, 0, 20, 20);
        button->setVisible (true);
        // With triggering on mouse down, a left press counts its click at once, before mouseUp.
        button->setTriggeredOnMouseDown (true);
        button->onClick = [&] { ++clicks; };

        const auto right = MakeMouseEvent (*button, { 5.0f, 5.0f }, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier));
        component.mouseDown (right);
        // The right-button press must not put the button into its down state.
        EXPECT_FALSE (button->isDown());
        component.mouseUp (right);
        // Nor may its release count as a click.
        EXPECT_EQ (clicks, 0);

        const auto left = MakeMouseEvent (*button, { 5.0f, 5.0f }, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
        component.mouseDown (left);
        EXPECT_TRUE (button->isDown());
        EXPECT_EQ (clicks, 1);
        component.mouseUp (left);
    }
}
