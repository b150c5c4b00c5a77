// Opens arbitrary bytes as a layout-editor document, shows its panel surface and the property
// rows of every widget, saves it, and reads the saved file back: any input must open (perhaps
// empty) without a fault, and a document that opened must save to an equivalent tree. A document
// that did not open must leave its file as it was. Headless: nothing is put on the desktop.

#include "DocumentComponent.h"
#include "FuzzScratchFolder.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstddef>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <memory>

namespace
{
// The framework's message thread, set up once and never shut down (the fuzzer leaves through
// exit()); the logger keeps the refused documents' lines out of the fuzzer's output; the editor's
// settings and the documents live in a folder of this run's own.
struct Environment
{
    struct Quiet : juce::Logger
    {
        void logMessage (const juce::String&) override {}
    };

    Environment()
        : folder (calyra::fuzzing::MakeScratchFolder ("calyra-fuzz-editor"))
    {
        setenv ("XDG_CONFIG_HOME", folder.getFullPathName().toRawUTF8(), 1);
        juce::Logger::setCurrentLogger (&quiet);
    }

    juce::ScopedJuceInitialiser_GUI gui;
    Quiet quiet;
    juce::File folder;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static auto* const environment = new Environment();
    namespace Editor = Corvane::InterfaceBuilder;

    const auto file = environment->folder.getChildFile ("document.xml");

    if (! file.replaceWithData (data, size) && size > 0)
        __builtin_trap();

    {
        Editor::DocumentComponent document (file, nullptr);
        const auto tree = document.GetTree();

        if (auto* panel = document.GetCanvas().GetPanel())
        {
            for (auto* wrapper : panel->GetWrappers())
            {
                panel->GetSelection().selectOnly (wrapper->GetTree());
                document.UpdateProperties();
            }

            panel->SelectAll();
            document.UpdateProperties();
            panel->MoveSelection (juce::KeyPress (juce::KeyPress::rightKey));
            document.GetUndoManager().undo();
        }

        if (! document.Save())
            __builtin_trap();

        juce::MemoryBlock saved;

        if (! file.loadFileAsData (saved))
            __builtin_trap();

        if (! tree.isValid())
        {
            // A document that did not open is never written.
            if (saved.getSize() != size || (size > 0 && std::memcmp (saved.getData(), data, size) != 0))
                __builtin_trap();
        }
        else
        {
            const auto reread = Corvane::PlexaLayout::Interface::Builder::ParseDocument (saved.getData(), saved.getSize(), "saved");

            if (! reread.isEquivalentTo (tree))
                __builtin_trap();
        }
    }

    return 0;
}
