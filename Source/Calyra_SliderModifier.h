#pragma once

#include "Modifiers/SliderLabelModifier.h"

namespace Corvane::PlexaLayout::PropertyComponents { class Base; }

namespace Corvane::Products::Calyra::LookAndFeel
{

/**
    The application's painter for sliders ("LambdaSliderPainter"): sets up the floating value
    label of a toolkit dynamic slider (`Plexa::DynamicSlider` over a slider, lambda slider or knob)
    and the slider's thumb and track colours. Every property takes effect as soon as it changes;
    any other widget is left alone. Owned by the widget's wrapper; message thread only.
*/
class SliderModifier : public PlexaLayout::Modifiers::SliderLabelModifier
{
public:
    SliderModifier (juce::ValueTree modifierNode, PlexaLayout::ResourceManager* resourceManager);

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    static PlexaLayout::PropertyComponents::Base* CreatePropertyComponent (juce::ValueTree node, const juce::Identifier& property);

private:
    void PlaceLabel() override   { Replace(); }

    void Replace();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SliderModifier)
};

} // namespace Corvane::Products::Calyra::LookAndFeel
