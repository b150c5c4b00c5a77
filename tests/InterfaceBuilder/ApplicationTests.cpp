/*
 * Exercises the interface builder's Application end to end through its command target, menu bar
 * model, document windows and tool windows. The ApplicationTest fixture gives each test a scratch
 * folder, scripted answers for every prompt and file chooser, and a fresh Application; its helpers
 * query or run commands and make undoable edits to the front document. Commands are checked
 * against a table of ids, names, default keys and enabled states. The other tests drive whole
 * flows: opening, saving, closing with unsaved changes, the recent-files menu, the live test
 * window, auto-save, preferences, and the inspector round trip. CommonData is a shared singleton,
 * so recent files and settings written here persist between tests unless a test resets them.
 */
#include "Application.h"
#include "CommandIds.h"
#include "CommonData.h"
#include "EditorTestSupport.h"
#include "PreferencesPanel.h"
#include "PropertyComponents/String.h"

#include <gtest/gtest.h>

using Corvane::InterfaceBuilder::Application;
using Corvane::InterfaceBuilder::CommonData;
using Corvane::InterfaceBuilder::DocumentWindow;
namespace CommandIds = Corvane::InterfaceBuilder::CommandIds;
using calyra::testing::EditorFixture;
using calyra::testing::HoldKeyboardFocus;
using calyra::testing::PumpMessagesUntil;
using calyra::testing::ScratchFolder;
using calyra::testing::ScriptedPrompts;

namespace
{
using Mods = juce::ModifierKeys;
// commandModifier is the platform's main shortcut modifier, so the expected key table holds on
// every platform.
constexpr int ctrl = Mods::commandModifier;
constexpr int shift = Mods::shiftModifier;

// Members are built in declaration order and destroyed in reverse, so the Application and its
// windows go away before the scripted prompts and the scratch folder they may still use.
struct ApplicationTest : ::testing::Test
{
    // Copies a fixture panel into the scratch folder under a new name and returns the copy; a
    // failed copy is reported but the path is still returned, so the test carries on and fails
    // later.
    juce::File Copy (const juce::String& fixture, const juce::String& name)
    {
        const auto file = folder.Get().getChildFile (name);
        EXPECT_TRUE (EditorFixture (fixture).copyFileTo (file));
        return file;
    }

    // Asks the application to fill in the command's info and treats it as enabled only when the
    // isDisabled bit is clear; this depends on the current document and on which component holds
    // keyboard focus.
    bool IsEnabled (juce::CommandID id)
    {
        juce::ApplicationCommandInfo info (id);
        application.getCommandInfo (id, info);
        return (info.flags & juce::ApplicationCommandInfo::isDisabled) == 0;
    }

    // Runs a command as if from a key press and expects the application to accept it; perform
    // returns false for ids it does not know, as the command test shows for 0x3020.
    void Perform (juce::CommandID id, juce::KeyPress key = {})
    {
        juce::ApplicationCommandTarget::InvocationInfo info (id);
        info.keyPress = key;
        EXPECT_TRUE (application.perform (info));
    }

    Corvane::InterfaceBuilder::DocumentComponent& Current()   { return application.GetCurrentDocument()->GetComponent(); }

    // Starting a new transaction first makes each Edit a separate undo step, which is why one
    // Ctrl+Z in the close test and three undos in the round-trip test revert exactly one change
    // each.
    void Edit (const juce::Identifier& property, const juce::var& value)
    {
        auto& document = Current();
        document.GetUndoManager().beginNewTransaction();
        document.GetTree().setProperty (property, value, &document.GetUndoManager());
    }

    ScratchFolder folder;
    ScriptedPrompts prompts;
    Application application;
};

// One expected command: its id, the text used as both short name and description, its default key
// presses in order, and whether it is enabled before any document is open and while a text field
// has focus.
struct CommandCase
{
    juce::CommandID id;
    const char* name;
    // Modifiers are compared as raw flags, so an entry with 0 requires a key press with no
    // modifier at all.
    std::vector<std::pair<int, int>> keys;   // key code, modifiers
    bool enabledWithoutDocument;
    bool blockedByTextEditor;
};

// The order must match what getAllCommands returns, because the test compares entries by index;
// the test also hard-codes the entry count of 21.
const CommandCase commandCases[] = {
    { 0x2000, "New",                          { { 'n', ctrl } }, true, false },
    { 0x2001, "Open...",                      { { 'o', ctrl } }, true, false },
    { 0x2002, "Save",                         { { 's', ctrl } }, false, false },
    { 0x2003, "Save As...",                   { { 's', ctrl | shift } }, false, false },
    { 0x2004, "Preferences",                  { { ',', ctrl } }, false, false },
    { 0x2005, "Run Test",                     { { 'r', ctrl } }, false, false },
    { 0x3000, "Undo",                         { { 'z', ctrl } }, false, true },
    { 0x3001, "Redo",                         { { 'z', ctrl | shift } }, false, true },
    { 0x3002, "Delete",                       { { juce::KeyPress::backspaceKey, 0 } }, false, false },
    { 0x3003, "Copy",                         { { 'c', ctrl } }, false, true },
    { 0x3004, "Paste",                        { { 'v', ctrl }, { 'v', ctrl | shift } }, false, true },
    { 0x3005, "Move Left",                    { { juce::KeyPress::leftKey, 0 }, { juce::KeyPress::leftKey, shift } }, false, false },
    { 0x3006, "Move Right",                   { { juce::KeyPress::rightKey, 0 }, { juce::KeyPress::rightKey, shift } }, false, false },
    { 0x3007, "Move Up",                      { { juce::KeyPress::upKey, 0 }, { juce::KeyPress::upKey, shift } }, false, false },
    { 0x3008, "Move Down",                    { { juce::KeyPress::downKey, 0 }, { juce::KeyPress::downKey, shift } }, false, false },
    { 0x3009, "Select Next",                  { { juce::KeyPress::rightKey, ctrl } }, false, false },
    { 0x3010, "Select Last",                  { { juce::KeyPress::leftKey, ctrl } }, false, false },
    { 0x3011, "Select All",                   { { 'a', ctrl } }, false, false },
    { 0x3012, "Add custom property...",       {}, false, false },
    { 0x3013, "Show Inspector...",            { { 'i', ctrl } }, false, false },
    { 0x3014, "Show RGB to Hex Converter...", { { 'g', ctrl } }, false, false },
};
} // namespace

// Before any document exists only New and Open are enabled; once one exists every command is
// enabled, and a focused text editor then disables exactly Undo, Redo, Copy and Paste.
TEST_F (ApplicationTest, CommandsHaveTheirIdsNamesKeysAndEnabledStates)
{
    juce::Array<juce::CommandID> all;
    application.getAllCommands (all);
    // Asserting the count first keeps the indexed loop below from reading past either the returned
    // list or the table.
    ASSERT_EQ (all.size(), 21);

    for (int i = 0; i < 21; ++i)
    {
        const auto& expected = commandCases[i];
        SCOPED_TRACE (expected.name);
        EXPECT_EQ (all[i], expected.id);

        juce::ApplicationCommandInfo info (expected.id);
        application.getCommandInfo (expected.id, info);
        EXPECT_EQ (info.shortName, expected.name);
        EXPECT_EQ (info.description, expected.name);
        EXPECT_EQ (info.categoryName, "General");
        ASSERT_EQ (info.defaultKeypresses.size(), static_cast<int> (expected.keys.size()));

        for (size_t k = 0; k < expected.keys.size(); ++k)
        {
            const auto& key = info.defaultKeypresses.getReference ((int) k);
            EXPECT_EQ (key.getKeyCode(), expected.keys[k].first);
            EXPECT_EQ (key.getModifiers().getRawFlags(), expected.keys[k].second);
        }

        EXPECT_EQ (IsEnabled (expected.id), expected.enabledWithoutDocument);
    }

    // An id absent from the list leaves the info untouched, so its short name stays empty and
    // perform refuses it.
    juce::ApplicationCommandInfo unknown (0x3020);
    application.getCommandInfo (0x3020, unknown);
    EXPECT_EQ (unknown.shortName, juce::String());
    EXPECT_FALSE (application.perform (juce::ApplicationCommandTarget::InvocationInfo (0x3020)));

    // From here a document exists, so commands that need one become available.
    application.NewDocument();

    for (const auto& c : commandCases)
        EXPECT_TRUE (IsEnabled (c.id)) << c.name;

    // With a text field focused, the field keeps its own undo, copy and paste. The checks run no
    // messages, so the focus stays on the field through them.
    juce::TextEditor field;
    // The field needs a non-empty size and a place in the visible document before it can take
    // keyboard focus.
    field.setBounds (0, 0, 100, 20);
    Current().addAndMakeVisible (field);

    if (HoldKeyboardFocus (field))
    {
        for (const auto& c : commandCases)
            EXPECT_EQ (IsEnabled (c.id), ! c.blockedByTextEditor) << c.name;
    }
    else
    {
        ADD_FAILURE() << "the text field never got the keyboard focus";
    }
}

// Cascade takes the new window's bounds, the bounds of existing windows and the monitor area, and
// returns where to place the new window.
TEST_F (ApplicationTest, NewDocumentsCascadeTowardsTheMiddleAndTheThirdLandsOnTheSecond)
{
    const juce::Rectangle<int> monitor (0, 0, 1920, 1080);
    const auto centred = juce::Rectangle<int> (0, 0, 1200, 800).withCentre (monitor.getCentre());

    // A window centred on the monitor moves left and up; one in the top-left corner right and down.
    EXPECT_EQ (Application::Cascade (centred, { centred }, monitor), centred.translated (-40, -30));
    const juce::Rectangle<int> corner (10, 10, 400, 300);
    EXPECT_EQ (Application::Cascade (corner, { corner.translated (2, -2) }, monitor), corner.translated (40, 30));
    // An existing window at (2, -2) from the candidate causes a shift, but one at (3, 0) leaves
    // the candidate where it is.
    EXPECT_EQ (Application::Cascade (corner, { corner.translated (3, 0) }, monitor), corner);

    // Three new documents: the second is offset from the first by 40 and 30 in some direction, and
    // the third gets exactly the second's bounds.
    application.NewDocument();
    application.NewDocument();
    application.NewDocument();
    const auto& documents = application.GetDocuments();
    ASSERT_EQ (documents.size(), 3);

    const auto first = documents.getUnchecked (0)->getBounds();
    const auto second = documents.getUnchecked (1)->getBounds();
    EXPECT_EQ (std::abs (second.getX() - first.getX()), 40);
    EXPECT_EQ (std::abs (second.getY() - first.getY()), 30);
    EXPECT_EQ (second.getWidth(), first.getWidth());
    EXPECT_EQ (documents.getUnchecked (2)->getBounds(), second);

    // New documents live in the temporary folder and are not written yet.
    const auto file = documents[0]->GetFile();
    // A new document already has a file path with an xml extension in the system temporary folder,
    // but nothing is written there until it is saved.
    EXPECT_EQ (file.getParentDirectory(), juce::File::getSpecialLocation (juce::File::tempDirectory));
    EXPECT_TRUE (file.hasFileExtension ("xml"));
    EXPECT_FALSE (file.exists());
}

// Opening an already open path only brings its window forward; a path that differs only in letter
// case counts as a different document, and a file without the xml extension is ignored.
TEST_F (ApplicationTest, OpeningComparesPathsExactly)
{
    const auto lower = Copy ("Panel.xml", "a.xml");
    const auto upper = Copy ("Panel.xml", "A.xml");

    application.OpenDocument (lower);
    // A separate File built from the same full path string still matches the open document, so no
    // second window appears.
    application.OpenDocument (juce::File (lower.getFullPathName()));
    EXPECT_EQ (application.GetDocuments().size(), 1);

    application.OpenDocument (upper);
    EXPECT_EQ (application.GetDocuments().size(), 2);

    application.OpenDocument (Copy ("Panel.xml", "notes.txt"));
    EXPECT_EQ (application.GetDocuments().size(), 2);

    // The extension check ignores case, so CAPS.XML is opened while notes.txt was not.
    application.OpenDocument (Copy ("Panel.xml", "CAPS.XML"));
    EXPECT_EQ (application.GetDocuments().size(), 3);
}

// Save As must update the open document's file, otherwise opening the new path would create a
// second window.
TEST_F (ApplicationTest, SaveAsThenOpenTheNewPathFindsTheSameWindow)
{
    application.OpenDocument (Copy ("Panel.xml", "first.xml"));
    const auto moved = folder.Get().getChildFile ("second.xml");
    // The scripted chooser returns this file for the next file prompt.
    prompts.files.push_back (moved);
    Perform (CommandIds::saveAs);

    application.OpenDocument (moved);
    EXPECT_EQ (application.GetDocuments().size(), 1);
}

// A new document has no chosen location, so Save shows the chooser with the quoted title; with no
// file queued the chooser returns nothing and nothing is saved.
TEST_F (ApplicationTest, SaveAsksForAPlaceOnlyForNewDocuments)
{
    application.NewDocument();
    Perform (CommandIds::save);
    EXPECT_EQ (prompts.asked, juce::StringArray ("Please select the name and position of the panel"));

    const auto other = Copy ("Panel.xml", "elsewhere.xml");
    // Putting another file in the recent list first shows that saving moves the saved file to its
    // front.
    CommonData::getInstance()->AddRecentDocument (other);
    const auto placed = Copy ("Panel.xml", "placed.xml");
    application.OpenDocument (placed);
    // Opened documents may not be in front, so this one is brought forward to become the target of
    // Edit and Save.
    application.GetDocuments().getLast()->toFront (false);
    Edit ("Width", 333);
    Perform (CommandIds::save);

    // The already placed document was saved without a second prompt, its edit reached the disk,
    // and it now heads the recent list.
    EXPECT_EQ (prompts.asked.size(), 1);
    EXPECT_EQ (juce::parseXML (placed)->getIntAttribute ("Width"), 333);
    EXPECT_EQ (CommonData::getInstance()->GetRecentFiles()->getFile (0), placed);
}

TEST_F (ApplicationTest, ClosePromptsAskOnlyForChangesAndKeepTheWindowWhenNotDone)
{
    // A directory holding a file occupies this path, so saving a document there fails.
    const auto unwritable = folder.Get().getChildFile ("occupied.xml");
    unwritable.createDirectory();
    unwritable.getChildFile ("keep").replaceWithText ("x");

    using Answer = Corvane::InterfaceBuilder::Prompts::Answer;
    // Each case states whether the document is edited, the scripted answer to the save question,
    // the file the chooser returns, and whether the window should close and the chosen file be
    // written.
    const struct { const char* name; bool modify; std::optional<Answer> answer; juce::File chosen; bool closes; bool written; } cases[] = {
        { "unchanged closes without asking", false, {}, {}, true, false },
        { "Cancel keeps the window",         true, Answer::cancel, {}, false, false },
        { "No closes without saving",        true, Answer::no, {}, true, false },
        { "Yes, chooser cancelled",          true, Answer::yes, {}, false, false },
        { "Yes, saved elsewhere",            true, Answer::yes, folder.Get().getChildFile ("kept.xml"), true, true },
        { "Yes, save failed",                true, Answer::yes, unwritable, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case reopens a fresh copy of the same fixture, whose stored Width is 480.
        const auto file = Copy ("Panel.xml", "closing.xml");
        application.OpenDocument (file);
        auto* window = application.GetDocuments().getLast();

        if (c.modify)
            Edit ("Width", 123);

        // Clearing the record lets each case check only the prompts raised by its own close.
        prompts.asked.clear();

        if (c.answer)
            prompts.answers.push_back (*c.answer);

        if (c.chosen != juce::File())
            prompts.files.push_back (c.chosen);

        window->closeButtonPressed();

        // The save question appears only for modified documents, and the original file always
        // keeps Width 480 because saving on close goes through the chooser, never to the opened
        // path.
        EXPECT_EQ (prompts.asked.contains ("Save: Would you like to save this document?"), c.modify);
        EXPECT_EQ (application.GetDocuments().contains (window), ! c.closes);
        EXPECT_EQ (juce::parseXML (file)->getIntAttribute ("Width"), 480);

        if (c.written)
        {
            EXPECT_EQ (juce::parseXML (c.chosen)->getIntAttribute ("Width"), 123);
        }

        // A window that stayed open must still be fully usable: its key handling undoes the edit,
        // and answering No then closes it.
        if (! c.closes)
        {
            // The command keys still reach the window: Ctrl+Z undoes the edit.
            juce::Component::unfocusAllComponents();
            ASSERT_NE (window->getPeer(), nullptr);
            window->getPeer()->handleKeyPress (juce::KeyPress ('z', Mods (ctrl), 0));
            EXPECT_FALSE (window->GetComponent().IsModified());

            prompts.answers.push_back (Answer::no);
            window->closeButtonPressed();
            EXPECT_FALSE (application.GetDocuments().contains (window));
        }

        file.deleteFile();
        prompts.answers.clear();
        prompts.files.clear();
    }
}

// Recent files are listed most recent first, so the menu should show two then one, with gone left
// out because it no longer exists on disk.
TEST_F (ApplicationTest, RecentMenuOpensWithoutReordering)
{
    const auto one = Copy ("Panel.xml", "one.xml");
    const auto two = Copy ("Panel.xml", "two.xml");
    const auto gone = Copy ("Panel.xml", "gone.xml");
    auto* common = CommonData::getInstance();
    common->AddRecentDocument (gone);
    common->AddRecentDocument (one);
    common->AddRecentDocument (two);
    // The file is deleted after being added, so it is still in the stored list but must be
    // filtered out when the menu is built.
    gone.deleteFile();

    auto* model = application.GetMenuBarModel();
    EXPECT_EQ (model->getMenuBarNames(), juce::StringArray ({ "File", "Edit" }));

    const auto file = model->getMenuForIndex (0, "File");
    juce::PopupMenu::MenuItemIterator items (file);
    juce::Array<int> recentIds;
    juce::StringArray fileItems;

    while (items.next())
    {
        auto& item = items.getItem();
        // Separators have no text and are recorded as "-" so the expected list can show where they
        // fall.
        fileItems.add (item.text.isNotEmpty() ? item.text : (item.isSeparator ? "-" : juce::String()));

        if (item.text == "Recent" && item.subMenu != nullptr)
        {
            juce::PopupMenu::MenuItemIterator recent (*item.subMenu);

            while (recent.next())
                recentIds.add (recent.getItem().itemID);
        }
    }

    // The two remaining entries get ids 8198 and 8199 in menu order, that is for two and for one.
    EXPECT_EQ (recentIds, juce::Array<int> ({ 8198, 8199 }));   // the deleted third file is left out
    EXPECT_EQ (fileItems, juce::StringArray ({ "New", "Open...", "Recent", "Save", "Save As...", "-", "Preferences", "-", "Run Test" }));

    // Selecting 8199 opens one; the recent list keeps two at its front, so opening from this menu
    // does not reorder the list.
    model->menuItemSelected (8199, 0);
    ASSERT_EQ (application.GetDocuments().size(), 1);
    EXPECT_EQ (application.GetDocuments()[0]->GetFile(), one);
    EXPECT_EQ (common->GetRecentFiles()->getFile (0), two);

    // Selecting Undo from the Edit menu with no edit made leaves the open documents unchanged.
    model->menuItemSelected (0x3000, 1);
    EXPECT_EQ (application.GetDocuments().size(), 1);
    EXPECT_EQ (model->getMenuForIndex (1, "Edit").getNumItems(), 8);   // separators are not counted
    // An index past the two named menus yields an empty menu.
    EXPECT_EQ (model->getMenuForIndex (2, "").getNumItems(), 0);
}

// The test window shows the front panel live: it is sized from the panel's Width and Height,
// follows later edits, and is reused rather than opened again.
TEST_F (ApplicationTest, TestWindowFollowsTheDocumentAndIsReused)
{
    application.OpenDocument (Copy ("Panel.xml", "tried.xml"));
    Perform (CommandIds::runTest);
    auto* testWindow = application.GetTestWindow();
    ASSERT_NE (testWindow, nullptr);
    auto& test = testWindow->GetTestComponent();
    EXPECT_EQ (testWindow->getName(), "Test");
    EXPECT_EQ (test.getBounds().withZeroOrigin(), juce::Rectangle<int> (480, 300));

    // The tree is a shared handle on the document's data, so changes made through it below reach
    // the test window without going through Edit.
    auto tree = Current().GetTree();
    Edit ("Width", 520);
    EXPECT_EQ (test.getWidth(), 520);
    EXPECT_EQ (testWindow->getContentComponent()->getWidth(), 520);

    // Moving a widget is followed by its wrapper, without a rebuild.
    auto* builder = test.GetBuilder();
    // A changed property on an existing widget updates the widget in place, so the builder pointer
    // stays the same.
    tree.getChild (0).setProperty ("X", 44, nullptr);
    EXPECT_EQ (test.GetBuilder(), builder);
    EXPECT_EQ (builder->FindComponent ("Title")->getX(), 44);

    calyra::testing::SaveSnapshot (*testWindow, "test-window");

    // Adding or deleting a widget rebuilds the panel.
    tree.removeChild (1, nullptr);
    EXPECT_NE (test.GetBuilder(), builder);
    EXPECT_EQ (test.GetBuilder()->FindComponent ("Serial"), nullptr);

    builder = test.GetBuilder();
    juce::ValueTree added ("TextButton");
    added.setProperty ("Id", "Added", nullptr).setProperty ("Width", 30, nullptr).setProperty ("Height", 20, nullptr);
    tree.appendChild (added, nullptr);
    EXPECT_NE (test.GetBuilder(), builder);
    EXPECT_NE (test.GetBuilder()->FindComponent ("Added"), nullptr);

    // Running the test from another document moves the same window to that document's tree and
    // size.
    application.NewDocument();
    Perform (CommandIds::runTest);
    EXPECT_EQ (application.GetTestWindow(), testWindow);
    EXPECT_TRUE (test.GetTree() == Current().GetTree());
    EXPECT_EQ (test.getWidth(), 600);

    testWindow->closeButtonPressed();
    EXPECT_EQ (application.GetTestWindow(), nullptr);

    // A document that is not a panel has nothing to try.
    application.OpenDocument (Copy ("NotAPanel.xml", "session.xml"));
    application.GetDocuments().getLast()->toFront (false);
    Perform (CommandIds::runTest);
    EXPECT_EQ (application.GetTestWindow(), nullptr);
}

// Two documents are open and edit commands must change only the one in front.
TEST_F (ApplicationTest, EditCommandsActOnTheFrontDocument)
{
    application.OpenDocument (Copy ("Panel.xml", "back.xml"));
    application.OpenDocument (Copy ("Panel.xml", "front.xml"));
    application.GetDocuments().getUnchecked (1)->toFront (false);
    auto& document = Current();
    ASSERT_EQ (document.GetFile().getFileName(), "front.xml");

    auto* selection = document.GetSelection();
    ASSERT_NE (selection, nullptr);
    const auto title = document.GetTree().getChild (0);
    selection->selectOnly (title);

    // With Shift held the move is 10 units, taking the title's X from 20 to 10.
    Perform (CommandIds::moveLeft, juce::KeyPress (juce::KeyPress::leftKey, Mods (shift), 0));
    EXPECT_EQ (static_cast<int> (title["X"]), 10);
    Perform (CommandIds::undo);
    EXPECT_EQ (static_cast<int> (title["X"]), 20);
    Perform (CommandIds::redo);
    EXPECT_EQ (static_cast<int> (title["X"]), 10);

    Perform (CommandIds::selectNext);
    EXPECT_EQ (selection->getSelectedItem (0)["Id"].toString(), "Serial");

    // Pasting a copy of Serial appends it after the five existing widgets, making it child 5.
    Perform (CommandIds::copy);
    Perform (CommandIds::paste);
    EXPECT_EQ (document.GetTree().getNumChildren(), 6);
    EXPECT_EQ (document.GetTree().getChild (5)["Id"].toString(), "Serial");

    Perform (CommandIds::selectAll);
    EXPECT_EQ (selection->getNumSelected(), 6);
    Perform (CommandIds::deleteSelected);
    EXPECT_EQ (document.GetTree().getNumChildren(), 0);

    // The name prompt consumes the queued name and is the only prompt raised.
    prompts.names.push_back ("speed");
    Perform (CommandIds::addCustomProperty);
    EXPECT_EQ (prompts.asked.size(), 1);

    // The other document was not touched.
    EXPECT_EQ (application.GetDocuments().getUnchecked (0)->GetComponent().GetTree().getNumChildren(), 5);
}

// Of the two pack settings, "Pak 1" is empty and "Pak 2" names the pack created here; both the
// font and the image resources read the file from it.
TEST_F (ApplicationTest, TestPanelUsesThePackOfTheSecondKeyOnly)
{
    folder.Write ("pack/Images/dot.txt", "dot");
    const auto pack = folder.Get().getChildFile ("second.pak");
    // The pack is built from the folder holding Images/dot.txt, so the entry path inside the pack
    // is Images/dot.txt.
    ASSERT_TRUE (Corvane::Plexa::Pak::CreatePak (folder.Get().getChildFile ("pack"), pack).wasOk());

    auto* settings = CommonData::getInstance()->GetProperties().getUserSettings();
    settings->setValue ("Pak 1", "");
    settings->setValue ("Pak 2", pack.getFullPathName());

    Corvane::InterfaceBuilder::TestComponent test (juce::ValueTree ("Panel"));

    for (const auto& resources : { test.GetFontResources(), test.GetImageResources() })
    {
        auto stream = resources->GetStream ("Images/dot.txt");
        ASSERT_NE (stream, nullptr);
        EXPECT_EQ (stream->readEntireStreamAsString(), "dot");
    }

    // The setting lives in the shared CommonData, so it is removed again to keep it out of later
    // tests.
    settings->removeValue ("Pak 2");
}

// Enabling auto-save writes the modified document at once and starts a 10000 millisecond timer on
// it; documents opened afterwards start their timer too, and disabling stops it.
TEST_F (ApplicationTest, AutoSaveSavesAtOnceAndEveryTenSeconds)
{
    const auto file = Copy ("Panel.xml", "auto.xml");
    application.OpenDocument (file);
    Edit ("Width", 250);

    application.SetAutoSave (true);
    // The stored Width is already 250, before any timer could have fired.
    EXPECT_EQ (juce::parseXML (file)->getIntAttribute ("Width"), 250);
    EXPECT_TRUE (Current().isTimerRunning());
    EXPECT_EQ (Current().getTimerInterval(), 10000);

    application.OpenDocument (Copy ("Panel.xml", "later.xml"));
    EXPECT_TRUE (application.GetDocuments().getUnchecked (1)->GetComponent().isTimerRunning());

    application.SetAutoSave (false);
    EXPECT_FALSE (Current().isTimerRunning());
}

// The preferences dialog belongs to the current document; its toggle drives the application's
// auto-save setting, and a repeated command reuses the open dialog.
TEST_F (ApplicationTest, PreferencesWindowOpensUntickedAndEscapeClosesIt)
{
    // The recording application is kept for the whole test while the dialog opens and closes.
    calyra::testing::RecordingApplication recorder;
    application.NewDocument();
    Perform (CommandIds::preferences);

    auto* window = dynamic_cast<juce::DialogWindow*> (Current().GetPreferencesWindow());
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getName(), "Preferences");
    EXPECT_EQ (window->getWidth(), 600);
    EXPECT_EQ (window->getHeight(), 280);

    auto* panel = dynamic_cast<Corvane::InterfaceBuilder::PreferencesPanel*> (window->getContentComponent());
    ASSERT_NE (panel, nullptr);
    EXPECT_FALSE (panel->GetAutoSaveToggle().getToggleState());
    panel->GetAutoSaveToggle().setToggleState (true, juce::sendNotificationSync);
    EXPECT_TRUE (application.IsAutoSaveEnabled());
    panel->GetAutoSaveToggle().setToggleState (false, juce::sendNotificationSync);
    EXPECT_FALSE (application.IsAutoSaveEnabled());

    // The first pack row sits at y 50 with a 10 unit margin on each side; row 3 at y 140 means
    // rows are 30 apart, since 50 + 3 × 30 = 140.
    EXPECT_EQ (panel->GetPakRow (0).getBounds(), juce::Rectangle<int> (10, 50, panel->getWidth() - 20, 25));
    EXPECT_EQ (panel->GetPakRow (3).getY(), 140);
    calyra::testing::SaveSnapshot (*window, "preferences");

    // A second "Preferences" keeps the open window.
    Perform (CommandIds::preferences);
    EXPECT_EQ (Current().GetPreferencesWindow(), window);

    // Escape closes the dialog and clears the document's pointer, so the next command builds a new
    // one.
    EXPECT_TRUE (window->escapeKeyPressed());
    EXPECT_EQ (Current().GetPreferencesWindow(), nullptr);

    Perform (CommandIds::preferences);
    auto* reopened = dynamic_cast<juce::DialogWindow*> (Current().GetPreferencesWindow());
    ASSERT_NE (reopened, nullptr);
    panel = dynamic_cast<Corvane::InterfaceBuilder::PreferencesPanel*> (reopened->getContentComponent());
    ASSERT_NE (panel, nullptr);
    // The toggle was switched back off before closing, so the rebuilt dialog reads the current
    // setting as unticked.
    EXPECT_FALSE (panel->GetAutoSaveToggle().getToggleState());
}

// The inspector and the hex converter are application windows that outlive documents and clear
// their pointers when closed.
TEST_F (ApplicationTest, ToolWindowsOpenAndClose)
{
    application.NewDocument();
    Perform (CommandIds::showInspector);
    ASSERT_NE (application.GetInspectorWindow(), nullptr);
    Perform (CommandIds::showHexConverter);
    ASSERT_NE (application.GetHexConverterWindow(), nullptr);

    // Closing a document detaches the inspector.
    application.GetDocuments().getUnchecked (0)->closeButtonPressed();
    ASSERT_NE (application.GetInspectorWindow(), nullptr);
    EXPECT_EQ (application.GetInspectorWindow()->GetInspector().GetRows().size(), 0);

    application.GetInspectorWindow()->closeButtonPressed();
    EXPECT_EQ (application.GetInspectorWindow(), nullptr);
    application.GetHexConverterWindow()->closeButtonPressed();
    EXPECT_EQ (application.GetHexConverterWindow(), nullptr);
}

// Reordering, moving and relabelling through the inspector and properties panel must be saved to a
// file that the layout builder reads back, and must undo in three steps.
TEST_F (ApplicationTest, RoundTripThroughInspectorAndPropertiesPanel)
{
    const auto file = folder.Get().getChildFile ("DeviceConnected.xml");
    ASSERT_TRUE (juce::File (CALYRA_RES_DIR).getChildFile ("Panels/DeviceConnected.xml").copyFileTo (file));
    application.OpenDocument (file);
    application.ShowInspector (application.GetCurrentDocument());
    auto& inspector = application.GetInspectorWindow()->GetInspector();
    auto& document = Current();
    const auto rows = inspector.GetRows().size();
    // The inspector shows one row per child of the document tree.
    ASSERT_EQ (rows, document.GetTree().getNumChildren());
    const auto original = document.GetTree().createCopy();
    const auto serialRow = original.indexOf (original.getChildWithProperty ("Id", "SerialNumber"));
    ASSERT_GE (serialRow, 0);

    // Select "SerialNumber" by its row and drag the row to the end.
    calyra::testing::InspectorGesture (inspector, serialRow, Mods::leftButtonModifier);
    calyra::testing::InspectorGesture (inspector, serialRow, Mods::leftButtonModifier, rows * 40 - 2);
    EXPECT_EQ (document.GetTree().getChild (rows - 1)["Id"].toString(), "SerialNumber");
    // The properties panel switches to the selected widget asynchronously, so messages are pumped
    // until it edits SerialNumber.
    ASSERT_TRUE (PumpMessagesUntil ([&] { return document.GetPropertiesPanel().GetContainer().GetEditedTree()["Id"] == "SerialNumber"; }));

    // Sets a text property through the properties panel's matching String row, as typing would; a
    // missing row is reported and nothing is set.
    const auto type = [&document] (const juce::String& property, const juce::String& text)
    {
        for (auto* row : document.GetPropertiesPanel().GetContainer().GetRows())
            if (row->GetPropertyName().toString() == property)
                if (auto* textRow = dynamic_cast<Corvane::PlexaLayout::PropertyComponents::String*> (row))
                    return textRow->GetValueLabel().setText (text, juce::sendNotificationSync);

        ADD_FAILURE() << "no row " << property;
    };

    type ("X", "64");
    type ("LabelText", "SN 1234");
    // The document has a file on disk, so Save writes it in place with no prompt.
    Perform (CommandIds::save);

    juce::Component parent;
    // The saved file is parsed and built into a fresh parent, so the checks see what the builder
    // makes from disk.
    const auto saved = Corvane::PlexaLayout::Interface::Builder::ParseDocument (file.loadFileAsString(), "saved");
    Corvane::PlexaLayout::Interface::Builder builder (&parent, saved);
    builder.Build();

    auto* serial = builder.FindComponentAs<juce::Label> ("SerialNumber");
    ASSERT_NE (serial, nullptr);
    EXPECT_EQ (serial->getX(), 64);
    EXPECT_EQ (serial->getText(), "SN 1234");
    // Being the last child component shows the new order was saved and used for building.
    EXPECT_EQ (parent.getIndexOfChildComponent (serial), parent.getNumChildComponents() - 1);

    // Three undos revert the LabelText change, the X change and the reorder, in reverse order.
    for (int i = 0; i < 3; ++i)
        Perform (CommandIds::undo);

    const auto reverted = document.GetTree();
    const auto serialNode = reverted.getChild (serialRow);
    EXPECT_EQ (serialNode["Id"].toString(), "SerialNumber");
    EXPECT_EQ (static_cast<int> (serialNode["X"]), 100);
    EXPECT_EQ (serialNode["LabelText"].toString(), juce::String());

    // After the undos every child is back at its original index, not only SerialNumber.
    for (int i = 0; i < rows; ++i)
        EXPECT_EQ (reverted.getChild (i)["Id"].toString(), original.getChild (i)["Id"].toString());
}
