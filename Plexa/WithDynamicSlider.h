#pragma once

#include "DynamicSlider.h"
#include "Knob.h"
#include "LambdaSlider.h"
#include "Slider.h"

namespace Corvane::Plexa
{

/** Calls the function with the component as the dynamic slider it is (slider, lambda slider or
    knob); does nothing for any other component. The slider modifiers use it to reach the value
    label whatever the slider's kind. */
template <typename Function>
void WithDynamicSlider (juce::Component* component, Function&& function)
{
    if (auto* slider = dynamic_cast<DynamicSlider<Slider>*> (component))
        function (*slider);
    else if (auto* lambda = dynamic_cast<DynamicSlider<LambdaSlider>*> (component))
        function (*lambda);
    else if (auto* knob = dynamic_cast<DynamicSlider<Knob>*> (component))
        function (*knob);
}

} // namespace Corvane::Plexa
