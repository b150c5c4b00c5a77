#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace Corvane::Plexa
{

/**
    A delay-tap chart: a time grid with labelled divisions and one vertical bar per tap, placed by
    its time and as tall as its level. Passive: it takes no input and repaints when a colour or
    size changes. Painting raises levels and times below their lower bounds and writes them back.
*/
class DelayGraph : public juce::Component
{
public:
    static constexpr int maxBands = 8;

    DelayGraph();

    void SetBackgroundColour (juce::Colour);
    void SetBandColour (juce::Colour);
    void SetBandSelectedColour (juce::Colour);
    void SetBandDivisorColour (juce::Colour);
    void SetCornerRadius (float);
    void SetWidthBands (int pixels);
    /** Feeds one tap; an index outside the eight bands is ignored. Repaints. */
    void SetBand (int index, float level, float time);
    /** The band drawn in the selected colour. Repaints. */
    void SetSelectedBand (int index);

    juce::Colour GetBackgroundColour() const noexcept      { return backgroundColour; }
    juce::Colour GetBandColour() const noexcept            { return bandColour; }
    juce::Colour GetBandSelectedColour() const noexcept    { return bandSelectedColour; }
    juce::Colour GetBandDivisorColour() const noexcept     { return bandDivisorColour; }
    float GetCornerRadius() const noexcept                 { return cornerRadius; }
    int GetWidthBands() const noexcept                     { return bandWidth; }
    float GetBandLevel (int band) const                    { return bandLevels[static_cast<size_t> (band)]; }
    float GetBandTime (int band) const                     { return bandTimes[static_cast<size_t> (band)]; }
    int GetNumBands() const noexcept                       { return bandCount; }
    int GetSelectedBand() const noexcept                   { return selectedBand; }
    float GetMaximumLevel() const noexcept                 { return maximumLevel; }
    float GetMaximumTime() const noexcept                  { return maximumTime; }

    /** A band's bar as painting places it, after the lower bounds are enforced. */
    juce::Rectangle<int> GetBandBar (int band) const;

    void paint (juce::Graphics&) override;

private:
    juce::Colour backgroundColour { 0x00000000 }, bandColour { 0x00000000 },
                 bandSelectedColour { 0x00000000 }, bandDivisorColour { 0x00000000 };
    std::array<float, maxBands> bandLevels {};
    std::array<float, maxBands> bandTimes {};
    float cornerRadius = 3.0f;
    float axisScale = 1.0f;
    float minimumLevel = 0.0f, maximumLevel = 10.0f;
    float minimumTime = 0.0f, maximumTime = 2000.0f;
    int bandCount = 8;
    int divisionCount = 8;
    int marginPercent = 5;
    int selectedBand = 1;
    int bandWidth = 3;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DelayGraph)
};

} // namespace Corvane::Plexa
