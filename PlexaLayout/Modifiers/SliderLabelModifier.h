#pragma once

#include "Modifiers/Base.h"
#include "WithDynamicSlider.h"

namespace Corvane::PlexaLayout::Modifiers
{

/** The value-label attributes every slider modifier understands. */
namespace SliderLabelIds
{
inline const juce::Identifier labelOffsetX ("LabelOffsetX"), labelOffsetY ("LabelOffsetY"), labelColor ("LabelColor"),
    labelFont ("LabelFont"), labelFontSize ("LabelFontSize"), labelImage ("LabelImage"), labelText ("LabelText"),
    labelWidth ("LabelWidth"), labelHeight ("LabelHeight"), labelTextNumLines ("LabelTextNumLines"),
    labelTextJustification ("LabelTextJustification"), labelIsVisible ("LabelIsVisible"),
    labelAlternatesWithValue ("LabelAlternatesWithValue"), knobLabelOnTop ("KnobLabelOnTop");
} // namespace SliderLabelIds

/**
    What the modifiers of a toolkit dynamic slider (slider, lambda slider or knob) share: the
    label attributes' defaults, following the widget, and placing the label again whenever the
    widget is put into a new parent while visible. A subclass says how its label is placed and
    handles the attributes. Owned by the widget's wrapper; message thread only.
*/
class SliderLabelModifier : public Base,
                            public juce::ComponentListener
{
public:
    /** Stops listening to a widget that is still alive: the wrapper may replace this modifier
        while the widget lives on. */
    ~SliderLabelModifier() override;

    void SetWidget (juce::Component* widget) final;
    void componentParentHierarchyChanged (juce::Component& component) final;

protected:
    /** Writes the defaults of the label attributes up to "LabelAlternatesWithValue", in the
        order the node keeps them; a subclass adds its own after. */
    SliderLabelModifier (juce::ValueTree modifierNode, ResourceManager* resourceManager);

    /** Places the label for the widget's current bounds and parent. */
    virtual void PlaceLabel() = 0;

    template <typename Function>
    void WithSlider (Function&& function)
    {
        Plexa::WithDynamicSlider (widget.getComponent(), std::forward<Function> (function));
    }

private:
    juce::Component::SafePointer<juce::Component> widget;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SliderLabelModifier)
};

} // namespace Corvane::PlexaLayout::Modifiers
