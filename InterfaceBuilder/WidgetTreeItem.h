#pragma once

// The layout editor's widget tree: class InspectorItem.

#include <juce_gui_basics/juce_gui_basics.h>

namespace Corvane::InterfaceBuilder
{

/** One row of the inspector: a widget's type and "Id", highlighted while the widget is
    selected. Repaints itself when its "Id" or the selection changes. */
class InspectorItem : public juce::Component,
                      public juce::ValueTree::Listener,
                      public juce::ChangeListener
{
public:
    InspectorItem (juce::ValueTree widget, juce::SelectedItemSet<juce::ValueTree>* selection);
    ~InspectorItem() override;

    const juce::ValueTree& GetTree() const noexcept   { return tree; }

    /** The row's text: type name, " - ", then the "Id". */
    static juce::String TextFor (const juce::ValueTree& widget);

    void paint (juce::Graphics& g) override;
    void valueTreePropertyChanged (juce::ValueTree& changed, const juce::Identifier& property) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

private:
    juce::ValueTree tree;
    juce::SelectedItemSet<juce::ValueTree>* selection;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InspectorItem)
};

} // namespace Corvane::InterfaceBuilder
