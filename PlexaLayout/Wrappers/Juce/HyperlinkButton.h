#pragma once

#include "Wrappers/Base.h"

namespace Corvane::PlexaLayout::Wrappers::Juce
{

/** "HyperlinkButton": the framework's link button, with the font and colour of the layout. */
class HyperlinkButton : public Base
{
public:
    HyperlinkButton (juce::ValueTree widgetNode, ResourceManager* resourceManager);
    ~HyperlinkButton() override;

    void valueTreePropertyChanged (juce::ValueTree& changedNode, const juce::Identifier& attribute) override;
    juce::Component* GetComponent() override   { return &button; }

    /** Rebuilds the link's font and justification from the attributes. */
    void UpdateFont();

    static PropertyComponents::Base* CreatePropertyComponent (const juce::ValueTree& widgetNode,
                                                              const juce::Identifier& attribute);

private:
    juce::HyperlinkButton button;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HyperlinkButton)
};

} // namespace Corvane::PlexaLayout::Wrappers::Juce
