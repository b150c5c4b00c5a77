/*
 * Wraps juce::Slider as a layout widget with two attributes of its own: the slider style and the
 * text-box position. Each is stored as an index into a name list. The same lists feed the choice
 * rows of the property panel, so the index a user picks maps straight onto the framework
 * enumeration value.
 */
#include "Wrappers/Juce/Slider.h"

#include "Identifiers.h"
#include "PropertyComponents/Choice.h"
#include "ValueForms.h"

namespace Corvane::PlexaLayout::Wrappers::Juce
{

namespace
{
// In the order of the framework's enumerations.
const juce::StringArray styleNames { "LinearHorizontal", "LinearVertical", "LinearBar", "LinearBarVertical",
                                     "Rotary", "RotaryHorizontalDrag", "RotaryVerticalDrag",
                                     "RotaryHorizontalVerticalDrag", "IncDecButtons", "TwoValueHorizontal",
                                     "TwoValueVertical", "ThreeValueHorizontal", "ThreeValueVertical" };

// Listed in the order of juce::Slider::TextEntryBoxPosition, so index 0 means no text box.
const juce::StringArray textBoxNames { "NoTextBox", "TextBoxLeft", "TextBoxRight", "TextBoxAbove", "TextBoxBelow" };
} // namespace

Slider::Slider (juce::ValueTree widgetNode, ResourceManager* resourceManagerToUse)
    : Base (std::move (widgetNode), resourceManagerToUse)
{
    SetDefaultProperty (Identifiers::SliderStyle, 0);
    SetDefaultProperty (Identifiers::SliderTextBoxStyle, 0);
    ApplyAllProperties();
}

Slider::~Slider() = default;

void Slider::valueTreePropertyChanged (juce::ValueTree& changedNode, const juce::Identifier& attribute)
{
    Base::valueTreePropertyChanged (changedNode, attribute);

    if (changedNode != node)
        return;

    // The framework's enumerations have no values outside their lists: such an index keeps the
    // current setting.
    if (attribute == Identifiers::SliderStyle)
    {
        // The cast depends on the order of styleNames; for example, index 4 becomes Rotary.
        if (const auto style = ValueForms::ToChoice (node[attribute], styleNames.size()))
            widget.setSliderStyle (static_cast<juce::Slider::SliderStyle> (*style));
    }
    else if (attribute == Identifiers::SliderTextBoxStyle)
    {
        // setTextBoxStyle needs all four arguments. The current read-only flag, width and height
        // are passed back in, so only the position changes.
        if (const auto position = ValueForms::ToChoice (node[attribute], textBoxNames.size()))
            widget.setTextBoxStyle (static_cast<juce::Slider::TextEntryBoxPosition> (*position),
                                    ! widget.isTextBoxEditable(), widget.getTextBoxWidth(), widget.getTextBoxHeight());
    }
}

PropertyComponents::Base* Slider::CreatePropertyComponent (const juce::ValueTree& widgetNode,
                                                           const juce::Identifier& attribute)
{
    // Built from the same list the cast uses, so the choice shown and the style applied always
    // agree.
    if (attribute == Identifiers::SliderStyle)
        return new PropertyComponents::Choice (widgetNode, attribute, styleNames, {});

    if (attribute == Identifiers::SliderTextBoxStyle)
        return new PropertyComponents::Choice (widgetNode, attribute, textBoxNames, {});

    return Base::CreatePropertyComponent (widgetNode, attribute);
}

} // namespace Corvane::PlexaLayout::Wrappers::Juce
