/*
 * Wraps the toolkit peak meter for the layout. The meter starts on the wrapper's own look-and-feel
 * and on the 0-to-1 range from UnitMeterRange. Orientation and TextStyle are integers passed to
 * the meter, followed by a repaint. LookAndFeel picks a modifier from the factory's list, and
 * ChooseLookAndFeel keeps the node it added so the next choice can remove it.
 */
#include "Wrappers/Plexa/MeterPeak.h"

#include "Wrappers/Plexa/LambdaWrappers.h"
#include "PropertyComponents/Choice.h"
#include "ValueForms.h"
#include "Wrappers/Plexa/MeterRanges.h"

namespace Corvane::PlexaLayout::Wrappers::Plexa
{

namespace
{
const juce::Identifier orientation ("Orientation"), textStyle ("TextStyle"), lookAndFeel ("LookAndFeel");

// The Choice rows show these names, and the chosen integer goes to SetOrientation or SetTextStyle
// as it is.
const juce::StringArray orientationNames { "PeakTop", "PeakBottom", "PeakLeft", "PeakRight" };
const juce::StringArray textStyleNames { "NoText", "TextTop", "TextBottom", "TextLeft", "TextRight" };
} // namespace

MeterPeak::MeterPeak (juce::ValueTree widgetNode, ResourceManager* resourceManagerToUse)
    : Base (std::move (widgetNode), resourceManagerToUse)
{
    widget.setLookAndFeel (&ownLookAndFeel);
    widget.SetRange (UnitMeterRange());

    SetDefaultProperty (orientation, 0);
    SetDefaultProperty (textStyle, 0);
    SetDefaultProperty (lookAndFeel, 0);
    ApplyAllProperties();
}

MeterPeak::~MeterPeak()
{
    // The look-and-feel in use may be a modifier's, which goes with the modifiers.
    widget.setLookAndFeel (nullptr);
    lookAndFeelNode = {};
}

void MeterPeak::valueTreePropertyChanged (juce::ValueTree& changedNode, const juce::Identifier& attribute)
{
    Base::valueTreePropertyChanged (changedNode, attribute);

    // Attributes of other nodes stop here, after Base has seen them.
    if (changedNode != node)
        return;

    if (attribute == orientation)
    {
        widget.SetOrientation (ValueForms::ToInt (node[attribute]));
        widget.repaint();
    }
    else if (attribute == textStyle)
    {
        widget.SetTextStyle (ValueForms::ToInt (node[attribute]));
        widget.repaint();
    }
    else if (attribute == lookAndFeel)
    {
        ChooseLookAndFeel();
    }
}

void MeterPeak::ChooseLookAndFeel()
{
    // Runs on every LookAndFeel change: the previous modifier is dropped before a new one is
    // looked up.
    if (lookAndFeelNode.isValid())
    {
        // The meter lets go of the modifier's look-and-feel before the modifier goes.
        widget.setLookAndFeel (nullptr);
        RemoveModifier (lookAndFeelNode);
        lookAndFeelNode = {};
    }

    // Choice 0 ends with no look-and-feel modifier node.
    if (ValueForms::ToInt (node[lookAndFeel]) == 0)
        return;

    lookAndFeelNode = AddModifier (ValueForms::ToModifierChoice (node, node[lookAndFeel]));
}

PropertyComponents::Base* MeterPeak::CreatePropertyComponent (const juce::ValueTree& widgetNode,
                                                              const juce::Identifier& attribute)
{
    if (attribute == orientation)
        return new PropertyComponents::Choice (widgetNode, attribute, orientationNames, {});

    if (attribute == textStyle)
        return new PropertyComponents::Choice (widgetNode, attribute, textStyleNames, {});

    // The row is PainterChoice's list, so index 0 is "Empty" and index n is the factory's n-th
    // modifier type.
    if (attribute == lookAndFeel)
        return PainterChoice::CreateRow (widgetNode, attribute);

    return Base::CreatePropertyComponent (widgetNode, attribute);
}

} // namespace Corvane::PlexaLayout::Wrappers::Plexa
