#pragma once

#include "ApplicationInterface.h"
#include "CanvasComponent.h"
#include "PropertiesComponent.h"

namespace Corvane::InterfaceBuilder
{

/**
    One layout document: its file, its layout tree with the snapshot taken when it was last
    loaded or saved, its undo manager, the menu bar, the canvas with the panel surface and the
    properties panel. Saving writes a temporary sibling and replaces the file only after a good
    write, so a failed save loses nothing and leaves the document modified. Message thread only.
*/
class DocumentComponent : public juce::Component,
                          public juce::ChangeListener,
                          public juce::Timer,
                          public juce::ComponentMovementWatcher
{
public:
    static constexpr int autoSaveIntervalMs = 10000;

    DocumentComponent (const juce::File& file, ApplicationInterface* applicationInterface);
    ~DocumentComponent() override;

    /** Reads the file (untrusted) or makes the new panel; a file that is not a layout document
        leaves the tree invalid, so it is never overwritten. */
    void LoadDocument();

    /** Writes the document; false (with an alert, or a log line for the auto-save) when the
        file could not be written, the document then stays modified. */
    bool Save();

    /** The auto-save's write: a failure is logged, not shown. */
    bool AutoSave()   { return Write (false); }

    /** Asks for a new file and saves there; false when cancelled or when the save failed. */
    bool SaveAs();

    bool IsModified() const;
    void UpdateTitle();
    void UpdateProperties();
    void ShowPreferences();

    /** The auto-save timer (10 s) runs while the Application's auto-save is on. */
    void SetAutoSave (bool enabled);

    // The editor's commands on this document. Without a panel surface they do nothing.
    void DeleteSelected();
    void CopySelected();
    void Paste();
    void MoveSelection (const juce::KeyPress& key);
    void SelectSibling (bool next);
    void SelectAll();
    void AddCustomProperty();

    juce::ValueTree GetTree() const                       { return tree; }
    juce::UndoManager& GetUndoManager() noexcept          { return undoManager; }
    const juce::File& GetFile() const noexcept            { return file; }
    CanvasComponent& GetCanvas() noexcept                 { return canvas; }
    PropertiesComponent& GetPropertiesPanel() noexcept    { return propertiesPanel; }
    juce::Component* GetPreferencesWindow() const noexcept   { return preferencesWindow.get(); }
    juce::ResizableEdgeComponent& GetPropertiesResizer() noexcept   { return *propertiesResizer; }

    /** The panel surface's selection, or null without a surface. */
    juce::SelectedItemSet<juce::ValueTree>* GetSelection() const;

    /** The text of the saved file for the tree (the framework's default XML format). */
    static juce::String ToDocumentText (const juce::ValueTree& tree);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void timerCallback() override;

    void componentMovedOrResized (bool, bool) override {}
    void componentPeerChanged() override {}
    void componentVisibilityChanged() override   { UpdateTitle(); }

private:
    struct PropertiesWatcher : juce::ComponentListener
    {
        explicit PropertiesWatcher (DocumentComponent& ownerToTell) : owner (ownerToTell) {}
        void componentMovedOrResized (juce::Component&, bool, bool) override   { owner.resized(); }
        DocumentComponent& owner;
    };

    bool Write (bool reportToUser);

    ApplicationInterface* applicationInterface;
    juce::UndoManager undoManager;   // outlives the canvas and the panel, which listen to it
    std::unique_ptr<juce::ResizableEdgeComponent> propertiesResizer;
    juce::ComponentBoundsConstrainer propertiesConstrainer;
    CanvasComponent canvas;
    PropertiesComponent propertiesPanel;
    PropertiesWatcher propertiesWatcher { *this };
    std::unique_ptr<juce::Component> preferencesWindow;
    juce::File file;
    juce::ValueTree tree;
    juce::ValueTree savedTree;
    std::unique_ptr<juce::MenuBarComponent> menuBar;
    juce::SelectedItemSet<juce::ValueTree>* watchedSelection = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DocumentComponent)
};

} // namespace Corvane::InterfaceBuilder
