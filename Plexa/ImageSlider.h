#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Corvane::Plexa
{

/**
    A linear slider whose thumb is an image, kept at the image's aspect ratio and centred on the
    thumb position; without an image it falls back to the framework's glass sphere. A Ctrl-press
    returns the value to the default. Message thread only.
*/
class ImageSlider : public juce::Slider
{
public:
    ImageSlider();
    ~ImageSlider() override;

    void SetImage (const juce::Image& newImage);
    const juce::Image& GetImage() const noexcept   { return image; }
    /** (0, 0, image width, image height). */
    juce::Rectangle<int> GetImageBounds() const noexcept   { return image.getBounds(); }

    void SetDefaultValue (double value) noexcept   { defaultValue = value; }
    double GetDefaultValue() const noexcept        { return defaultValue; }

    /** The thumb radius for an image of this size: from the integer halves w2 and h2, 5 when both
        are below 4, h2 + 2 when only w2 is, otherwise the larger half plus 2. */
    static int ThumbRadiusFor (int imageWidth, int imageHeight) noexcept;

    /** Where the thumb image is drawn for a thumb at this position: scaled to the slider's
        cross extent (width of a vertical slider, height of a horizontal one), centred on it. */
    juce::Rectangle<float> ThumbArea (float thumbPosition) const;

    void mouseDown (const juce::MouseEvent& e) override;

private:
    class ThumbLookAndFeel : public juce::LookAndFeel_V3
    {
    public:
        explicit ThumbLookAndFeel (ImageSlider& ownerToUse) : owner (ownerToUse) {}

        int getSliderThumbRadius (juce::Slider&) override;
        void drawLinearSliderThumb (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                                    float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle,
                                    juce::Slider&) override;

    private:
        ImageSlider& owner;
    };

    juce::Image image;
    ThumbLookAndFeel thumbLookAndFeel { *this };
    double defaultValue = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImageSlider)
};

} // namespace Corvane::Plexa
