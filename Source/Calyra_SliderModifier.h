#pragma once

#include "Modifiers/Base.h"

namespace Corvane::PlexaLayout::PropertyComponents { class Base; }

namespace Corvane::Products::Calyra::LookAndFeel
{

/**
    The application's painter for sliders ("LambdaSliderPainter"): sets up the floating value
    label of a toolkit dynamic slider (`Plexa::DynamicSlider` over a slider, lambda slider or knob)
    and the slider's thumb and track colours. Every property takes effect as soon as it changes;
    any other widget is left alone. Owned by the widget's wrapper; message thread only.
*/
class SliderModifier : public PlexaLayout::Modifiers::Base,
                       public juce::ComponentListener
{
public:
    SliderModifier (juce::ValueTree modifierNode, PlexaLayout::ResourceManager* resourceManager);

    /** Stops listening to a slider that is still alive: the wrapper may replace this painter
        while the slider lives on. */
    ~SliderModifier() override;

    void SetWidget (juce::Component* widget) override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void componentParentHierarchyChanged (juce::Component& component) override;

    static PlexaLayout::PropertyComponents::Base* CreatePropertyComponent (juce::ValueTree node, const juce::Identifier& property);

private:
    template <typename Function>
    void WithSlider (Function&& function);

    void Replace();

    juce::Component::SafePointer<juce::Component> widget;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SliderModifier)
};

} // namespace Corvane::Products::Calyra::LookAndFeel
