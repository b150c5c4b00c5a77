/*
 * Tests a document window against scratch files. The checks cover the shape of a new panel, the
 * title star following undo, what Save, SaveAs and AutoSave write or refuse to write, and which
 * drops are accepted. They also cover the clamped properties panel and the pack folders feeding
 * the canvas resources. Questions and messages go to ScriptedPrompts and application requests go
 * to RecordingApplication, so nothing modal runs and each request can be checked. Title and
 * properties-panel updates arrive through the message loop, so those checks pump messages until
 * the expected text appears.
 */
#include "CommonData.h"
#include "DocumentWindow.h"
#include "EditorTestSupport.h"
#include "PropertyComponents/String.h"

#include <gtest/gtest.h>

using Corvane::InterfaceBuilder::CommonData;
using Corvane::InterfaceBuilder::DocumentWindow;
using calyra::testing::EditorFixture;
using calyra::testing::LogCapture;
using calyra::testing::PumpMessagesUntil;
using calyra::testing::ScratchFolder;
using calyra::testing::ScriptedPrompts;

namespace
{
// Each test gets its own scratch folder and installs ScriptedPrompts for its whole run, so every
// chooser or question a window raises is answered from the queues filled here.
struct DocumentTest : ::testing::Test
{
    juce::File Copy (const juce::String& fixture, const juce::String& name)
    {
        const auto file = folder.Get().getChildFile (name);
        EXPECT_TRUE (EditorFixture (fixture).copyFileTo (file));
        return file;
    }

    ScratchFolder folder;
    ScriptedPrompts prompts;
    calyra::testing::RecordingApplication application;
};

// A new transaction comes first, so one undo reverts exactly this change. Passing the undo manager
// is what lets undo take it back and the title star follow.
void Edit (Corvane::InterfaceBuilder::DocumentComponent& document, const juce::Identifier& property, const juce::var& value)
{
    document.GetUndoManager().beginNewTransaction();
    document.GetTree().setProperty (property, value, &document.GetUndoManager());
}
} // namespace

TEST_F (DocumentTest, NewDocumentIsAnEmptyPanelAndItsStarFollowsUndo)
{
    const auto file = folder.Get().getChildFile ("fresh.xml");
    DocumentWindow window (file, &application);
    auto& document = window.GetComponent();

    const auto tree = document.GetTree();
    EXPECT_EQ (tree.getType().toString(), "Panel");
    EXPECT_EQ (tree["Id"].toString(), "panel1");
    EXPECT_EQ (static_cast<int> (tree["Width"]), 600);
    EXPECT_EQ (static_cast<int> (tree["Height"]), 400);
    EXPECT_EQ (tree.getNumChildren(), 0);
    EXPECT_EQ (document.GetCanvas().GetPanel()->getBounds(), juce::Rectangle<int> (0, 0, 600, 400));
    // The title is the file name without its extension, though the file does not exist yet.
    EXPECT_EQ (window.getName(), "fresh");

    Edit (document, "Width", 640);
    EXPECT_TRUE (PumpMessagesUntil ([&] { return window.getName() == "fresh*"; }));

    document.GetUndoManager().undo();
    EXPECT_TRUE (PumpMessagesUntil ([&] { return window.getName() == "fresh"; }));
    // Undo back to the opening state clears the star, and the file still does not exist, so
    // nothing was written.
    EXPECT_FALSE (file.exists());
}

TEST_F (DocumentTest, SaveWritesTheDefaultDeclarationWithCrLfAndReadsBackEquivalent)
{
    const auto file = Copy ("Panel.xml", "saved.xml");
    DocumentWindow window (file, &application);
    auto& document = window.GetComponent();
    Edit (document, "Width", 500);

    ASSERT_TRUE (document.Save());
    EXPECT_FALSE (document.IsModified());

    const auto text = file.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n")) << text;
    // With every CR LF pair removed no bare LF is left, so all line ends are CR LF.
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n'));
    EXPECT_TRUE (text.contains ("\r\n"));

    const auto reread = Corvane::PlexaLayout::Interface::Builder::ParseDocument (text, "saved.xml");
    // The written text, parsed by the panel parser, gives a tree equivalent to the one in memory.
    EXPECT_TRUE (reread.isEquivalentTo (document.GetTree()));
    EXPECT_EQ (static_cast<int> (reread["Width"]), 500);

    // No temporary file is left beside it.
    EXPECT_EQ (folder.Get().getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"), 1);
    // The first count skips hidden files and this one does not. Both being 1 shows that no
    // temporary file of either kind is left.
    EXPECT_EQ (folder.Get().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);
}

TEST_F (DocumentTest, FailedSaveKeepsTheStarAndSaysWhy)
{
    const auto file = Copy ("Panel.xml", "target.xml");
    DocumentWindow window (file, &application);
    auto& document = window.GetComponent();
    Edit (document, "Width", 500);

    // The file is replaced by a folder the save cannot overwrite.
    ASSERT_TRUE (file.deleteFile());
    ASSERT_TRUE (file.createDirectory());
    // A file inside keeps the folder from being removed, so the save cannot put its file in place.
    ASSERT_TRUE (file.getChildFile ("keep").replaceWithText ("x"));

    EXPECT_FALSE (document.Save());
    EXPECT_TRUE (document.IsModified());
    EXPECT_TRUE (PumpMessagesUntil ([&] { return window.getName() == "target*"; }));
    ASSERT_EQ (prompts.messages.size(), 1);
    // ShowMessage records title and text joined by ': ', so the title is Save failed and the text
    // names the path.
    EXPECT_TRUE (prompts.messages[0].startsWith ("Save failed: Could not save " + file.getFullPathName() + ": "));
    EXPECT_TRUE (file.isDirectory());

    // The auto-save says so in the log instead.
    LogCapture log;
    // AutoSave reports the same failure only in the log, so the message count stays at one.
    EXPECT_FALSE (document.AutoSave());
    EXPECT_EQ (prompts.messages.size(), 1);
    EXPECT_TRUE (log.GetLines().joinIntoString ("\n").contains ("auto-save: Could not save " + file.getFullPathName()));
    // findFiles counts files only and the target is now a folder, so zero means no temporary file
    // was left.
    EXPECT_EQ (folder.Get().getNumberOfChildFiles (juce::File::findFiles, "*"), 0);
}

TEST_F (DocumentTest, SaveAsMovesTheWindowToTheNewFile)
{
    const auto file = Copy ("Panel.xml", "old.xml");
    const auto newFile = folder.Get().getChildFile ("renamed.xml");
    DocumentWindow window (file, &application);
    auto& document = window.GetComponent();
    Edit (document, "Width", 510);

    // This queued file answers the save chooser. The second SaveAs finds the queue empty, gets an
    // empty file back and treats it as a cancel.
    prompts.files.push_back (newFile);
    ASSERT_TRUE (document.SaveAs());

    EXPECT_EQ (prompts.asked[0], "Please select the name and position of the panel");
    EXPECT_EQ (document.GetFile(), newFile);
    EXPECT_EQ (window.GetFile(), newFile);
    EXPECT_EQ (window.getName(), "renamed");
    // SaveAs also puts the new file first in the recent list.
    EXPECT_EQ (CommonData::getInstance()->GetRecentFiles()->getFile (0), newFile);
    EXPECT_EQ (static_cast<int> (juce::parseXML (newFile)->getIntAttribute ("Width")), 510);
    // The old file keeps the width it had in the fixture, so only the new file was written.
    EXPECT_EQ (juce::parseXML (file)->getIntAttribute ("Width"), 480);

    // Cancelling changes nothing.
    EXPECT_FALSE (document.SaveAs());
    EXPECT_EQ (document.GetFile(), newFile);
}

TEST_F (DocumentTest, UnreadableDocumentOpensEmptyAndIsNeverOverwritten)
{
    for (const auto* fixture : { "Broken.xml", "Binary.xml", "Repeated.xml" })
    {
        SCOPED_TRACE (fixture);
        const auto file = folder.Get().getChildFile (fixture);

        if (juce::String (fixture) == "Binary.xml")
        {
            const unsigned char bytes[] = { '<', 'P', 0xff, 0xfe, 0x00, '>' };
            ASSERT_TRUE (file.replaceWithData (bytes, sizeof (bytes)));
        }
        else if (juce::String (fixture) == "Repeated.xml")
        {
            // Shown X would be 0, a save would write 5.
            ASSERT_TRUE (file.replaceWithText ("<Panel Width=\"10\" Height=\"10\"><Label Id=\"a\" X=\"0\" X=\"5\"/></Panel>"));
        }
        else
        {
            ASSERT_TRUE (EditorFixture (fixture).copyFileTo (file));
        }

        juce::MemoryBlock before;
        // The bytes are kept before opening, to show afterwards that neither save touched the
        // file.
        ASSERT_TRUE (file.loadFileAsData (before));

        LogCapture log;
        DocumentWindow window (file, &application);
        auto& document = window.GetComponent();

        EXPECT_FALSE (document.GetTree().isValid());
        EXPECT_EQ (document.GetCanvas().GetPanel(), nullptr);
        EXPECT_TRUE (document.GetPropertiesPanel().GetContainer().GetRows().isEmpty());
        EXPECT_FALSE (document.IsModified());
        EXPECT_TRUE (log.GetLines().joinIntoString ("\n").contains (file.getFullPathName()));

        // Both saves report success yet write nothing, so a document that could not be read never
        // replaces the file on disk.
        EXPECT_TRUE (document.Save());
        EXPECT_TRUE (document.AutoSave());
        juce::MemoryBlock after;
        ASSERT_TRUE (file.loadFileAsData (after));
        EXPECT_EQ (before, after);

        // The editing commands find nothing to work on.
        document.DeleteSelected();
        document.Paste();
        document.SelectAll();
        document.MoveSelection (juce::KeyPress (juce::KeyPress::leftKey));
    }
}

TEST_F (DocumentTest, RootThatIsNotAPanelHasNoSurfaceAndShowsTheRoot)
{
    DocumentWindow window (Copy ("NotAPanel.xml", "session.xml"), &application);
    auto& document = window.GetComponent();

    EXPECT_EQ (document.GetCanvas().GetPanel(), nullptr);
    EXPECT_EQ (document.GetSelection(), nullptr);
    // With no panel nothing is selected, and the properties panel shows the root's own type.
    EXPECT_EQ (document.GetPropertiesPanel().GetTypeLabel().getText(), "Session");

    CommonData::getInstance()->SetClipboard ({ juce::ValueTree ("Label") });
    document.Paste();
    document.DeleteSelected();
    document.SelectSibling (true);
    // Paste, delete and sibling selection all leave the root's single child in place.
    EXPECT_EQ (document.GetTree().getNumChildren(), 1);
}

TEST_F (DocumentTest, OnlyOneXmlFileMayBeDropped)
{
    DocumentWindow window (juce::File(), &application);
    const auto a = folder.Get().getChildFile ("a.xml").getFullPathName();

    // CAPS.XML is accepted, so the extension check ignores case. Two files are refused even when
    // both end in .xml.
    const struct { juce::StringArray files; bool wanted; } cases[] = {
        { juce::StringArray (a), true },
        { juce::StringArray (folder.Get().getChildFile ("CAPS.XML").getFullPathName()), true },
        { juce::StringArray (folder.Get().getChildFile ("notes.txt").getFullPathName()), false },
        { juce::StringArray::fromLines (a + "\n" + folder.Get().getChildFile ("b.xml").getFullPathName()), false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (window.isInterestedInFileDrag (c.files), c.wanted) << c.files.joinIntoString (" ");

    // A drop asks the application to open the file and also puts it first in the recent list.
    window.filesDropped (juce::StringArray (a), 0, 0);
    ASSERT_EQ (application.opened.size(), 1);
    EXPECT_EQ (application.opened[0].getFullPathName(), a);
    EXPECT_EQ (CommonData::getInstance()->GetRecentFiles()->getFile (0).getFullPathName(), a);
}

TEST_F (DocumentTest, PropertiesPanelWidthStaysBetween200And500)
{
    DocumentWindow window (juce::File(), &application);
    auto& document = window.GetComponent();
    juce::Component& resizer = document.GetPropertiesResizer();
    auto& properties = document.GetPropertiesPanel();
    EXPECT_EQ (properties.getWidth(), 300);   // a quarter of 1200

    // A drag of 1000 to the left asks for more than 500 and one to the right for less than 200,
    // and each is clamped. The panel stays flush with the right edge and the canvas ends where the
    // panel begins.
    for (const auto& [dx, width] : { std::pair { -1000, 500 }, std::pair { 1000, 200 } })
    {
        const juce::Point<float> at (2.0f, 100.0f);
        // Each pass presses afresh at the same point, so the second drag is measured from its own
        // press.
        resizer.mouseDown (calyra::testing::MakeGestureEvent (resizer, at, at, juce::ModifierKeys::leftButtonModifier, false));
        resizer.mouseDrag (calyra::testing::MakeGestureEvent (resizer, at, at.translated (float (dx), 0.0f),
                                                              juce::ModifierKeys::leftButtonModifier, true));
        EXPECT_EQ (properties.getWidth(), width);
        EXPECT_EQ (properties.getRight(), document.getWidth());
        EXPECT_EQ (document.GetCanvas().getRight(), properties.getX());
    }
}

TEST_F (DocumentTest, NewPakFolderIsSearchedAfterTheOldOne)
{
    // Shared.txt is in both folders with different text, so its content shows which folder is
    // searched first.
    folder.Write ("one/Shared.txt", "from one");
    folder.Write ("two/Shared.txt", "from two");
    folder.Write ("two/Only.txt", "only two");

    DocumentWindow window (juce::File(), &application);
    auto& canvas = window.GetComponent().GetCanvas();
    auto* settings = CommonData::getInstance()->GetProperties().getUserSettings();

    const auto read = [&canvas] (const juce::String& name)
    {
        auto stream = canvas.GetResources()->GetStream (name);
        return stream != nullptr ? stream->readEntireStreamAsString() : juce::String();
    };

    settings->setValue ("Pak 1", folder.Get().getChildFile ("one").getFullPathName());
    // The resources follow the setting through the message loop, so the read is retried while
    // messages are pumped.
    EXPECT_TRUE (PumpMessagesUntil ([&] { return read ("Shared.txt") == "from one"; }));

    settings->setValue ("Pak 1", folder.Get().getChildFile ("two").getFullPathName());
    EXPECT_TRUE (PumpMessagesUntil ([&] { return read ("Only.txt") == "only two"; }));
    // With Pak 1 now on two, Shared.txt still comes from one while Only.txt comes from two. So the
    // earlier folder stays ahead of the new one in the search.
    EXPECT_EQ (read ("Shared.txt"), "from one");
    auto image = canvas.GetImageResources()->GetStream ("Only.txt");
    EXPECT_NE (image, nullptr);

    // The setting is in the shared settings file, so it is removed to keep it out of later tests.
    settings->removeValue ("Pak 1");
}

TEST_F (DocumentTest, WindowSnapshotWithTwoWidgetsSelected)
{
    // The application's own panel, with its resource folder as the first pack.
    const auto resources = juce::File (CALYRA_RES_DIR);
    auto* settings = CommonData::getInstance()->GetProperties().getUserSettings();
    // The pack is set before the window opens.
    settings->setValue ("Pak 1", resources.getFullPathName());

    const auto file = folder.Get().getChildFile ("DeviceConnected.xml");
    ASSERT_TRUE (resources.getChildFile ("Panels/DeviceConnected.xml").copyFileTo (file));
    DocumentWindow window (file, &application);
    auto& document = window.GetComponent();
    auto* panel = document.GetCanvas().GetPanel();
    ASSERT_NE (panel, nullptr);

    const auto tree = document.GetTree();
    panel->GetSelection().addToSelection (tree.getChildWithProperty ("Id", "Title"));
    panel->GetSelection().addToSelection (tree.getChildWithProperty ("Id", "OkButton"));
    // The wait ends when the properties panel's type label reads Label, once the selection change
    // has reached it.
    EXPECT_TRUE (PumpMessagesUntil ([&] { return document.GetPropertiesPanel().GetTypeLabel().getText() == "Label"; }));

    const auto snapshot = calyra::testing::SaveSnapshot (document, "document-window");
    // Only the file's existence is checked; the picture stays in the build output to be looked at.
    EXPECT_TRUE (snapshot.existsAsFile());
    settings->removeValue ("Pak 1");
}
