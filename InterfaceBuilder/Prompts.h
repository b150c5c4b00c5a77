#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Corvane::InterfaceBuilder
{

/**
    Every question the editor puts to the user: file and folder choosers, the save question, the
    custom-property name, context-menu choices and messages. The default asks through the
    framework's dialogs; tests install a scripted one so that no modal loop is ever entered.
    Message thread only.
*/
class Prompts
{
public:
    enum class Answer { yes, no, cancel };

    virtual ~Prompts() = default;

    /** An existing file to open, or an empty file when the user cancelled. */
    virtual juce::File ChooseFileToOpen (const juce::String& title, const juce::File& start, const juce::String& filter) = 0;

    /** A file to write (after the overwrite warning), or an empty file when the user cancelled. */
    virtual juce::File ChooseFileToSave (const juce::String& title, const juce::File& start, const juce::String& filter) = 0;

    /** An existing folder, or an empty file when the user cancelled. */
    virtual juce::File ChooseFolder (const juce::String& title, const juce::File& start) = 0;

    /** A question with the buttons "Yes", "No" and "Cancel"; closing the box is a cancel. */
    virtual Answer AskYesNoCancel (const juce::String& title, const juce::String& message) = 0;

    /** The text typed in the custom-property dialog; false when it was cancelled. */
    virtual bool AskCustomPropertyName (juce::String& name) = 0;

    /** Shows the menu and returns the chosen item's result (0 when dismissed). */
    virtual int ShowMenu (const juce::PopupMenu& menu) = 0;

    /** A message that does not wait for the user. */
    virtual void ShowMessage (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message) = 0;

    /** The prompts in use: the installed ones, or the framework's dialogs. */
    static Prompts& Get();

    /** Installs prompts (not owned; null restores the framework's dialogs). */
    static void Set (Prompts* prompts);
};

} // namespace Corvane::InterfaceBuilder
