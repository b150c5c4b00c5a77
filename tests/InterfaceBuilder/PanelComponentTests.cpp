/*
 * Drives a panel on a canvas through mouse gestures, context menus, the clipboard and key
 * commands, then checks the resulting selection, widget tree and undo history. Each test starts
 * from a fixture whose canvas shows a 300 by 200 panel. The panel holds three 50 by 50 labels: A
 * at (10,10), B at (100,10) and C at (10,100). The undo history starts empty. The table-driven
 * test replays every gesture from the same tree, and the other tests cover cursor zones, copies,
 * menus, paste, key moves, sibling selection, unknown widget types and panel size.
 */
#include "CanvasComponent.h"
#include "CommonData.h"
#include "EditorTestSupport.h"
#include "Interface/PropertyComponentFactory.h"

#include <gtest/gtest.h>

using Corvane::InterfaceBuilder::PanelComponent;
using calyra::testing::MakeGestureEvent;
using calyra::testing::leftButton;
using calyra::testing::rightButton;
using calyra::testing::ScriptedPrompts;

namespace
{
using Mods = juce::ModifierKeys;

// Builds the tree every fixture starts from; the gaps between the labels leave empty space, for
// example at (80,80), where clicks and lassos touch no widget.
juce::ValueTree MakePanel()
{
    juce::ValueTree panel ("Panel");
    panel.setProperty ("Id", "panel1", nullptr).setProperty ("Width", 300, nullptr).setProperty ("Height", 200, nullptr);

    const struct { const char* id; int x, y; } widgets[] = { { "A", 10, 10 }, { "B", 100, 10 }, { "C", 10, 100 } };

    for (const auto& w : widgets)
    {
        juce::ValueTree widget ("Label");
        widget.setProperty ("Id", w.id, nullptr).setProperty ("X", w.x, nullptr).setProperty ("Y", w.y, nullptr)
              .setProperty ("Width", 50, nullptr).setProperty ("Height", 50, nullptr).setProperty ("Visible", true, nullptr);
        panel.appendChild (widget, nullptr);
    }

    return panel;
}

struct PanelTest : ::testing::Test
{
    PanelTest()
    {
        canvas.setSize (400, 300);
        // The undo manager is set before the panel, and the history is then cleared, so nothing
        // recorded while setting up can be undone by a test.
        canvas.SetUndoManager (&undoManager);
        canvas.SetPanel (tree);
        undoManager.clearUndoHistory();
    }

    // Resets the global modifier state, which the Shift paste test sets directly, so it cannot
    // leak into the next test.
    ~PanelTest() override   { Mods::currentModifiers = Mods(); }

    PanelComponent& Panel()   { return *canvas.GetPanel(); }

    // Searches only the panel's direct children by Id and returns the first match; an unknown id
    // yields an invalid tree.
    juce::ValueTree Widget (const juce::String& id) const
    {
        for (const auto& child : tree)
            if (child["Id"].toString() == id)
                return child;

        return {};
    }

    // Lists ids in selection order; callers sort when only membership matters.
    juce::StringArray SelectedIds()
    {
        juce::StringArray ids;

        for (const auto& selected : Panel().GetSelection())
            ids.add (selected["Id"].toString());

        return ids;
    }

    // Clears first, so an empty list leaves nothing selected.
    void Select (const juce::StringArray& ids)
    {
        Panel().GetSelection().deselectAll();

        for (const auto& id : ids)
            Panel().GetSelection().addToSelection (Widget (id));
    }

    /** Press, optionally drag, release: as the framework delivers a gesture to the panel. */
    void Gesture (juce::Point<float> from, juce::Point<float> to, int modifiers)
    {
        auto& panel = Panel();
        // The move and the release carry the modifier keys without the leftButton and rightButton
        // flags, and a drag event is sent only when the pointer moves, so a click reaches mouseUp
        // with its drag flag false.
        panel.mouseMove (MakeGestureEvent (panel, from, from, Mods (modifiers & ~(leftButton | rightButton)), false));
        panel.mouseDown (MakeGestureEvent (panel, from, from, Mods (modifiers), false));
        const auto dragged = from != to;

        if (dragged)
            panel.mouseDrag (MakeGestureEvent (panel, from, to, Mods (modifiers), true));

        panel.mouseUp (MakeGestureEvent (panel, from, to, Mods (modifiers & ~(leftButton | rightButton)), dragged));
    }

    // Reads the stored X, Y, Width and Height properties rather than any component's bounds.
    juce::Rectangle<int> BoundsOf (const juce::ValueTree& widget) const
    {
        return { int (widget["X"]), int (widget["Y"]), int (widget["Width"]), int (widget["Height"]) };
    }

    // Declared before the canvas, so the tree and undo manager are built first and destroyed after
    // the canvas that was given them.
    juce::ValueTree tree { MakePanel() };
    juce::UndoManager undoManager;
    Corvane::InterfaceBuilder::CanvasComponent canvas;
};

// One row of the gesture table: the selection before, a press at from and release at to with the
// given modifiers, the selection expected after, an optional widget whose bounds are checked, and
// how many children the tree must have gained.
struct GestureCase
{
    const char* name;
    const char* selectedBefore;   // ids separated by spaces
    juce::Point<float> from, to;
    int modifiers;
    const char* selectedAfter;
    const char* movedId;          // a widget whose bounds change (empty: none)
    // Compared only when movedId is not empty.
    juce::Rectangle<int> movedTo;
    int childrenAdded;
};

// Worked cases: moving A and B by (5,7) takes B from (100,10) to (105,17); pressing at x 59 on A's
// right edge and dragging to x -100 would leave a negative width, so 1 is expected; the lasso from
// (80,80) to (5,5) overlaps A's square (10 to 60) but neither B (x from 100) nor C (y from 100).
const GestureCase gestureCases[] = {
    { "click selects",                    "",    { 20, 20 },  { 20, 20 },   leftButton,             "A",     "",  {}, 0 },
    { "click on empty space deselects",   "A B", { 80, 80 },  { 80, 80 },   leftButton,             "",      "",  {}, 0 },
    { "Shift adds",                       "A",   { 110, 20 }, { 110, 20 },  leftButton | Mods::shiftModifier, "A B", "", {}, 0 },
    { "Ctrl toggles off",                 "A B", { 20, 20 },  { 20, 20 },   leftButton | Mods::commandModifier, "B", "", {}, 0 },
    { "click one of several keeps it",    "A B", { 20, 20 },  { 20, 20 },   leftButton,             "A",     "",  {}, 0 },
    { "move drags the selection",         "A B", { 20, 20 },  { 25, 27 },   leftButton,             "A B",   "B", { 105, 17, 50, 50 }, 0 },
    { "resize width never below 1",       "A",   { 59, 30 },  { -100, 30 }, leftButton,             "A",     "A", { 10, 10, 1, 50 }, 0 },
    { "resize height",                    "",    { 30, 59 },  { 30, 69 },   leftButton,             "A",     "A", { 10, 10, 50, 60 }, 0 },
    { "Alt-click copies over the widget", "",    { 20, 110 }, { 20, 110 },  leftButton | Mods::altModifier, "C",   "",  {}, 1 },
    { "Alt-drag copies the selection",    "A B", { 20, 20 },  { 40, 40 },   leftButton | Mods::altModifier, "A B", "",  {}, 2 },
    { "lasso picks what it touches",      "",    { 80, 80 },  { 5, 5 },     leftButton,             "A",     "",  {}, 0 },
    { "Shift-lasso adds",                 "C",   { 80, 80 },  { 5, 5 },     leftButton | Mods::shiftModifier, "C A", "", {}, 0 },
};
} // namespace

TEST_F (PanelTest, GesturesChangeSelectionAndTreeInOneUndoStep)
{
    // A deep copy taken once, from which every case restores the tree.
    const auto original = tree.createCopy();

    for (const auto& gesture : gestureCases)
    {
        SCOPED_TRACE (gesture.name);
        // Restoring without the undo manager and then clearing the history gives each case the
        // same three widgets and nothing to undo.
        tree.copyPropertiesAndChildrenFrom (original, nullptr);
        undoManager.clearUndoHistory();
        Select (juce::StringArray::fromTokens (gesture.selectedBefore, false));

        Gesture (gesture.from, gesture.to, gesture.modifiers);

        auto expected = juce::StringArray::fromTokens (gesture.selectedAfter, false);
        auto actual = SelectedIds();
        // Both lists are sorted because the cases state which widgets end up selected, not in what
        // order.
        expected.sort (false);
        actual.sort (false);
        EXPECT_EQ (actual, expected);
        EXPECT_EQ (tree.getNumChildren(), original.getNumChildren() + gesture.childrenAdded);

        if (juce::String (gesture.movedId).isNotEmpty())
        {
            EXPECT_EQ (BoundsOf (Widget (gesture.movedId)), gesture.movedTo);
        }

        // Cases that leave the tree equal to the copy, such as plain clicks and lassos, have no
        // undo step to check.
        if (tree.isEquivalentTo (original))
            continue;

        // Whatever the gesture changed is one undo step.
        ASSERT_TRUE (undoManager.undo());
        EXPECT_TRUE (tree.isEquivalentTo (original));
        EXPECT_FALSE (undoManager.canUndo());
    }
}

// Shift on a press over widget A must enter lasso mode rather than start moving A.
TEST_F (PanelTest, ShiftPressOnAWidgetStartsALassoNotAMove)
{
    Panel().mouseDown (MakeGestureEvent (Panel(), { 20, 20 }, { 20, 20 }, Mods (leftButton | Mods::shiftModifier), false));
    EXPECT_EQ (Panel().GetDragMode(), PanelComponent::lassoMode);
    Panel().mouseUp (MakeGestureEvent (Panel(), { 20, 20 }, { 20, 20 }, Mods (Mods::shiftModifier), false));
}

// Alt-dragging A and B by (20,25) must append copies at indices 3 and 4 that keep the ids A and B
// and sit at the originals' bounds plus the offset: (30,35) and (120,35).
TEST_F (PanelTest, AltDragCopiesKeepIdsAndLandWhereTheSnapshotsWere)
{
    Select ({ "A", "B" });
    Gesture ({ 20, 20 }, { 40, 45 }, leftButton | Mods::altModifier);

    ASSERT_EQ (tree.getNumChildren(), 5);
    EXPECT_EQ (tree.getChild (3)["Id"].toString(), "A");
    EXPECT_EQ (BoundsOf (tree.getChild (3)), juce::Rectangle<int> (30, 35, 50, 50));
    EXPECT_EQ (tree.getChild (4)["Id"].toString(), "B");
    EXPECT_EQ (BoundsOf (tree.getChild (4)), juce::Rectangle<int> (120, 35, 50, 50));
    // Widget finds the first child with id A, which is the original; it must still be at (10,10).
    EXPECT_EQ (BoundsOf (Widget ("A")), juce::Rectangle<int> (10, 10, 50, 50));
}

// A's right edge lies at x 60. The cases expect the left-right resize cursor at x 58 and 59 but
// not at 57, and the up-down cursor at y 58 on the bottom edge. With Alt held, the copying cursor
// wins even inside the resize zone.
TEST_F (PanelTest, CursorShowsResizeZonesAndAltWins)
{
    const struct { juce::Point<float> at; int mods; juce::MouseCursor::StandardCursorType expected; } cases[] = {
        { { 58, 30 }, 0, juce::MouseCursor::LeftRightResizeCursor },
        { { 59, 30 }, 0, juce::MouseCursor::LeftRightResizeCursor },
        { { 57, 30 }, 0, juce::MouseCursor::NormalCursor },
        { { 30, 58 }, 0, juce::MouseCursor::UpDownResizeCursor },
        { { 59, 30 }, Mods::altModifier, juce::MouseCursor::CopyingCursor },
        { { 80, 80 }, 0, juce::MouseCursor::NormalCursor },
    };

    for (const auto& c : cases)
    {
        Panel().mouseMove (MakeGestureEvent (Panel(), c.at, c.at, Mods (c.mods), false));
        EXPECT_TRUE (Panel().getMouseCursor() == juce::MouseCursor (c.expected)) << c.at.toString();
    }
}

// A right-click over empty space at (200,150) opens the add menu; the cases number the 8 Juce
// types as results 1 to 8 and the 21 Plexa types as 9 to 29, so 9 picks the first Plexa type and
// 29 the last.
TEST_F (PanelTest, AddMenuOffersJuceThenPlexaTypesAsNewWidgetsAtThePointer)
{
    ScriptedPrompts prompts;
    const auto juceTypes = Corvane::PlexaLayout::Interface::GetWidgetTypes ("Juce");
    const auto plexaTypes = Corvane::PlexaLayout::Interface::GetWidgetTypes ("Plexa");
    ASSERT_EQ (juceTypes.size(), 8);
    ASSERT_EQ (plexaTypes.size(), 21);

    const struct { int result; juce::Identifier type; } cases[] = {
        { 1, juceTypes[0] }, { 8, juceTypes[7] }, { 9, plexaTypes[0] }, { 29, plexaTypes[20] }
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.result);
        const auto children = tree.getNumChildren();
        undoManager.clearUndoHistory();
        prompts.menuResults.push_back (c.result);
        Gesture ({ 200, 150 }, { 200, 150 }, rightButton);

        // Each case expects the new widget appended last, with Id Widget1 again after the previous
        // case was undone, placed at the pointer and sized 60 by 60.
        ASSERT_EQ (tree.getNumChildren(), children + 1);
        const auto added = tree.getChild (children);
        EXPECT_EQ (added.getType(), c.type);
        EXPECT_EQ (added["Id"].toString(), "Widget1");
        EXPECT_EQ (BoundsOf (added), juce::Rectangle<int> (200, 150, 60, 60));
        EXPECT_TRUE (added["Visible"].isBool());

        // A widget that could be built is the new selection.
        const auto built = Panel().FindWrapper (added) != nullptr;
        EXPECT_EQ (Panel().GetSelection().isSelected (added), built);
        // Undoing that single step removes the widget, so the next case starts from the same child
        // count.
        EXPECT_TRUE (undoManager.undo());
        EXPECT_EQ (tree.getNumChildren(), children);
    }

    // Over empty space the menu holds only the two libraries.
    EXPECT_EQ (prompts.lastMenu.getNumItems(), 2);
}

// Right-clicking C at (20,110) with result -3 must move C to child 0 and its component to the back
// of the panel, and -2 to the last index. Then -1 on A, with A and B selected, must delete both
// and leave nothing selected.
TEST_F (PanelTest, ContextMenuRestacksAndDeletes)
{
    ScriptedPrompts prompts;

    prompts.menuResults.push_back (-3);   // "To back" on C
    Gesture ({ 20, 110 }, { 20, 110 }, rightButton);
    EXPECT_EQ (tree.getChild (0)["Id"].toString(), "C");
    EXPECT_TRUE (Panel().GetSelection().isSelected (Widget ("C")));
    EXPECT_EQ (Panel().getIndexOfChildComponent (Panel().FindWrapper (Widget ("C"))->GetComponent()), 0);

    prompts.menuResults.push_back (-2);   // "To front" on C
    Gesture ({ 20, 110 }, { 20, 110 }, rightButton);
    EXPECT_EQ (tree.getChild (2)["Id"].toString(), "C");

    Select ({ "A", "B" });
    prompts.menuResults.push_back (-1);   // "Delete" deletes the whole selection
    Gesture ({ 20, 20 }, { 20, 20 }, rightButton);
    ASSERT_EQ (tree.getNumChildren(), 1);
    EXPECT_EQ (tree.getChild (0)["Id"].toString(), "C");
    EXPECT_EQ (Panel().GetSelection().getNumSelected(), 0);
}

// With only C left, moving it to the front changes no order, yet the test expects an undo step and
// C selected.
TEST_F (PanelTest, ToFrontOnTheOnlyChildStillRecordsOneStep)
{
    tree.removeChild (0, nullptr);
    tree.removeChild (0, nullptr);
    undoManager.clearUndoHistory();
    ScriptedPrompts prompts;
    prompts.menuResults.push_back (-2);
    Gesture ({ 20, 110 }, { 20, 110 }, rightButton);

    EXPECT_TRUE (undoManager.canUndo());
    EXPECT_TRUE (Panel().GetSelection().isSelected (tree.getChild (0)));
}

// With Shift, one copied widget onto one selected widget gives C the copied bounds of A,
// (10,10,50,50), and adds no child; onto two selected widgets it instead appends a copy of A,
// still at X 10.
TEST_F (PanelTest, PasteWithShiftCopiesBoundsOnlyForOneOnOne)
{
    Select ({ "A" });
    Panel().Copy();
    Widget ("A").setProperty ("X", 33, nullptr);   // the clipboard keeps the moment of the copy

    Select ({ "C" });
    Mods::currentModifiers = Mods (Mods::shiftModifier);
    Panel().Paste();
    EXPECT_EQ (BoundsOf (Widget ("C")), juce::Rectangle<int> (10, 10, 50, 50));
    EXPECT_EQ (tree.getNumChildren(), 3);

    Select ({ "B", "C" });
    Panel().Paste();
    ASSERT_EQ (tree.getNumChildren(), 4);
    EXPECT_EQ (tree.getChild (3)["Id"].toString(), "A");
    EXPECT_EQ (int (tree.getChild (3)["X"]), 10);

    // Without Shift, the same clipboard pastes again, unselected.
    Mods::currentModifiers = Mods();
    Select ({ "C" });
    Panel().Paste();
    EXPECT_EQ (tree.getNumChildren(), 5);
    // The unshifted paste adds a child but leaves C as the only selection.
    EXPECT_EQ (SelectedIds(), juce::StringArray ("C"));
}

// Each move starts from the original positions because the step before was undone: plain arrows
// shift A and C by 1, Shift-arrows by 10, and the unselected B stays at (100,10).
TEST_F (PanelTest, MovesStepOneOrTenAndEachIsOneUndoStep)
{
    Select ({ "A", "C" });

    const struct { int key; int mods; int dx, dy; } moves[] = {
        { juce::KeyPress::leftKey, 0, -1, 0 },
        { juce::KeyPress::leftKey, Mods::shiftModifier, -10, 0 },
        { juce::KeyPress::downKey, 0, 0, 1 },
        { juce::KeyPress::upKey, Mods::shiftModifier, 0, -10 },
        { juce::KeyPress::rightKey, Mods::shiftModifier, 10, 0 },
        { 0, 0, 0, 0 },   // a command from the menu carries no key
    };

    for (const auto& move : moves)
    {
        undoManager.clearUndoHistory();
        Panel().MoveSelection (juce::KeyPress (move.key, Mods (move.mods), 0));
        EXPECT_EQ (BoundsOf (Widget ("A")).getPosition(), juce::Point<int> (10 + move.dx, 10 + move.dy));
        EXPECT_EQ (BoundsOf (Widget ("C")).getPosition(), juce::Point<int> (10 + move.dx, 100 + move.dy));
        EXPECT_EQ (BoundsOf (Widget ("B")).getPosition(), juce::Point<int> (100, 10));

        // The keyless command moves nothing, so there is no undo step to check.
        if (move.dx != 0 || move.dy != 0)
        {
            ASSERT_TRUE (undoManager.undo());
            EXPECT_FALSE (undoManager.canUndo());
        }
    }
}

// SelectSibling(true) walks A, B, C in tree order and stays on C; false from A stays on A; with
// nothing selected it selects nothing.
TEST_F (PanelTest, SelectNextAndLastStopAtTheEnds)
{
    Select ({ "A" });
    Panel().SelectSibling (false);
    EXPECT_EQ (SelectedIds(), juce::StringArray ("A"));
    Panel().SelectSibling (true);
    EXPECT_EQ (SelectedIds(), juce::StringArray ("B"));
    Panel().SelectSibling (true);
    Panel().SelectSibling (true);
    EXPECT_EQ (SelectedIds(), juce::StringArray ("C"));

    Panel().GetSelection().deselectAll();
    Panel().SelectSibling (true);
    EXPECT_EQ (Panel().GetSelection().getNumSelected(), 0);

    Select ({ "B" });
    // SelectAll keeps the already selected B first and adds A and C after it; this fixture's
    // SelectedIds is unsorted, so the order is checked.
    Panel().SelectAll();
    EXPECT_EQ (SelectedIds(), juce::StringArray ({ "B", "A", "C" }));
}

// A child of an unknown type gets no wrapper, and deleting a selection holding it and A must
// remove only A.
TEST_F (PanelTest, UnknownTypesStayInTheTreeButAreNeverBuiltOrDeleted)
{
    juce::ValueTree ghost ("PlexaSpaceship");
    ghost.setProperty ("Id", "Ghost", nullptr).setProperty ("Width", 10, nullptr);
    tree.appendChild (ghost, nullptr);
    EXPECT_EQ (Panel().FindWrapper (ghost), nullptr);

    Panel().GetSelection().addToSelection (ghost);
    Panel().GetSelection().addToSelection (Widget ("A"));
    Panel().DeleteSelected();

    EXPECT_TRUE (ghost.getParent() == tree);
    EXPECT_FALSE (Widget ("A").isValid());
}

// Changing the tree's Width through the undo manager must resize the panel, and undoing it must
// restore 300.
TEST_F (PanelTest, PanelFollowsItsSizeAlsoThroughUndo)
{
    EXPECT_EQ (Panel().getBounds(), juce::Rectangle<int> (0, 0, 300, 200));
    undoManager.beginNewTransaction();
    tree.setProperty ("Width", 420, &undoManager);
    EXPECT_EQ (Panel().getWidth(), 420);
    undoManager.undo();
    EXPECT_EQ (Panel().getWidth(), 300);
}

// A canvas release with the drag flag set keeps the selection; a release without it, at (390,290)
// outside the 300 by 200 panel, must clear it.
TEST_F (PanelTest, CanvasClickOutsideThePanelClearsTheSelectionButADragDoesNot)
{
    Select ({ "A" });
    canvas.mouseUp (MakeGestureEvent (canvas, { 390, 290 }, { 380, 280 }, Mods(), true));
    EXPECT_EQ (SelectedIds(), juce::StringArray ("A"));
    canvas.mouseUp (MakeGestureEvent (canvas, { 390, 290 }, { 390, 290 }, Mods(), false));
    EXPECT_EQ (Panel().GetSelection().getNumSelected(), 0);
}
