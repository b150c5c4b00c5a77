#pragma once

#include "Wrappers/Base.h"

namespace Corvane::InterfaceBuilder
{

/**
    The surface on which the editor shows and edits one panel: every widget is a real component
    made by the layout builder's type table, and the user selects (click, lasso), moves, resizes,
    drag-copies, adds, deletes and restacks them. The surface keeps no widget state of its own:
    every edit is a change of the panel tree through the document's undo manager, one
    transaction per gesture or command, and the widgets follow their trees. Message thread only.
*/
class PanelComponent : public juce::Component,
                       public juce::ValueTree::Listener,
                       public juce::LassoSource<juce::ValueTree>,
                       public juce::ChangeListener
{
public:
    enum DragMode
    {
        lassoMode = 0,
        moveMode = 1,
        copyMode = 2,
        resizeWidthMode = 3,
        resizeHeightMode = 4,
        contextMenuMode = 5
    };

    /** A widget taking part in a drag: where it was at the press, and its picture for copies. */
    struct DragRecord
    {
        DragRecord (PlexaLayout::Wrappers::Base* wrapper, juce::Rectangle<int> startBounds, juce::Image snapshot);

        PlexaLayout::Wrappers::Base* wrapper;
        juce::Rectangle<int> startBounds;
        juce::ImageComponent snapshot;
    };

    PanelComponent (juce::ValueTree panel, PlexaLayout::ResourceManager* resourceManager);
    ~PanelComponent() override;

    void SetUndoManager (juce::UndoManager* manager);
    juce::SelectedItemSet<juce::ValueTree>& GetSelection() noexcept   { return selection; }
    const juce::ValueTree& GetTree() const noexcept                  { return tree; }
    const juce::OwnedArray<PlexaLayout::Wrappers::Base>& GetWrappers() const noexcept   { return wrappers; }

    PlexaLayout::Wrappers::Base* FindWrapper (const juce::ValueTree& widget) const;
    PlexaLayout::Wrappers::Base* GetWidgetAt (int x, int y) const;

    void DeleteSelected();
    void Copy();
    void Paste();
    void MoveSelection (const juce::KeyPress& key);
    void SelectSibling (bool next);
    void SelectAll();

    void ShowContextMenu (const juce::MouseEvent& event);
    void UpdateDragMode (const juce::MouseEvent& event);
    int GetDragMode() const noexcept   { return dragMode; }

    void mouseMove (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;

    void valueTreePropertyChanged (juce::ValueTree& changed, const juce::Identifier& property) override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override {}
    void valueTreeParentChanged (juce::ValueTree&) override {}

    void findLassoItemsInArea (juce::Array<juce::ValueTree>& results, const juce::Rectangle<int>& area) override;
    juce::SelectedItemSet<juce::ValueTree>& getLassoSelection() override   { return selection; }

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

private:
    void SetCursor (juce::MouseCursor::StandardCursorType type);
    void Restack (const juce::ValueTree& widget, bool toFront);
    void AddWidget (const juce::Identifier& type, juce::Point<int> position);

    juce::ValueTree tree;
    juce::SelectedItemSet<juce::ValueTree> selection;
    juce::LassoComponent<juce::ValueTree> lasso;
    juce::OwnedArray<PlexaLayout::Wrappers::Base> wrappers;
    juce::UndoManager* undoManager = nullptr;
    PlexaLayout::ResourceManager* resourceManager;
    juce::OwnedArray<DragRecord> dragRecords;
    bool draggedSinceMouseDown = false;
    bool selectOnMouseUp = false;
    int dragMode = lassoMode;

    // The cursor the last move chose: the press decides on a resize from it.
    juce::MouseCursor::StandardCursorType cursorType = juce::MouseCursor::NormalCursor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PanelComponent)
};

} // namespace Corvane::InterfaceBuilder
