#pragma once

// The layout editor's widget tree: class InspectorComponent.

#include "WidgetTreeItem.h"
#include "LambdaComponent.h"

namespace Corvane::InterfaceBuilder
{

class DocumentComponent;

/**
    The inspector's list: one row per child of the document's panel tree, in stacking order.
    Clicking rows selects widgets (the surface's own selection), dragging rows restacks them as
    one undo step. A document without a panel surface shows no rows. Message thread only.
*/
class InspectorComponent : public juce::Component,
                           public juce::ValueTree::Listener
{
public:
    static constexpr int rowHeight = 40;

    explicit InspectorComponent (DocumentComponent* document);
    ~InspectorComponent() override;

    void SetDocument (DocumentComponent* document);
    void Refresh();

    const juce::OwnedArray<InspectorItem>& GetRows() const noexcept   { return rows; }
    const juce::Component& GetDropIndicator() const noexcept          { return dropIndicator; }
    int GetDropIndex() const noexcept                                 { return dropIndex; }

    /** Where the indicator goes for a y in list coordinates: (0, edge, row width, 2). */
    juce::Rectangle<int> IndicatorBoundsFor (int y) const;

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void resized() override;

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override {}
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;
    void valueTreeChildOrderChanged (juce::ValueTree& parent, int oldIndex, int newIndex) override;

private:
    void Take (DocumentComponent* document);
    void MoveSelectedRows();

    juce::ValueTree tree;
    juce::UndoManager* undoManager = nullptr;
    juce::SelectedItemSet<juce::ValueTree>* selection = nullptr;
    juce::OwnedArray<InspectorItem> rows;
    Plexa::LambdaComponent dropIndicator;
    bool dragging = false;
    bool selectOnMouseUp = false;
    int dropIndex = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InspectorComponent)
};

} // namespace Corvane::InterfaceBuilder
