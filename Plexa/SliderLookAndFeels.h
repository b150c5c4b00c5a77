#pragma once

#include "KnobLookAndFeels.h"

namespace Corvane::Plexa
{

/**
    Lays out a linear slider over its whole component with its value text box, and gives
    sliders a hit test (the whole component). Installed on Plexa::Slider only.
*/
class GenericSliderLookAndFeel : public juce::LookAndFeel_V3
{
public:
    GenericSliderLookAndFeel();

    virtual bool HitTest (juce::Point<int> point, juce::Slider& slider);

    juce::Label* createSliderTextBox (juce::Slider&) override;
    juce::Slider::SliderLayout getSliderLayout (juce::Slider&) override;

    juce::Point<int> GetTextBoxOffset() const noexcept   { return textBoxOffset; }
    juce::String GetAllowedCharacters() const            { return allowedCharacters; }
    int GetMaxTextLength() const noexcept                { return maxTextLength; }
    juce::Font GetTextBoxFont() const                    { return textBoxFont; }

protected:
    /** The fixed areas replace the computed ones where they are set. */
    juce::Slider::SliderLayout ApplyFixedBounds (juce::Slider::SliderLayout layout) const;

    juce::Rectangle<int> fixedSliderBounds;
    juce::Rectangle<int> fixedTextBoxBounds;
    juce::Font textBoxFont;
    int maxTextLength = 10;
    juce::String allowedCharacters { "0123456789.,+-" };
    juce::Point<int> textBoxOffset;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GenericSliderLookAndFeel)
};

/**
    Draws a linear slider as its thumb image alone (no track) and hit-tests on the thumb's
    pixels, so only the visible thumb can be grabbed.
*/
class SliderImageLookAndFeel : public GenericSliderLookAndFeel
{
public:
    SliderImageLookAndFeel();

    bool HitTest (juce::Point<int> point, juce::Slider& slider) override;
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    void drawLinearSliderThumb (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                                float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    int getSliderThumbRadius (juce::Slider&) override;
    juce::Slider::SliderLayout getSliderLayout (juce::Slider&) override;

    /** A null image is ignored. */
    void SetThumbImage (const juce::Image& image);
    juce::Image GetThumbImage() const                   { return thumbImage; }
    void SetThumbSize (int width, int height) noexcept  { thumbWidth = width; thumbHeight = height; }
    juce::Point<int> GetThumbSize() const noexcept      { return { thumbWidth, thumbHeight }; }

    juce::Colour disabledColour { 0x66000000u };

private:
    juce::Image thumbImage;
    int thumbWidth = 0;
    int thumbHeight = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SliderImageLookAndFeel)
};

} // namespace Corvane::Plexa
