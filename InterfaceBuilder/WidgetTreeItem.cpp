/*
 * Draws one inspector row for a widget tree and repaints it when the widget's Id changes or the
 * shared selection broadcasts a change. It registers with both in the constructor and unregisters
 * in the destructor.
 */
#include "WidgetTreeItem.h"

#include "Identifiers.h"

namespace Corvane::InterfaceBuilder
{

InspectorItem::InspectorItem (juce::ValueTree widget, juce::SelectedItemSet<juce::ValueTree>* selectionToShow)
    : tree (std::move (widget)), selection (selectionToShow)
{
    tree.addListener (this);

    // Without a selection the row never highlights and hears no selection changes.
    if (selection != nullptr)
        selection->addChangeListener (this);
}

InspectorItem::~InspectorItem()
{
    if (selection != nullptr)
        selection->removeChangeListener (this);

    tree.removeListener (this);
}

juce::String InspectorItem::TextFor (const juce::ValueTree& widget)
{
    return widget.getType().toString() + " - " + widget[PlexaLayout::Identifiers::Id].toString();
}

void InspectorItem::paint (juce::Graphics& g)
{
    if (selection != nullptr && selection->isSelected (tree))
        g.fillAll (juce::Colour (0x33ffffff));

    g.setFont (14.0f);
    g.setColour (juce::Colour (0xffd3d3d3));
    g.drawText (TextFor (tree), juce::Rectangle<int> (10, 0, getWidth() - 20, getHeight()),
                juce::Justification::centredLeft, true);

    // A 1-pixel divider along the bottom edge separates consecutive rows.
    if (getWidth() > 0)
    {
        g.setColour (juce::Colour (0xff353e43));
        g.fillRect (0, getHeight() - 1, getWidth(), 1);
    }
}

void InspectorItem::valueTreePropertyChanged (juce::ValueTree& changed, const juce::Identifier& property)
{
    // Other property changes don't repaint, since only the type and Id are drawn.
    if (changed == tree && property == PlexaLayout::Identifiers::Id)
        repaint();
}

void InspectorItem::changeListenerCallback (juce::ChangeBroadcaster*)
{
    repaint();
}

} // namespace Corvane::InterfaceBuilder
