// layout-editor: the layout editor on its own. The application's start-up never creates the
// editor, so it runs as a separate program from the same sources: it opens the files named on
// the command line, or one new document, and quits when the last document closes.

#include "Application.h"
#include "Calyra_LayoutFactory.h"

#include <ApplicationMain.h>

namespace
{
class LayoutEditorApplication : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override      { return "layout-editor"; }
    const juce::String getApplicationVersion() override   { return "1.0.0"; }
    bool moreThanOneInstanceAllowed() override            { return true; }

    void initialise (const juce::String&) override
    {
        // The application's layout factory: its widget library, painters and their editor rows.
        Corvane::PlexaLayout::Interface::SetCustomFactory (std::make_unique<Corvane::Products::Calyra::LookAndFeel::LayoutFactory>());
        editor = std::make_unique<Corvane::InterfaceBuilder::Application> (true);

        const auto arguments = getCommandLineParameterArray();

        for (const auto& argument : arguments)
            editor->OpenDocument (juce::File::getCurrentWorkingDirectory().getChildFile (argument));

        if (editor->GetDocuments().isEmpty())
            editor->NewDocument();
    }

    void shutdown() override   { editor = nullptr; }

    void systemRequestedQuit() override   { quit(); }

private:
    std::unique_ptr<Corvane::InterfaceBuilder::Application> editor;
};
} // namespace

PLEXA_START_APPLICATION (LayoutEditorApplication)
