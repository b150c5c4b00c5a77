// Reads arbitrary bytes as an SVG picture through the guarded XML parser every picture passes,
// then draws what it gives into a small image. Any input must give a picture or none, never a
// fault or a hang.

#include "Interface/Builder.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstddef>
#include <cstdint>

namespace
{
// As in the layout fuzzer: one message thread for the run, and the refusals kept quiet.
struct Environment
{
    struct Quiet : juce::Logger
    {
        void logMessage (const juce::String&) override {}
    };

    Environment()   { juce::Logger::setCurrentLogger (&quiet); }

    juce::ScopedJuceInitialiser_GUI gui;
    Quiet quiet;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static auto* const environment = new Environment();
    (void) environment;

    auto picture = Corvane::PlexaLayout::Interface::Builder::ParseSvg (data, size, "fuzz.svg");

    if (picture == nullptr)
        return 0;

    picture->replaceColour (juce::Colours::black, juce::Colours::orange);
    juce::Image image (juce::Image::ARGB, 32, 32, true);
    juce::Graphics g (image);
    picture->drawWithin (g, { 0.0f, 0.0f, 32.0f, 32.0f }, juce::RectanglePlacement::centred, 1.0f);
    return 0;
}
