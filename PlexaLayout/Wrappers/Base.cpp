/*
 * Implements the half shared by every wrapper: it listens to its widget node and everything under
 * it and maps attribute changes onto the component the derived wrapper returns from GetComponent.
 * Derived constructors call SetDefaultProperty for their attributes and then ApplyAllProperties,
 * which replays the node through the same valueTreePropertyChanged path that later live edits
 * take. Modifiers are made from child nodes through the builder and owned here; the undo manager,
 * when set, records the tree changes the wrapper makes itself.
 */
#include "Wrappers/Base.h"

#include "Identifiers.h"
#include "NodeProperties.h"
#include "PropertyComponents/Checkbox.h"
#include "PropertyComponents/String.h"
#include "ValueForms.h"

namespace Corvane::PlexaLayout::Wrappers
{

Base::Base (juce::ValueTree widgetNode, ResourceManager* resourceManagerToUse)
    : node (std::move (widgetNode)), resourceManager (resourceManagerToUse)
{
    node.addListener (this);
}

Base::~Base()
{
    // Detached first, so no change to the node reaches this wrapper while the modifiers and the
    // node are released.
    node.removeListener (this);

    while (! modifiers.isEmpty())
        modifiers.removeLast();

    node = {};
}

void Base::valueTreePropertyChanged (juce::ValueTree& changedNode, const juce::Identifier& attribute)
{
    auto* component = GetComponent();

    if (component == nullptr)
        return;

    // The listener also hears changes in child nodes; a CustomProperties child's attributes are
    // copied as text into the component's properties and nothing else is done for them.
    if (changedNode.getType() == Identifiers::CustomProperties)
    {
        component->getProperties().set (attribute, changedNode[attribute].toString());
        return;
    }

    if (attribute == Identifiers::Id)
        component->setComponentID (changedNode[Identifiers::Id].toString());
    else if (attribute == Identifiers::X || attribute == Identifiers::Y || attribute == Identifiers::Width
             || attribute == Identifiers::Height)
        UpdateBounds();
    else if (attribute == Identifiers::Visible)
        component->setVisible (ValueForms::ToBool (changedNode[Identifiers::Visible]));
}

void Base::AddToParent (juce::Component* parent, int zOrder)
{
    auto* component = GetComponent();

    if (component == nullptr || parent == nullptr)
        return;

    parent->addAndMakeVisible (component, zOrder);
    // addAndMakeVisible always shows the component, so the Visible attribute is applied again
    // afterwards.
    component->setVisible (ValueForms::ToBool (node[Identifiers::Visible]));
}

void Base::RemoveFromParent (juce::Component* parent)
{
    auto* component = GetComponent();

    // Does nothing when the component sits in another parent or in none.
    if (component != nullptr && parent != nullptr && component->getParentComponent() == parent)
        parent->removeChildComponent (component);
}

void Base::SetDefaultProperty (const juce::Identifier& attribute, const juce::var& value)
{
    NodeProperties::SetDefault (node, this, attribute, value);
}

void Base::ApplyAllProperties()
{
    NodeProperties::ReplayAll (node, *this);

    for (int i = 0; i < node.getNumChildren(); ++i)
    {
        auto child = node.getChild (i);
        // Each child is announced as if just added and then each of its attributes is replayed, so
        // modifiers and custom properties reach the widget as they do on a live edit.
        valueTreeChildAdded (node, child);

        // The names are gathered first, so the replay does not walk property indices while
        // callbacks run.
        juce::Array<juce::Identifier> childNames;

        for (int j = 0; j < child.getNumProperties(); ++j)
            childNames.add (child.getPropertyName (j));

        for (const auto& name : childNames)
            valueTreePropertyChanged (child, name);
    }
}

juce::ValueTree Base::AddModifier (const juce::Identifier& modifierType)
{
    auto modifierNode = node.getChildWithName (modifierType);
    const auto isNew = ! modifierNode.isValid();

    if (isNew)
        modifierNode = juce::ValueTree (modifierType);

    std::unique_ptr<Modifiers::Base> modifier (Interface::Builder::CreateModifier (modifierNode, resourceManager));

    // The builder may make no modifier for the type; then the node is returned as it is and a new
    // node is not attached to the tree.
    if (modifier == nullptr)
        return modifierNode;

    modifier->SetWidget (GetComponent());
    modifiers.add (modifier.release());

    // A found node is already in the tree, so only a new one is appended, recorded by the undo
    // manager when there is one.
    if (isNew)
        node.appendChild (modifierNode, undoManager);

    return modifierNode;
}

void Base::RemoveModifier (const juce::ValueTree& modifierNode)
{
    for (int i = 0; i < modifiers.size(); ++i)
    {
        if (modifiers.getUnchecked (i)->GetTree() == modifierNode)
        {
            // The owned array deletes the modifier, and only the first match is removed.
            modifiers.remove (i);

            // The node is taken out only while it is still a child of this widget's node.
            if (modifierNode.getParent() == node)
                node.removeChild (modifierNode, undoManager);

            return;
        }
    }
}

void Base::UpdateBounds()
{
    if (auto* component = GetComponent())
        component->setBounds (GetBounds());
}

juce::Rectangle<int> Base::GetBounds() const
{
    // Each coordinate is read with ToInt, so "12px" is 12 and unreadable text is 0.
    return { ValueForms::ToInt (node[Identifiers::X]), ValueForms::ToInt (node[Identifiers::Y]),
             ValueForms::ToInt (node[Identifiers::Width]), ValueForms::ToInt (node[Identifiers::Height]) };
}

void Base::SetBounds (juce::Rectangle<int> bounds, juce::UndoManager* transactionManager)
{
    // Each of the four writes that changes a value notifies the listener, which calls
    // UpdateBounds, so the component passes through mixed bounds such as the new X with the old Y
    // before settling.
    node.setProperty (Identifiers::X, bounds.getX(), transactionManager);
    node.setProperty (Identifiers::Y, bounds.getY(), transactionManager);
    node.setProperty (Identifiers::Width, bounds.getWidth(), transactionManager);
    node.setProperty (Identifiers::Height, bounds.getHeight(), transactionManager);
}

PropertyComponents::Base* Base::CreatePropertyComponent (const juce::ValueTree& widgetNode,
                                                         const juce::Identifier& attribute)
{
    // Visible gets a checkbox; any other attribute, the coordinates and Id included, is edited as
    // text.
    if (attribute == Identifiers::Visible)
        return new PropertyComponents::Checkbox (widgetNode, attribute, {});

    return new PropertyComponents::String (widgetNode, attribute, {});
}

} // namespace Corvane::PlexaLayout::Wrappers
