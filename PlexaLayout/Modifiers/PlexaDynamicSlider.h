#pragma once

#include "Modifiers/Base.h"
#include "PropertyComponents/Base.h"

namespace Corvane::PlexaLayout::Modifiers
{

/**
    "PlexaDynamicSlider": sets up the value label of a toolkit slider, knob or lambda slider
    (its offset, size, idle text or image, font, colour, justification and behaviour). Does
    nothing for any other widget.
*/
class PlexaDynamicSlider : public Base,
                           public juce::ComponentListener
{
public:
    PlexaDynamicSlider (juce::ValueTree modifierNode, ResourceManager* resourceManager);
    ~PlexaDynamicSlider() override;

    void SetWidget (juce::Component* widget) override;
    void valueTreePropertyChanged (juce::ValueTree& changedNode, const juce::Identifier& attribute) override;
    void componentParentHierarchyChanged (juce::Component& component) override;

    static PropertyComponents::Base* CreatePropertyComponent (const juce::ValueTree& modifierNode,
                                                              const juce::Identifier& attribute);

private:
    template <typename Function>
    void WithSlider (Function&& function);

    void ApplyOffset();
    void ApplyColour();
    void ApplyFont();
    void ApplyImage();
    void ApplyText();

    juce::Component::SafePointer<juce::Component> widget;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlexaDynamicSlider)
};

} // namespace Corvane::PlexaLayout::Modifiers
