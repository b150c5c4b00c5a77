// The image slider: thumb radius from the image's halves, the thumb drawn from the image (or the
// glass sphere without one), and the Ctrl-press back to the default value.

#include "JuceTestSupport.h"

#include <ImageSlider.h>
#include <SnapshotSupport.h>

using Corvane::Plexa::ImageSlider;

namespace
{
/** A slider of the style and size, without a text box, on the range 0 to 1 at 0.5. */
void Prepare (ImageSlider& slider, juce::Slider::SliderStyle style, int width, int height)
{
    slider.setSliderStyle (style);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    slider.setRange (0.0, 1.0);
    slider.setBounds (0, 0, width, height);
    slider.setValue (0.5, juce::dontSendNotification);
}
} // namespace

TEST (ImageSlider, ThumbRadiusFollowsTheImagesIntegerHalves)
{
    struct Case
    {
        int width, height, radius;
    };

    const Case cases[] = {
        { 0, 0, 5 },     // no image
        { 7, 7, 5 },     // both halves below 4
        { 6, 20, 12 },   // narrow: the height's half plus 2
        { 7, 8, 6 },
        { 8, 4, 6 },     // the width's half 4 counts as wide
        { 20, 30, 17 },
        { 30, 6, 17 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (ImageSlider::ThumbRadiusFor (c.width, c.height), c.radius) << c.width << " x " << c.height;

    ImageSlider slider;
    EXPECT_EQ (slider.getLookAndFeel().getSliderThumbRadius (slider), 5);
    slider.SetImage (juce::Image (juce::Image::ARGB, 20, 30, true));
    EXPECT_EQ (slider.getLookAndFeel().getSliderThumbRadius (slider), 17);
    EXPECT_EQ (slider.GetImageBounds(), juce::Rectangle<int> (0, 0, 20, 30));
}

TEST (ImageSlider, ACtrlPressReturnsToTheDefaultAtOnce)
{
    ImageSlider slider;
    Prepare (slider, juce::Slider::LinearVertical, 40, 200);
    slider.setRange (0.0, 10.0);
    slider.setValue (7.0, juce::dontSendNotification);
    slider.SetDefaultValue (3.0);

    int changes = 0;
    slider.onValueChange = [&changes] { ++changes; };

    using calyra::testing::MakeMouseEvent;
    const auto ctrl = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);
    slider.mouseDown (MakeMouseEvent (slider, { 20.0f, 20.0f }, ctrl));
    EXPECT_DOUBLE_EQ (slider.getValue(), 3.0);
    EXPECT_EQ (changes, 1) << "told synchronously, during the press";
    slider.mouseUp (MakeMouseEvent (slider, { 20.0f, 20.0f }, ctrl));

    // A plain press is the framework's: no jump to the default.
    slider.setValue (7.0, juce::dontSendNotification);
    const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    slider.mouseDown (MakeMouseEvent (slider, { 20.0f, (float) slider.getPositionOfValue (7.0) }, left));
    slider.mouseUp (MakeMouseEvent (slider, { 20.0f, (float) slider.getPositionOfValue (7.0) }, left));
    EXPECT_NEAR (slider.getValue(), 7.0, 0.2);
}

TEST (ImageSlider, TheThumbIsTheImageFittedAcrossTheSliderAndCentredOnItsPosition)
{
    // A 20 x 10 thumb, red inside a clear one-pixel rim, on a 40-wide vertical slider: drawn 40 x 20.
    juce::Image thumb (juce::Image::ARGB, 20, 10, true);
    {
        juce::Graphics g (thumb);
        g.setColour (juce::Colours::red);
        g.fillRect (1, 1, 18, 8);
    }

    ImageSlider vertical;
    Prepare (vertical, juce::Slider::LinearVertical, 40, 200);
    vertical.SetImage (thumb);

    const float position = (float) vertical.getPositionOfValue (0.5);
    EXPECT_EQ (vertical.ThumbArea (position), juce::Rectangle<float> (0.0f, position - 10.0f, 40.0f, 20.0f));

    const auto image = calyra::testing::PaintComponent (vertical);
    calyra::testing::SavePng (juce::File (CALYRA_TEST_OUTPUT_DIR).getChildFile ("snapshots"), "image_slider_vertical", image);

    const int y = juce::roundToInt (position);
    EXPECT_TRUE (calyra::testing::PixelNear (image, 20, y, juce::Colours::red, 40));
    EXPECT_TRUE (calyra::testing::PixelNear (image, 4, y, juce::Colours::red, 40)) << "scaled to the slider's width";
    EXPECT_FALSE (calyra::testing::PixelNear (image, 20, y - 14, juce::Colours::red, 40));
    EXPECT_FALSE (calyra::testing::PixelNear (image, 20, y + 14, juce::Colours::red, 40));

    // A horizontal slider fits the image to its height: 24 high gives a 48 x 24 thumb.
    ImageSlider horizontal;
    Prepare (horizontal, juce::Slider::LinearHorizontal, 300, 24);
    horizontal.SetImage (thumb);
    EXPECT_EQ (horizontal.ThumbArea (150.0f), juce::Rectangle<float> (126.0f, 0.0f, 48.0f, 24.0f));

    // Without an image the thumb is the framework's sphere in the thumb colour.
    ImageSlider plain;
    Prepare (plain, juce::Slider::LinearVertical, 40, 200);
    plain.setColour (juce::Slider::thumbColourId, juce::Colours::blue);
    const auto sphere = calyra::testing::PaintComponent (plain);
    calyra::testing::SavePng (juce::File (CALYRA_TEST_OUTPUT_DIR).getChildFile ("snapshots"), "image_slider_no_image", sphere);
    const int centre = plain.getPositionOfValue (0.5);
    EXPECT_GT (calyra::testing::CountPixelsNear (sphere, { 15, centre - 5, 10, 10 }, juce::Colours::blue, 90), 10);
    EXPECT_EQ (calyra::testing::CountPixelsNear (sphere, { 15, centre - 40, 10, 10 }, juce::Colours::blue, 90), 0);
}
