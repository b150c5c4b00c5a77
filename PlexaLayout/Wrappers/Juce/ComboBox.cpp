/*
 * Wraps the framework's combo box so its item list and text justification follow the widget node.
 * The base handles the common attributes first, then this class reacts only to changes on the node
 * itself, rebuilding all items whenever the item list changes.
 */
#include "Wrappers/Juce/ComboBox.h"

#include "Identifiers.h"
#include "PropertyComponents/Choice.h"
#include "PropertyComponents/String.h"
#include "ValueForms.h"

namespace Corvane::PlexaLayout::Wrappers::Juce
{

ComboBox::ComboBox (juce::ValueTree widgetNode, ResourceManager* resourceManagerToUse)
    : Base (std::move (widgetNode), resourceManagerToUse)
{
    widget.setWantsKeyboardFocus (false);

    // The default list "none" gives one item with id 1; justification 0 is left.
    SetDefaultProperty (Identifiers::ComboOptions, "none");
    SetDefaultProperty (Identifiers::LabelTextJustification, 0);
    ApplyAllProperties();
}

ComboBox::~ComboBox() = default;

void ComboBox::valueTreePropertyChanged (juce::ValueTree& changedNode, const juce::Identifier& attribute)
{
    Base::valueTreePropertyChanged (changedNode, attribute);

    // Changes in child nodes were handled by the base; only the widget's own attributes are read
    // below.
    if (changedNode != node)
        return;

    if (attribute == Identifiers::ComboOptions)
        FillItems();
    else if (attribute == Identifiers::LabelTextJustification)
        widget.setJustificationType (ValueForms::ToJustification (node[attribute]));
}

void ComboBox::FillItems()
{
    // Cleared without notification, so rebuilding fires no change callback and leaves no
    // selection.
    widget.clear (juce::dontSendNotification);
    const auto items = ValueForms::ParseItemList (node[Identifiers::ComboOptions].toString());

    // Ids follow token positions from 1, and empty tokens are skipped without closing the gap: "a
    // , b" gives a with id 1 and b with id 3.
    for (int i = 0; i < items.size(); ++i)
        if (items[i].isNotEmpty())
            widget.addItem (items[i], i + 1);
}

PropertyComponents::Base* ComboBox::CreatePropertyComponent (const juce::ValueTree& widgetNode,
                                                             const juce::Identifier& attribute)
{
    if (attribute == Identifiers::ComboOptions)
        return new PropertyComponents::String (widgetNode, attribute,
                                               "Insert a list of menu items using a comma separator. If a single "
                                               "item is made by multiple words, wrap them in double quotes (ie: "
                                               "ciccio, pasticcio, \"ciccio pasticcio\"");

    if (attribute == Identifiers::LabelTextJustification)
        return new PropertyComponents::Choice (widgetNode, attribute, ValueForms::JustificationNames(), {});

    return Base::CreatePropertyComponent (widgetNode, attribute);
}

} // namespace Corvane::PlexaLayout::Wrappers::Juce
