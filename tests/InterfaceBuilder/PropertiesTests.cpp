/*
 * Checks the properties view: how a selection of widget trees becomes rows, separators and a type
 * label, and how an edit in one row is written to every selected widget as one undo step. It also
 * checks how custom properties are added, validated and removed. Edits go through text rows as if
 * typed, or straight into the container's PropertyValueChanged. The fixture gives the view a 400
 * by 600 size and an undo manager before any selection is set.
 */
#include "EditorTestSupport.h"
#include "PropertiesComponent.h"
#include "PropertyComponents/ColorPicker.h"
#include "PropertyComponents/Separator.h"
#include "PropertyComponents/String.h"

#include <gtest/gtest.h>

using Corvane::InterfaceBuilder::PropertiesComponent;
using Corvane::InterfaceBuilder::PropertiesContainer;
namespace Rows = Corvane::PlexaLayout::PropertyComponents;
using calyra::testing::ScriptedPrompts;

namespace
{
// A bare widget with only Id and X, so its own row count stays known.
juce::ValueTree Widget (const juce::String& type, const juce::String& id, int x)
{
    juce::ValueTree widget (type);
    widget.setProperty ("Id", id, nullptr);
    widget.setProperty ("X", x, nullptr);
    return widget;
}

// Matches the exact tree a row edits, so a row of a child tree such as a modifier or
// CustomProperties is found by that child, not by the widget; returns nullptr when none matches.
Rows::Base* FindRow (const PropertiesContainer& container, const juce::ValueTree& tree, const juce::String& name)
{
    for (auto* row : container.GetRows())
        if (row->GetTree() == tree && row->GetPropertyName().toString() == name)
            return row;

    return nullptr;
}

// Sets the value label's text with a synchronous notification, so the edit has reached the tree
// when this returns. The ASSERT leaves only this helper, so the calling test keeps running after a
// non-text row.
void Type (Rows::Base* row, const juce::String& text)
{
    auto* textRow = dynamic_cast<Rows::String*> (row);
    ASSERT_NE (textRow, nullptr);
    textRow->GetValueLabel().setText (text, juce::sendNotificationSync);
}

int CountSeparators (const PropertiesContainer& container)
{
    int count = 0;

    for (auto* row : container.GetRows())
        count += dynamic_cast<Rows::Separator*> (row) != nullptr ? 1 : 0;

    return count;
}

struct PropertiesTest : ::testing::Test
{
    PropertiesTest()
    {
        panel.setSize (400, 600);
        panel.SetUndoManager (&undoManager);
    }

    juce::UndoManager undoManager;
    PropertiesComponent panel;
};
} // namespace

// third has no X property, and the type label shows the type of first, a Label.
TEST_F (PropertiesTest, ValueTypedForSeveralWidgetsIsOneUndoStepAndOnlyWhereThePropertyExists)
{
    juce::ValueTree root ("Panel");
    auto first = Widget ("Label", "first", 1);
    auto second = Widget ("TextButton", "second", 2);
    juce::ValueTree third ("Slider");
    third.setProperty ("Id", "third", nullptr);

    for (auto widget : { first, second, third })
        root.appendChild (widget, nullptr);

    panel.SetSelection ({ first, second, third });
    EXPECT_EQ (panel.GetTypeLabel().getText(), "Label");

    // The transaction opened here lets one undo restore both X values, 1 and 2, and leave nothing
    // more to undo.
    undoManager.beginNewTransaction();
    Type (FindRow (panel.GetContainer(), first, "X"), "77");

    EXPECT_EQ (first["X"].toString(), "77");
    EXPECT_EQ (second["X"].toString(), "77");
    EXPECT_FALSE (third.hasProperty ("X"));

    ASSERT_TRUE (undoManager.undo());
    EXPECT_EQ (static_cast<int> (first["X"]), 1);
    EXPECT_EQ (static_cast<int> (second["X"]), 2);
    EXPECT_FALSE (undoManager.canUndo());
}

TEST_F (PropertiesTest, WidgetWithAModifierShowsItsGroupBetweenSeparators)
{
    auto widget = Widget ("Label", "w", 0);
    widget.setProperty ("Y", 0, nullptr);
    widget.setProperty ("Width", 10, nullptr);
    juce::ValueTree modifier ("PlexaSliderLookAndFeel");
    modifier.setProperty ("SliderImagePath", "a.png", nullptr);
    modifier.setProperty ("Frames", 10, nullptr);
    modifier.setProperty ("Vertical", 1, nullptr);
    widget.appendChild (modifier, nullptr);
    widget.appendChild (juce::ValueTree ("EmptyChild"), nullptr);

    panel.SetSelection ({ widget });
    const auto& container = panel.GetContainer();

    // Own rows, a separator, three rows and the closing separator: 30 × (own + 5).
    const auto own = widget.getNumProperties();
    ASSERT_EQ (container.GetRows().size(), own + 5);
    EXPECT_EQ (container.getHeight(), 30 * (own + 5));
    EXPECT_EQ (CountSeparators (container), 2);
    EXPECT_NE (dynamic_cast<Rows::Separator*> (container.GetRows()[own]), nullptr);
    EXPECT_EQ (container.GetRows()[own + 1]->GetPropertyName().toString(), "SliderImagePath");
    EXPECT_NE (dynamic_cast<Rows::Separator*> (container.GetRows().getLast()), nullptr);
    EXPECT_EQ (container.GetRows()[2]->getY(), 60);
}

// A panel shows its three properties as text rows and one separator but no rows for its modifier
// child; an empty selection leaves only the separator and an empty type label.
TEST_F (PropertiesTest, PanelAloneShowsTextRowsAndOneSeparatorAndEmptySelectionOnlyTheSeparator)
{
    juce::ValueTree root ("Panel");
    root.setProperty ("Id", "panel1", nullptr).setProperty ("Width", 600, nullptr).setProperty ("Height", 400, nullptr);
    root.appendChild (juce::ValueTree ("PlexaSliderLookAndFeel").setProperty ("Frames", 1, nullptr), nullptr);

    panel.SetSelection ({ root });
    const auto& rows = panel.GetContainer().GetRows();
    ASSERT_EQ (rows.size(), 4);

    for (int i = 0; i < 3; ++i)
        EXPECT_NE (dynamic_cast<Rows::String*> (rows[i]), nullptr) << i;

    EXPECT_EQ (CountSeparators (panel.GetContainer()), 1);
    EXPECT_EQ (panel.GetTypeLabel().getText(), "Panel");

    panel.SetSelection ({});
    EXPECT_EQ (panel.GetContainer().GetRows().size(), 1);
    EXPECT_EQ (CountSeparators (panel.GetContainer()), 1);
    EXPECT_EQ (panel.GetTypeLabel().getText(), juce::String());
}

// A SafePointer turns null when its row is deleted, which tells a rebuilt row from a kept one.
TEST_F (PropertiesTest, ColourEditKeepsEveryRowWhileATextEditRebuildsTheModifierGroups)
{
    auto widget = Widget ("Label", "w", 0);
    widget.setProperty ("LabelTextColor", "ffffffff", nullptr);
    juce::ValueTree modifier ("PlexaSliderLookAndFeel");
    modifier.setProperty ("Frames", 10, nullptr);
    widget.appendChild (modifier, nullptr);

    panel.SetSelection ({ widget });
    auto& container = panel.GetContainer();

    juce::Array<juce::Component::SafePointer<juce::Component>> before;

    for (auto* row : container.GetRows())
        before.add (row);

    auto* colourRow = FindRow (container, widget, "LabelTextColor");
    ASSERT_NE (dynamic_cast<Rows::ColorPicker*> (colourRow), nullptr);
    // A colour change through the container must update the tree and delete no row.
    container.PropertyValueChanged (colourRow, "ff00ff00");

    EXPECT_EQ (widget["LabelTextColor"].toString(), "ff00ff00");

    for (int i = 0; i < before.size(); ++i)
        EXPECT_NE (before[i].getComponent(), nullptr) << "row " << i << " was rebuilt";

    // Typing into the modifier's Frames row must delete that row, and a new row for the same
    // property must take its place.
    juce::Component::SafePointer<juce::Component> modifierRow (FindRow (container, modifier, "Frames"));
    Type (FindRow (container, modifier, "Frames"), "12");

    EXPECT_EQ (modifier["Frames"].toString(), "12");
    EXPECT_EQ (modifierRow.getComponent(), nullptr);
    EXPECT_NE (FindRow (container, modifier, "Frames"), nullptr);
}

// A name from the prompt adds an int 0 property to a CustomProperties child on both widgets,
// creating that child on first and keeping Role on second; the remove button on one widget's row
// removes speed from both.
TEST_F (PropertiesTest, CustomPropertyOnTwoWidgetsAddsAndRemovesTogether)
{
    ScriptedPrompts prompts;
    auto first = Widget ("Label", "first", 0);
    auto second = Widget ("Label", "second", 0);
    second.appendChild (juce::ValueTree ("CustomProperties").setProperty ("Role", "x", nullptr), nullptr);

    panel.SetSelection ({ first, second });
    prompts.names.push_back ("speed");
    panel.AddCustomProperty();

    for (auto widget : { first, second })
    {
        const auto custom = widget.getChildWithName ("CustomProperties");
        ASSERT_TRUE (custom.isValid());
        EXPECT_TRUE (custom["speed"].isInt());
        EXPECT_EQ (static_cast<int> (custom["speed"]), 0);
    }

    EXPECT_EQ (second.getChildWithName ("CustomProperties")["Role"].toString(), "x");

    auto* row = dynamic_cast<Rows::String*> (FindRow (panel.GetContainer(), first.getChildWithName ("CustomProperties"), "speed"));
    ASSERT_NE (row, nullptr);
    EXPECT_TRUE (row->GetRemoveButton().isVisible());

    row->buttonClicked (&row->GetRemoveButton());

    EXPECT_FALSE (first.getChildWithName ("CustomProperties").hasProperty ("speed"));
    EXPECT_FALSE (second.getChildWithName ("CustomProperties").hasProperty ("speed"));
    EXPECT_TRUE (second.getChildWithName ("CustomProperties").hasProperty ("Role"));
}

TEST_F (PropertiesTest, CustomPropertyNameIsTrimmedAndMustBeAnXmlName)
{
    ScriptedPrompts prompts;
    auto widget = Widget ("Label", "w", 0);
    panel.SetSelection ({ widget });

    // Names a saved document could not hold change nothing; cancel and an empty name neither.
    for (const auto* refused : { "two words", "1st", "a<b", "" })
    {
        prompts.names.push_back (refused);
        panel.AddCustomProperty();
        EXPECT_FALSE (widget.getChildWithName ("CustomProperties").isValid()) << refused;
    }

    // A call with no name queued must leave nothing to undo.
    panel.AddCustomProperty();
    EXPECT_FALSE (undoManager.canUndo());

    // The surrounding spaces and tab are trimmed, leaving the single property speed.
    prompts.names.push_back ("  speed\t");
    panel.AddCustomProperty();
    const auto custom = widget.getChildWithName ("CustomProperties");
    ASSERT_TRUE (custom.isValid());
    EXPECT_EQ (custom.getNumProperties(), 1);
    EXPECT_TRUE (custom.hasProperty ("speed"));

    // The widget with its custom property reads back from its saved text.
    const auto xml = widget.createXml()->toString();
    const auto parsed = juce::parseXML (xml);
    ASSERT_NE (parsed, nullptr);
    EXPECT_TRUE (juce::ValueTree::fromXml (*parsed).isEquivalentTo (widget));
}

// For a panel selection the container refuses the custom property, returns false and adds no
// child.
TEST_F (PropertiesTest, CustomPropertiesOfThePanelChangeNothing)
{
    juce::ValueTree root ("Panel");
    panel.SetSelection ({ root });

    EXPECT_FALSE (panel.GetContainer().AddCustomProperty ("speed"));
    EXPECT_EQ (root.getNumChildren(), 0);
}

// The viewport passes arrow and page keys on, and neither it nor its scroll bars take keyboard
// focus.
TEST_F (PropertiesTest, ListNeverTakesKeysOrFocus)
{
    auto& viewport = panel.GetViewport();
    EXPECT_FALSE (viewport.keyPressed (juce::KeyPress (juce::KeyPress::downKey)));
    EXPECT_FALSE (viewport.keyPressed (juce::KeyPress (juce::KeyPress::pageDownKey)));
    EXPECT_FALSE (viewport.getWantsKeyboardFocus());
    EXPECT_FALSE (viewport.getVerticalScrollBar().getWantsKeyboardFocus());
    EXPECT_FALSE (viewport.getHorizontalScrollBar().getWantsKeyboardFocus());
    EXPECT_EQ (viewport.getVerticalScrollBar().findColour (juce::ScrollBar::thumbColourId), juce::Colour (0xff686869));
}
