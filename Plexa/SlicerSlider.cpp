/*
 * Holds 32 float slots behind a row of up to 30 bands and sets them from presses and drags. The
 * pointer's x picks a band through BandAt, and its y gives the value, which is stored and sent to
 * the listeners. Slots 30 and 31 take presses outside the bands. paint draws each band as a
 * background column with a fill that rises from the bottom in proportion to its value, then
 * outlines the band at rectangleStep.
 */
#include "SlicerSlider.h"

#include <cmath>

namespace Corvane::Plexa
{

SlicerSlider::SlicerSlider()
{
    // Only the first eight slots start at one half; the rest keep the zero from
    // value-initialisation.
    for (int i = 0; i < 8; ++i)
        values[static_cast<size_t> (i)] = 0.5f;
}

void SlicerSlider::SetValue (int index, float value)
{
    if (index < 0 || index >= numSlots)
        return;

    values[static_cast<size_t> (index)] = value;
    resized();

    const auto id = getComponentID();
    listeners.call ([&] (Listener& l) { l.BandChanged (index, value, id); });
}

float SlicerSlider::GetValue (int index) const
{
    return index >= 0 && index < numSlots ? values[static_cast<size_t> (index)] : 0.0f;
}

void SlicerSlider::SetRectangleStep (int index)              { rectangleStep = index; repaint(); }
void SlicerSlider::SetSliderColor (juce::Colour c)           { sliderColour = c; repaint(); }
void SlicerSlider::SetSliderBackgroundColor (juce::Colour c) { sliderBackgroundColour = c; repaint(); }
void SlicerSlider::SetRectangleColor (juce::Colour c)        { rectangleColour = c; repaint(); }

void SlicerSlider::SetNumberBand (int count)
{
    bandCount = juce::jlimit (0, maxBands, count);

    if (bandCount != count)
        juce::Logger::writeToLog ("SlicerSlider: ERROR: " + juce::String (count) + " bands refused, limited to "
                                  + juce::String (bandCount));
}

int SlicerSlider::GetPitch() const
{
    if (bandCount <= 0)
        return 0;

    // Width 203 with 8 bands gives 25.375, rounded to 25, so the bands cover x 0..199.
    return static_cast<int> (std::nearbyint (static_cast<float> (getWidth()) / static_cast<float> (bandCount)));
}

int SlicerSlider::BandAt (float x) const
{
    // Any x at or past the right edge gives 30. A negative x, or one in the leftover pixels (200
    // to 202 above), matches no band and gives 31.
    if (x >= static_cast<float> (getWidth()))
        return rightOfBands;

    const auto pitch = static_cast<float> (GetPitch());
    auto start = 0.0f;

    for (int i = 0; i < bandCount; ++i, start += pitch)
        if (start <= x && x < start + pitch)
            return i;

    return outsideBands;
}

void SlicerSlider::paint (juce::Graphics& g)
{
    if (bandCount <= 0)
        return;

    const auto pitch = GetPitch();
    const auto h = getHeight();
    const auto bw = static_cast<int> (bandWidth);

    for (int i = 0; i < bandCount; ++i)
    {
        const auto x = i * pitch;
        g.setColour (sliderBackgroundColour);
        g.fillRect (x, 0, bw, h);

        // Height 100 and value 0.75 fill the lowest 75 pixels.
        const auto filled = static_cast<int> (std::nearbyint (static_cast<float> (h) * values[static_cast<size_t> (i)]));
        g.setColour (sliderColour);
        g.fillRect (x, h - filled, bw, filled);
    }

    g.setColour (rectangleColour);
    g.drawRect (juce::Rectangle<float> (static_cast<float> (pitch) * static_cast<float> (rectangleStep), 0.0f,
                                        static_cast<float> (bw), static_cast<float> (h)), 1.0f);
}

void SlicerSlider::mouseDown (const juce::MouseEvent& e)   { HandleMouse (e); }
void SlicerSlider::mouseDrag (const juce::MouseEvent& e)   { HandleMouse (e); }

void SlicerSlider::HandleMouse (const juce::MouseEvent& e)
{
    const auto index = BandAt (e.position.x);
    const auto h = static_cast<float> (getHeight());
    // y is clamped to the widget, so presses above or below it give 1 or 0. A y of 25 in a height
    // of 100 gives 0.75, and a zero height gives 0.
    const auto value = h > 0.0f ? 1.0f - juce::jlimit (0.0f, h, e.position.y) / h : 0.0f;

    // BandAt always returns 0..31, so this write stays within the 32 slots.
    values[static_cast<size_t> (index)] = value;
    resized();

    const auto id = getComponentID();
    listeners.call ([&] (Listener& l) { l.BandChanged (index, value, id); });
    repaint();
}

} // namespace Corvane::Plexa
