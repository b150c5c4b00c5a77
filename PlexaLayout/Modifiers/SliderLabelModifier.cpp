/*
 * Holds the behaviour shared by slider label modifiers. The constructor seeds the label defaults.
 * SetWidget moves the component listener to the new widget and replays every attribute. The
 * parent-hierarchy callback places the label again, but only for a visible widget.
 */
#include "Modifiers/SliderLabelModifier.h"

namespace Corvane::PlexaLayout::Modifiers
{

using namespace SliderLabelIds;

SliderLabelModifier::SliderLabelModifier (juce::ValueTree modifierNode, ResourceManager* resourceManagerToUse)
    : Base (std::move (modifierNode), resourceManagerToUse)
{
    // Offsets, colour and font size are written as text, while width, height, line count and
    // justification are numbers; the node keeps them in the order written here.
    SetDefaultProperty (labelOffsetX, "0");
    SetDefaultProperty (labelOffsetY, "40");
    SetDefaultProperty (labelColor, "ffffffff");
    SetDefaultProperty (labelFont, juce::String());
    SetDefaultProperty (labelFontSize, "12");
    SetDefaultProperty (labelImage, juce::String());
    SetDefaultProperty (labelText, juce::String());
    SetDefaultProperty (labelWidth, 60);
    SetDefaultProperty (labelHeight, 0);
    SetDefaultProperty (labelTextNumLines, 1);
    SetDefaultProperty (labelTextJustification, 8);
    SetDefaultProperty (labelIsVisible, true);
    SetDefaultProperty (labelAlternatesWithValue, true);
}

SliderLabelModifier::~SliderLabelModifier()
{
    if (widget != nullptr)
        widget->removeComponentListener (this);
}

void SliderLabelModifier::SetWidget (juce::Component* newWidget)
{
    // The old widget is detached only when it differs from the new one; passing the same widget
    // again leaves it to the remove-then-add below.
    if (widget != nullptr && widget != newWidget)
        widget->removeComponentListener (this);

    widget = newWidget;

    if (widget != nullptr)
    {
        widget->removeComponentListener (this);   // never registered twice
        widget->addComponentListener (this);
    }

    // Runs after the assignment so the properties are applied with the new widget in place; it
    // also runs when the widget is null.
    ApplyAllProperties();
}

void SliderLabelModifier::componentParentHierarchyChanged (juce::Component& component)
{
    // A widget that is hidden while it is reparented is not placed again by this callback.
    if (component.isVisible())
        PlaceLabel();
}

} // namespace Corvane::PlexaLayout::Modifiers
