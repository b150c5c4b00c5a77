/*
 * A linear slider that draws an image as its thumb through a private look-and-feel. The
 * look-and-feel is a member that holds a reference back to the slider. It reads the slider's image
 * for both the thumb radius and the drawing, so changing the image changes layout and painting
 * together.
 */
#include "ImageSlider.h"

namespace Corvane::Plexa
{

ImageSlider::ImageSlider()
{
    // The member look-and-feel is installed here and removed in the destructor. The component
    // never keeps a pointer to it after it is destroyed.
    setLookAndFeel (&thumbLookAndFeel);
}

ImageSlider::~ImageSlider()
{
    setLookAndFeel (nullptr);
}

void ImageSlider::SetImage (const juce::Image& newImage)
{
    image = newImage;
    // Calling resized lays the slider out again, because the thumb radius depends on the image
    // size.
    resized();
    repaint();
}

int ImageSlider::ThumbRadiusFor (int imageWidth, int imageHeight) noexcept
{
    const int w2 = imageWidth / 2, h2 = imageHeight / 2;

    // For example, a 6×20 image has w2 = 3 and h2 = 10, giving 12. A 20×10 image has w2 = 10 and
    // h2 = 5, which also gives 12.
    if (w2 < 4)
        return h2 < 4 ? 5 : h2 + 2;

    return juce::jmax (w2, h2) + 2;
}

juce::Rectangle<float> ImageSlider::ThumbArea (float thumbPosition) const
{
    if (! image.isValid())
        return {};

    const bool vertical = isVertical();
    // A horizontal slider's length would make the thumb as wide as the track, so the image is
    // fitted across the slider instead: to its width when vertical, to its height when horizontal.
    const float scale = vertical ? (float) getWidth() / (float) image.getWidth()
                                 : (float) getHeight() / (float) image.getHeight();
    // For example, a vertical slider 30 wide with a 60×20 image gets scale 0.5 and a 30×10 thumb.
    // At position 100 that is (0, 95, 30, 10).
    const float w = (float) image.getWidth() * scale, h = (float) image.getHeight() * scale;

    return vertical ? juce::Rectangle<float> (0.0f, thumbPosition - h * 0.5f, w, h)
                    : juce::Rectangle<float> (thumbPosition - w * 0.5f, 0.0f, w, h);
}

void ImageSlider::mouseDown (const juce::MouseEvent& e)
{
    juce::Slider::mouseDown (e);

    // The base handling runs first. Ctrl then resets the value and notifies listeners
    // synchronously, before this call returns.
    if (e.mods.isCtrlDown())
        setValue (defaultValue, juce::sendNotificationSync);
}

//==============================================================================
int ImageSlider::ThumbLookAndFeel::getSliderThumbRadius (juce::Slider&)
{
    return ThumbRadiusFor (owner.image.getWidth(), owner.image.getHeight());
}

void ImageSlider::ThumbLookAndFeel::drawLinearSliderThumb (juce::Graphics& g, int x, int y, int width, int height,
                                                          float sliderPos, float minSliderPos, float maxSliderPos,
                                                          juce::Slider::SliderStyle style, juce::Slider& slider)
{
    juce::ignoreUnused (minSliderPos, maxSliderPos);

    // Rotary and other styles get no thumb from this look-and-feel.
    if (style != juce::Slider::LinearHorizontal && style != juce::Slider::LinearVertical)
        return;

    if (! owner.image.isValid())
    {
        const bool vertical = style == juce::Slider::LinearVertical;
        // The fallback sphere sits on the track's centre line, with diameter twice the thumb
        // radius.
        const float kx = vertical ? (float) x + (float) width * 0.5f : sliderPos;
        const float ky = vertical ? sliderPos : (float) y + (float) height * 0.5f;
        const float radius = (float) getSliderThumbRadius (slider);
        drawGlassSphere (g, kx - radius, ky - radius, radius * 2.0f, slider.findColour (juce::Slider::thumbColourId), 0.5f);
        return;
    }

    g.drawImage (owner.image, owner.ThumbArea (sliderPos), juce::RectanglePlacement::stretchToFit);
}

} // namespace Corvane::Plexa
