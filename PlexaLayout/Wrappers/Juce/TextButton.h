/*
 * Declares the text-button wrapper. It owns a juce::TextButton by value, hands it out through
 * GetComponent, and follows its node's changes.
 */
#pragma once

#include "Wrappers/Base.h"

namespace Corvane::PlexaLayout::Wrappers::Juce
{

/** "TextButton": the framework's text button. */
class TextButton : public Base
{
public:
    TextButton (juce::ValueTree widgetNode, ResourceManager* resourceManager);
    ~TextButton() override;

    void valueTreePropertyChanged (juce::ValueTree& changedNode, const juce::Identifier& attribute) override;
    juce::Component* GetComponent() override   { return &button; }

    static PropertyComponents::Base* CreatePropertyComponent (const juce::ValueTree& widgetNode,
                                                              const juce::Identifier& attribute);

private:
    // Held by value, so it lives and dies with the wrapper.
    juce::TextButton button;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TextButton)
};

} // namespace Corvane::PlexaLayout::Wrappers::Juce
