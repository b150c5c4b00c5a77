/*
 * Loads, edits and saves one layout document. LoadDocument parses the file, or makes a 600 by 400
 * panel when there is none, hands a Panel tree to the canvas and listens to the new surface's
 * selection, which drives the properties panel. Undo-manager changes drive the title's modified
 * mark, which means differing from the snapshot. Write is the one save path for Save, SaveAs and
 * the auto-save timer.
 */
#include "DocumentComponent.h"

#include "CommonData.h"
#include "DocumentWindow.h"
#include "FloatingToolWindow.h"
#include "Identifiers.h"
#include "PreferencesPanel.h"
#include "Prompts.h"

#include <set>

namespace Corvane::InterfaceBuilder
{

namespace Ids = PlexaLayout::Identifiers;

namespace
{
juce::ValueTree NewPanel()
{
    juce::ValueTree panel (Ids::Panel);
    panel.setProperty (Ids::Id, "panel1", nullptr);
    panel.setProperty (Ids::Width, 600, nullptr);
    panel.setProperty (Ids::Height, 400, nullptr);
    return panel;
}

/** Whether a node holds an attribute twice. Such a document is not well-formed XML; the tree
    would keep both values while a save writes only one, so what was shown is not what is saved. */
bool HasRepeatedAttribute (const juce::ValueTree& node)
{
    // A name whose insert fails is already present: properties x, y, x give true at the second x.
    // Children are checked depth first.
    std::set<juce::String> names;

    for (int i = 0; i < node.getNumProperties(); ++i)
        if (! names.insert (node.getPropertyName (i).toString()).second)
            return true;

    for (const auto& child : node)
        if (HasRepeatedAttribute (child))
            return true;

    return false;
}
} // namespace

// The watcher is on this component itself, so showing or hiding it calls
// componentVisibilityChanged and refreshes the title.
DocumentComponent::DocumentComponent (const juce::File& fileToEdit, ApplicationInterface* applicationInterfaceToUse)
    : juce::ComponentMovementWatcher (this),
      applicationInterface (applicationInterfaceToUse),
      file (fileToEdit)
{
    addAndMakeVisible (canvas);
    // The undo manager reaches the canvas before LoadDocument builds the surface, and SetPanel
    // then passes it on.
    canvas.SetUndoManager (&undoManager);

    addAndMakeVisible (propertiesPanel);
    propertiesPanel.SetUndoManager (&undoManager);
    undoManager.addChangeListener (this);

    propertiesConstrainer.setMinimumWidth (200);
    propertiesConstrainer.setMaximumWidth (500);
    // The resizer drags the properties panel's left edge between 200 and 500 pixels; the watcher
    // then re-runs resized so the canvas takes the rest.
    propertiesResizer = std::make_unique<juce::ResizableEdgeComponent> (&propertiesPanel, &propertiesConstrainer,
                                                                        juce::ResizableEdgeComponent::leftEdge);
    addAndMakeVisible (*propertiesResizer);
    propertiesResizer->setAlwaysOnTop (true);
    propertiesPanel.addComponentListener (&propertiesWatcher);

    menuBar = std::make_unique<juce::MenuBarComponent> (applicationInterface != nullptr ? applicationInterface->GetMenuBarModel()
                                                                                        : nullptr);
    addAndMakeVisible (*menuBar);

    setSize (1200, 800);
    LoadDocument();
}

DocumentComponent::~DocumentComponent()
{
    // The timer stops first so no auto-save runs during teardown; the listeners come off before
    // their targets go.
    stopTimer();
    propertiesPanel.removeComponentListener (&propertiesWatcher);
    undoManager.removeChangeListener (this);

    if (watchedSelection != nullptr)
        watchedSelection->removeChangeListener (this);

    preferencesWindow = nullptr;
    menuBar = nullptr;
}

void DocumentComponent::LoadDocument()
{
    // An empty or missing file gives a fresh panel, so opening a path that does not exist yet
    // starts a new document there.
    if (file == juce::File() || ! file.existsAsFile())
    {
        tree = NewPanel();
    }
    else
    {
        juce::MemoryBlock bytes;
        tree = file.loadFileAsData (bytes)
                   ? PlexaLayout::Interface::Builder::ParseDocument (bytes.getData(), bytes.getSize(), file.getFullPathName())
                   : juce::ValueTree();

        if (tree.isValid() && HasRepeatedAttribute (tree))
            tree = {};

        if (! tree.isValid())
            juce::Logger::writeToLog ("InterfaceBuilder: ERROR: \"" + file.getFullPathName()
                                      + "\" opens empty: it is not a readable layout document");
    }

    // An unreadable file stops here with canvas and snapshot unchanged; on a first load both trees
    // are invalid and compare equal, so the document does not show as modified.
    if (! tree.isValid())
        return;

    // Leaves the old selection before SetPanel replaces the surface that owns it.
    if (watchedSelection != nullptr)
        watchedSelection->removeChangeListener (this);

    watchedSelection = nullptr;

    if (tree.getType() == Ids::Panel)
        canvas.SetPanel (tree);

    UpdateProperties();

    // Listens to the new surface's selection, which stays null when the root is not a Panel.
    if ((watchedSelection = GetSelection()) != nullptr)
        watchedSelection->addChangeListener (this);

    // A deep copy, so edits to tree do not reach the snapshot.
    savedTree = tree.createCopy();
}

juce::SelectedItemSet<juce::ValueTree>* DocumentComponent::GetSelection() const
{
    auto* panel = canvas.GetPanel();
    return panel != nullptr ? &panel->GetSelection() : nullptr;
}

juce::String DocumentComponent::ToDocumentText (const juce::ValueTree& tree)
{
    const auto xml = tree.createXml();

    if (xml == nullptr)
        return {};

    juce::MemoryOutputStream stream;
    xml->writeTo (stream, juce::XmlElement::TextFormat());
    return stream.toUTF8();
}

bool DocumentComponent::Write (bool reportToUser)
{
    // A document that could not be read has nothing to write, and its file stays as it was.
    if (! tree.isValid())
        return true;

    const auto text = ToDocumentText (tree);
    juce::String failure;

    {
        // The hidden temporary file sits next to the target; if the block is left without the
        // replace, its destructor removes it.
        juce::TemporaryFile temporary (file, juce::TemporaryFile::useHiddenFile);

        {
            // The stream lives in its own block so that it is closed before the temporary file is
            // moved over the target.
            juce::FileOutputStream out (temporary.getFile());

            if (out.openedOk())
            {
                out.writeText (text, false, false, nullptr);
                out.flush();
            }

            // The stream's own error text is preferred; the fixed texts cover a failure that left
            // no message.
            if (out.failedToOpen() || out.getStatus().failed())
                failure = out.getStatus().getErrorMessage();

            if (failure.isEmpty() && ! out.openedOk())
                failure = "the file could not be created";
        }

        if (failure.isEmpty() && ! temporary.overwriteTargetFileWithTemporary())
            failure = "the file could not be replaced";
    }

    if (failure.isNotEmpty())
    {
        const auto message = "Could not save " + file.getFullPathName() + ": " + failure;

        if (reportToUser)
            Prompts::Get().ShowMessage (juce::MessageBoxIconType::WarningIcon, "Save failed", message);
        else
            juce::Logger::writeToLog ("InterfaceBuilder: ERROR: auto-save: " + message);

        return false;
    }

    // The snapshot follows the file only after a full write, and the title's mark clears with it.
    savedTree = tree.createCopy();
    UpdateTitle();
    return true;
}

bool DocumentComponent::Save()
{
    return Write (true);
}

bool DocumentComponent::SaveAs()
{
    const auto chosen = Prompts::Get().ChooseFileToSave ("Please select the name and position of the panel",
                                                         CommonData::DesktopFolder(), "*.xml");

    if (chosen == juce::File())
        return false;

    const auto previous = file;
    file = chosen;

    if (! Save())
    {
        // A failed write puts the old file back, so later saves go on writing to it.
        file = previous;
        return false;
    }

    CommonData::getInstance()->AddRecentDocument (file);

    // The window moves to the new file too, so that opening it finds this window.
    if (auto* window = findParentComponentOfClass<DocumentWindow>())
        window->SetFile (file);

    UpdateTitle();
    return true;
}

bool DocumentComponent::IsModified() const
{
    // The same shared tree, or two invalid ones, is unmodified without a deep walk; one invalid
    // side alone counts as modified, otherwise properties and children are compared.
    if (tree == savedTree)
        return false;

    return ! tree.isValid() || ! savedTree.isValid() || ! tree.isEquivalentTo (savedTree);
}

void DocumentComponent::UpdateTitle()
{
    auto* window = findParentComponentOfClass<DocumentWindow>();

    if (window == nullptr)
        return;

    // A changed main.xml, for example, titles the window main*.
    window->setName (file.getFileNameWithoutExtension() + (IsModified() ? "*" : ""));

    if (auto* peer = window->getPeer())
        peer->setRepresentedFile (file);
}

void DocumentComponent::UpdateProperties()
{
    juce::Array<juce::ValueTree> trees;

    if (auto* selection = GetSelection())
        trees = selection->getItemArray();

    // With nothing selected the root tree is shown, so the panel's own properties stay editable.
    if (trees.isEmpty() && tree.isValid())
        trees.add (tree);

    propertiesPanel.SetSelection (trees);
}

void DocumentComponent::ShowPreferences()
{
    if (preferencesWindow != nullptr)
    {
        preferencesWindow->toFront (true);
        return;
    }

    // The window puts itself into the slot.
    new FloatingToolWindow ("Preferences", new PreferencesPanel (applicationInterface), preferencesWindow);
}

void DocumentComponent::SetAutoSave (bool enabled)
{
    // startTimer restarts the 10 second count, so turning auto-save on again delays the next
    // write.
    if (enabled)
        startTimer (autoSaveIntervalMs);
    else
        stopTimer();
}

//==============================================================================
void DocumentComponent::DeleteSelected()
{
    if (auto* panel = canvas.GetPanel())
        panel->DeleteSelected();
}

void DocumentComponent::CopySelected()
{
    if (auto* panel = canvas.GetPanel())
        panel->Copy();
}

void DocumentComponent::Paste()
{
    if (auto* panel = canvas.GetPanel())
        panel->Paste();
}

void DocumentComponent::MoveSelection (const juce::KeyPress& key)
{
    if (auto* panel = canvas.GetPanel())
        panel->MoveSelection (key);
}

void DocumentComponent::SelectSibling (bool next)
{
    if (auto* panel = canvas.GetPanel())
        panel->SelectSibling (next);
}

void DocumentComponent::SelectAll()
{
    if (auto* panel = canvas.GetPanel())
        panel->SelectAll();
}

void DocumentComponent::AddCustomProperty()
{
    propertiesPanel.AddCustomProperty();
}

//==============================================================================
void DocumentComponent::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
}

void DocumentComponent::resized()
{
    auto area = getLocalBounds();

    // The menu bar takes the top 24 pixels, or the whole height when the component is shorter.
    if (menuBar != nullptr)
        menuBar->setBounds (area.removeFromTop (juce::jmin (area.getHeight(), 24)));

    auto width = propertiesPanel.getWidth();

    // A width of 0 means the panel was never laid out, so it starts at a quarter, 300 of 1200;
    // later the width the resizer left is kept.
    if (width == 0)
        width = area.getWidth() / 4;

    // Clamped so that a narrow window never gets a properties panel wider than the space left.
    width = juce::jmin (width, area.getWidth());

    const auto propertiesArea = area.removeFromRight (width);
    propertiesPanel.setBounds (propertiesArea);

    if (propertiesResizer != nullptr)
        propertiesResizer->setBounds (propertiesArea.getX() - 4, propertiesArea.getY(), 4, propertiesArea.getHeight());

    canvas.setBounds (area);
}

void DocumentComponent::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // Each undo-manager change may alter IsModified, so the title is recomputed; a selection
    // change refreshes what the properties panel edits.
    if (source == &undoManager)
        UpdateTitle();
    else if (source == watchedSelection)
        UpdateProperties();
}

void DocumentComponent::timerCallback()
{
    // Each 10 second tick writes the document, whether or not it changed since the last save.
    AutoSave();
}
} // namespace Corvane::InterfaceBuilder
