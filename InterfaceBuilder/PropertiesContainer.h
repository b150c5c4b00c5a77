#pragma once

#include "PropertyComponents/Base.h"

namespace Corvane::InterfaceBuilder
{

/**
    The scrolled list of the properties panel: one row per property of the first selected tree,
    then one group per modifier or custom-properties child, then a closing separator. A value
    entered in a row is written, through the document's undo manager and as one transaction, into
    every selected widget (and widget child) that has the property. Message thread only.
*/
class PropertiesContainer : public juce::Component,
                            public PlexaLayout::PropertyComponents::Base::Listener,
                            public juce::ValueTree::Listener
{
public:
    static constexpr int rowHeight = 30;

    PropertiesContainer();
    ~PropertiesContainer() override;

    void SetSelection (const juce::Array<juce::ValueTree>& trees);
    void SetUndoManager (juce::UndoManager* manager) noexcept   { undoManager = manager; }

    /** Adds the property (value 0) to the "CustomProperties" child of every selected widget.
        The name is trimmed; a name that cannot be an XML attribute changes nothing, since a
        saved document holding it could not be read again. Returns whether anything was added. */
    bool AddCustomProperty (const juce::String& name);

    void Refresh();
    void RefreshModifierRows();
    void AddSeparator();

    const juce::OwnedArray<PlexaLayout::PropertyComponents::Base>& GetRows() const noexcept   { return rows; }
    const juce::ValueTree& GetEditedTree() const noexcept   { return editedTree; }

    void paint (juce::Graphics& g) override;
    void resized() override;

    void PropertyValueChanged (PlexaLayout::PropertyComponents::Base* row, juce::var newValue) override;
    void PropertyRemoveRequested (PlexaLayout::PropertyComponents::Base* row) override;

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;

private:
    void AddRow (PlexaLayout::PropertyComponents::Base* row);
    void FitHeight();

    juce::ValueTree editedTree;
    juce::Array<juce::ValueTree> selection;
    juce::OwnedArray<PlexaLayout::PropertyComponents::Base> rows;
    juce::UndoManager* undoManager = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PropertiesContainer)
};

} // namespace Corvane::InterfaceBuilder
