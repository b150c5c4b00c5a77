#pragma once

#include "KnobLabel.h"

#include <functional>
#include <vector>

namespace Corvane::Plexa
{

/** Sets the white-on-transparent label and text-editor colours of the knob and slider looks. */
void SetValueBoxColours (juce::LookAndFeel& lookAndFeel);

/** Draws the image into the area; a disabled control gets it darkened by the colour. */
void DrawPossiblyDarkened (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> area,
                           bool disabled, juce::Colour disabledColour);

/** The text box of a knob or slider, `width` by `height` at most, at the slider's text-box position,
    moved by the offset; empty without a text box. */
juce::Rectangle<int> PlaceTextBox (const juce::Slider& slider, juce::Point<int> offset);

/** Fetches one image by its resource name. */
using ImageSource = std::function<juce::Image (const juce::String& name)>;

/**
    Places a knob and its value text box and gives knobs a hit test. The knob is the largest
    square left of the component once the text box is taken off. Installed on Plexa::Knob only.
*/
class GenericKnobLookAndFeel : public juce::LookAndFeel_V3
{
public:
    GenericKnobLookAndFeel();

    virtual bool HitTestKnob (juce::Point<int> point, juce::Slider& slider);
    virtual bool HitTestTextBox (juce::Point<int> point, juce::Slider& slider);
    virtual juce::Rectangle<int> GetKnobBounds (juce::Slider& slider);
    virtual juce::Rectangle<int> GetTextBoxBounds (juce::Slider& slider);

    juce::Label* createSliderTextBox (juce::Slider&) override;
    juce::Slider::SliderLayout getSliderLayout (juce::Slider&) override;

    void SetAlphaThreshold (float threshold) noexcept   { alphaThreshold = threshold; }
    float GetAlphaThreshold() const noexcept            { return alphaThreshold; }
    juce::Point<int> GetKnobOffset() const noexcept     { return knobOffset; }
    juce::Rectangle<int> GetFixedKnobBounds() const     { return fixedKnobBounds; }
    juce::Rectangle<int> GetTextBoxSize (juce::Slider& slider) const;

    juce::Font textBoxFont;
    int maxTextLength = 10;
    juce::String allowedCharacters { "0123456789.,+-" };

protected:
    juce::Point<int> knobOffset;
    juce::Point<int> textBoxOffset;
    juce::Rectangle<int> fixedKnobBounds { -1, -1, -1, -1 };
    juce::Rectangle<int> fixedTextBoxBounds { -1, -1, -1, -1 };
    float alphaThreshold = 0.9f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GenericKnobLookAndFeel)
};

/**
    Draws a knob as one of a series of frame images chosen by its value, and hit-tests on the
    frame's pixels. The frames are fetched through the image source given to the loaders; without
    one the frames are null (never read from the working directory).
*/
class KnobImageLookAndFeel : public GenericKnobLookAndFeel
{
public:
    KnobImageLookAndFeel() = default;

    bool HitTestKnob (juce::Point<int> point, juce::Slider& slider) override;
    juce::Rectangle<int> GetKnobBounds (juce::Slider& slider) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float startAngle, float endAngle, juce::Slider&) override;

    /** One frame per number of the list: path + base + "_" + number in the format + extension. */
    void LoadFramesByIndex (const juce::String& path, const juce::String& baseName, const juce::String& extension,
                            const ImageSource& source, const juce::Array<int>& indexes, const juce::String& numberFormat);

    /** `count` frames spread evenly from `first` to `last`. */
    void LoadFrameRange (const juce::String& path, const juce::String& baseName, const juce::String& extension,
                         const ImageSource& source, int first, int last, int count, const juce::String& numberFormat);

    /** The frame shown for the slider's value, by index; -1 without frames. */
    int GetFrameIndex (juce::Slider& slider) const;
    juce::Rectangle<int> GetFrameBounds (juce::Slider& slider) const;
    const std::vector<juce::Image>& GetFrames() const noexcept   { return frames; }
    int GetNumFrames() const noexcept                            { return numFrames; }

    juce::Colour disabledColour { 0x66000000u };

private:
    juce::Image GetFrame (juce::Slider& slider) const;
    void AddFrame (const juce::String& path, const juce::String& baseName, const juce::String& extension,
                   const ImageSource& source, int number, const juce::String& numberFormat);

    int framesLoaded = 0;
    std::vector<juce::Image> frames;
    int numFrames = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KnobImageLookAndFeel)
};

} // namespace Corvane::Plexa
