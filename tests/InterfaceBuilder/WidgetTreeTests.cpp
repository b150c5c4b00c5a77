/*
 * Checks the inspector list of a document window: one 40-pixel row per panel child in tree order,
 * and selection by plain, Shift and command clicks. It also covers reordering by dragging rows,
 * with a drop indicator that snaps to row edges. The fixture fills the document with five labels
 * W0 to W4 and clears the undo history before creating the inspector, so the setup leaves nothing
 * to undo.
 */
#include "DocumentWindow.h"
#include "EditorTestSupport.h"
#include "WidgetTreeWindow.h"

#include <gtest/gtest.h>

using Corvane::InterfaceBuilder::InspectorComponent;
using calyra::testing::leftButton;

namespace
{
using Mods = juce::ModifierKeys;

/** A document of five labels W0 … W4, and an inspector on it. */
struct InspectorTest : ::testing::Test
{
    InspectorTest()
    {
        auto tree = Document().GetTree();

        for (int i = 0; i < 5; ++i)
        {
            juce::ValueTree widget ("Label");
            widget.setProperty ("Id", "W" + juce::String (i), nullptr).setProperty ("X", 10 * i, nullptr)
                  .setProperty ("Y", 10, nullptr).setProperty ("Width", 40, nullptr).setProperty ("Height", 20, nullptr);
            tree.appendChild (widget, nullptr);
        }

        window.GetComponent().GetUndoManager().clearUndoHistory();
        inspector = std::make_unique<InspectorComponent> (&Document());
        inspector->setTopLeftPosition (0, 0);
    }

    Corvane::InterfaceBuilder::DocumentComponent& Document()   { return window.GetComponent(); }
    juce::SelectedItemSet<juce::ValueTree>& Selection()        { return *Document().GetSelection(); }
    juce::ValueTree Row (int i)                                { return inspector->GetRows()[i]->GetTree(); }

    // Ids of the document's children in tree order, which the drag tests compare.
    juce::StringArray Order()
    {
        juce::StringArray ids;

        for (const auto& child : Document().GetTree())
            ids.add (child["Id"].toString());

        return ids;
    }

    // Sorted, so comparisons ignore selection order.
    juce::StringArray SelectedIds()
    {
        juce::StringArray ids;

        for (const auto& selected : Selection())
            ids.add (selected["Id"].toString());

        ids.sort (false);
        return ids;
    }

    void Gesture (int row, int modifiers, std::optional<int> dragToY = {})
    {
        calyra::testing::InspectorGesture (*inspector, row, modifiers, dragToY);
    }

    // Declaration order builds the application before the window given its address, and destroys
    // the inspector, which holds a pointer to the window's document, before the window.
    calyra::testing::RecordingApplication application;
    Corvane::InterfaceBuilder::DocumentWindow window { juce::File(), &application };
    std::unique_ptr<InspectorComponent> inspector;
};
} // namespace

TEST_F (InspectorTest, OneRowOfFortyPixelsPerWidgetInTreeOrder)
{
    ASSERT_EQ (inspector->GetRows().size(), 5);
    // Height is 40 per row plus 3; removing a child from the tree must shrink it to 163.
    EXPECT_EQ (inspector->getHeight(), 40 * 5 + 3);

    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ (inspector->GetRows().getUnchecked (i)->getY(), 40 * i);
        EXPECT_EQ (Corvane::InterfaceBuilder::InspectorItem::TextFor (Row (i)), "Label - W" + juce::String (i));
    }

    Document().GetTree().removeChild (0, nullptr);
    EXPECT_EQ (inspector->getHeight(), 40 * 4 + 3);
}

TEST_F (InspectorTest, ShiftSelectsRangesFromTheLastSelected)
{
    // With nothing selected, Shift-click on row 4 selects from row 0; with W0 and then W2
    // selected, it adds W2 to W4 and keeps W0.
    Gesture (5 - 1, leftButton | Mods::shiftModifier);   // nothing selected: rows 0 to 4
    EXPECT_EQ (SelectedIds(), juce::StringArray ({ "W0", "W1", "W2", "W3", "W4" }));

    Selection().deselectAll();
    Selection().addToSelection (Row (0));
    Selection().addToSelection (Row (2));
    Gesture (4, leftButton | Mods::shiftModifier);
    EXPECT_EQ (SelectedIds(), juce::StringArray ({ "W0", "W2", "W3", "W4" }));
}

TEST_F (InspectorTest, ClicksFollowTheSelectionRules)
{
    Selection().addToSelection (Row (1));
    Selection().addToSelection (Row (3));

    // A right-click on a selected row changes nothing.
    Gesture (1, Mods::rightButtonModifier);
    EXPECT_EQ (SelectedIds(), juce::StringArray ({ "W1", "W3" }));

    Gesture (1, leftButton);
    EXPECT_EQ (SelectedIds(), juce::StringArray ("W1"));

    Gesture (4, leftButton | Mods::commandModifier);
    EXPECT_EQ (SelectedIds(), juce::StringArray ({ "W1", "W4" }));
}

TEST_F (InspectorTest, IndicatorSnapsToTheNearerEdge)
{
    // Each y goes to the nearest multiple of 40, 20 rounding up to 40 and 61 to 80, and is kept
    // between 0 and 200, the bottom of five rows; the indicator is 300 wide and 2 high.
    const struct { int y; int edge; } cases[] = {
        { 0, 0 }, { 19, 0 }, { 20, 40 }, { 39, 40 }, { 61, 80 }, { 199, 200 }, { -5, 0 }, { 500, 200 }
    };

    for (const auto& c : cases)
        EXPECT_EQ (inspector->IndicatorBoundsFor (c.y), juce::Rectangle<int> (0, c.edge, 300, 2)) << "y " << c.y;
}

TEST_F (InspectorTest, DraggingRowsZeroAndTwoToTheEndIsOneUndoStep)
{
    auto& undoManager = Document().GetUndoManager();
    Selection().addToSelection (Row (0));
    Selection().addToSelection (Row (2));

    // Dropping at y 195 gives index 5, after the last row; W0 and W2 move there in their old order
    // and stay selected, and the indicator is hidden once the drop ends.
    Gesture (0, leftButton, 195);
    EXPECT_EQ (inspector->GetDropIndex(), 5);
    EXPECT_FALSE (inspector->GetDropIndicator().isVisible());

    EXPECT_EQ (Order(), juce::StringArray ({ "W1", "W3", "W4", "W0", "W2" }));
    EXPECT_EQ (SelectedIds(), juce::StringArray ({ "W0", "W2" }));

    // The panel restacked its widgets with the tree.
    auto* panel = Document().GetCanvas().GetPanel();
    const auto tree = Document().GetTree();
    EXPECT_LT (panel->getIndexOfChildComponent (panel->FindWrapper (tree.getChild (3))->GetComponent()),
               panel->getIndexOfChildComponent (panel->FindWrapper (tree.getChild (4))->GetComponent()));

    ASSERT_TRUE (undoManager.undo());
    EXPECT_EQ (Order(), juce::StringArray ({ "W0", "W1", "W2", "W3", "W4" }));
    EXPECT_FALSE (undoManager.canUndo());
}

TEST_F (InspectorTest, DroppingARowNextToItselfMovesNothing)
{
    // y 81 and 119 snap to edges 80 and 120, which border row 2, so nothing moves and no step is
    // recorded; y 5 snaps to 0 and moves W2 first.
    Selection().addToSelection (Row (2));

    for (const auto y : { 81, 119 })   // just above and just below row 2
    {
        Gesture (2, leftButton, y);
        EXPECT_EQ (Order(), juce::StringArray ({ "W0", "W1", "W2", "W3", "W4" }));
        EXPECT_FALSE (Document().GetUndoManager().canUndo());
    }

    Gesture (2, leftButton, 5);
    EXPECT_EQ (Order(), juce::StringArray ({ "W2", "W0", "W1", "W3", "W4" }));
}

TEST_F (InspectorTest, DocumentWithoutAPanelShowsNoRows)
{
    // Without a document there are no rows, and the height is the extra 3 pixels alone.
    inspector->SetDocument (nullptr);
    EXPECT_EQ (inspector->GetRows().size(), 0);
    EXPECT_EQ (inspector->getHeight(), 3);

    // A document whose root is not a panel also gives no rows.
    const auto notAPanel = calyra::testing::EditorFixture ("NotAPanel.xml");
    Corvane::InterfaceBuilder::DocumentWindow other (notAPanel, &application);
    inspector->SetDocument (&other.GetComponent());
    EXPECT_EQ (inspector->GetRows().size(), 0);
}

TEST_F (InspectorTest, WindowSnapshot)
{
    Corvane::InterfaceBuilder::InspectorWindow inspectorWindow (&window, &application);
    EXPECT_EQ (inspectorWindow.getName(), "Inspector");
    Selection().addToSelection (Row (1));
    Selection().addToSelection (Row (2));
    calyra::testing::DrainMessages();

    calyra::testing::SaveSnapshot (inspectorWindow, "inspector");

    // Closing the window must be counted once by the recording application.
    inspectorWindow.closeButtonPressed();
    EXPECT_EQ (application.closeInspectors, 1);
}
