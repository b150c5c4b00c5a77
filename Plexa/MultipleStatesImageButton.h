#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Corvane::Plexa
{

/** A button with one image per state that moves to the next state (wrapping to the first) on
    every left click. */
class MultipleStatesImageButton : public juce::Button
{
public:
    explicit MultipleStatesImageButton (const juce::String& name = {}) : juce::Button (name) {}

    /** Replaces the state images; the state index stays (a state past the list draws nothing). */
    void SetImages (const juce::Array<juce::Image>& newImages)
    {
        if (&newImages != &images)
            images = newImages;

        repaint();
    }

    const juce::Array<juce::Image>& GetImages() const noexcept   { return images; }
    int GetStateIndex() const noexcept                           { return stateIndex; }

protected:
    void clicked (const juce::ModifierKeys& modifiers) override
    {
        if (! modifiers.isLeftButtonDown())
            return;

        stateIndex = stateIndex + 1 < images.size() ? stateIndex + 1 : 0;
        repaint();
    }

    void paintButton (juce::Graphics& g, bool, bool) override
    {
        if (stateIndex < images.size())
            g.drawImage (images.getReference (stateIndex), getLocalBounds().toFloat());
    }

private:
    juce::Array<juce::Image> images;
    int stateIndex = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MultipleStatesImageButton)
};

} // namespace Corvane::Plexa
