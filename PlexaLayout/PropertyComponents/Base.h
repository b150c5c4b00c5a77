#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Corvane::PlexaLayout::PropertyComponents
{

/**
    One row of the layout editor's property list: edits one attribute of one layout node. A row
    never writes the tree itself: it shows the attribute, follows its changes, and reports what
    the user enters to its listeners, which write it with undo.
*/
class Base : public juce::Component,
             public juce::ValueTree::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** The user entered a value. The listener may delete the row. */
        virtual void PropertyValueChanged (Base* row, juce::var newValue) = 0;

        /** The user asked to remove the (custom) property. The listener may delete the row. */
        virtual void PropertyRemoveRequested (Base* row) = 0;
    };

    Base (juce::ValueTree tree, const juce::Identifier& propertyName);
    ~Base() override;

    void AddListener (Listener* listener)      { listeners.add (listener); }
    void RemoveListener (Listener* listener)   { listeners.remove (listener); }

    /** The editor-wide swatch list (only colour rows keep it). */
    virtual void SetSwatchColours (juce::Array<juce::Colour>* swatches);

    const juce::ValueTree& GetTree() const noexcept            { return tree; }
    const juce::Identifier& GetPropertyName() const noexcept   { return propertyName; }

    /** Set by the row's owner; used only to open a transaction before a removal. */
    juce::UndoManager* undoManager = nullptr;

protected:
    /** The name label every row but the separator shows at its left. */
    static void StyleNameLabel (juce::Label& label, const juce::Identifier& name, const juce::String& helpText);

    /** Lays out the name label and the editor; returns the editor's area. */
    juce::Rectangle<int> LayOutRow (juce::Label& nameLabel, juce::Component& editor);

    void NotifyValueChanged (const juce::var& value);
    void NotifyRemoveRequested();

    juce::ValueTree tree;
    juce::Identifier propertyName;

private:
    juce::ListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Base)
};

} // namespace Corvane::PlexaLayout::PropertyComponents
