/*
 * Lays out and lights a line or ring of image LEDs from one level value. A count or image change
 * rebuilds the LED list in group order, then places the LEDs through resized and lights them
 * through Relight. A level, mode or full-LED change only relights. Relight passes the current
 * fractions through the static UpdateLeds, which chooses them by mode. paint draws each LED's off
 * image with its on image over it at that fraction.
 */
#include "LedMeterPeak.h"

#include <cmath>

namespace Corvane::Plexa
{

namespace
{
// Nearest integer, ties to even, in float as the meter has always counted.
int RoundEven (float x)   { return static_cast<int> (std::nearbyint (x)); }
} // namespace

LedMeterPeak::LedMeterPeak() = default;
LedMeterPeak::~LedMeterPeak() = default;

void LedMeterPeak::SetLevel (float newLevel)
{
    // jlimit passes NaN through unchanged, so NaN is read as 0 first; 1.7 becomes 1 and -0.2
    // becomes 0.
    const auto a = juce::jlimit (0.0f, 1.0f, std::isnan (newLevel) ? 0.0f : newLevel);

    // The comparison comes after clamping, so setting 1.2 and then 1.5 relights only once.
    if (a == level)
        return;

    level = a;
    Relight();
}

void LedMeterPeak::RebuildLeds()
{
    // Clearing first makes every LED a fresh one with lit 0 at 0,0, so no old fraction survives a
    // rebuild.
    leds.clear();

    auto n = 0;

    for (const auto count : counts)
        n += count;

    leds.resize (static_cast<size_t> (n));

    auto index = 0;

    // Groups fill consecutive indices in enum order: with counts 6, 3, 2 and 1, green takes 0-5,
    // yellow 6-8, orange 9-10 and red 11.
    for (int group = 0; group < groupCount; ++group)
        for (int i = 0; i < counts[group]; ++i, ++index)
        {
            leds[static_cast<size_t> (index)].offImage = offImages[group];
            leds[static_cast<size_t> (index)].onImage = onImages[group];
        }

    // Placing comes before lighting, and Relight ends with the repaint that shows both.
    resized();
    Relight();
}

void LedMeterPeak::SetCount (Group group, int n)
{
    // others is what the other groups already use, so the total stays within maxLeds: with 1000
    // LEDs elsewhere, asking for 50 gives 24 and a log line. A negative n becomes 0 with no log
    // line, since 0 then equals wanted.
    auto others = 0;

    for (int g = 0; g < groupCount; ++g)
        if (g != group)
            others += counts[g];

    const auto wanted = juce::jmax (0, n);
    counts[group] = juce::jmin (wanted, maxLeds - others);

    if (counts[group] != wanted)
        juce::Logger::writeToLog ("LedMeterPeak: ERROR: " + juce::String (n) + " LEDs refused, limited to "
                                  + juce::String (counts[group]) + " (at most " + juce::String (maxLeds) + " in all)");

    RebuildLeds();
}

void LedMeterPeak::SetNumGreenLeds (int n)    { SetCount (green, n); }
void LedMeterPeak::SetNumYellowLeds (int n)   { SetCount (yellow, n); }
void LedMeterPeak::SetNumOrangeLeds (int n)   { SetCount (orange, n); }
void LedMeterPeak::SetNumRedLeds (int n)      { SetCount (red, n); }

void LedMeterPeak::SetImage (juce::Image& slot, const juce::Image& image)
{
    slot = image;
    // Each LED takes its own copy of the image during a rebuild, so an image change rebuilds every
    // LED.
    RebuildLeds();
}

void LedMeterPeak::SetOffGreenImage (const juce::Image& image)    { SetImage (offImages[green], image); }
void LedMeterPeak::SetOnGreenImage (const juce::Image& image)     { SetImage (onImages[green], image); }
void LedMeterPeak::SetOffYellowImage (const juce::Image& image)   { SetImage (offImages[yellow], image); }
void LedMeterPeak::SetOnYellowImage (const juce::Image& image)    { SetImage (onImages[yellow], image); }
void LedMeterPeak::SetOffOrangeImage (const juce::Image& image)   { SetImage (offImages[orange], image); }
void LedMeterPeak::SetOnOrangeImage (const juce::Image& image)    { SetImage (onImages[orange], image); }
void LedMeterPeak::SetOffRedImage (const juce::Image& image)      { SetImage (offImages[red], image); }
void LedMeterPeak::SetOnRedImage (const juce::Image& image)       { SetImage (onImages[red], image); }

void LedMeterPeak::SetVertical (bool on)           { vertical = on; resized(); }
void LedMeterPeak::SetRadial (bool on)             { radial = on; resized(); }
void LedMeterPeak::SetLedWidth (int width)         { ledWidth = width; resized(); }
void LedMeterPeak::SetLedHeight (int height)       { ledHeight = height; resized(); }
void LedMeterPeak::SetStartAngle (int degrees)     { startAngle = degrees; resized(); }
void LedMeterPeak::SetEndAngle (int degrees)       { endAngle = degrees; resized(); }

void LedMeterPeak::SetLedPosition (int index, int position)
{
    if (index < 0 || index >= maxLeds)
        return;

    // Indices past the list grow it with zeros: setting index 500 makes the list 501 long.
    if (static_cast<size_t> (index) >= positions.size())
        positions.resize (static_cast<size_t> (index) + 1, 0);

    positions[static_cast<size_t> (index)] = position;
    resized();
}

int LedMeterPeak::GetLedPosition (int index) const
{
    // An index that was never reached reads as 0, so unset LEDs stack at the start of the line.
    return index >= 0 && static_cast<size_t> (index) < positions.size() ? positions[static_cast<size_t> (index)] : 0;
}

void LedMeterPeak::SetMode (int newMode)
{
    mode = newMode;
    Relight();
}

void LedMeterPeak::SetOnlyFullLeds (bool on)
{
    onlyFullLeds = on;
    Relight();
}

std::vector<float> LedMeterPeak::UpdateLeds (int ledMode, float a, bool onlyFull, float zoom, std::vector<float> lit)
{
    const auto n = static_cast<int> (lit.size());
    const auto set = [&lit] (int i, float fraction) { lit[static_cast<size_t> (i)] = fraction; };

    switch (ledMode)
    {
        case Meter:
        case GRMeter:
        {
            // GRMeter lights the complement: a level of 0.25 lights as 0.75.
            const auto f = ledMode == Meter ? a : 1.0f - a;

            if (onlyFull)
            {
                // k is the last fully lit index. For n 10 and f 0.35, 3.5 - 1 = 2.5 rounds to even
                // 2 and lights LEDs 0-2. f 0 gives k -1 and lights none, and f 1 lights all.
                const auto k = RoundEven (static_cast<float> (n) * f - 1.0f);

                for (int i = 0; i < n; ++i)
                    set (i, i <= k ? 1.0f : 0.0f);
            }
            else
            {
                // Each LED covers a step-wide slice of 0..1 and shows how much of it f fills. For
                // n 4 and f 0.6, LEDs 0 and 1 are full, LED 2 (0.5 to 0.75) gets 0.4 and LED 3 is
                // dark.
                const auto step = 1.0f / static_cast<float> (n);

                for (int i = 0; i < n; ++i)
                {
                    const auto from = static_cast<float> (i) * step;
                    set (i, from > f ? 0.0f : (f > from + step ? 1.0f : (f - from) / step));
                }
            }

            break;
        }

        case Stereo:
        {
            // One LED marks the level, zoomed about the centre and clamped. For n 11 and zoom 1, a
            // level of 0.5 lights LED 5, and 0.75 gives 7.5, which rounds to even 8.
            const auto k = RoundEven (static_cast<float> (n - 1) * juce::jlimit (0.0f, 1.0f, (a - 0.5f) * zoom + 0.5f));

            for (int i = 0; i < n; ++i)
                set (i, i == k ? 1.0f : 0.0f);

            break;
        }

        case StereoSpan:
        {
            // Lights a span reaching k LEDs each way from centre c. For n 11, c is 5; a level of
            // 0.4 gives k 2 and lights LEDs 3-7, and a level of 0 lights c alone.
            const auto c = (n - 1) / 2;
            const auto k = RoundEven (static_cast<float> (c) * a);

            for (int i = 0; i < n; ++i)
                set (i, (c <= i && i <= c + k) || (c - k <= i && i <= c) ? 1.0f : 0.0f);

            break;
        }

        case BipolarMeter:
        {
            const auto c = (n - 1) / 2;
            // e is truncated, and the span runs from the centre to e on whichever side e falls.
            // For n 11, 0.8 gives e 8 and lights 5-8, and 0.2 gives e 2 and lights 2-5.
            const auto e = static_cast<int> (static_cast<float> (n) * a);

            for (int i = 0; i < n; ++i)
                set (i, (e > c ? (c <= i && i <= e) : (e <= i && i <= c)) ? 1.0f : 0.0f);

            break;
        }

        // An unknown mode returns the fractions it was given.
        default:
            break;
    }

    return lit;
}

void LedMeterPeak::Relight()
{
    std::vector<float> lit;
    lit.reserve (leds.size());

    // The current fractions go in so that an unknown mode keeps them.
    for (const auto& led : leds)
        lit.push_back (led.lit);

    lit = UpdateLeds (mode, level, onlyFullLeds, stereoZoom, std::move (lit));

    for (size_t i = 0; i < leds.size(); ++i)
        leds[i].SetLit (lit[i]);

    repaint();
}

void LedMeterPeak::resized()
{
    const auto n = static_cast<int> (leds.size());
    const auto w = getWidth(), h = getHeight();

    for (int j = 0; j < n; ++j)
    {
        auto& led = leds[static_cast<size_t> (j)];

        if (radial)
        {
            // One LED alone stands at the start angle.
            // In float: the angles come from layouts, and their difference may not fit an int.
            const auto step = n > 1 ? (static_cast<float> (endAngle) - static_cast<float> (startAngle)) / static_cast<float> (n - 1) : 0.0f;
            // Degrees become radians. With the y axis pointing down, positive angles turn
            // clockwise. For 5 LEDs from 0 to 180, the step of 45 places them at 0, 45, 90, 135
            // and 180 degrees.
            const auto angle = (static_cast<float> (startAngle) + static_cast<float> (j) * step) * juce::MathConstants<float>::pi / 180.0f;
            // The ring's diameter is 90% of the shorter side: a 200 by 100 meter gets radius 45.
            const auto r = static_cast<float> (juce::jmin (w, h)) * 0.9f * 0.5f;
            led.x = static_cast<float> (w) * 0.5f + r * std::cos (angle);
            led.y = static_cast<float> (h) * 0.5f + r * std::sin (angle);
        }
        else if (vertical)
        {
            // x and y are LED centres: a line meter centres the LEDs across the component and
            // takes the length coordinate from the position list.
            led.x = static_cast<float> (w / 2);
            led.y = static_cast<float> (GetLedPosition (j));
        }
        else
        {
            led.x = static_cast<float> (GetLedPosition (j));
            led.y = static_cast<float> (h / 2);
        }
    }
}

void LedMeterPeak::paint (juce::Graphics& g)
{
    // Nothing is drawn for an LED with no size or for an empty clip.
    if (ledWidth < 1 || ledHeight < 1 || g.getClipBounds().isEmpty())
        return;

    const auto w = static_cast<float> (ledWidth), h = static_cast<float> (ledHeight);

    for (const auto& led : leds)
    {
        const juce::Rectangle<float> area (led.x - w / 2.0f, led.y - h / 2.0f, w, h);

        // The off image shows under any LED that is not fully lit, so a partial on image blends
        // over it; a fully lit LED draws only its on image.
        if (led.offImage.isValid() && led.lit < 1.0f)
            g.drawImage (led.offImage, area, juce::RectanglePlacement::stretchToFit);

        if (led.onImage.isValid() && led.lit > 0.0f)
        {
            if (led.lit < 1.0f)
            {
                // The layer applies the lit fraction as the on image's opacity.
                g.beginTransparencyLayer (led.lit);
                g.drawImage (led.onImage, area, juce::RectanglePlacement::stretchToFit);
                g.endTransparencyLayer();
            }
            else
            {
                g.drawImage (led.onImage, area, juce::RectanglePlacement::stretchToFit);
            }
        }
    }
}

} // namespace Corvane::Plexa
