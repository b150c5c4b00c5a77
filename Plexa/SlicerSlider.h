#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace Corvane::Plexa
{

/**
    A row of vertical bands, each holding a value from 0 to 1 that the user sets by pressing or
    dragging at the wanted height; one band is outlined as the current one. Presses to the right of
    the widget report band 30, presses outside every band otherwise band 31, so listeners ignore
    indices at or above the band count.
*/
class SlicerSlider : public juce::Component
{
public:
    static constexpr int numSlots = 32;
    /** Slots 30 and 31 take the presses outside the bands. */
    static constexpr int maxBands = 30;
    static constexpr int rightOfBands = 30;
    static constexpr int outsideBands = 31;

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void BandChanged (int index, float value, juce::String componentId) = 0;
    };

    SlicerSlider();

    void AddListener (Listener* l)      { listeners.add (l); }
    void RemoveListener (Listener* l)   { listeners.remove (l); }

    /** Ignored outside the 32 slots. Stores, lays out and tells the listeners; no repaint. */
    void SetValue (int index, float value);
    float GetValue (int index) const;

    void SetRectangleStep (int index);
    void SetSliderColor (juce::Colour);
    void SetSliderBackgroundColor (juce::Colour);
    void SetRectangleColor (juce::Colour);
    /** Limited to 0..30; no repaint. */
    void SetNumberBand (int count);
    void SetWidthBands (float width)   { bandWidth = width; }

    int GetNumberBand() const noexcept      { return bandCount; }
    float GetWidthBands() const noexcept    { return bandWidth; }
    int GetRectangleStep() const noexcept   { return rectangleStep; }

    /** The band width's share of the widget, rounded to whole pixels; 0 without bands. */
    int GetPitch() const;
    /** The band under a pointer x: 30 right of the widget, 31 outside every band. */
    int BandAt (float x) const;

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;

private:
    void HandleMouse (const juce::MouseEvent&);

    juce::ListenerList<Listener> listeners;
    juce::Colour sliderColour { 0x00000000 }, sliderBackgroundColour { 0x00000000 }, rectangleColour { 0x00000000 };
    int rectangleStep = 0;
    float bandWidth = 13.0f;
    std::array<float, numSlots> values {};
    int bandCount = 8;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SlicerSlider)
};

} // namespace Corvane::Plexa
