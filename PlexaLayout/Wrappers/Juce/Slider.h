/*
 * Declares the slider wrapper. It owns a juce::Slider by value, returns it from GetComponent, and
 * applies changes to its node through valueTreePropertyChanged.
 */
#pragma once

#include "Wrappers/Base.h"

namespace Corvane::PlexaLayout::Wrappers::Juce
{

/** "Slider": the framework's slider, with its style and text-box position. */
class Slider : public Base
{
public:
    Slider (juce::ValueTree widgetNode, ResourceManager* resourceManager);
    ~Slider() override;

    void valueTreePropertyChanged (juce::ValueTree& changedNode, const juce::Identifier& attribute) override;
    juce::Component* GetComponent() override   { return &widget; }

    static PropertyComponents::Base* CreatePropertyComponent (const juce::ValueTree& widgetNode,
                                                              const juce::Identifier& attribute);

private:
    // Held by value, so the pointer from GetComponent stays valid for as long as the wrapper
    // exists.
    juce::Slider widget;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Slider)
};

} // namespace Corvane::PlexaLayout::Wrappers::Juce
