#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace Corvane::Plexa
{

/**
    A meter of LEDs drawn from images: up to four groups (green, yellow, orange, red, in that order
    along the meter), each LED an off image with the on image over it at the LED's lit fraction.
    The LEDs stand on a line at given pixel positions, or on a circle. A level from 0 to 1 lights
    them by one of five modes.

    Counts from layouts are untrusted: a negative count is 0, and the LEDs of all groups together
    never exceed maxLeds.
*/
class LedMeterPeak : public juce::Component
{
public:
    enum Mode { Meter = 0, GRMeter, Stereo, StereoSpan, BipolarMeter };

    static constexpr int maxLeds = 1024;

    struct Led
    {
        float lit = 0.0f;
        float x = 0.0f, y = 0.0f;
        juce::Image offImage, onImage;

        void SetLit (float fraction)   { lit = juce::jlimit (0.0f, 1.0f, fraction); }
    };

    LedMeterPeak();
    ~LedMeterPeak() override;

    /** Clamps the level to 0..1; relights the LEDs and repaints when it changed. */
    void SetLevel (float level);
    float GetLevel() const noexcept   { return level; }

    /** Makes one unlit LED per count, with its group's images, places and lights them. */
    void RebuildLeds();

    void SetNumGreenLeds (int n);
    void SetNumYellowLeds (int n);
    void SetNumOrangeLeds (int n);
    void SetNumRedLeds (int n);
    void SetOffGreenImage (const juce::Image&);
    void SetOnGreenImage (const juce::Image&);
    void SetOffYellowImage (const juce::Image&);
    void SetOnYellowImage (const juce::Image&);
    void SetOffOrangeImage (const juce::Image&);
    void SetOnOrangeImage (const juce::Image&);
    void SetOffRedImage (const juce::Image&);
    void SetOnRedImage (const juce::Image&);

    // These re-place the LEDs; none repaints.
    void SetVertical (bool);
    void SetRadial (bool);
    void SetLedWidth (int);
    void SetLedHeight (int);
    /** Degrees; 0 is at 3 o'clock and angles grow clockwise. */
    void SetStartAngle (int degrees);
    void SetEndAngle (int degrees);
    /** Grows the position list as far as the index, new entries 0; a negative index or one at or
        beyond maxLeds is ignored. */
    void SetLedPosition (int index, int position);

    /** Relight the LEDs for the current level at once. */
    void SetMode (int);
    void SetOnlyFullLeds (bool);

    void SetRangeIdentifier (const juce::String& identifier)   { rangeIdentifier = identifier; }
    const juce::String& GetRangeIdentifier() const noexcept   { return rangeIdentifier; }

    int GetMode() const noexcept                  { return mode; }
    bool GetOnlyFullLeds() const noexcept         { return onlyFullLeds; }
    bool IsVertical() const noexcept              { return vertical; }
    bool IsRadial() const noexcept                { return radial; }
    int GetLedWidth() const noexcept              { return ledWidth; }
    int GetLedHeight() const noexcept             { return ledHeight; }
    int GetStartAngle() const noexcept            { return startAngle; }
    int GetEndAngle() const noexcept              { return endAngle; }
    int GetNumLeds() const noexcept               { return static_cast<int> (leds.size()); }
    const Led& GetLed (int index) const           { return leds[static_cast<size_t> (index)]; }
    /** The position at the index; 0 for one that was never set. */
    int GetLedPosition (int index) const;

    /** The lit fraction of each of n LEDs at the level, by mode. An unknown mode keeps the
        current fractions. */
    static std::vector<float> UpdateLeds (int mode, float level, bool onlyFullLeds, float stereoZoom,
                                          std::vector<float> current);

    void resized() override;
    void paint (juce::Graphics&) override;

private:
    enum Group { green = 0, yellow, orange, red, groupCount };

    void SetCount (Group group, int n);
    void SetImage (juce::Image& slot, const juce::Image& image);
    void Relight();

    bool vertical = true;
    bool radial = false;
    int counts[groupCount] {};
    int ledWidth = 0, ledHeight = 0;
    int startAngle = 0, endAngle = 0;
    juce::Image offImages[groupCount], onImages[groupCount];
    int mode = Meter;
    float level = 0.0f;
    float stereoZoom = 1.0f;
    juce::String rangeIdentifier;
    bool onlyFullLeds = true;
    std::vector<Led> leds;
    std::vector<int> positions = std::vector<int> (100, 0);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LedMeterPeak)
};

} // namespace Corvane::Plexa
