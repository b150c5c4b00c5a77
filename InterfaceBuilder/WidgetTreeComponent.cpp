/*
 * Lists the children of a document's panel tree as InspectorItem rows, and turns mouse gestures on
 * them into changes of the document's shared selection. Rows are rebuilt from the tree whenever
 * its direct children are added, removed or reordered, so they mirror the tree's order. The list
 * receives the rows' mouse events: mouseDown decides the selection, mouseDrag places the drop
 * indicator and dropIndex, and mouseUp either completes a deferred selection or calls
 * MoveSelectedRows to restack the children.
 */
#include "WidgetTreeComponent.h"

#include "DocumentComponent.h"

#include <algorithm>

namespace Corvane::InterfaceBuilder
{

InspectorComponent::InspectorComponent (DocumentComponent* document)
{
    // Take runs before the listener is added, so the listener goes on the document's tree.
    Take (document);
    setSize (300, 1600);
    Refresh();
    tree.addListener (this);

    // The indicator ignores clicks, so mouse events over it still reach the rows beneath.
    dropIndicator.setInterceptsMouseClicks (false, false);
    dropIndicator.SetPaintFunction ([] (Plexa::LambdaComponent*, juce::Graphics& g) { g.fillAll (juce::Colour (0xffadd8e6)); });
    dropIndicator.repaint();
    addChildComponent (dropIndicator);
}

InspectorComponent::~InspectorComponent()
{
    tree.removeListener (this);
    rows.clear();
}

void InspectorComponent::Take (DocumentComponent* document)
{
    // Without a panel surface there is no selection to share: such a document shows no rows.
    auto* documentSelection = document != nullptr ? document->GetSelection() : nullptr;

    if (documentSelection == nullptr)
    {
        // All three are cleared together, so a null selection goes with an invalid tree and no
        // rows.
        tree = {};
        undoManager = nullptr;
        selection = nullptr;
        return;
    }

    tree = document->GetTree();
    undoManager = &document->GetUndoManager();
    selection = documentSelection;
}

void InspectorComponent::SetDocument (DocumentComponent* document)
{
    // The old rows still listen to the old selection, so they are deleted before the pointers
    // change.
    tree.removeListener (this);
    rows.clear();
    Take (document);
    tree.addListener (this);
    Refresh();
}

void InspectorComponent::Refresh()
{
    rows.clear();

    for (const auto& child : tree)
    {
        auto* row = rows.add (new InspectorItem (child, selection));
        addAndMakeVisible (row);
        // The list hears each row's mouse events, so its own handlers act on clicks and drags made
        // on rows.
        row->addMouseListener (this, false);
    }

    // Keeps the indicator above the rows just added after it.
    dropIndicator.toFront (false);
    // The height is rowHeight per row plus 3, e.g. 5 rows give 203.
    setBounds (getX(), getY(), getWidth(), rowHeight * rows.size() + 3);
    resized();
}

void InspectorComponent::resized()
{
    for (int i = 0; i < rows.size(); ++i)
        rows.getUnchecked (i)->setBounds (0, i * rowHeight, getWidth(), rowHeight);
}

juce::Rectangle<int> InspectorComponent::IndicatorBoundsFor (int y) const
{
    if (rows.isEmpty())
        return {};

    const auto bar = [] (const juce::Component& row, int edge) { return juce::Rectangle<int> (0, edge, row.getWidth(), 2); };

    // A y in a row's lower half puts the bar at that row's bottom, and one in the upper half at
    // its top. With 40-pixel rows, y 25 gives 40 and y 15 gives 0. A y above every row snaps to
    // the first row's top; any other miss snaps to the last row's bottom.
    for (auto* row : rows)
    {
        const auto top = row->getY();
        const auto mid = top + row->getHeight() / 2;

        if (y >= mid && y < row->getBottom())
            return bar (*row, row->getBottom());

        if (y >= top && y < mid)
            return bar (*row, top);
    }

    const auto& edgeRow = *rows.getUnchecked (y < 0 ? 0 : rows.size() - 1);
    return bar (edgeRow, y < 0 ? edgeRow.getY() : edgeRow.getBottom());
}

void InspectorComponent::mouseDown (const juce::MouseEvent& event)
{
    auto* pressed = dynamic_cast<InspectorItem*> (event.originalComponent);

    if (pressed == nullptr || selection == nullptr)
        return;

    if (event.mods.isShiftDown())
    {
        // The anchor is the last selected item, or the first row when nothing is selected. If the
        // anchor is not among the rows, anchorRow stays 0.
        const auto anchor = selection->getNumSelected() > 0 ? selection->getSelectedItem (selection->getNumSelected() - 1)
                                                             : rows.getFirst()->GetTree();
        int anchorRow = 0;

        for (int i = 0; i < rows.size(); ++i)
            if (rows.getUnchecked (i)->GetTree() == anchor)
                anchorRow = i;

        const auto pressedRow = rows.indexOf (pressed);

        // Every row from the anchor to the pressed row, both included, is added, and existing
        // selections are kept.
        for (int i = juce::jmin (anchorRow, pressedRow); i <= juce::jmax (anchorRow, pressedRow); ++i)
            if (! selection->isSelected (rows.getUnchecked (i)->GetTree()))
                selection->addToSelection (rows.getUnchecked (i)->GetTree());

        selectOnMouseUp = false;
    }
    else
    {
        // A selected row waits for the release, so that a drag can move the whole selection.
        selectOnMouseUp = selection->addToSelectionOnMouseDown (pressed->GetTree(), event.mods);
    }

    dragging = false;
    dropIndicator.setVisible (false);
}

void InspectorComponent::mouseDrag (const juce::MouseEvent& event)
{
    if (dynamic_cast<InspectorItem*> (event.originalComponent) == nullptr || ! event.mouseWasDraggedSinceMouseDown())
        return;

    if (auto* viewport = findParentComponentOfClass<juce::Viewport>())
    {
        // Auto-repeat keeps drag events coming, so the viewport keeps scrolling near its edge
        // while the mouse is still.
        juce::Desktop::getInstance().beginDragAutoRepeat (50);
        const auto inViewport = event.getEventRelativeTo (viewport).getPosition();
        viewport->autoScroll (inViewport.x, inViewport.y, 40, 30);
    }

    dragging = true;

    const auto y = event.getEventRelativeTo (this).getPosition().y;
    dropIndicator.setBounds (IndicatorBoundsFor (y));

    // dropIndex is the row whose top the bar lies on, or the row count for the last row's bottom.
    // A row's bottom equals the next row's top, so a bar there picks the next row.
    dropIndex = rows.size();

    for (int i = 0; i < rows.size(); ++i)
    {
        if (rows.getUnchecked (i)->getY() == dropIndicator.getY())
        {
            dropIndex = i;
            break;
        }
    }

    dropIndicator.setVisible (true);
}

void InspectorComponent::mouseUp (const juce::MouseEvent& event)
{
    auto* released = dynamic_cast<InspectorItem*> (event.originalComponent);

    if (released == nullptr || selection == nullptr)
        return;

    // A press that deferred selection selects on release, and only if no drag happened.
    if (selectOnMouseUp && ! dragging)
        selection->addToSelectionBasedOnModifiers (released->GetTree(), event.mods);

    dropIndicator.setVisible (false);

    if (dragging)
        MoveSelectedRows();
}

void InspectorComponent::MoveSelectedRows()
{
    // A drop just above or just below any selected row leaves the order unchanged.
    for (const auto& selected : *selection)
    {
        const auto index = tree.indexOf (selected);

        if (index >= 0 && (dropIndex == index || dropIndex == index + 1))
            return;
    }

    juce::Array<juce::ValueTree> order;

    for (const auto& child : tree)
        order.add (child);

    std::vector<juce::ValueTree> moved (selection->begin(), selection->end());
    // The moved widgets keep their current relative order, sorted by each one's index in its
    // parent.
    std::stable_sort (moved.begin(), moved.end(), [] (const juce::ValueTree& a, const juce::ValueTree& b)
                      { return a.getParent().indexOf (a) < b.getParent().indexOf (b); });

    // Children A B C D with B moved and dropIndex 3: the anchor is D, order becomes A C D,
    // insertAt is 2, and the result is A C B D. dropIndex 4 has no anchor and gives A C D B.
    const auto anchor = dropIndex < order.size() ? order[dropIndex] : juce::ValueTree();

    for (const auto& widget : moved)
        order.removeFirstMatchingValue (widget);

    auto insertAt = anchor.isValid() ? order.indexOf (anchor) : order.size();

    if (insertAt < 0)
        insertAt = order.size();

    for (const auto& widget : moved)
        order.insert (insertAt++, widget);

    // A single transaction covers the whole restack, so one undo restores the old order.
    if (undoManager != nullptr)
        undoManager->beginNewTransaction();

    // Removing and re-appending every child in the new order rebuilds the stacking. Each step
    // notifies listeners, so Refresh runs for every move.
    for (auto widget : order)
    {
        tree.removeChild (widget, undoManager);
        tree.appendChild (widget, undoManager);
    }

    // Any moved widget no longer selected after the moves is selected again.
    for (const auto& widget : moved)
        if (! selection->isSelected (widget))
            selection->addToSelection (widget);
}

void InspectorComponent::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree&)
{
    // Only direct children of the panel are rows, so deeper changes are ignored.
    if (parent == tree)
        Refresh();
}

void InspectorComponent::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree&, int)
{
    if (parent == tree)
        Refresh();
}

void InspectorComponent::valueTreeChildOrderChanged (juce::ValueTree& parent, int, int)
{
    if (parent == tree)
        Refresh();
}

} // namespace Corvane::InterfaceBuilder
