/*
 * Keeps a value, a bar level and a marker level within one range, and leaves all drawing to the
 * look-and-feel's meter methods. The setters store and repaint. paint fills the background, then
 * asks the look-and-feel for the labels and the bar, both placed around the area GetBarArea sets
 * aside using the label proportion. The default look-and-feel draws only an upward bar. It maps
 * levels to rows through ValueToPixel, within the bar area less a headroom strip. For other
 * orientations it fills the labels red and draws no bar.
 */
#include "MeterPeak.h"

namespace Corvane::Plexa
{

namespace
{
// The fill used when there is no meter look-and-feel, and for labels of an orientation the default
// drawing does not handle.
const juce::Colour paintedRed (0xffff0000);

// Nearest integer with halves rounded up.
int RoundHalfUp (double x)   { return juce::roundToInt (x + 1.5e-8); }

// The default drawing keeps this much room above the top of the scale.
constexpr int scaleHeadroom = 10;

juce::Rectangle<int> ScaleArea (juce::Rectangle<int> area)
{
    // Height never goes below 0: an area at y 0, 40 by 200, gives a scale at y 10, 40 by 190, and
    // an area 6 high gives height 0.
    return { area.getX(), area.getY() + scaleHeadroom, area.getWidth(), juce::jmax (0, area.getHeight() - scaleHeadroom) };
}
} // namespace

MeterPeak::MeterPeak() = default;
MeterPeak::~MeterPeak() = default;

void MeterPeak::SetValue (float newValue)
{
    // NaN never equals itself, so storing NaN always repaints, while an equal value skips the
    // repaint.
    if (newValue == value && ! std::isnan (newValue))
        return;

    value = newValue;
    repaint();
}

void MeterPeak::SetRange (NonlinearRange newRange)
{
    range = std::move (newRange);
    // SetValue repaints only on a change, so the repaint below still shows the reset bar and
    // marker when the value was already at the start.
    SetValue (static_cast<float> (range.GetStart()));
    markerLevel = barLevel = static_cast<float> (range.GetStart());
    repaint();
}

void MeterPeak::SetOrientation (int newOrientation)
{
    orientation = newOrientation;
    repaint();
}

void MeterPeak::SetTextStyle (int newStyle)
{
    textStyle = newStyle;
    repaint();
}

void MeterPeak::SetLabels (const juce::StringArray& texts, const juce::Array<float>& values)
{
    labels = texts;
    labelValues = values;
    repaint();
}

void MeterPeak::SetTicks (const juce::Array<float>& values)
{
    ticks = values;
    repaint();
}

float MeterPeak::ValueToPixel (float level, juce::Rectangle<int> area) const
{
    // The level is clamped to the range before mapping, so an out-of-range value draws at an end.
    // A position of 0.25 in an area 200 high gives 50 for PeakTop and 150 for PeakBottom; an
    // unknown orientation returns the position unscaled.
    const auto p = static_cast<float> (range.ValueToPosition (range.Clamp (static_cast<double> (level))));
    const auto w = static_cast<float> (area.getWidth()), h = static_cast<float> (area.getHeight());

    switch (orientation)
    {
        case PeakTop:    return p * h;
        case PeakBottom: return h - h * p;
        case PeakLeft:   return p * w;
        case PeakRight:  return w - w * p;
        default:         return p;
    }
}

MeterPeak::LookAndFeelMethods* MeterPeak::FindLookAndFeelMethods()
{
    // Null when the current look-and-feel does not also derive from LookAndFeelMethods.
    return dynamic_cast<LookAndFeelMethods*> (&getLookAndFeel());
}

juce::Rectangle<int> MeterPeak::GetBarArea()
{
    auto* methods = FindLookAndFeelMethods();

    if (methods == nullptr)
        return {};

    const auto q = methods->GetMeterPeakLabelProportion();
    const auto w = getWidth(), h = getHeight();

    // Top and bottom meters give columns at the left or right to the labels, and left and right
    // meters give rows at the top or bottom. With width 80 and proportion 0.5, s is 40, so
    // TextLeft gives the bar x 40 and width 40. A text side that does not suit the orientation
    // leaves the whole meter to the bar.
    if (orientation == PeakTop || orientation == PeakBottom)
    {
        const auto s = RoundHalfUp (w * q);

        switch (textStyle)
        {
            case TextLeft:  return { s, 0, juce::jmax (0, w - s), h };
            case TextRight: return { 0, 0, juce::jmax (0, w - s), h };
            default:        return getLocalBounds();
        }
    }

    const auto s = RoundHalfUp (h * q);

    switch (textStyle)
    {
        case TextTop:    return { 0, s, w, juce::jmax (0, h - s) };
        case TextBottom: return { 0, 0, w, juce::jmax (0, h - s) };
        default:         return getLocalBounds();
    }
}

void MeterPeak::resized()
{
    // The areas are worked out at each paint, so a resize only needs a repaint.
    repaint();
}

void MeterPeak::paint (juce::Graphics& g)
{
    g.fillAll (findColour (backgroundColourId));

    auto* methods = FindLookAndFeelMethods();

    if (methods == nullptr)
    {
        g.fillAll (paintedRed);
        return;
    }

    const auto area = GetBarArea();

    // A repaint of the bar alone leaves the labels as they are.
    if (! area.contains (g.getClipBounds()))
        methods->DrawMeterPeakLabels (g, *this, area);

    methods->DrawMeterPeakBar (g, *this, area);
}

DefaultMeterPeakLookAndFeel::DefaultMeterPeakLookAndFeel()
    : labelFont (juce::Font::getDefaultSansSerifFontName(), "Bold", 13.0f)
{
    setColour (MeterPeak::labelColourId, juce::Colour (0xff808080));
    setColour (MeterPeak::outlineColourId, juce::Colour (0xff000000));
    setColour (MeterPeak::barBackgroundColourId, juce::Colour (0xff191414));
    setColour (MeterPeak::backgroundColourId, juce::Colour (0x00000000));
}

int DefaultMeterPeakLookAndFeel::LevelToY (const MeterPeak& meter, float level, juce::Rectangle<int> area)
{
    // Rows count up from the area's bottom through a scale 10 rows shorter: in an area at y 0 and
    // 200 high, position 1 is row 10 and position 0 is row 200.
    return area.getBottom() - RoundHalfUp (meter.ValueToPixel (level, ScaleArea (area)));
}

void DefaultMeterPeakLookAndFeel::DrawMeterPeakLabels (juce::Graphics& g, MeterPeak& meter, const juce::Rectangle<int>& area)
{
    const auto style = meter.GetTextStyle();

    if (style == MeterPeak::NoText)
        return;

    g.setColour (findColour (MeterPeak::labelColourId));
    g.setFont (labelFont);

    if (meter.GetOrientation() != MeterPeak::PeakTop)
    {
        g.fillAll (paintedRed);
        return;
    }

    // Each label is centred on the row of its value, and a label without a value sits at level 0.
    // TextTop and TextBottom draw nothing here.
    const auto fh = static_cast<int> (labelFont.getHeight());
    const auto tw = static_cast<int> (GetMeterPeakLabelProportion() * meter.getWidth());
    const auto labels = meter.GetLabels();
    const auto values = meter.GetLabelValues();

    for (int i = 0; i < labels.size(); ++i)
    {
        const auto v = i < values.size() ? values[i] : 0.0f;
        const auto y = LevelToY (meter, v, area) - fh / 2;

        // TextLeft labels are right-aligned and end 3 pixels short of the label column; TextRight
        // labels start 3 pixels past the bar.
        if (style == MeterPeak::TextLeft)
            g.drawFittedText (labels[i], { 0, y, juce::jmax (0, tw - 3), fh }, juce::Justification::centredRight, 1);
        else if (style == MeterPeak::TextRight)
            g.drawFittedText (labels[i], { area.getWidth() + 3, y, tw, fh }, juce::Justification::centredLeft, 1);
    }
}

void DefaultMeterPeakLookAndFeel::DrawMeterPeakBar (juce::Graphics& g, MeterPeak& meter, const juce::Rectangle<int>& area)
{
    if (meter.GetOrientation() != MeterPeak::PeakTop)
        return;

    const auto bottom = area.getBottom();
    const auto rows = [&] (int top, int end) { return juce::Rectangle<int> (area.getX(), top, area.getWidth(), end - top); };

    g.setColour (findColour (MeterPeak::barBackgroundColourId));
    g.fillRect (area);

    // The bar level fills from its row down to the bottom. The value then fills the gap between
    // its row and the bar's, above or below it: with the bar at row 120 and the value at 80, rows
    // 80-119 turn darker.
    const auto barY = LevelToY (meter, meter.GetBarLevel(), area);
    g.setColour (juce::Colour (0xff29a2d9));
    g.fillRect (rows (barY, bottom));

    const auto valueY = LevelToY (meter, meter.GetValue(), area);
    g.setColour (juce::Colour (0xff006ae3));
    g.fillRect (rows (juce::jmin (valueY, barY), juce::jmax (valueY, barY)));

    const auto markerY = LevelToY (meter, meter.GetMarkerLevel(), area) - 1;
    g.setColour (juce::Colour (0xff00ffff));
    g.fillRect (rows (markerY, markerY + 3));

    g.setColour (findColour (MeterPeak::outlineColourId));
    g.drawRect (area, 1);

    const auto style = meter.GetTextStyle();

    // Ticks appear only beside side labels, and reach in 20% of the bar width from the label side.
    if (style != MeterPeak::TextLeft && style != MeterPeak::TextRight)
        return;

    g.setColour (findColour (MeterPeak::outlineColourId).brighter (0.4f).withAlpha (static_cast<juce::uint8> (204)));
    const auto scale = ScaleArea (area);
    const auto tickWidth = 0.2f * static_cast<float> (area.getWidth());

    for (const auto t : meter.GetTicks())
    {
        const auto y = bottom - static_cast<int> (meter.ValueToPixel (t, scale));
        const auto x1 = style == MeterPeak::TextRight ? static_cast<float> (area.getRight()) - tickWidth : static_cast<float> (area.getX());
        const auto x2 = style == MeterPeak::TextRight ? static_cast<float> (area.getRight()) : x1 + tickWidth;

        if (x2 > x1)
            g.fillRect (juce::Rectangle<float> (x1, static_cast<float> (y), x2 - x1, 1.0f));
    }
}

} // namespace Corvane::Plexa
