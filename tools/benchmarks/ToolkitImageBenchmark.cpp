// The toolkit's image effects: the box blur's cost per pass must not grow with the radius, and
// the resampler's cost of scaling an interface-sized image by the usual factors.

#include "BlurEffect.h"
#include "ResizeImage.h"

#include <benchmark/benchmark.h>

namespace
{
juce::Image MakeImage (int width, int height)
{
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.setGradientFill (juce::ColourGradient (juce::Colours::orange, 0.0f, 0.0f,
                                             juce::Colours::transparentBlack, (float) width, (float) height, false));
    g.fillEllipse (image.getBounds().toFloat().reduced (10.0f));
    return image;
}

void BlurByRadius (benchmark::State& state)
{
    auto image = MakeImage (512, 512);
    Corvane::Plexa::BlurEffect blur (3, (int) state.range (0), 0.7f);

    for (auto _ : state)
    {
        blur.BlurImage (image);
        benchmark::ClobberMemory();
    }

    state.SetItemsProcessed (state.iterations() * 512 * 512);
}
BENCHMARK (BlurByRadius)->Arg (1)->Arg (4)->Arg (16)->Arg (64);

void ResizeByFactor (benchmark::State& state)
{
    const auto source = MakeImage (1140, 700);
    const auto factor = (double) state.range (0) / 100.0;
    const auto width = juce::roundToInt (1140 * factor), height = juce::roundToInt (700 * factor);

    for (auto _ : state)
        benchmark::DoNotOptimize (Corvane::Plexa::ResizeImage (source, width, height));

    state.SetItemsProcessed (state.iterations() * width * height);
}
BENCHMARK (ResizeByFactor)->Arg (50)->Arg (100)->Arg (150)->Unit (benchmark::kMillisecond);
} // namespace

int main (int argc, char** argv)
{
    // Software images need no message loop, but the framework's leak checks expect its set-up.
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
