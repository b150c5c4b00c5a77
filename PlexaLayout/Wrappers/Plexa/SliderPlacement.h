#pragma once

#include "DynamicSlider.h"
#include "Identifiers.h"
#include "ValueForms.h"

namespace Corvane::PlexaLayout::Wrappers::Plexa
{

namespace Toolkit = ::Corvane::Plexa;

/** Adds a toolkit slider to the parent with its value label directly behind it (when the label
    is wanted), then shows it after the node's "Visible". */
template <typename SliderType>
void AddSliderToParent (Toolkit::DynamicSlider<SliderType>& slider, juce::Component* parent, int zOrder,
                        const juce::ValueTree& node)
{
    if (parent == nullptr)
        return;

    parent->addAndMakeVisible (slider, zOrder);

    if (slider.labelVisible)
        slider.labelHandler.AttachTo (&slider);

    slider.setVisible (ValueForms::ToBool (node[Identifiers::Visible]));
}

/** Takes the value label out, then the slider out of whatever parent it has. */
template <typename SliderType>
void RemoveSliderFromParent (Toolkit::DynamicSlider<SliderType>& slider)
{
    slider.labelHandler.Detach();

    if (auto* parent = slider.getParentComponent())
        parent->removeChildComponent (&slider);
}

} // namespace Corvane::PlexaLayout::Wrappers::Plexa
