/*
 * Edits one panel tree. Each child widget tree gets a wrapper whose component sits inside this
 * component, and the tree listener adds and removes wrappers as children come and go, so every
 * edit goes through the tree and its undo manager. A mouse press picks a drag mode, records the
 * start bounds of the selected widgets, the drag applies offsets to them, and the release settles
 * the selection or appends copies. Changes to the selection and the undo manager both trigger a
 * repaint, which redraws the selection outlines.
 */
#include "PanelComponent.h"

#include "CommonData.h"
#include "Identifiers.h"
#include "Interface/PropertyComponentFactory.h"
#include "Prompts.h"
#include "ValueForms.h"

namespace Corvane::InterfaceBuilder
{

namespace Ids = PlexaLayout::Identifiers;
using PlexaLayout::ValueForms::ToInt;

namespace
{
const juce::Colour backgroundColour (0xff808080);
const juce::Colour outlineColour (0xb2add8e6);
const juce::Colour lassoFillColour (0x4cadd8e6);

// The fixed actions use negative ids, so they never clash with the widget-type ids, which run from
// 1 upward.
constexpr int deleteResult = -1;
constexpr int toFrontResult = -2;
constexpr int toBackResult = -3;
} // namespace

PanelComponent::DragRecord::DragRecord (PlexaLayout::Wrappers::Base* wrapperToDrag, juce::Rectangle<int> bounds,
                                        juce::Image picture)
    : wrapper (wrapperToDrag), startBounds (bounds)
{
    // The snapshot is shown only in copy mode, as the moving ghost of the widget.
    snapshot.setImage (picture);
}

PanelComponent::PanelComponent (juce::ValueTree panel, PlexaLayout::ResourceManager* resources)
    : tree (std::move (panel)), resourceManager (resources)
{
    tree.addListener (this);
    selection.addChangeListener (this);

    // Existing children and properties are replayed through the listener callbacks, which builds
    // the wrappers and sets the panel size exactly as later edits would.
    for (int i = 0; i < tree.getNumChildren(); ++i)
    {
        auto child = tree.getChild (i);
        valueTreeChildAdded (tree, child);
    }

    for (int i = 0; i < tree.getNumProperties(); ++i)
        valueTreePropertyChanged (tree, tree.getPropertyName (i));

    lasso.setColour (juce::LassoComponent<juce::ValueTree>::lassoFillColourId, lassoFillColour);
}

PanelComponent::~PanelComponent()
{
    tree.removeListener (this);

    if (undoManager != nullptr)
        undoManager->removeChangeListener (this);

    selection.removeChangeListener (this);
    // Drag records are cleared first, taking their snapshot components with them. Then the
    // wrappers are detached from this component before they are deleted.
    dragRecords.clear();

    for (auto* wrapper : wrappers)
        wrapper->RemoveFromParent (this);

    wrappers.clear();
    lasso.endLasso();
}

void PanelComponent::SetUndoManager (juce::UndoManager* manager)
{
    if (undoManager != nullptr)
        undoManager->removeChangeListener (this);

    undoManager = manager;

    // Existing wrappers get the new manager here; wrappers added later get it in
    // valueTreeChildAdded.
    for (auto* wrapper : wrappers)
        wrapper->SetUndoManager (undoManager);

    // Listening lets undo and redo trigger a repaint of the selection outlines.
    if (undoManager != nullptr)
        undoManager->addChangeListener (this);
}

PlexaLayout::Wrappers::Base* PanelComponent::FindWrapper (const juce::ValueTree& widget) const
{
    for (auto* wrapper : wrappers)
        if (wrapper->GetTree() == widget)
            return wrapper;

    return nullptr;
}

// Among wrappers whose component contains the point, the one with the highest child index wins,
// which is the one drawn on top. Example: overlapping components at indices 2 and 5 give the one
// at 5.
PlexaLayout::Wrappers::Base* PanelComponent::GetWidgetAt (int x, int y) const
{
    PlexaLayout::Wrappers::Base* topmost = nullptr;
    int topIndex = -1;

    for (auto* wrapper : wrappers)
    {
        auto* component = wrapper->GetComponent();

        if (component == nullptr || ! component->getBounds().contains (x, y))
            continue;

        const auto* parent = component->getParentComponent();
        const auto index = parent != nullptr ? parent->getIndexOfChildComponent (component) : -1;

        if (topmost == nullptr || index > topIndex)
        {
            topmost = wrapper;
            topIndex = index;
        }
    }

    return topmost;
}

//==============================================================================
void PanelComponent::DeleteSelected()
{
    if (selection.getNumSelected() == 0)
        return;

    // One transaction makes the whole deletion a single undo step.
    if (undoManager != nullptr)
        undoManager->beginNewTransaction();

    // Targets are gathered first because each removal deselects its widget in
    // valueTreeChildRemoved, which would change the selection while it is being walked.
    juce::Array<juce::ValueTree> doomed;

    for (const auto& selected : selection)
        if (FindWrapper (selected) != nullptr)
            doomed.add (selected);

    for (auto widget : doomed)
        widget.getParent().removeChild (widget, undoManager);
}

void PanelComponent::Copy()
{
    // The selected trees are stored as they are. Paste appends copies of them, so each paste adds
    // new widgets.
    if (selection.getNumSelected() > 0)
        CommonData::getInstance()->SetClipboard (selection.getItemArray());
}

void PanelComponent::Paste()
{
    const auto clipboard = CommonData::getInstance()->GetClipboard();

    if (clipboard.isEmpty())
        return;

    if (undoManager != nullptr)
        undoManager->beginNewTransaction();

    // With Shift held, one copied widget and one selected widget, only position and size are
    // pasted onto the selection; no widget is added.
    if (juce::ModifierKeys::getCurrentModifiers().isShiftDown() && clipboard.size() == 1
        && selection.getNumSelected() == 1)
    {
        auto target = selection.getSelectedItem (0);

        for (const auto& property : { Ids::X, Ids::Y, Ids::Width, Ids::Height })
            target.setProperty (property, clipboard.getFirst()[property], undoManager);

        return;
    }

    for (const auto& copied : clipboard)
        tree.appendChild (copied.createCopy(), undoManager);
}

void PanelComponent::MoveSelection (const juce::KeyPress& key)
{
    if (selection.getNumSelected() == 0)
        return;

    if (undoManager != nullptr)
        undoManager->beginNewTransaction();

    juce::Point<int> step;
    const auto code = key.getKeyCode();

    if (code == juce::KeyPress::leftKey)        step = { -1, 0 };
    else if (code == juce::KeyPress::rightKey)  step = { 1, 0 };
    else if (code == juce::KeyPress::upKey)     step = { 0, -1 };
    else if (code == juce::KeyPress::downKey)   step = { 0, 1 };

    // Example: Shift+Left gives a step of (-10, 0). A key other than the four arrows leaves the
    // step at (0, 0).
    if (key.getModifiers().isShiftDown())
        step *= 10;

    for (auto widget : selection.getItemArray())
    {
        widget.setProperty (Ids::X, ToInt (widget[Ids::X]) + step.x, undoManager);
        widget.setProperty (Ids::Y, ToInt (widget[Ids::Y]) + step.y, undoManager);
    }
}

void PanelComponent::SelectSibling (bool next)
{
    if (selection.getNumSelected() == 0)
        return;

    const auto first = selection.getSelectedItem (0);
    const auto parent = first.getParent();
    // An index past either end gives an invalid tree, which leaves the selection unchanged.
    // Example: "previous" from index 0 asks for index -1.
    const auto neighbour = parent.getChild (parent.indexOf (first) + (next ? 1 : -1));

    if (neighbour.isValid() && FindWrapper (neighbour) != nullptr)
        selection.selectOnly (neighbour);
}

void PanelComponent::SelectAll()
{
    for (auto* wrapper : wrappers)
        if (! selection.isSelected (wrapper->GetTree()))
            selection.addToSelection (wrapper->GetTree());
}

//==============================================================================
void PanelComponent::SetCursor (juce::MouseCursor::StandardCursorType type)
{
    cursorType = type;
    setMouseCursor (type);
}

void PanelComponent::mouseMove (const juce::MouseEvent& event)
{
    if (event.originalComponent != this)
        return;

    const auto x = event.x;
    const auto y = event.y;
    auto* wrapper = GetWidgetAt (x, y);

    if (wrapper == nullptr)
        return SetCursor (juce::MouseCursor::NormalCursor);

    // The cursor chosen here is what UpdateDragMode reads on the next press, so resizing depends
    // on hovering over an edge first.
    const auto bounds = wrapper->GetBounds();

    // Edge zones are 3 pixels wide, and the right edge wins in the corner. Example: bounds at x 10
    // with width 60 end at 70, so x 68 or 69 shows the width cursor.
    if (! bounds.contains (x, y))
        SetCursor (juce::MouseCursor::NormalCursor);
    else if (event.mods.isAltDown())
        SetCursor (juce::MouseCursor::CopyingCursor);
    else if (x > bounds.getRight() - 3)
        SetCursor (juce::MouseCursor::LeftRightResizeCursor);
    else if (y > bounds.getBottom() - 3)
        SetCursor (juce::MouseCursor::UpDownResizeCursor);
    else
        SetCursor (juce::MouseCursor::NormalCursor);
}

void PanelComponent::UpdateDragMode (const juce::MouseEvent& event)
{
    const auto& mods = event.mods;

    if (mods.isLeftButtonDown())
    {
        // Priority for the left button: Alt copies, a resize cursor resizes, a press on a widget
        // without Shift moves, and anything else starts a lasso.
        if (mods.isAltDown())
            dragMode = copyMode;
        else if (cursorType == juce::MouseCursor::LeftRightResizeCursor)
            dragMode = resizeWidthMode;
        else if (cursorType == juce::MouseCursor::UpDownResizeCursor)
            dragMode = resizeHeightMode;
        else if (GetWidgetAt (event.x, event.y) != nullptr && ! mods.isShiftDown())
            dragMode = moveMode;
        else
            dragMode = lassoMode;
    }
    else
    {
        // The right button opens the context menu on release; any other button starts a lasso.
        dragMode = mods.isRightButtonDown() ? contextMenuMode : lassoMode;
    }
}

void PanelComponent::mouseDown (const juce::MouseEvent& event)
{
    if (event.originalComponent != this)
        return;

    UpdateDragMode (event);
    auto* pressed = GetWidgetAt (event.x, event.y);

    if (pressed != nullptr)
    {
        // The set decides whether this click's selection change waits for mouse-up. That decision
        // is kept for mouseUp.
        selectOnMouseUp = selection.addToSelectionOnMouseDown (pressed->GetTree(), event.mods);
        draggedSinceMouseDown = false;
    }

    if (dragMode == lassoMode)
    {
        // The lasso is a child only while a lasso drag is active; mouseUp removes it.
        addChildComponent (lasso);
        lasso.beginLasso (event, this);
        return;
    }

    if (pressed == nullptr)
        return;

    // Every selected widget with a component is recorded, not only the pressed one, so the whole
    // selection moves or copies together.
    for (const auto& selected : selection)
    {
        auto* wrapper = FindWrapper (selected);
        auto* component = wrapper != nullptr ? wrapper->GetComponent() : nullptr;

        if (component != nullptr)
            dragRecords.add (new DragRecord (wrapper, component->getBounds(),
                                             component->createComponentSnapshot (component->getLocalBounds(), true, 1.0f)));
    }

    // Opening a transaction before the drag folds every SetBounds call of this drag into one undo
    // step.
    if (undoManager != nullptr)
        undoManager->beginNewTransaction();

    if (dragMode == copyMode)
    {
        for (auto* record : dragRecords)
        {
            record->snapshot.setBounds (record->startBounds);
            addAndMakeVisible (record->snapshot);
        }
    }
}

void PanelComponent::mouseDrag (const juce::MouseEvent& event)
{
    if (event.originalComponent != this || ! event.mouseWasDraggedSinceMouseDown())
        return;

    if (dragMode == lassoMode)
    {
        lasso.toFront (false);
        lasso.dragLasso (event);
        return;
    }

    // Offsets are measured from the press position and applied to the recorded start bounds, so
    // rounding never builds up across drag events.
    const auto dx = juce::roundToInt (event.position.x - event.mouseDownPosition.x);
    const auto dy = juce::roundToInt (event.position.y - event.mouseDownPosition.y);

    for (auto* record : dragRecords)
    {
        const auto start = record->startBounds;

        switch (dragMode)
        {
            case moveMode:
                draggedSinceMouseDown = true;
                record->wrapper->SetBounds (start.translated (dx, dy), undoManager);
                break;
            case copyMode:
                record->snapshot.setBounds (start.translated (dx, dy));
                break;
            case resizeWidthMode:
                // Example: a start width of 60 dragged by -80 gives jmax (1, -20) = 1.
                record->wrapper->SetBounds (start.withWidth (juce::jmax (1, start.getWidth() + dx)), undoManager);
                break;
            case resizeHeightMode:
                record->wrapper->SetBounds (start.withHeight (juce::jmax (1, start.getHeight() + dy)), undoManager);
                break;
            default:
                break;
        }
    }
}

void PanelComponent::mouseUp (const juce::MouseEvent& event)
{
    if (event.originalComponent != this)
        return;

    // A click without a drag settles the selection: on a widget, the deferred change is applied;
    // on empty space, everything is deselected.
    if (! event.mouseWasDraggedSinceMouseDown())
    {
        if (auto* released = GetWidgetAt (event.x, event.y))
        {
            if (selectOnMouseUp && ! draggedSinceMouseDown)
                selection.addToSelectionBasedOnModifiers (released->GetTree(), event.mods);
        }
        else
        {
            selection.deselectAll();
        }
    }

    if (dragMode == copyMode)
    {
        for (auto* record : dragRecords)
        {
            // Copies take the snapshot's final bounds. Their properties are set without undo
            // because each copy is not yet in the tree; appending it is the undoable step.
            auto copy = record->wrapper->GetTree().createCopy();
            const auto bounds = record->snapshot.getBounds();
            copy.setProperty (Ids::X, bounds.getX(), nullptr);
            copy.setProperty (Ids::Y, bounds.getY(), nullptr);
            copy.setProperty (Ids::Width, bounds.getWidth(), nullptr);
            copy.setProperty (Ids::Height, bounds.getHeight(), nullptr);
            tree.appendChild (copy, undoManager);
        }
    }

    // Clearing the records deletes the snapshot components, which removes the copy ghosts.
    dragRecords.clear();
    draggedSinceMouseDown = false;

    // The context menu opens on release, after the drag state has been reset.
    if (dragMode == contextMenuMode)
    {
        ShowContextMenu (event);
    }
    else if (dragMode == lassoMode && lasso.getParentComponent() == this)
    {
        lasso.endLasso();
        removeChildComponent (&lasso);
    }
}

//==============================================================================
void PanelComponent::ShowContextMenu (const juce::MouseEvent& event)
{
    juce::PopupMenu menu;
    auto* pressed = GetWidgetAt (event.x, event.y);

    if (pressed != nullptr)
    {
        menu.addItem (deleteResult, "Delete");
        menu.addSeparator();
        menu.addItem (toFrontResult, "To front");
        menu.addItem (toBackResult, "To back");
        menu.addSeparator();
    }

    // Results count on across the libraries' sub-menus; the flat list maps them back.
    juce::Array<juce::Identifier> types;

    for (const auto& library : PlexaLayout::Interface::GetLibraryNames())
    {
        juce::PopupMenu subMenu;

        for (const auto& type : PlexaLayout::Interface::GetWidgetTypes (library))
        {
            types.add (type);
            // Ids follow the flat list's size. Example: two types in the first library get 1 and
            // 2, and three in the next get 3 to 5; result 4 maps to types[3].
            subMenu.addItem (types.size(), "Add " + type.toString());
        }

        menu.addSubMenu (library.toString(), subMenu);
    }

    const auto result = Prompts::Get().ShowMenu (menu);

    // Delete acts on the whole selection. To front and To back act on the widget that was under
    // the pointer when the menu was built.
    if (result == deleteResult)
        DeleteSelected();
    else if ((result == toFrontResult || result == toBackResult) && pressed != nullptr)
        Restack (pressed->GetTree(), result == toFrontResult);
    else if (result >= 1 && result <= types.size())
        AddWidget (types[result - 1], event.getPosition());
}

void PanelComponent::Restack (const juce::ValueTree& widgetToMove, bool toFront)
{
    auto widget = widgetToMove;

    if (undoManager != nullptr)
        undoManager->beginNewTransaction();

    auto parent = widget.getParent();
    parent.removeChild (widget, undoManager);
    // Index -1 appends the widget, placing it last in the tree and so on top; 0 puts it first, at
    // the back. The removal deselected it, so it is selected again.
    parent.addChild (widget, toFront ? -1 : 0, undoManager);
    selection.addToSelection (widget);
}

void PanelComponent::AddWidget (const juce::Identifier& type, juce::Point<int> position)
{
    juce::ValueTree widget (type);
    // Properties are set without undo while the tree is detached; appending it below is the single
    // undoable step.
    widget.setProperty (Ids::Id, "Widget1", nullptr);
    widget.setProperty (Ids::X, position.x, nullptr);
    widget.setProperty (Ids::Y, position.y, nullptr);
    widget.setProperty (Ids::Width, 60, nullptr);
    widget.setProperty (Ids::Height, 60, nullptr);
    widget.setProperty (Ids::Visible, true, nullptr);

    if (undoManager != nullptr)
        undoManager->beginNewTransaction();

    tree.appendChild (widget, undoManager);

    // When no wrapper was made for the type, the child stays in the tree but is not selected.
    if (FindWrapper (widget) != nullptr)
        selection.selectOnly (widget);
}

//==============================================================================
void PanelComponent::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour);
}

void PanelComponent::paintOverChildren (juce::Graphics& g)
{
    g.setColour (outlineColour);

    // Outlines are drawn over the children so they stay visible above the widget components.
    for (const auto& selected : selection)
        if (auto* wrapper = FindWrapper (selected))
            if (auto* component = wrapper->GetComponent())
                g.drawRect (component->getBounds().toFloat(), 2.0f);
}

void PanelComponent::valueTreePropertyChanged (juce::ValueTree& changed, const juce::Identifier& property)
{
    // Only the panel's own width and height resize this component.
    if (changed == tree && (property == Ids::Width || property == Ids::Height))
        setSize (ToInt (tree[Ids::Width]), ToInt (tree[Ids::Height]));
}

void PanelComponent::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child)
{
    if (parent != tree)
        return;

    // When CreateWrapper returns null, the child stays in the tree without a wrapper, so
    // FindWrapper never finds it.
    std::unique_ptr<PlexaLayout::Wrappers::Base> wrapper (
        PlexaLayout::Interface::Builder::CreateWrapper (child, resourceManager));

    if (wrapper == nullptr)
        return;

    auto* added = wrappers.add (wrapper.release());

    // Widget components ignore clicks so that every mouse event reaches the panel itself. This is
    // why each mouse handler checks originalComponent.
    if (auto* component = added->GetComponent())
        component->setInterceptsMouseClicks (false, false);

    added->SetUndoManager (undoManager);
    // Inserting at the child's index in the tree keeps the on-screen stacking in tree order.
    added->AddToParent (this, tree.indexOf (child));
}

void PanelComponent::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int)
{
    if (parent != tree)
        return;

    // Walking backward keeps the remaining indices valid while removing.
    for (int i = wrappers.size(); --i >= 0;)
    {
        auto* wrapper = wrappers.getUnchecked (i);

        if (wrapper->GetTree() != child)
            continue;

        selection.deselect (child);
        wrapper->RemoveFromParent (this);
        wrappers.remove (i);
    }
}

void PanelComponent::findLassoItemsInArea (juce::Array<juce::ValueTree>& results, const juce::Rectangle<int>& area)
{
    // Empty areas and zero-size components never match, so a click-sized lasso or a zero-size
    // widget selects nothing.
    for (auto* wrapper : wrappers)
        if (auto* component = wrapper->GetComponent())
            if (! area.isEmpty() && ! component->getBounds().isEmpty() && component->getBounds().intersects (area))
                results.add (wrapper->GetTree());
}

void PanelComponent::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // Changes to the selection and the undo manager both arrive here; repainting redraws the
    // outlines.
    repaint();
}

} // namespace Corvane::InterfaceBuilder
