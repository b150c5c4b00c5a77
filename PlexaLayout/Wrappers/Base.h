#pragma once

#include "Interface/Builder.h"
#include "Modifiers/Base.h"

#include <initializer_list>

namespace Corvane::PlexaLayout::Wrappers
{

/**
    Binds one widget node of a layout tree to one component: the derived wrapper makes the
    widget, writes its type's defaults into the node and applies every attribute; afterwards the
    wrapper follows the node, so a change of an attribute changes the live widget. The base treats
    the attributes every widget has ("Id", "X", "Y", "Width", "Height", "Visible") and the
    "CustomProperties" children, and owns the widget's modifiers.
*/
class Base : public juce::ValueTree::Listener
{
public:
    Base (juce::ValueTree widgetNode, ResourceManager* resourceManager);

    /** The derived wrapper has deleted its widget by now; the modifiers go last made first. */
    ~Base() override;

    void valueTreePropertyChanged (juce::ValueTree& changedNode, const juce::Identifier& attribute) override;

    virtual juce::Component* GetComponent() = 0;
    virtual void AddToParent (juce::Component* parent, int zOrder);
    virtual void RemoveFromParent (juce::Component* parent);
    virtual void ReloadImages() {}

    /** Writes the value unless the node already has the attribute. */
    void SetDefaultProperty (const juce::Identifier& attribute, const juce::var& value);

    /** Replays every attribute of the node, then every child node and its attributes. */
    void ApplyAllProperties();

    /** Finds or makes the modifier node of that type and binds a modifier to the widget. */
    juce::ValueTree AddModifier (const juce::Identifier& modifierType);

    /** Deletes the modifier bound to exactly that node and takes the node out. */
    void RemoveModifier (const juce::ValueTree& modifierNode);

    void UpdateBounds();
    juce::Rectangle<int> GetBounds() const;
    void SetBounds (juce::Rectangle<int> bounds, juce::UndoManager* transactionManager);

    juce::ValueTree GetTree() const   { return node; }

    /** The undo manager with which the wrapper records the tree changes it makes itself (the
        layout editor's document); null by default. */
    void SetUndoManager (juce::UndoManager* manager) noexcept   { undoManager = manager; }
    juce::UndoManager* GetUndoManager() const noexcept          { return undoManager; }
    const juce::OwnedArray<Modifiers::Base>& GetModifiers() const noexcept   { return modifiers; }

    /** The layout editor's row for an attribute no wrapper treats itself. */
    static PropertyComponents::Base* CreatePropertyComponent (const juce::ValueTree& widgetNode,
                                                              const juce::Identifier& attribute);

protected:
    juce::ValueTree node;
    ResourceManager* resourceManager;
    bool openGLConversion = false;   // no part of the system sets it
    juce::OwnedArray<Modifiers::Base> modifiers;
    juce::UndoManager* undoManager = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Base)
};

/** True when the attribute is one of the names: the wrappers treat groups of attributes alike. */
inline bool IsOneOf (const juce::Identifier& attribute, std::initializer_list<juce::Identifier> names)
{
    for (const auto& name : names)
        if (attribute == name)
            return true;

    return false;
}

} // namespace Corvane::PlexaLayout::Wrappers
