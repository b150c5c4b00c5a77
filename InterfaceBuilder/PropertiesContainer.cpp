/*
 * Shows one row per property of the first selected tree, then a separator and a group of rows for
 * each child node of that tree that has properties, then a closing separator. The container
 * listens to each row so that it can write edits into the selection, and to the edited tree so
 * that the child groups are rebuilt when children or custom properties change. Refresh rebuilds
 * every row; RefreshModifierRows rebuilds only the child groups and separators and keeps the
 * edited tree's own rows.
 */
#include "PropertiesContainer.h"

#include "CommonData.h"
#include "Identifiers.h"
#include "Interface/PropertyComponentFactory.h"
#include "PropertyComponents/ColorPicker.h"
#include "PropertyComponents/Separator.h"

namespace Corvane::InterfaceBuilder
{

namespace Ids = PlexaLayout::Identifiers;
using Row = PlexaLayout::PropertyComponents::Base;

PropertiesContainer::PropertiesContainer() = default;

PropertiesContainer::~PropertiesContainer()
{
    editedTree.removeListener (this);

    for (auto* row : rows)
        row->RemoveListener (this);
}

void PropertiesContainer::SetSelection (const juce::Array<juce::ValueTree>& trees)
{
    selection = trees;
    editedTree.removeListener (this);
    // Only the first tree is shown and listened to, but edits still go to the whole selection. The
    // listener comes off the old tree here and goes onto the new one at the end of Refresh.
    editedTree = trees.isEmpty() ? juce::ValueTree() : trees.getFirst();
    Refresh();
}

void PropertiesContainer::AddRow (Row* row)
{
    addAndMakeVisible (row);
    rows.add (row);
    // The row writes through the undo manager held when it is added.
    row->undoManager = undoManager;
    row->SetSwatchColours (CommonData::getInstance()->GetSwatchColours());
    row->AddListener (this);
}

void PropertiesContainer::FitHeight()
{
    setSize (getWidth(), rowHeight * rows.size());
}

void PropertiesContainer::Refresh()
{
    for (auto* row : rows)
        row->RemoveListener (this);

    // Listeners come off before the rows are cleared, so no removed row stays registered.
    rows.clear();

    for (int i = 0; i < editedTree.getNumProperties(); ++i)
        if (auto* row = PlexaLayout::Interface::CreateWidgetPropertyComponent (editedTree, editedTree.getPropertyName (i)))
            AddRow (row);

    FitHeight();
    // Widget rows come first, so the child groups that RefreshModifierRows appends follow them.
    RefreshModifierRows();

    // The framework's listener list ignores a second registration.
    editedTree.addListener (this);
}

void PropertiesContainer::RefreshModifierRows()
{
    // Walks backwards so that removing an index leaves the ones still to visit in place; every row
    // bound to another tree, such as a child group's row, is dropped.
    for (int i = rows.size(); --i >= 0;)
    {
        if (rows.getUnchecked (i)->GetTree() != editedTree)
        {
            rows.getUnchecked (i)->RemoveListener (this);
            rows.remove (i);
        }
    }

    // A panel shows only its own properties, with no child groups.
    if (editedTree.isValid() && editedTree.getType() != Ids::Panel)
    {
        for (const auto& child : editedTree)
        {
            // A child with no properties gets no separator, so no empty group appears.
            if (child.getNumProperties() == 0)
                continue;

            AddSeparator();

            for (int i = 0; i < child.getNumProperties(); ++i)
                if (auto* row = PlexaLayout::Interface::CreateModifierPropertyComponent (child, child.getPropertyName (i)))
                    AddRow (row);
        }
    }

    AddSeparator();
    FitHeight();
    resized();
}

void PropertiesContainer::AddSeparator()
{
    auto* separator = new PlexaLayout::PropertyComponents::Separator ({}, {});
    addAndMakeVisible (separator);
    rows.add (separator);
}

void PropertiesContainer::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId).darker (0.4f));
}

void PropertiesContainer::resized()
{
    for (int i = 0; i < rows.size(); ++i)
        rows.getUnchecked (i)->setBounds (0, rowHeight * i, juce::jmax (0, getWidth()), rowHeight);
}

void PropertiesContainer::PropertyValueChanged (Row* row, juce::var newValue)
{
    if (undoManager != nullptr)
        undoManager->beginNewTransaction();

    const auto name = row->GetPropertyName();
    auto rowTree = row->GetTree();

    // A row bound to a panel writes to that panel alone; otherwise the value goes to each
    // non-panel tree in the selection and to each of its direct children that has the property.
    // For example, with two widgets selected that both have the property, both change in one
    // transaction.
    if (rowTree.getType() == Ids::Panel)
    {
        // Leaving this container out of the notification stops the change from calling back into
        // it; the rebuild below is done explicitly instead.
        rowTree.setPropertyExcludingListener (this, name, newValue, undoManager);
    }
    else
    {
        for (auto tree : selection)
        {
            if (tree.getType() == Ids::Panel)
                continue;

            // Trees without the property are skipped, so an edit never creates a property on a
            // widget that lacks it.
            if (tree.hasProperty (name))
                tree.setPropertyExcludingListener (this, name, newValue, undoManager);

            for (auto child : tree)
                if (child.hasProperty (name))
                    child.setPropertyExcludingListener (this, name, newValue, undoManager);
        }
    }

    // A colour row stays, so that its open colour selector keeps working.
    if (dynamic_cast<PlexaLayout::PropertyComponents::ColorPicker*> (row) == nullptr)
        RefreshModifierRows();
}

void PropertiesContainer::PropertyRemoveRequested (Row* row)
{
    // No new transaction is begun, so with an undo manager the removal joins the transaction
    // already open; for the edited tree the removal reaches valueTreePropertyChanged, which
    // rebuilds the groups.
    const auto name = row->GetPropertyName();

    for (auto tree : selection)
    {
        if (tree.getType() == Ids::Panel)
            continue;

        auto custom = tree.getChildWithName (Ids::CustomProperties);

        if (custom.isValid())
            custom.removeProperty (name, undoManager);
    }
}

bool PropertiesContainer::AddCustomProperty (const juce::String& typedName)
{
    const auto name = typedName.trim();

    // A name that is not a valid XML name is refused before any transaction begins.
    if (! juce::XmlElement::isValidXmlName (name))
        return false;

    if (undoManager != nullptr)
        undoManager->beginNewTransaction();

    bool added = false;

    for (auto tree : selection)
    {
        if (tree.getType() == Ids::Panel)
            continue;

        auto custom = tree.getChildWithName (Ids::CustomProperties);

        if (! custom.isValid())
        {
            // A missing CustomProperties child is created and appended inside the same
            // transaction.
            custom = juce::ValueTree (Ids::CustomProperties);
            tree.appendChild (custom, undoManager);
        }

        // A new custom property starts at 0; an existing one of that name is reset to 0.
        custom.setProperty (juce::Identifier (name), 0, undoManager);
        added = true;
    }

    // Rows are rebuilt even when nothing was added; false means the selection was empty or held
    // only panels.
    Refresh();
    return added;
}

void PropertiesContainer::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier&)
{
    // Changes anywhere under the edited tree arrive here, so a custom property added or removed
    // elsewhere rebuilds the groups; edits made through the rows are left out of the notification.
    if (tree.getType() == Ids::CustomProperties)
        RefreshModifierRows();
}

void PropertiesContainer::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree&)
{
    // Only direct children of the edited tree count; additions deeper down do not rebuild.
    if (parent == editedTree)
        RefreshModifierRows();
}

void PropertiesContainer::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree&, int)
{
    if (parent == editedTree)
        RefreshModifierRows();
}

} // namespace Corvane::InterfaceBuilder
