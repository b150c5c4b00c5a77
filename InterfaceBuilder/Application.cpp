/*
 * Acts as the interface builder's command target and window manager. A static table lists each
 * command with its name, default keys and enabling rules. getAllCommands and getCommandInfo read
 * that table, and perform sends each command either to the application itself or to the front-most
 * open document. Document windows are cascaded so they do not sit exactly on top of each other.
 * The inspector, test and hex-converter tool windows are created on demand and hold only one
 * instance each. Command keys are attached to each window through the command manager's key
 * mappings, and they are detached while a window closes, with the first command target cleared and
 * then set again.
 */
#include "Application.h"

#include "CommandIds.h"
#include "CommonData.h"
#include "Identifiers.h"
#include "Prompts.h"

namespace Corvane::InterfaceBuilder
{

namespace
{
// One command: its id and menu name, its default key presses, whether it works with no document
// open, and whether it is disabled while a text editor has focus.
struct CommandRow
{
    juce::CommandID id;
    const char* name;
    std::vector<juce::KeyPress> keys;
    bool alwaysEnabled;
    bool blockedInTextEditor;
};

const auto ctrl = juce::ModifierKeys::commandModifier;
const auto shift = juce::ModifierKeys::shiftModifier;

// Builds a key press with no text character, so keys match by code and modifiers only.
juce::KeyPress Key (int code, int modifiers = 0)   { return juce::KeyPress (code, juce::ModifierKeys (modifiers), 0); }

const std::vector<CommandRow>& Commands()
{
    // Built once, on the first call; the table's order is the order in which getAllCommands
    // registers the commands.
    static const std::vector<CommandRow> rows {
        { CommandIds::newDocument,       "New",                          { Key ('n', ctrl) },                                   true,  false },
        { CommandIds::open,              "Open...",                      { Key ('o', ctrl) },                                   true,  false },
        { CommandIds::save,              "Save",                         { Key ('s', ctrl) },                                   false, false },
        { CommandIds::saveAs,            "Save As...",                   { Key ('s', ctrl | shift) },                           false, false },
        { CommandIds::preferences,       "Preferences",                  { Key (',', ctrl) },                                   false, false },
        { CommandIds::runTest,           "Run Test",                     { Key ('r', ctrl) },                                   false, false },
        { CommandIds::undo,              "Undo",                         { Key ('z', ctrl) },                                   false, true },
        { CommandIds::redo,              "Redo",                         { Key ('z', ctrl | shift) },                           false, true },
        { CommandIds::deleteSelected,    "Delete",                       { Key (juce::KeyPress::backspaceKey) },                false, false },
        { CommandIds::copy,              "Copy",                         { Key ('c', ctrl) },                                   false, true },
        { CommandIds::paste,             "Paste",                        { Key ('v', ctrl), Key ('v', ctrl | shift) },          false, true },
        { CommandIds::moveLeft,          "Move Left",                    { Key (juce::KeyPress::leftKey), Key (juce::KeyPress::leftKey, shift) },   false, false },
        { CommandIds::moveRight,         "Move Right",                   { Key (juce::KeyPress::rightKey), Key (juce::KeyPress::rightKey, shift) }, false, false },
        { CommandIds::moveUp,            "Move Up",                      { Key (juce::KeyPress::upKey), Key (juce::KeyPress::upKey, shift) },       false, false },
        { CommandIds::moveDown,          "Move Down",                    { Key (juce::KeyPress::downKey), Key (juce::KeyPress::downKey, shift) },   false, false },
        { CommandIds::selectNext,        "Select Next",                  { Key (juce::KeyPress::rightKey, ctrl) },              false, false },
        { CommandIds::selectLast,        "Select Last",                  { Key (juce::KeyPress::leftKey, ctrl) },               false, false },
        { CommandIds::selectAll,         "Select All",                   { Key ('a', ctrl) },                                   false, false },
        { CommandIds::addCustomProperty, "Add custom property...",       {},                                                    false, false },
        { CommandIds::showInspector,     "Show Inspector...",            { Key ('i', ctrl) },                                   false, false },
        { CommandIds::showHexConverter,  "Show RGB to Hex Converter...", { Key ('g', ctrl) },                                   false, false },
    };

    return rows;
}

bool HasPanelSurface (DocumentWindow* window)
{
    // A null window counts as having no panel.
    return window != nullptr && window->GetComponent().GetCanvas().GetPanel() != nullptr;
}
} // namespace

Application::Application (bool quitWhenLastClosed)
    : applicationInterface (this),
      menuBarModel (this),
      quitWhenLastDocumentCloses (quitWhenLastClosed)
{
    auto& manager = GetCommandManager();
    // Every command in the table is registered once, at construction.
    manager.registerAllCommandsForTarget (this);
    manager.setFirstCommandTarget (this);
}

Application::~Application()
{
    // Tool windows go before the documents; the inspector may hold a pointer to a document window.
    testWindow = nullptr;
    inspectorWindow = nullptr;
    documents.clear();
    GetCommandManager().setFirstCommandTarget (nullptr);
    hexConverterWindow = nullptr;
}

//==============================================================================
void Application::getAllCommands (juce::Array<juce::CommandID>& commands)
{
    for (const auto& row : Commands())
        commands.add (row.id);
}

void Application::getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& info)
{
    for (const auto& row : Commands())
    {
        if (row.id != commandID)
            continue;

        info.setInfo (row.name, row.name, "General", 0);

        for (const auto& key : row.keys)
            info.addDefaultKeypress (key.getKeyCode(), key.getModifiers());

        // Text fields keep their own undo, copy and paste.
        const auto textEditorFocused = dynamic_cast<juce::TextEditor*> (juce::Component::getCurrentlyFocusedComponent()) != nullptr;
        // Example: Undo with a document open but a text editor focused is inactive, while New
        // stays active even with no document.
        const auto enabled = row.alwaysEnabled || (! documents.isEmpty() && ! (row.blockedInTextEditor && textEditorFocused));
        info.setActive (enabled);
        return;
    }
}

bool Application::perform (const InvocationInfo& info)
{
    const auto id = info.commandID;

    // New and Open need no document, so they are handled before the current window is looked up.
    if (id == CommandIds::newDocument)
    {
        NewDocument();
        return true;
    }

    if (id == CommandIds::open)
    {
        const auto file = Prompts::Get().ChooseFileToOpen ("Please select your Xml file", CommonData::DesktopFolder(), "*.xml");

        // An empty file means the chooser was cancelled.
        if (file != juce::File())
        {
            OpenDocument (file);
            CommonData::getInstance()->AddRecentDocument (file);
        }

        return true;
    }

    const auto isCommand = std::any_of (Commands().begin(), Commands().end(), [id] (const CommandRow& row) { return row.id == id; });

    // False for ids outside the table, which lets the command manager try other targets.
    if (! isCommand)
        return false;

    auto* window = GetCurrentDocument();

    // A table command with no document is still reported as handled, doing nothing.
    if (window == nullptr)
        return true;

    auto& document = window->GetComponent();

    switch (id)
    {
        case CommandIds::save:
        {
            // Paths are compared exactly: on Linux two spellings are two folders.
            const auto temporaryFolder = juce::File::getSpecialLocation (juce::File::tempDirectory);

            // New documents live in the temporary folder, so the first Save of one goes to SaveAs.
            // Only a successful save updates the recent list.
            if (document.GetFile().getParentDirectory().getFullPathName() == temporaryFolder.getFullPathName())
                document.SaveAs();
            else if (document.Save())
                CommonData::getInstance()->AddRecentDocument (document.GetFile());

            break;
        }

        case CommandIds::saveAs:            document.SaveAs(); break;
        case CommandIds::preferences:       document.ShowPreferences(); break;
        case CommandIds::runTest:
            // A document that is not a panel has nothing to try out.
            if (HasPanelSurface (window))
                ShowTestWindow (document.GetTree());
            break;

        case CommandIds::undo:              document.GetUndoManager().undo(); break;
        case CommandIds::redo:              document.GetUndoManager().redo(); break;
        case CommandIds::deleteSelected:    document.DeleteSelected(); break;
        case CommandIds::copy:              document.CopySelected(); break;
        case CommandIds::paste:             document.Paste(); break;
        case CommandIds::moveLeft:
        case CommandIds::moveRight:
        case CommandIds::moveUp:
        // The key press that was used picks the direction, and shift adds to it.
        case CommandIds::moveDown:          document.MoveSelection (info.keyPress); break;
        case CommandIds::selectNext:        document.SelectSibling (true); break;
        case CommandIds::selectLast:        document.SelectSibling (false); break;
        case CommandIds::selectAll:         document.SelectAll(); break;
        case CommandIds::addCustomProperty: document.AddCustomProperty(); break;
        case CommandIds::showInspector:     ShowInspector (window); break;
        case CommandIds::showHexConverter:  ShowHexConverter(); break;
        default: break;
    }

    return true;
}

//==============================================================================
DocumentWindow* Application::GetCurrentDocument() const
{
    auto& desktop = juce::Desktop::getInstance();

    // The desktop keeps its windows back to front.
    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* window = dynamic_cast<DocumentWindow*> (desktop.getComponent (i)); window != nullptr && documents.contains (window))
            return window;

    // When no document is on the desktop, the one added last is used; with no documents this is
    // null.
    return documents.getLast();
}

void Application::AttachKeys (juce::Component& window)
{
    auto* mappings = GetCommandManager().getKeyMappings();
    // Removal first keeps repeated calls, such as ShowInspector run again, from adding the same
    // listener twice.
    window.removeKeyListener (mappings);
    window.addKeyListener (mappings);
}

void Application::DetachKeys (juce::Component& window)
{
    window.removeKeyListener (GetCommandManager().getKeyMappings());
}

juce::Rectangle<int> Application::Cascade (juce::Rectangle<int> bounds, const juce::Array<juce::Rectangle<int>>& newestFirst,
                                           juce::Rectangle<int> monitorArea)
{
    // Two edges count as equal when they differ by less than 3 pixels.
    const auto near = [] (int a, int b) { return std::abs (a - b) < 3; };

    for (const auto& other : newestFirst)
    {
        // Each matching window pushes the bounds one step toward the screen's middle: right and
        // down when the centre is left of and above it, otherwise back. Later comparisons use the
        // moved bounds, so a stack of windows steps onward.
        if (near (bounds.getX(), other.getX()) && near (bounds.getY(), other.getY())
            && near (bounds.getRight(), other.getRight()) && near (bounds.getBottom(), other.getBottom()))
        {
            const auto centre = bounds.getCentre();
            const auto middle = monitorArea.getCentre();
            bounds.translate (centre.x < middle.x ? cascadeStepX : -cascadeStepX,
                              centre.y < middle.y ? cascadeStepY : -cascadeStepY);
        }
    }

    return bounds;
}

DocumentWindow* Application::AddDocument (const juce::File& file)
{
    auto* window = new DocumentWindow (file, applicationInterface);
    window->GetComponent().SetAutoSave (autoSaveEnabled);

    juce::Array<juce::Rectangle<int>> others;

    // Collected before the new window is added, so it never matches itself; the order runs from
    // newest to oldest.
    for (int i = documents.size(); --i >= 0;)
        others.add (documents.getUnchecked (i)->getBounds());

    documents.add (window);

    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (window->getBounds());
    // Without a display, the window's own bounds serve as the area for the centre test.
    const auto area = display != nullptr ? display->userArea : window->getBounds();
    window->setBounds (Cascade (window->getBounds(), others, area));
    return window;
}

void Application::NewDocument()
{
    auto* window = AddDocument (juce::File::createTempFile (".xml"));
    AttachKeys (*window);
}

void Application::OpenDocument (juce::File file)
{
    // Only files ending in .xml are opened; others are ignored without notice.
    if (! file.hasFileExtension ("xml"))
        return;

    // Exact comparison: on Linux a.xml and A.xml are two files.
    for (auto* window : documents)
    {
        if (window->GetFile().getFullPathName() == file.getFullPathName())
        {
            window->toFront (true);
            return;
        }
    }

    auto* window = AddDocument (file);
    AttachKeys (*window);
    RefreshInspector();
}

void Application::CloseDocument (DocumentWindow* window)
{
    if (window == nullptr || ! documents.contains (window))
        return;

    auto& manager = GetCommandManager();
    // While the save prompt is up and the window is removed, no command reaches the application
    // and the window's keys are not handled.
    manager.setFirstCommandTarget (nullptr);
    DetachKeys (*window);

    const auto keepOpen = [this, &manager, window]
    {
        // The window stays: its command keys work again.
        AttachKeys (*window);
        manager.setFirstCommandTarget (this);
    };

    auto& document = window->GetComponent();

    if (document.IsModified())
    {
        const auto answer = Prompts::Get().AskYesNoCancel ("Save", "Would you like to save this document?");

        // A cancel, or a Yes whose SaveAs fails, keeps the window; a No closes it unsaved.
        if (answer == Prompts::Answer::cancel || (answer == Prompts::Answer::yes && ! document.SaveAs()))
            return keepOpen();
    }

    if (inspectorWindow != nullptr)
        inspectorWindow->SetDocument (nullptr);

    documents.removeObject (window);

    if (documents.isEmpty())
        LastDocumentClosed();

    manager.setFirstCommandTarget (this);
}

void Application::ShowTestWindow (juce::ValueTree panel)
{
    // A single test window is reused and simply given the new tree.
    if (testWindow != nullptr)
        testWindow->SetTree (panel);
    else
        testWindow = std::make_unique<TestWindow> (panel, applicationInterface);

    testWindow->toFront (true);
}

void Application::CloseTestWindow()
{
    testWindow = nullptr;
}

void Application::ShowInspector (DocumentWindow* window)
{
    if (inspectorWindow != nullptr)
    {
        inspectorWindow->SetDocument (window);
    }
    else
    {
        inspectorWindow = std::make_unique<InspectorWindow> (window, applicationInterface);
        inspectorWindow->toFront (true);
    }

    // Attached on every call; AttachKeys removes any earlier listener first.
    AttachKeys (*inspectorWindow);
    inspectorWindow->toFront (false);
}

template <typename WindowType>
void Application::CloseToolWindow (std::unique_ptr<WindowType>& slot)
{
    auto& manager = GetCommandManager();
    // Same order as in CloseDocument: commands stop, keys are detached and the window is
    // destroyed, then commands resume.
    manager.setFirstCommandTarget (nullptr);

    if (slot != nullptr)
        DetachKeys (*slot);

    slot = nullptr;
    manager.setFirstCommandTarget (this);
}

void Application::CloseInspector()
{
    CloseToolWindow (inspectorWindow);
}

void Application::ShowHexConverter()
{
    if (hexConverterWindow == nullptr)
        hexConverterWindow = std::make_unique<HexConverterWindow> (applicationInterface);

    hexConverterWindow->toFront (true);
    AttachKeys (*hexConverterWindow);
    hexConverterWindow->toFront (false);
}

void Application::CloseHexConverter()
{
    CloseToolWindow (hexConverterWindow);
}

void Application::SetAutoSave (bool enabled)
{
    autoSaveEnabled = enabled;

    for (auto* window : documents)
    {
        auto& document = window->GetComponent();
        document.SetAutoSave (enabled);

        // Turning auto-save on saves each open document at once.
        if (enabled)
            document.AutoSave();
    }
}

void Application::RefreshInspector()
{
    if (inspectorWindow != nullptr)
        ShowInspector (GetCurrentDocument());
}

void Application::LastDocumentClosed()
{
    // The quit request is sent only if that was asked for at construction and an application
    // object exists.
    if (quitWhenLastDocumentCloses)
        if (auto* host = juce::JUCEApplicationBase::getInstance())
            host->systemRequestedQuit();
}
} // namespace Corvane::InterfaceBuilder
