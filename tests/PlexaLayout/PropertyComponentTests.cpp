/*
 * Tests the property rows on bare value trees: each row follows changes of its node's property
 * without reporting them, and reports only what the user changes, as a typed value, to its
 * Base::Listener objects. It also tests the row factories and the library and widget type lists,
 * first with the built-in tables alone and then with a ScopedTestFactory installed, whose answers
 * come first. The last test checks that a listener may delete the row from inside its callback.
 */
#include "Identifiers.h"
#include "Interface/PropertyComponentFactory.h"
#include "JuceTestSupport.h"
#include "PropertyComponents/Checkbox.h"
#include "PropertyComponents/Choice.h"
#include "PropertyComponents/ColorPicker.h"
#include "PropertyComponents/ColourSelectorWithSwatches.h"
#include "PropertyComponents/Separator.h"
#include "PropertyComponents/String.h"
#include "TestFactory.h"

#include <gtest/gtest.h>

namespace Rows = Corvane::PlexaLayout::PropertyComponents;
namespace Interface = Corvane::PlexaLayout::Interface;
namespace Ids = Corvane::PlexaLayout::Identifiers;

namespace
{
// Counting reports lets the tests prove that updates coming from the tree reach no listener.
struct Reports : Rows::Base::Listener
{
    void PropertyValueChanged (Rows::Base*, juce::var value) override   { values.add (value); }
    void PropertyRemoveRequested (Rows::Base*) override                 { ++removals; }

    juce::Array<juce::var> values;
    int removals = 0;
};

// Gives null both when no row was made and when it is of another kind, so one EXPECT_NE checks
// both.
template <typename RowType>
RowType* As (const std::unique_ptr<Rows::Base>& row)
{
    return dynamic_cast<RowType*> (row.get());
}
} // namespace

TEST (PropertyComponents, ChoiceKeepsIndicesAcrossEmptyEntries)
{
    juce::ValueTree node ("Slider");
    node.setProperty ("Mode", 2, nullptr);
    // The empty entry gets no item but keeps its index, so item ids are index + 1: "a" is id 1,
    // "c" is id 3, and the stored 2 selects id 3.
    Rows::Choice row (node, "Mode", { "a", "", "c" }, {});
    Reports reports;
    row.AddListener (&reports);

    auto& box = row.GetComboBox();
    ASSERT_EQ (box.getNumItems(), 2);
    EXPECT_EQ (box.getItemId (1), 3);
    EXPECT_EQ (box.getText(), "c");

    // Id 1 is reported as index 0, an int, not as the id or the text.
    box.setSelectedId (1, juce::sendNotificationSync);   // the user chooses "a"
    ASSERT_EQ (reports.values.size(), 1);
    EXPECT_TRUE (reports.values[0].isInt());
    EXPECT_EQ (static_cast<int> (reports.values[0]), 0);

    // Stored values without an item leave the box without a selection, and report nothing.
    for (const auto* value : { "1", "-1", "7", "2147483647" })
    {
        // The values are stored as text: "1" names the empty entry, -1 and 7 are out of range, and
        // 2147483647 is the largest int, whose id would not fit in an int.
        node.setProperty ("Mode", value, nullptr);
        EXPECT_EQ (box.getSelectedId(), 0) << value;
    }

    EXPECT_EQ (reports.values.size(), 1);
}

TEST (PropertyComponents, CheckboxFollowsAndReports)
{
    juce::ValueTree node ("Label");
    // With no Visible property on the node the toggle starts off.
    Rows::Checkbox row (node, Ids::Visible, {});
    Reports reports;
    row.AddListener (&reports);

    EXPECT_FALSE (row.GetToggle().getToggleState());
    // The text "yes" is expected to read as true, and the update from the tree must not report.
    node.setProperty (Ids::Visible, "yes", nullptr);
    EXPECT_TRUE (row.GetToggle().getToggleState());
    EXPECT_TRUE (reports.values.isEmpty());

    // triggerClick posts a message, so the click happens only while messages are pumped.
    row.GetToggle().triggerClick();
    ASSERT_TRUE (calyra::testing::PumpMessagesUntil ([&] { return reports.values.size() == 1; }));
    EXPECT_TRUE (reports.values[0].isBool());
    // The click turns the toggle from on to off, and off is reported as a bool.
    EXPECT_FALSE (static_cast<bool> (reports.values[0]));
}

TEST (PropertyComponents, StringRowsEditAsTextAndOfferRemovalOnCustomProperties)
{
    juce::ValueTree widget ("Label");
    widget.setProperty ("LabelFontSize", 12, nullptr);
    Rows::String plain (widget, "LabelFontSize", {});
    Reports reports;
    plain.AddListener (&reports);
    plain.setSize (300, 24);

    EXPECT_EQ (plain.GetValueLabel().getText(), "12");
    // A node of any type but CustomProperties gets no remove button, neither shown nor parented.
    EXPECT_FALSE (plain.GetRemoveButton().isShowing() || plain.GetRemoveButton().getParentComponent() != nullptr);

    // A commit without a change reports nothing; a changed text is reported as text.
    plain.GetValueLabel().setText ("12", juce::sendNotificationSync);
    EXPECT_TRUE (reports.values.isEmpty());
    plain.GetValueLabel().setText ("14", juce::sendNotificationSync);
    ASSERT_EQ (reports.values.size(), 1);
    EXPECT_TRUE (reports.values[0].isString());
    EXPECT_EQ (reports.values[0].toString(), "14");

    // A change in the tree updates the label without a report.
    widget.setProperty ("LabelFontSize", 18, nullptr);
    EXPECT_EQ (plain.GetValueLabel().getText(), "18");
    EXPECT_EQ (reports.values.size(), 1);

    // Rows on a CustomProperties node can ask for the property to be removed.
    juce::ValueTree custom (Ids::CustomProperties);
    custom.setProperty ("Role", "Header", nullptr);
    Rows::String removable (custom, "Role", {});
    juce::UndoManager undo;
    removable.undoManager = &undo;
    removable.AddListener (&reports);
    removable.setSize (300, 24);

    EXPECT_EQ (removable.GetRemoveButton().getParentComponent(), &removable);
    // On a 300 by 24 row the button sits at the left, 2 pixels from the top and bottom.
    EXPECT_EQ (removable.GetRemoveButton().getBounds(), juce::Rectangle<int> (4, 2, 20, 20));

    custom.setProperty ("Role", "Changed", &undo);
    // The row only asks its listeners; nothing in the tree is removed by the click itself.
    removable.GetRemoveButton().triggerClick();
    ASSERT_TRUE (calyra::testing::PumpMessagesUntil ([&] { return reports.removals == 1; }));
    // A new transaction was opened before the request: the earlier change is its own undo step.
    custom.setProperty ("Other", 1, &undo);
    // The undo reverts only "Other"; had "Role" been changed in the same transaction, it would be
    // back to "Header".
    undo.undo();
    EXPECT_EQ (custom["Role"].toString(), "Changed");
}

TEST (PropertyComponents, RowLayoutAndNameLabel)
{
    juce::ValueTree node ("Label");
    // The third argument becomes the tooltip of the name label.
    Rows::String row (node, "LabelText", "help");
    row.setSize (400, 24);

    auto* name = dynamic_cast<juce::Label*> (row.getChildComponent (0));
    ASSERT_NE (name, nullptr);
    EXPECT_EQ (name->getText(), "LabelText");
    // On a 400 by 24 row the name takes the first 150 pixels with a 1 pixel margin above and
    // below, and the value label takes the rest but one pixel on the right.
    EXPECT_EQ (name->getBounds(), juce::Rectangle<int> (0, 1, 150, 22));
    EXPECT_EQ (name->findColour (juce::Label::textColourId), juce::Colour (0xffd3d3d3));
    EXPECT_EQ (name->getTooltip(), "help");
    EXPECT_EQ (row.GetValueLabel().getBounds(), juce::Rectangle<int> (150, 1, 249, 22));

    row.setSize (100, 1);   // narrower than the label, shorter than its margins
    // The width is cut to the row's 100 pixels and the height, 1 less two margins, is held at 0
    // instead of going below.
    EXPECT_EQ (name->getBounds(), juce::Rectangle<int> (0, 1, 100, 0));

    Rows::Separator separator ({}, {});
    separator.setSize (50, 9);
    const auto image = separator.createComponentSnapshot (separator.getLocalBounds());
    // On a 9 pixel high separator the line is drawn on row 4, the middle; row 2 stays transparent.
    EXPECT_EQ (image.getPixelAt (10, 4), juce::Colour (0xff353e43));
    EXPECT_EQ (image.getPixelAt (10, 2).getAlpha(), 0);
}

TEST (PropertyComponents, ColourRowsReadAndReportColourText)
{
    juce::ValueTree node ("Label");
    node.setProperty ("LabelTextColor", "#ff0000", nullptr);
    Rows::ColorPicker row (node, "LabelTextColor", {});
    Reports reports;
    row.AddListener (&reports);

    // Six hex digits are expected to give a colour with zero alpha, so "#ff0000" shows as
    // transparent red.
    EXPECT_EQ (row.GetSwatchLabel().findColour (juce::Label::backgroundColourId), juce::Colour (0x00ff0000));
    node.setProperty ("LabelTextColor", "ff112233", nullptr);
    EXPECT_EQ (row.GetSwatchLabel().findColour (juce::Label::backgroundColourId), juce::Colour (0xff112233));

    juce::Array<juce::Colour> swatches;
    // The selector keeps its swatches in the array it is given.
    Rows::ColourSelectorWithSwatches selector (&swatches);
    // The row hears the selector as a ChangeListener; change messages are delivered
    // asynchronously, hence the pumping.
    selector.addChangeListener (&row);

    selector.setCurrentColour (juce::Colour (0xff123456));
    ASSERT_TRUE (calyra::testing::PumpMessagesUntil ([&] { return reports.values.size() == 1; }));
    EXPECT_EQ (reports.values[0].toString(), "ff123456");

    selector.setCurrentColour (juce::Colour (0u));
    ASSERT_TRUE (calyra::testing::PumpMessagesUntil ([&] { return reports.values.size() == 2; }));
    // Transparent black is reported as "0", not as eight zero digits.
    EXPECT_EQ (reports.values[1].toString(), "0");
    selector.removeChangeListener (&row);
}

TEST (PropertyComponents, SwatchList)
{
    // With no swatch array there are no swatches: reads give transparent black and writes are
    // ignored.
    Rows::ColourSelectorWithSwatches none (nullptr);
    EXPECT_EQ (none.getNumSwatches(), 0);
    EXPECT_EQ (none.getSwatchColour (0), juce::Colours::transparentBlack);
    none.setSwatchColour (0, juce::Colours::red);

    juce::Array<juce::Colour> swatches { juce::Colours::red };
    Rows::ColourSelectorWithSwatches selector (&swatches);
    selector.setSwatchColour (0, juce::Colours::green);
    // An index past the end appends, so blue ends up at index 1, not 5; the negative index below
    // is ignored.
    selector.setSwatchColour (5, juce::Colours::blue);
    selector.setSwatchColour (-1, juce::Colours::white);

    EXPECT_EQ (swatches, juce::Array<juce::Colour> ({ juce::Colours::green, juce::Colours::blue }));
    EXPECT_EQ (selector.getSwatchColour (1), juce::Colours::blue);
    EXPECT_EQ (selector.getSwatchColour (7), juce::Colours::transparentBlack);
}

TEST (PropertyComponents, RowFactoriesAndWidgetTypeLists)
{
    // Asks for a row for one attribute of an empty node of the given type; null means no row was
    // made.
    const auto widgetRow = [] (const char* type, const char* attribute) {
        return std::unique_ptr<Rows::Base> (Interface::CreateWidgetPropertyComponent (juce::ValueTree (type), attribute));
    };

    EXPECT_NE (As<Rows::Checkbox> (widgetRow ("PlexaMultipleStatesImageButton", "Visible")), nullptr);
    EXPECT_NE (As<Rows::String> (widgetRow ("PlexaMultipleStatesImageButton", "ImagesFolder")), nullptr);
    EXPECT_NE (As<Rows::String> (widgetRow ("Panel", "Width")), nullptr);
    EXPECT_NE (As<Rows::Checkbox> (widgetRow ("ImageButton", "TriggerMode")), nullptr);
    EXPECT_NE (As<Rows::Choice> (widgetRow ("Slider", "SliderStyle")), nullptr);
    EXPECT_NE (As<Rows::ColorPicker> (widgetRow ("Label", "EditorOutlineColor")), nullptr);
    EXPECT_NE (As<Rows::ColorPicker> (widgetRow ("PlexaDragButton", "TextOnColour")), nullptr);
    EXPECT_EQ (widgetRow ("Nonsense", "X"), nullptr);

    // "(no row)" marks a failed creation so a mismatch shows what went wrong.
    const auto tooltip = [] (const std::unique_ptr<Rows::Base>& row) {
        auto* name = row != nullptr ? dynamic_cast<juce::Label*> (row->getChildComponent (0)) : nullptr;
        return name != nullptr ? name->getTooltip() : juce::String ("(no row)");
    };

    EXPECT_EQ (tooltip (widgetRow ("ImageButton", "ButtonOverImage")), "Use an absolute path");
    EXPECT_EQ (tooltip (widgetRow ("ComboBox", "ComboOptions")).length(), 166);
    EXPECT_EQ (tooltip (widgetRow ("ImageComponent", "ImagePath")), "Use a relative path");

    const auto choice = widgetRow ("ImageComponent", "DrawingMode");
    ASSERT_NE (As<Rows::Choice> (choice), nullptr);
    // getItemText takes an item index, not an id.
    EXPECT_EQ (As<Rows::Choice> (choice)->GetComboBox().getItemText (1), "StretchToFit");

    const auto modifierRow = [] (const char* type, const char* attribute) {
        return std::unique_ptr<Rows::Base> (Interface::CreateModifierPropertyComponent (juce::ValueTree (type), attribute));
    };

    EXPECT_NE (As<Rows::String> (modifierRow ("CustomProperties", "Role")), nullptr);
    EXPECT_NE (As<Rows::String> (modifierRow ("PlexaSliderLookAndFeel", "SliderImagePath")), nullptr);
    // Before the factory is installed nothing makes rows for this type.
    EXPECT_EQ (modifierRow ("TestPainter", "Colour"), nullptr) << "no factory";

    EXPECT_EQ (Interface::GetLibraryNames(), juce::Array<juce::Identifier> ({ "Juce", "Plexa" }));
    EXPECT_EQ (Interface::GetWidgetTypes ("Juce"),
               juce::Array<juce::Identifier> ({ "ImageComponent", "ComboBox", "HyperlinkButton", "ImageButton",
                                                "Label", "Slider", "TextButton", "ToggleButton" }));
    EXPECT_EQ (Interface::GetWidgetTypes ("Plexa").size(), 21);
    EXPECT_EQ (Interface::GetWidgetTypes ("Plexa").getLast(), juce::Identifier ("PlexaWaveDisplayer"));
    EXPECT_TRUE (Interface::GetWidgetTypes ("Unknown").isEmpty());

    // The factory is asked first.
    calyra::testing::ScopedTestFactory factory;
    // TestFactory::GetLibraryNames returns this array, so it is set after installation and read on
    // each call.
    factory->libraries = { "Test" };

    // The factory makes a Checkbox for any attribute of a TestPainter node.
    EXPECT_NE (As<Rows::Checkbox> (modifierRow ("TestPainter", "Colour")), nullptr);
    // The factory's libraries are added after the built-in ones.
    EXPECT_EQ (Interface::GetLibraryNames(), juce::Array<juce::Identifier> ({ "Juce", "Plexa", "Test" }));
    EXPECT_EQ (Interface::GetWidgetTypes ("Test"), juce::Array<juce::Identifier> ({ "TestWidget" }));
    EXPECT_EQ (Interface::GetWidgetTypes ("Juce").size(), 8) << "an empty answer keeps the built-in list";
}

TEST (PropertyComponents, AListenerMayDeleteTheRow)
{
    struct Deleter : Rows::Base::Listener
    {
        // Each callback destroys the row it owns, from inside the row's own notification.
        void PropertyValueChanged (Rows::Base*, juce::var) override   { row.reset(); }
        void PropertyRemoveRequested (Rows::Base*) override           { row.reset(); }
        std::unique_ptr<Rows::Base> row;
    } first, second;

    juce::ValueTree node ("Label");
    // The raw pointer is only used until the toggle change below deletes the row.
    auto* row = new Rows::Checkbox (node, Ids::Visible, {});
    first.row.reset (row);
    row->AddListener (&second);   // called after the deleting one would be: it must not be reached
    row->AddListener (&first);

    // The synchronous notification reports while setToggleState runs, so the row is destroyed
    // before the call returns.
    row->GetToggle().setToggleState (true, juce::sendNotificationSync);
    EXPECT_EQ (first.row, nullptr);
}
