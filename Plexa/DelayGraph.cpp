/*
 * Paints a delay-tap chart on a rounded background: dashed vertical divisions with value labels, a
 * dashed midline, one bar per band placed by GetBandBar, and 1-pixel lines at the chart's top and
 * bottom. The chart runs from the corner radius down to 88% of the height. Setters store a value
 * and repaint. Painting raises levels and times to their minimums in place, so GetBandBar matches
 * what is drawn.
 */
#include "DelayGraph.h"

#include <cmath>

namespace Corvane::Plexa
{

namespace
{
// The chart's lines run along an axis; only their part inside the chart is dashed, so a huge
// corner radius cannot make the dash loop run without end.
void DrawDashedLine (juce::Graphics& g, juce::Line<float> line, float dash, juce::Rectangle<float> area)
{
    // Endpoints are pulled to within one pixel of the area; a line left almost empty, or a dash
    // that is not positive, is skipped.
    const auto clampX = [&area] (float x) { return juce::jlimit (area.getX() - 1.0f, area.getRight() + 1.0f, x); };
    const auto clampY = [&area] (float y) { return juce::jlimit (area.getY() - 1.0f, area.getBottom() + 1.0f, y); };
    line = { clampX (line.getStartX()), clampY (line.getStartY()), clampX (line.getEndX()), clampY (line.getEndY()) };

    const float pattern[] = { dash, dash };

    if (line.getLength() >= 0.1f && dash > 0.0f)
        g.drawDashedLine (line, pattern, 2, 1.0f);
}

// Pixel numbers from values a layout may have made absurd: clamped to a range that cannot overflow.
int ToPixels (double value)
{
    // NaN becomes 0, and the clamp comes before the cast because converting a double outside the
    // range of int is undefined behaviour.
    return static_cast<int> (juce::jlimit (-1.0e6, 1.0e6, std::isnan (value) ? 0.0 : value));
}
} // namespace

DelayGraph::DelayGraph()
{
    bandLevels = { 10.0f, 5.0f, 10.0f / 3.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f };
    bandTimes = { 1000.0f, 2000.0f / 3.0f, 500.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f };
}

void DelayGraph::SetBackgroundColour (juce::Colour c)      { backgroundColour = c; repaint(); }
void DelayGraph::SetBandColour (juce::Colour c)            { bandColour = c; repaint(); }
void DelayGraph::SetBandSelectedColour (juce::Colour c)    { bandSelectedColour = c; repaint(); }
void DelayGraph::SetBandDivisorColour (juce::Colour c)     { bandDivisorColour = c; repaint(); }
void DelayGraph::SetCornerRadius (float radius)            { cornerRadius = radius; repaint(); }
void DelayGraph::SetWidthBands (int pixels)                { bandWidth = pixels; repaint(); }

void DelayGraph::SetBand (int index, float level, float time)
{
    if (index < 0 || index >= maxBands)
        return;

    bandLevels[static_cast<size_t> (index)] = level;
    bandTimes[static_cast<size_t> (index)] = time;
    repaint();
}

void DelayGraph::SetSelectedBand (int index)
{
    // Any index is kept; one matching no band, such as -1, highlights none.
    selectedBand = index;
    repaint();
}

juce::Rectangle<int> DelayGraph::GetBandBar (int band) const
{
    const auto w = getWidth(), h = getHeight();
    // The bar area runs from the corner radius down to the bottom line at 88% of the height.
    const auto usable = static_cast<float> (h * 88 / 100) - cornerRadius;
    const auto level = juce::jmax (minimumLevel, bandLevels[static_cast<size_t> (band)]);
    const auto time = juce::jmax (minimumTime, bandTimes[static_cast<size_t> (band)]);
    const auto width = ToPixels (bandWidth);

    // Example with width 400, height 200, corner 3, bar width 3, level 10 and time 1000: usable is
    // 173, x = 397 * 1000 / 2000 = 198.5, cut to 198, height 173 and top 3. A full-level bar fills
    // the chart, and a time of maximumTime puts its right edge at the component's edge.
    const auto x = ToPixels (static_cast<double> (static_cast<float> (w - width) * time / maximumTime));
    const auto height = ToPixels (std::nearbyint (static_cast<double> (usable * level / maximumLevel)));
    const auto top = ToPixels (static_cast<double> (cornerRadius + usable)) - height;
    return { x, top, width, height };
}

void DelayGraph::paint (juce::Graphics& g)
{
    const auto w = getWidth(), h = getHeight();
    const auto dash = static_cast<float> (h) * 3.0f / 100.0f;
    const auto labelWidth = w * 10 / 100;
    const auto labelHeight = h * 11 / 100;
    const auto d0 = w * marginPercent / 100;
    // With width 400 the margin is 20 and the step (400 - 40) / 8 = 45, putting lines at 20, 65,
    // up to 380; with axisScale 1 the labels run from 0.0 to 2.0 in steps of 0.25.
    const auto step = (w - 2 * d0) / divisionCount;
    const auto labelStep = axisScale * 2.0f / static_cast<float> (divisionCount);
    const auto chartBottom = h * 88 / 100;

    g.setColour (backgroundColour);
    g.fillRoundedRectangle (juce::Rectangle<float> (0.0f, 0.0f, static_cast<float> (w), static_cast<float> (h)), cornerRadius);

    g.setColour (bandDivisorColour);

    for (int i = 0; i <= divisionCount; ++i)
    {
        const auto x = static_cast<float> (d0 + i * step);
        DrawDashedLine (g, { x, cornerRadius, x, static_cast<float> (chartBottom) }, dash, getLocalBounds().toFloat());
        g.setFont (juce::Font (static_cast<float> (labelHeight)));
        // Each label box starts at 2% of the width plus i division steps, just below the chart
        // bottom.
        g.drawText (juce::String (static_cast<float> (i) * labelStep, 1),
                    juce::Rectangle<int> (w * 2 / 100 + i * step, chartBottom + 1, labelWidth, labelHeight),
                    juce::Justification (0), true);
    }

    DrawDashedLine (g, { 0.0f, static_cast<float> (h) * 0.5f, static_cast<float> (w), static_cast<float> (h) * 0.5f }, dash,
                    getLocalBounds().toFloat());

    for (int i = 0; i < bandCount; ++i)
    {
        auto& level = bandLevels[static_cast<size_t> (i)];
        auto& time = bandTimes[static_cast<size_t> (i)];
        level = juce::jmax (minimumLevel, level);
        time = juce::jmax (minimumTime, time);

        const auto bar = GetBandBar (i);
        g.setColour (i == selectedBand ? bandSelectedColour : bandColour);
        g.fillRect (bar);

        if (level / maximumLevel != 0.0f)
        {
            const auto right = bar.getRight();
            // The 1-based band number goes right of the bar when a label fits before the right
            // edge, otherwise just left of the bar; bars of zero level get no number.
            const auto left = right + labelWidth < w ? right : bar.getX() - labelHeight;
            g.setColour (juce::Colours::white);
            g.drawText (juce::String (i + 1), juce::Rectangle<int> (left, bar.getY() + 1, labelWidth, labelHeight),
                        juce::Justification (0), true);
        }
    }

    g.setColour (bandDivisorColour);
    g.fillRect (0, ToPixels (cornerRadius), w, 1);
    g.fillRect (0, chartBottom, w, 1);
}

} // namespace Corvane::Plexa
