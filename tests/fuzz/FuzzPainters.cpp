// The application's painters over arbitrary layout documents: with the application's layout
// factory installed, builds a panel from the bytes, then paints every widget into an image in
// every button state at scale 1 and 2, and once more after its painter node's properties are set
// again (as controllers and the layout editor change them). The painters that no layout names
// (bordered, pad, effect) paint the same nodes on a bare button. Any input must paint something
// or nothing, never fault. Headless: nothing is put on the desktop.

#include <Calyra_LayoutFactory.h>
#include <Calyra_PanelPainters.h>

#include <Interface/Builder.h>
#include <Interface/CustomFactory.h>
#include <LambdaButton.h>
#include <Wrappers/Base.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace
{
namespace Layout = Corvane::PlexaLayout;
namespace LookAndFeel = Corvane::Products::Calyra::LookAndFeel;

/** The painter fixtures (icons, a PNG) and fonts, without an image loader. */
struct FixtureResources : Layout::ResourceManager
{
    FixtureResources()   { resources->AddLocation (juce::File (CALYRA_PAINTER_FIXTURES)); }

    Corvane::Plexa::ImageLoader* GetImageLoader() override   { return nullptr; }
    Corvane::Plexa::Resources::Ptr GetResources() override   { return resources; }
    Corvane::Plexa::ImageCache* GetImageCache() override     { return &images; }
    Corvane::Plexa::FontCache* GetFontCache() override       { return &fonts; }

    Corvane::Plexa::Resources::Ptr resources { new Corvane::Plexa::Resources() };
    Corvane::Plexa::ImageCache images { resources };
    Corvane::Plexa::FontCache fonts { resources };
};

// The framework's message thread, set up once for the whole run and never shut down (the fuzzer
// leaves through exit(), where the framework's own shutdown would run twice); the logger keeps
// the skipped nodes' lines out of the fuzzer's output.
struct Environment
{
    struct Quiet : juce::Logger
    {
        void logMessage (const juce::String&) override {}
    };

    Environment()
    {
        juce::Logger::setCurrentLogger (&quiet);
        Layout::Interface::SetCustomFactory (std::make_unique<LookAndFeel::LayoutFactory>());
    }

    juce::ScopedJuceInitialiser_GUI gui;
    Quiet quiet;
    FixtureResources resources;
};

constexpr int maxSide = 256;

bool Paintable (const juce::Component& component)
{
    return component.getWidth() > 0 && component.getWidth() <= maxSide
        && component.getHeight() > 0 && component.getHeight() <= maxSide;
}

/** Paints the component into an image through a context scaled as given. */
void PaintAt (juce::Component& component, float scale)
{
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) component.getWidth() * scale),
                       juce::roundToInt ((float) component.getHeight() * scale), true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    component.paintEntireComponent (g, false);
}

/** Every state a painter reads: normal, over, down, toggled, disabled, disabled and toggled. */
void PaintInEveryState (juce::Component& component)
{
    auto* button = dynamic_cast<juce::Button*> (&component);

    if (button == nullptr)
    {
        PaintAt (component, 1.0f);
        PaintAt (component, 2.0f);
        return;
    }

    const struct { juce::Button::ButtonState state; bool toggled, enabled; } states[] = {
        { juce::Button::buttonNormal, false, true }, { juce::Button::buttonOver, false, true },
        { juce::Button::buttonDown, false, true },   { juce::Button::buttonNormal, true, true },
        { juce::Button::buttonNormal, false, false }, { juce::Button::buttonNormal, true, false },
    };

    for (const auto& s : states)
    {
        button->setEnabled (s.enabled);
        button->setToggleState (s.toggled, juce::dontSendNotification);
        button->setState (s.state);
        PaintAt (*button, 1.0f);
        PaintAt (*button, 2.0f);
    }
}

/** The painters no layout names, on a copy of the node, painting a bare button of the size. */
void PaintUnregistered (const juce::ValueTree& painterNode, juce::Rectangle<int> size, Layout::ResourceManager* resources)
{
    const auto paint = [&] (auto modifier)
    {
        Corvane::Plexa::LambdaButton button;
        button.setSize (size.getWidth(), size.getHeight());
        modifier.SetWidget (&button);
        PaintInEveryState (button);
        button.SetPaintFunction ({});
    };

    paint (LookAndFeel::LambdaButtonBorderedModifier (painterNode.createCopy(), resources));
    paint (LookAndFeel::LambdaButtonPadPainterModifier (painterNode.createCopy(), resources));
    paint (LookAndFeel::LambdaButtonEffectPainterModifier (painterNode.createCopy(), resources));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static auto* const environment = new Environment();
    auto* resources = &environment->resources;

    auto panel = Layout::Interface::Builder::ParseDocument (data, size, "fuzz.xml");

    if (! panel.isValid())
        return 0;

    juce::Component parent;

    {
        Layout::Interface::Builder builder (&parent, panel);
        builder.SetResources (resources->resources);
        builder.SetImageCache (&resources->images);
        builder.SetFontCache (&resources->fonts);
        builder.Build();

        for (auto* wrapper : builder.GetWrappers())
        {
            auto* component = wrapper->GetComponent();

            if (component == nullptr || ! Paintable (*component))
                continue;

            PaintInEveryState (*component);
            auto node = wrapper->GetTree();

            for (int i = 0; i < node.getNumChildren(); ++i)
            {
                auto painterNode = node.getChild (i);

                // Every property set again, as a controller would, then painted once more.
                for (int j = 0; j < painterNode.getNumProperties(); ++j)
                {
                    const auto name = painterNode.getPropertyName (j);
                    const auto value = painterNode[name];
                    painterNode.setProperty (name, juce::var(), nullptr);
                    painterNode.setProperty (name, value, nullptr);
                }

                PaintInEveryState (*component);

                if (dynamic_cast<juce::Button*> (component) != nullptr)
                    PaintUnregistered (painterNode, component->getLocalBounds(), resources);
            }
        }
    }

    if (parent.getNumChildComponents() != 0)
        __builtin_trap();

    return 0;
}
