#pragma once

#include "DocumentWindow.h"
#include "HexConverterWindow.h"
#include "WidgetTreeWindow.h"
#include "MenuBarModel.h"
#include "TestWindow.h"

namespace Corvane::InterfaceBuilder
{

/**
    The layout editor as a whole: the open documents, the tool windows, the menus and the one
    command target of the editor's command manager. A plain object: whatever hosts the editor
    creates it on the message thread and keeps it. Message thread only.
*/
class Application : public juce::ApplicationCommandTarget,
                    public ApplicationInterface
{
public:
    static constexpr int cascadeStepX = 40;
    static constexpr int cascadeStepY = 30;

    explicit Application (bool quitWhenLastDocumentCloses = false);
    ~Application() override;

    // juce::ApplicationCommandTarget
    juce::ApplicationCommandTarget* getNextCommandTarget() override   { return nullptr; }
    void getAllCommands (juce::Array<juce::CommandID>& commands) override;
    void getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& info) override;
    bool perform (const InvocationInfo& info) override;

    // ApplicationInterface
    void NewDocument() override;
    void OpenDocument (juce::File file) override;
    void CloseDocument (DocumentWindow* window) override;
    void ShowTestWindow (juce::ValueTree panel) override;
    void CloseTestWindow() override;
    void ShowInspector (DocumentWindow* window) override;
    void CloseInspector() override;
    void ShowHexConverter() override;
    void CloseHexConverter() override;
    void SetAutoSave (bool enabled) override;
    void RefreshInspector() override;
    juce::MenuBarModel* GetMenuBarModel() override   { return &menuBarModel; }
    void LastDocumentClosed() override;

    /** The document window nearest the front, else the last opened one, else null. */
    DocumentWindow* GetCurrentDocument() const;

    const juce::OwnedArray<DocumentWindow>& GetDocuments() const noexcept   { return documents; }
    TestWindow* GetTestWindow() const noexcept                  { return testWindow.get(); }
    InspectorWindow* GetInspectorWindow() const noexcept        { return inspectorWindow.get(); }
    HexConverterWindow* GetHexConverterWindow() const noexcept  { return hexConverterWindow.get(); }
    juce::ApplicationCommandManager& GetCommandManager() noexcept   { return menuBarModel.GetCommandManager(); }
    bool IsAutoSaveEnabled() const noexcept                     { return autoSaveEnabled; }

    /** The bounds a new window takes so that it does not hide the others (40 × 30 steps towards
        the middle of its monitor, checked from the newest window to the oldest). */
    static juce::Rectangle<int> Cascade (juce::Rectangle<int> bounds, const juce::Array<juce::Rectangle<int>>& newestFirst,
                                         juce::Rectangle<int> monitorArea);

private:
    DocumentWindow* AddDocument (const juce::File& file);
    void AttachKeys (juce::Component& window);
    void DetachKeys (juce::Component& window);
    template <typename WindowType>
    void CloseToolWindow (std::unique_ptr<WindowType>& slot);

    juce::OwnedArray<DocumentWindow> documents;
    std::unique_ptr<TestWindow> testWindow;
    std::unique_ptr<InspectorWindow> inspectorWindow;
    std::unique_ptr<HexConverterWindow> hexConverterWindow;
    ApplicationInterface* applicationInterface;
    bool autoSaveEnabled = false;
    MenuBarModel menuBarModel;
    bool quitWhenLastDocumentCloses;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Application)
};

} // namespace Corvane::InterfaceBuilder
