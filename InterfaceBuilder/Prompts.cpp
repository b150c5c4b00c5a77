/*
 * Supplies the default prompts through the framework's modal file choosers, alert windows and
 * popup menu, and holds one process-wide pointer that Set can aim at other prompts. Get returns
 * the installed prompts while that pointer is set and otherwise a static framework instance made
 * on first use. The caller keeps ownership of whatever it installs and must keep it alive until it
 * is replaced or cleared with null.
 */
#include "Prompts.h"

namespace Corvane::InterfaceBuilder
{

namespace
{
/** The framework's own dialogs, each run in a modal loop on the message thread. */
class FrameworkPrompts final : public Prompts
{
public:
    juce::File ChooseFileToOpen (const juce::String& title, const juce::File& start, const juce::String& filter) override
    {
        juce::FileChooser chooser (title, start, filter);
        // An empty file, not the chooser's last result, stands for a cancelled browse.
        return chooser.browseForFileToOpen() ? chooser.getResult() : juce::File();
    }

    juce::File ChooseFileToSave (const juce::String& title, const juce::File& start, const juce::String& filter) override
    {
        juce::FileChooser chooser (title, start, filter);
        // true makes the chooser ask before overwriting an existing file.
        return chooser.browseForFileToSave (true) ? chooser.getResult() : juce::File();
    }

    juce::File ChooseFolder (const juce::String& title, const juce::File& start) override
    {
        juce::FileChooser chooser (title, start);
        return chooser.browseForDirectory() ? chooser.getResult() : juce::File();
    }

    Answer AskYesNoCancel (const juce::String& title, const juce::String& message) override
    {
        // 1 is the first button, 2 the second, 0 the last one or a closed box.
        switch (juce::AlertWindow::showYesNoCancelBox (juce::MessageBoxIconType::QuestionIcon, title, message,
                                                        "Yes", "No", "Cancel", nullptr, nullptr))
        {
            case 1:  return Answer::yes;
            case 2:  return Answer::no;
            default: return Answer::cancel;
        }
    }

    bool AskCustomPropertyName (juce::String& name) override
    {
        juce::AlertWindow window ("Add custom property", "Select property name", juce::MessageBoxIconType::NoIcon);
        window.addTextEditor ("Name", {}, {});
        window.addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey));
        window.addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

        // The Cancel button and the escape key both return 0, so only OK, result 1, goes on to
        // read the text; the text comes back untrimmed and may be empty.
        if (window.runModalLoop() == 0)
            return false;

        name = window.getTextEditorContents ("Name");
        return true;
    }

    int ShowMenu (const juce::PopupMenu& menu) override
    {
        // show is called on a copy, since the menu arrives as a const reference.
        auto copy = menu;
        return copy.show();
    }

    void ShowMessage (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message) override
    {
        juce::AlertWindow::showMessageBoxAsync (icon, title, message, "OK");
    }
};

Prompts* installed = nullptr;
} // namespace

Prompts& Prompts::Get()
{
    static FrameworkPrompts framework;
    return installed != nullptr ? *installed : framework;
}

void Prompts::Set (Prompts* prompts)
{
    installed = prompts;
}

} // namespace Corvane::InterfaceBuilder
