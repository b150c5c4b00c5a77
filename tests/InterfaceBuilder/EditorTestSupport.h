#pragma once

// Support for the layout editor's tests: the editor's settings, home and temporary folders in
// a scratch folder of the test program's own (set before anything reads them), scripted answers
// for every question the editor asks (so no test ever enters a modal loop), the fixture panel,
// and PNG snapshots in the build folder.

#include "JuceTestSupport.h"
#include "ApplicationInterface.h"
#include "WidgetTreeComponent.h"
#include "Prompts.h"

#include <deque>
#include <optional>

namespace calyra::testing
{

/** The mouse buttons of the editor tests' gestures. */
inline constexpr int leftButton = juce::ModifierKeys::leftButtonModifier;
inline constexpr int rightButton = juce::ModifierKeys::rightButtonModifier;

/** The folder that stands in for the user's home, settings and temporary folders. */
juce::File EditorScratchRoot();

/** A fixture file of tests/fixtures/editor. */
juce::File EditorFixture (const juce::String& name);

/** Writes the component's picture to the build folder; returns the PNG file. */
juce::File SaveSnapshot (juce::Component& component, const juce::String& name);

/** A press on an inspector row, optionally dragged to a y of the list, then the release: as the
    framework hands a row's mouse events to the list. */
void InspectorGesture (Corvane::InterfaceBuilder::InspectorComponent& inspector, int row, int modifiers,
                       std::optional<int> dragToY = {});

/** Counts what the editor's windows ask of the Application, for windows tested alone. */
struct RecordingApplication : Corvane::InterfaceBuilder::ApplicationInterface
{
    void NewDocument() override {}
    void OpenDocument (juce::File file) override                              { opened.add (file); }
    void CloseDocument (Corvane::InterfaceBuilder::DocumentWindow*) override  { ++closeDocuments; }
    void ShowTestWindow (juce::ValueTree) override {}
    void CloseTestWindow() override                                           { ++closeTestWindows; }
    void ShowInspector (Corvane::InterfaceBuilder::DocumentWindow*) override {}
    void CloseInspector() override                                            { ++closeInspectors; }
    void ShowHexConverter() override {}
    void CloseHexConverter() override                                         { ++closeHexConverters; }
    void SetAutoSave (bool enabled) override                                  { autoSaves.add (enabled); }
    void RefreshInspector() override                                          { ++refreshes; }
    juce::MenuBarModel* GetMenuBarModel() override                            { return nullptr; }
    void LastDocumentClosed() override {}

    juce::Array<juce::File> opened;
    juce::Array<bool> autoSaves;
    int closeDocuments = 0, closeTestWindows = 0, closeInspectors = 0, closeHexConverters = 0, refreshes = 0;
};

/** Answers the editor's questions from queues a test fills; an empty queue means "cancel". */
class ScriptedPrompts : public Corvane::InterfaceBuilder::Prompts
{
public:
    ScriptedPrompts()    { Prompts::Set (this); }
    ~ScriptedPrompts() override   { Prompts::Set (nullptr); }

    std::deque<juce::File> files;          // choosers: file to open, file to save, folder
    std::deque<Answer> answers;            // the save question
    std::deque<juce::String> names;        // the custom-property name
    std::deque<int> menuResults;           // context menus

    juce::StringArray asked;               // titles of every chooser and question, in order
    juce::StringArray messages;            // "title: message" of every message shown
    juce::PopupMenu lastMenu;

    juce::File ChooseFileToOpen (const juce::String& title, const juce::File&, const juce::String&) override   { return NextFile (title); }
    juce::File ChooseFileToSave (const juce::String& title, const juce::File&, const juce::String&) override   { return NextFile (title); }
    juce::File ChooseFolder (const juce::String& title, const juce::File&) override                            { return NextFile (title); }

    Answer AskYesNoCancel (const juce::String& title, const juce::String& message) override
    {
        asked.add (title + ": " + message);
        return Pop (answers, Answer::cancel);
    }

    bool AskCustomPropertyName (juce::String& name) override
    {
        asked.add ("Add custom property");

        if (names.empty())
            return false;

        name = Pop (names, juce::String());
        return true;
    }

    int ShowMenu (const juce::PopupMenu& menu) override
    {
        lastMenu = menu;
        return Pop (menuResults, 0);
    }

    void ShowMessage (juce::MessageBoxIconType, const juce::String& title, const juce::String& message) override
    {
        messages.add (title + ": " + message);
    }

private:
    template <typename T>
    static T Pop (std::deque<T>& queue, T fallback)
    {
        if (queue.empty())
            return fallback;

        auto value = queue.front();
        queue.pop_front();
        return value;
    }

    juce::File NextFile (const juce::String& title)
    {
        asked.add (title);
        return Pop (files, juce::File());
    }
};

} // namespace calyra::testing
