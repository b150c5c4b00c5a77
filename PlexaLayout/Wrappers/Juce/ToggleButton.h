/*
 * Declares the toggle-button wrapper. It owns a juce::ToggleButton by value, returns it from
 * GetComponent, and follows its node's changes.
 */
#pragma once

#include "Wrappers/Base.h"

namespace Corvane::PlexaLayout::Wrappers::Juce
{

/** "ToggleButton": the framework's toggle button. */
class ToggleButton : public Base
{
public:
    ToggleButton (juce::ValueTree widgetNode, ResourceManager* resourceManager);
    ~ToggleButton() override;

    void valueTreePropertyChanged (juce::ValueTree& changedNode, const juce::Identifier& attribute) override;
    juce::Component* GetComponent() override   { return &button; }

    static PropertyComponents::Base* CreatePropertyComponent (const juce::ValueTree& widgetNode,
                                                              const juce::Identifier& attribute);

private:
    // Held by value, so the component lives exactly as long as the wrapper.
    juce::ToggleButton button;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ToggleButton)
};

} // namespace Corvane::PlexaLayout::Wrappers::Juce
