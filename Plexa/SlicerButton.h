#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Corvane::Plexa
{

/** Draws a slicer step flat in the colour its button passes in: no outline, rounding or hover. */
class SlicerButtonLaf : public juce::LookAndFeel_V4
{
public:
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool highlighted, bool down) override;
};

/**
    A row of on/off step buttons toggled by clicking and by dragging across the row: every step
    passed over takes the opposite of the state the first step had when pressed. One step is
    marked as the current one by a coloured rectangle. The widget itself takes every mouse event;
    the step buttons only draw.
*/
class SlicerButton : public juce::Component
{
public:
    static constexpr int maxSteps = 8;
    /** Step sizes and spacing are limited to this many pixels either way. */
    static constexpr int maxStepPixels = 4096;

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void StepChanged (int index, bool isOn, juce::String componentId) = 0;
    };

    SlicerButton();
    ~SlicerButton() override;

    void AddListener (Listener* l)      { listeners.add (l); }
    void RemoveListener (Listener* l)   { listeners.remove (l); }

    /** Ignored outside the step count. Sets the step silently, lays out, then tells the listeners. */
    void SetStep (int index, bool isOn);
    bool GetStep (int index) const;

    /** Limited to 0..8: there are eight step buttons. */
    void SetNumberButtons (int count);
    void SetWidthButtons (int width);
    void SetHeightButtons (int height);
    void SetSpaceButtons (int spacing);
    void SetButtonColourOn (juce::Colour);
    void SetButtonColourOff (juce::Colour);
    void SetRectangleColour (juce::Colour);
    void SetRectangleStep (int index);
    void SetShowBorder (bool show);

    int GetNumberButtons() const noexcept   { return stepCount; }
    int GetRectangleStep() const noexcept   { return rectangleStep; }
    int GetPitch() const noexcept           { return stepWidth + stepSpacing + 4; }
    juce::TextButton* GetStepButton (int index) const   { return stepButtons[index]; }

    /** The first step button whose bounds, grown by 4 pixels right and down, hold the point. */
    juce::TextButton* FindStepButtonAt (juce::Point<int> position) const;

    void resized() override;
    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    int IndexOf (juce::TextButton* button) const;

    juce::ListenerList<Listener> listeners;
    int stepCount = maxSteps;
    int stepWidth = 13, stepHeight = 13;
    int stepSpacing = 6;
    int rectangleStep = 0;
    bool dragState = false;
    bool showBorder = true;
    juce::OwnedArray<juce::TextButton> stepButtons;
    juce::TextButton* lastButton = nullptr;
    SlicerButtonLaf laf;
    juce::Colour colourOn { 0x00000000 }, colourOff { 0x00000000 }, rectangleColour { 0x00000000 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SlicerButton)
};

} // namespace Corvane::Plexa
