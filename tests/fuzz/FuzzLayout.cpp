// Builds a panel from arbitrary bytes read as a layout document, then pokes it the way the
// application and the layout editor do: looks its widgets up, changes attributes on the live
// nodes, asks for the editor's rows, and deletes everything. Any input must give a partial panel
// or none, never a fault. Headless: nothing is put on the desktop.

#include "FuzzScratchFolder.h"
#include "Identifiers.h"
#include "ToolkitResources.h"
#include "Interface/Builder.h"
#include "Interface/PropertyComponentFactory.h"
#include "Wrappers/Base.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace
{
// The framework's message thread, set up once for the whole run and never shut down (the
// fuzzer leaves through exit(), where the framework's own shutdown would run twice); the logger
// keeps the skipped nodes' lines out of the fuzzer's output; the toolkit's resources live in a
// folder removed at exit.
struct Environment
{
    struct Quiet : juce::Logger
    {
        void logMessage (const juce::String&) override {}
    };

    Environment()
    {
        juce::Logger::setCurrentLogger (&quiet);
        // Images and pictures for the toolkit controls' attributes to find.
        calyra::testing::WriteToolkitResources (folder);
        resources->AddLocation (folder);
    }

    juce::ScopedJuceInitialiser_GUI gui;
    Quiet quiet;
    juce::File folder { calyra::fuzzing::MakeScratchFolder ("calyra-fuzz-layout") };
    Corvane::Plexa::Resources::Ptr resources { new Corvane::Plexa::Resources() };
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static auto* const environment = new Environment();
    namespace Interface = Corvane::PlexaLayout::Interface;

    auto panel = Interface::Builder::ParseDocument (data, size, "fuzz.xml");

    if (! panel.isValid())
        return 0;

    auto resources = environment->resources;
    Corvane::Plexa::ImageCache images (resources);
    Corvane::Plexa::FontCache fonts (resources);

    juce::Component parent;

    {
        Interface::Builder builder (&parent, panel);
        builder.SetResources (resources);
        builder.SetImageCache (&images);
        builder.SetFontCache (&fonts);
        builder.Build();

        for (auto* wrapper : builder.GetWrappers())
        {
            auto node = wrapper->GetTree();
            const auto id = node[Corvane::PlexaLayout::Identifiers::Id].toString();

            if (builder.FindComponent (id) == nullptr)
                __builtin_trap();

            // Every attribute again, as a controller or the editor would set it, and its editor row.
            for (int i = 0; i < node.getNumProperties(); ++i)
            {
                const auto name = node.getPropertyName (i);
                const auto value = node[name];
                node.setProperty (name, juce::var(), nullptr);
                node.setProperty (name, value, nullptr);
                std::unique_ptr<Corvane::PlexaLayout::PropertyComponents::Base> row (
                    Interface::CreateWidgetPropertyComponent (node, name));
            }

            for (int i = 0; i < node.getNumChildren(); ++i)
            {
                auto child = node.getChild (i);

                for (int j = 0; j < child.getNumProperties(); ++j)
                    std::unique_ptr<Corvane::PlexaLayout::PropertyComponents::Base> row (
                        Interface::CreateModifierPropertyComponent (child, child.getPropertyName (j)));
            }

            if (auto* component = wrapper->GetComponent(); component != nullptr && component->getWidth() > 0
                                                           && component->getWidth() <= 512
                                                           && component->getHeight() > 0
                                                           && component->getHeight() <= 512)
                component->createComponentSnapshot (component->getLocalBounds());
        }
    }

    if (parent.getNumChildComponents() != 0)
        __builtin_trap();

    return 0;
}
