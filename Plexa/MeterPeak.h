#pragma once

#include "Meter.h"

namespace Corvane::Plexa
{

/**
    A bar meter showing three levels of one range at once: the value, a bar level and a marker
    level, with optional labels and tick marks beside the bar. The meter lays out the bar and label
    areas and decides what must be redrawn; its look-and-feel draws, through LookAndFeelMethods.
    A look-and-feel without them makes the meter red.

    The value is kept as given (unclamped); drawing clamps it to the range's ends.
*/
class MeterPeak : public Meter
{
public:
    enum Orientation { PeakTop = 0, PeakBottom, PeakLeft, PeakRight };
    enum TextStyle { NoText = 0, TextTop, TextBottom, TextLeft, TextRight };

    enum ColourIds
    {
        labelColourId         = 0x20000900,
        outlineColourId       = 0x20000901,
        barBackgroundColourId = 0x20000902,
        backgroundColourId    = 0x20000903
    };

    struct LookAndFeelMethods
    {
        virtual ~LookAndFeelMethods() = default;

        /** The share of the meter's width (or height) given to the labels. */
        virtual double GetMeterPeakLabelProportion() = 0;
        virtual void DrawMeterPeakLabels (juce::Graphics&, MeterPeak&, const juce::Rectangle<int>& barArea) = 0;
        virtual void DrawMeterPeakBar (juce::Graphics&, MeterPeak&, const juce::Rectangle<int>& barArea) = 0;
    };

    MeterPeak();
    ~MeterPeak() override;

    float GetValue() const override   { return value; }
    /** Stores the value unclamped and repaints when it changed. */
    void SetValue (float newValue) override;
    /** Value, bar level and marker level go to the new range's start. */
    void SetRange (NonlinearRange newRange) override;
    const NonlinearRange& GetRange() const noexcept   { return range; }

    void SetOrientation (int newOrientation);
    void SetTextStyle (int newStyle);
    int GetOrientation() const noexcept   { return orientation; }
    int GetTextStyle() const noexcept     { return textStyle; }

    /** Stored only: the next SetValue or repaint shows them. */
    void SetMarkerLevel (float level)     { markerLevel = level; }
    void SetBarLevel (float level)        { barLevel = level; }
    float GetMarkerLevel() const noexcept { return markerLevel; }
    float GetBarLevel() const noexcept    { return barLevel; }

    /** Labels, the value each is drawn at, and tick values; repaint the whole meter. */
    void SetLabels (const juce::StringArray& texts, const juce::Array<float>& values);
    void SetTicks (const juce::Array<float>& values);
    juce::StringArray GetLabels() const        { return labels; }
    juce::Array<float> GetLabelValues() const  { return labelValues; }
    juce::Array<float> GetTicks() const        { return ticks; }

    /** The distance in pixels inside the area at which a value is drawn, by orientation. */
    float ValueToPixel (float level, juce::Rectangle<int> area) const;

    /** The bar's part of the meter; empty without a look-and-feel that draws the meter. */
    juce::Rectangle<int> GetBarArea();

    /** The look-and-feel's meter drawing, or null. */
    LookAndFeelMethods* FindLookAndFeelMethods();

    void resized() override;
    void paint (juce::Graphics&) override;

private:
    int orientation = PeakTop;
    int textStyle = NoText;
    NonlinearRange range { -60.0, 0.0 };
    juce::StringArray labels;
    juce::Array<float> labelValues;
    juce::Array<float> ticks;
    float markerLevel = 0.0f;
    float value = -60.0f;
    float barLevel = -60.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MeterPeak)
};

/** The toolkit's drawing of the peak meter: a vertical bar growing upwards, labels and ticks. */
class DefaultMeterPeakLookAndFeel : public juce::LookAndFeel_V3,
                                    public MeterPeak::LookAndFeelMethods
{
public:
    DefaultMeterPeakLookAndFeel();

    double GetMeterPeakLabelProportion() override   { return 0.5; }
    void DrawMeterPeakLabels (juce::Graphics&, MeterPeak&, const juce::Rectangle<int>& barArea) override;
    void DrawMeterPeakBar (juce::Graphics&, MeterPeak&, const juce::Rectangle<int>& barArea) override;

    /** The row at which a level is drawn in a bar area. */
    static int LevelToY (const MeterPeak& meter, float level, juce::Rectangle<int> barArea);

private:
    juce::Font labelFont;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DefaultMeterPeakLookAndFeel)
};

} // namespace Corvane::Plexa
