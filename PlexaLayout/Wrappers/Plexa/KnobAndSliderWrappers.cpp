/*
 * Wraps the toolkit's stepping slider as a rotary knob and as a linear slider, both driven by a
 * layout node. The two share the click-to-step and step-direction attributes: ApplyStepping
 * applies them and SteppingRow gives them editor rows. Each wrapper tries these shared helpers
 * before its own attributes. Each constructor adds its modifiers and defaults before
 * ApplyAllProperties. It then stops drags on the widget from scrolling a viewport. Each destructor
 * removes the slider from its parent through RemoveSliderFromParent.
 */
#include "Wrappers/Plexa/KnobAndSliderWrappers.h"

#include "PropertyComponents/Checkbox.h"
#include "PropertyComponents/Choice.h"

namespace Corvane::PlexaLayout::Wrappers::Plexa
{

namespace
{
const juce::Identifier stepType ("StepType"), stopAtEnd ("StopAtEnd"), dragSensitivity ("DragSensitivity"),
    clickToStep ("ClickToStep");
// The choice labels for StepType, in order, Descending first.
const juce::StringArray stepTypeNames { "Descending", "Ascending" };

/** The attributes both wrappers share; true when the attribute was one of them. */
bool ApplyStepping (Toolkit::SteppingSlider& slider, const juce::ValueTree& node, const juce::Identifier& attribute)
{
    // Returns true when it handled the attribute, so the caller can return early.
    if (attribute == clickToStep)
        slider.SetClickToStep (ValueForms::ToBool (node[clickToStep]));
    else if (attribute == stepType)
        slider.SetStepAscending (ValueForms::ToBool (node[stepType]));
    else
        return false;

    return true;
}

PropertyComponents::Base* SteppingRow (const juce::ValueTree& node, const juce::Identifier& attribute)
{
    if (attribute == clickToStep)
        return new PropertyComponents::Checkbox (node, attribute, {});

    if (attribute == stepType)
        return new PropertyComponents::Choice (node, attribute, stepTypeNames, {});

    // A null result tells the caller to go on to its own attributes and then to Base.
    return nullptr;
}
} // namespace

Knob::Knob (juce::ValueTree widgetNode, ResourceManager* resourceManagerToUse)
    : Base (std::move (widgetNode), resourceManagerToUse)
{
    AddModifier (Identifiers::PlexaKnobLookAndFeel);
    AddModifier (Identifiers::PlexaDynamicSlider);
    SetDefaultProperty (stepType, 1);
    SetDefaultProperty (Identifiers::EnableRightClick, false);
    SetDefaultProperty (stopAtEnd, true);
    // The default drag distance in pixels passed to setMouseDragSensitivity.
    SetDefaultProperty (dragSensitivity, 250);
    SetDefaultProperty (clickToStep, false);
    ApplyAllProperties();
    knob.setViewportIgnoreDragFlag (true);
}

Knob::~Knob()
{
    RemoveSliderFromParent (knob);
}

void Knob::valueTreePropertyChanged (juce::ValueTree& changedNode, const juce::Identifier& attribute)
{
    Base::valueTreePropertyChanged (changedNode, attribute);

    if (changedNode != node || ApplyStepping (knob, node, attribute))
        return;

    if (attribute == Identifiers::EnableRightClick)
    {
        knob.SetRightClickEnabled (ValueForms::ToBool (node[attribute]));
    }
    else if (attribute == stopAtEnd)
    {
        // The parameters are copied, changed and set back, so the rotary start and end angles are
        // kept.
        auto parameters = knob.getRotaryParameters();
        parameters.stopAtEnd = ValueForms::ToBool (node[attribute]);
        knob.setRotaryParameters (parameters);
    }
    else if (attribute == dragSensitivity)
    {
        // The framework divides by it.
        if (const auto pixels = ValueForms::ToDragSensitivity (node[attribute]))
            knob.setMouseDragSensitivity (*pixels);
        else
            juce::Logger::writeToLog ("Layout: \"DragSensitivity\" of \"" + node[attribute].toString()
                                      + "\" refused: it must be above 0");
    }
}

PropertyComponents::Base* Knob::CreatePropertyComponent (const juce::ValueTree& widgetNode,
                                                         const juce::Identifier& attribute)
{
    if (attribute == Identifiers::EnableRightClick || attribute == stopAtEnd)
        return new PropertyComponents::Checkbox (widgetNode, attribute, {});

    if (auto* row = SteppingRow (widgetNode, attribute))
        return row;

    return Base::CreatePropertyComponent (widgetNode, attribute);
}

//==============================================================================
Slider::Slider (juce::ValueTree widgetNode, ResourceManager* resourceManagerToUse)
    : Base (std::move (widgetNode), resourceManagerToUse)
{
    SetDefaultProperty (Identifiers::SliderStyle, 0);
    SetDefaultProperty (clickToStep, false);
    SetDefaultProperty (stepType, 1);
    AddModifier (Identifiers::PlexaSliderLookAndFeel);
    AddModifier (Identifiers::PlexaDynamicSlider);
    ApplyAllProperties();
    slider.setViewportIgnoreDragFlag (true);
}

Slider::~Slider()
{
    RemoveSliderFromParent (slider);
}

void Slider::valueTreePropertyChanged (juce::ValueTree& changedNode, const juce::Identifier& attribute)
{
    Base::valueTreePropertyChanged (changedNode, attribute);

    if (changedNode != node || ApplyStepping (slider, node, attribute))
        return;

    if (attribute == Identifiers::SliderStyle)
        slider.setSliderStyle (ValueForms::ToInt (node[attribute]) == 1 ? juce::Slider::LinearHorizontal
                                                                        : juce::Slider::LinearVertical);
}

PropertyComponents::Base* Slider::CreatePropertyComponent (const juce::ValueTree& widgetNode,
                                                           const juce::Identifier& attribute)
{
    if (attribute == Identifiers::SliderStyle)
        return new PropertyComponents::Choice (widgetNode, attribute, { "Vertical", "Horizontal" }, {});

    if (auto* row = SteppingRow (widgetNode, attribute))
        return row;

    return Base::CreatePropertyComponent (widgetNode, attribute);
}

} // namespace Corvane::PlexaLayout::Wrappers::Plexa
