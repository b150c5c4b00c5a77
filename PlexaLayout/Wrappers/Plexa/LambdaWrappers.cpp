/*
 * Binds a layout node's attributes to the toolkit's lambda component, button and slider, and lets
 * an integer PaintFunction attribute pick the painter modifier that draws each of them. Every
 * constructor writes its defaults with SetDefaultProperty and then calls ApplyAllProperties. Each
 * change handler passes the attribute to Base first, then acts only on changes to its own node.
 * PainterChoice keeps the one modifier node it added, so a new choice removes that node, runs the
 * widget's clear hook and adds the next one. ApplyButtonAttribute holds the toggle and radio-group
 * handling declared for buttons in the header.
 */
#include "Wrappers/Plexa/LambdaWrappers.h"

#include "Interface/CustomFactory.h"
#include "PropertyComponents/Checkbox.h"
#include "PropertyComponents/Choice.h"

namespace Corvane::PlexaLayout::Wrappers::Plexa
{

namespace
{
// Attribute names shared by the lambda wrappers; each wrapper reads only those it sets defaults
// for.
const juce::Identifier paintFunction ("PaintFunction"), toggled ("Toggled"), connectedOnLeft ("ConnectedOnLeft"),
    connectedOnTop ("ConnectedOnTop"), connectedOnRight ("ConnectedOnRight"), connectedOnBottom ("ConnectedOnBottom");

PropertyComponents::Base* PainterRow (const juce::ValueTree& node, const juce::Identifier& attribute)
{
    return PainterChoice::CreateRow (node, attribute);
}
} // namespace

PropertyComponents::Base* PainterChoice::CreateRow (const juce::ValueTree& node, const juce::Identifier& attribute)
{
    // Index 0 of the row is "Empty", so the factory's n-th modifier type sits at index n, matching
    // the header's rule for PaintFunction.
    juce::StringArray names { "Empty" };

    for (const auto& type : Interface::GetModifierTypes (node))
        names.add (type.toString());

    return new PropertyComponents::Choice (node, attribute, names, {});
}

void PainterChoice::Select (Base& wrapper, const juce::var& choice, const std::function<void()>& clearHook)
{
    // The old painter goes first whatever the new choice is, so at most one painter node hangs off
    // the wrapper; the hook runs after that node is removed.
    if (painterNode.isValid())
    {
        wrapper.RemoveModifier (painterNode);
        painterNode = {};
        clearHook();
    }

    // Choice 0 stops here, after any old painter was cleared, and leaves the widget with no
    // painter.
    if (ValueForms::ToInt (choice) == 0)
        return;

    // A number the factory's list does not cover chooses no painter and adds no node.
    const auto type = ValueForms::ToModifierChoice (wrapper.GetTree(), choice);

    if (type.isValid())
        painterNode = wrapper.AddModifier (type);
}

bool ApplyButtonAttribute (juce::Button& button, const juce::ValueTree& node, const juce::Identifier& attribute)
{
    // Returns true for the three attributes it knows; RadioGroupValue is only stored under Value
    // in the button's properties and does not change the button's state.
    if (attribute == Identifiers::ClickingToggleState)
        button.setClickingTogglesState (ValueForms::ToBool (node[attribute]));
    else if (attribute == Identifiers::RadioGroupId)
        button.setRadioGroupId (ValueForms::ToInt (node[attribute]), juce::dontSendNotification);
    else if (attribute == Identifiers::RadioGroupValue)
        button.getProperties().set (Identifiers::Value, ValueForms::ToInt (node[attribute]));
    else
        return false;

    return true;
}

//==============================================================================
LambdaComponent::LambdaComponent (juce::ValueTree widgetNode, ResourceManager* resourceManagerToUse)
    : Base (std::move (widgetNode), resourceManagerToUse)
{
    SetDefaultProperty (paintFunction, 0);
    ApplyAllProperties();
}

LambdaComponent::~LambdaComponent() = default;

void LambdaComponent::valueTreePropertyChanged (juce::ValueTree& changedNode, const juce::Identifier& attribute)
{
    Base::valueTreePropertyChanged (changedNode, attribute);

    if (changedNode == node && attribute == paintFunction)
        painter.Select (*this, node[attribute], [this] { component.SetPaintFunction ({}); });
}

PropertyComponents::Base* LambdaComponent::CreatePropertyComponent (const juce::ValueTree& widgetNode,
                                                                    const juce::Identifier& attribute)
{
    return attribute == paintFunction ? PainterRow (widgetNode, attribute)
                                      : Base::CreatePropertyComponent (widgetNode, attribute);
}

//==============================================================================
LambdaButton::LambdaButton (juce::ValueTree widgetNode, ResourceManager* resourceManagerToUse)
    : Base (std::move (widgetNode), resourceManagerToUse), button (juce::String())
{
    // Buttons toggle on click by default and start untoggled, unconnected, outside any radio group
    // and with no painter.
    SetDefaultProperty (Identifiers::ClickingToggleState, true);
    SetDefaultProperty (toggled, false);
    SetDefaultProperty (Identifiers::EnableRightClick, false);
    SetDefaultProperty (connectedOnLeft, false);
    SetDefaultProperty (connectedOnTop, false);
    SetDefaultProperty (connectedOnRight, false);
    SetDefaultProperty (connectedOnBottom, false);
    SetDefaultProperty (Identifiers::RadioGroupId, 0);
    SetDefaultProperty (Identifiers::RadioGroupValue, 0);
    SetDefaultProperty (paintFunction, 0);
    ApplyAllProperties();
}

LambdaButton::~LambdaButton() = default;

void LambdaButton::valueTreePropertyChanged (juce::ValueTree& changedNode, const juce::Identifier& attribute)
{
    Base::valueTreePropertyChanged (changedNode, attribute);

    // The shared toggle and radio attributes are handled and finished by ApplyButtonAttribute;
    // only the rest fall through to the chain below.
    if (changedNode != node || ApplyButtonAttribute (button, node, attribute))
        return;

    // Toggle state is set without notification. The four edges are recomputed from the node
    // whenever any one of them changes, so the flags combine: left and right true give
    // ConnectedOnLeft | ConnectedOnRight.
    if (attribute == toggled)
        button.setToggleState (ValueForms::ToBool (node[attribute]), juce::dontSendNotification);
    else if (attribute == Identifiers::EnableRightClick)
        button.SetRightClickEnabled (ValueForms::ToBool (node[attribute]));
    else if (IsOneOf (attribute, { connectedOnLeft, connectedOnTop, connectedOnRight, connectedOnBottom }))
        button.setConnectedEdges ((ValueForms::ToBool (node[connectedOnLeft]) ? juce::Button::ConnectedOnLeft : 0)
                                  | (ValueForms::ToBool (node[connectedOnRight]) ? juce::Button::ConnectedOnRight : 0)
                                  | (ValueForms::ToBool (node[connectedOnTop]) ? juce::Button::ConnectedOnTop : 0)
                                  | (ValueForms::ToBool (node[connectedOnBottom]) ? juce::Button::ConnectedOnBottom : 0));
    else if (attribute == paintFunction)
        painter.Select (*this, node[attribute], [this] { button.SetPaintFunction ({}); });
}

PropertyComponents::Base* LambdaButton::CreatePropertyComponent (const juce::ValueTree& widgetNode,
                                                                 const juce::Identifier& attribute)
{
    // Boolean attributes get a checkbox; RadioGroupId and RadioGroupValue fall through to Base.
    if (IsOneOf (attribute, { Identifiers::ClickingToggleState, toggled, Identifiers::EnableRightClick,
                              connectedOnLeft, connectedOnTop, connectedOnRight, connectedOnBottom }))
        return new PropertyComponents::Checkbox (widgetNode, attribute, {});

    return attribute == paintFunction ? PainterRow (widgetNode, attribute)
                                      : Base::CreatePropertyComponent (widgetNode, attribute);
}

//==============================================================================
LambdaSlider::LambdaSlider (juce::ValueTree widgetNode, ResourceManager* resourceManagerToUse)
    : Base (std::move (widgetNode), resourceManagerToUse)
{
    // A continuous range from 0 to 1 (interval 0) is set before the defaults are applied, and the
    // PlexaDynamicSlider modifier is added on every construction.
    slider.setRange (0.0, 1.0, 0.0);
    AddModifier (Identifiers::PlexaDynamicSlider);
    SetDefaultProperty (Identifiers::EnableRightClick, false);
    SetDefaultProperty (paintFunction, 0);
    ApplyAllProperties();
}

LambdaSlider::~LambdaSlider()
{
    // Runs the same detaching helper as RemoveFromParent, so destroying the wrapper goes through
    // the placement path too.
    RemoveSliderFromParent (slider);
}

void LambdaSlider::valueTreePropertyChanged (juce::ValueTree& changedNode, const juce::Identifier& attribute)
{
    Base::valueTreePropertyChanged (changedNode, attribute);

    if (changedNode != node)
        return;

    // Right-click and the painter are the only attributes handled here beyond what Base does.
    if (attribute == Identifiers::EnableRightClick)
        slider.SetRightClickEnabled (ValueForms::ToBool (node[attribute]));
    else if (attribute == paintFunction)
        painter.Select (*this, node[attribute], [this] { slider.SetPaintFunction ({}); });
}

PropertyComponents::Base* LambdaSlider::CreatePropertyComponent (const juce::ValueTree& widgetNode,
                                                                 const juce::Identifier& attribute)
{
    if (attribute == Identifiers::EnableRightClick)
        return new PropertyComponents::Checkbox (widgetNode, attribute, {});

    return attribute == paintFunction ? PainterRow (widgetNode, attribute)
                                      : Base::CreatePropertyComponent (widgetNode, attribute);
}

} // namespace Corvane::PlexaLayout::Wrappers::Plexa
