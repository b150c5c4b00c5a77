// The toolkit's meters and displays painted as a panel repaints them: each at its size in the
// meter fixture document, its value changing every frame as at 60 frames per second, painted
// into a software image. Reports the median and 95th percentile of one paint per widget, then
// the CPU share of a 60 fps timer repainting the whole panel in a window (run it on Xvfb).
//
//   meter_paint_benchmark [--frames N] [--seconds S] [--no-window] [--only TEXT]
//   (defaults: 600 frames a widget, 10 s in the window; --only paints the widgets whose name
//   contains the text, for profiling one of them)

#include "AnalogMeter.h"
#include "DelayGraph.h"
#include "ImageCache.h"
#include "LambdaMeter.h"
#include "LedMeterPeak.h"
#include "MeterImages.h"
#include "MeterPeak.h"
#include "RotatableKnob.h"
#include "SlicerButton.h"
#include "SlicerSlider.h"
#include "TunerDisplays.h"
#include "WaveDisplayer.h"
#include "WholeNumbers.h"
#include "WindowManagerAtoms.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

using namespace Corvane::Plexa;

namespace
{
// Drives both the time base of Swing and the rate of the window timer.
constexpr double framesPerSecond = 60.0;

/** A value swinging between 0.05 and 0.95, a different speed for each widget. */
float Swing (int frame, float speed)
{
    // Frame over 60 gives seconds, and speed is in cycles per second. For example, speed 0.5 at
    // frame 30 gives 30/60 × 0.5 = a quarter cycle, sin = 1, value 0.95.
    return 0.5f + 0.45f * std::sin (static_cast<float> (frame) / static_cast<float> (framesPerSecond) * speed * juce::MathConstants<float>::twoPi);
}

// Searches only the direct children of the panel element and takes the first matching Id. An id
// not found falls back to 100×100 at the origin, so the widget still gets a size it can be painted
// at.
juce::Rectangle<int> BoundsOf (const juce::XmlElement& panel, const juce::String& id)
{
    for (auto* node : panel.getChildIterator())
        if (node->getStringAttribute ("Id") == id)
            return { ReadInt (node->getStringAttribute ("X")), ReadInt (node->getStringAttribute ("Y")),
                     ReadInt (node->getStringAttribute ("Width")), ReadInt (node->getStringAttribute ("Height")) };

    return { 0, 0, 100, 100 };
}

/** One widget of the panel: how it is fed each frame, and the part a repaint covers. */
struct Case
{
    juce::String name;
    juce::Component* widget;
    std::function<void (int frame)> feed;
    // In the widget's own coordinates; MeasurePaints applies it through reduceClipRegion.
    juce::Rectangle<int> clip;   // empty: the whole widget
};

/** The fixture's widgets, set up as the layout document sets them up. */
class MeterPanel : public juce::Component
{
public:
    // The panel takes its size from the document root. The place lambda sets each widget's bounds
    // from the document and adds it as visible. Each widget is then configured and gets a Case
    // whose feed captures this, so the cases are valid only while the panel lives.
    MeterPanel (const juce::XmlElement& document, ImageCache& cache)
    {
        setSize (ReadInt (document.getStringAttribute ("Width")), ReadInt (document.getStringAttribute ("Height")));
        const auto place = [&] (juce::Component& c, const char* id) { c.setBounds (BoundsOf (document, id)); addAndMakeVisible (c); };

        // A straight 0–1 mapping through two points, shared by the needle, the peak and the lambda
        // meter.
        NonlinearRange unit (0.0, 1.0);
        unit.AddPoint (0.0, 0.0);
        unit.AddPoint (1.0, 1.0);

        place (needle, "Needle");
        needle.SetRange (unit);
        needle.SetHingePoint ({ 100, 110 });
        needle.SetMinPoint ({ 20, 110 });
        needle.SetMaxPoint ({ 180, 110 });
        needle.SetIndicatorThickness (2.0f);
        needle.setColour (AnalogMeter::indicatorColourId, juce::Colour (0xffe03020));
        needle.SetShadowOn (true);
        needle.SetShadow (juce::Colour (0x60000000), { 3.0f, 2.0f }, 4.0f);
        needle.SetMotionBlurParameters (12.0f, 0.15f);
        needle.SetRefreshRate (25.0f);
        needle.SetOverlayImage (cache.GetImage ("meters/overlay.png"));
        needle.SetOverlayImageBounds ({ 0, 0, 200, 120 });
        cases.push_back ({ "analog (blur, shadow, overlay)", &needle, [this] (int f) { needle.SetValue (Swing (f, 0.9f)); }, {} });

        // The look-and-feel member must outlive its use; the destructor detaches it.
        peak.setLookAndFeel (&peakLook);
        place (peak, "Peak");
        peak.SetRange (unit);
        peak.SetTextStyle (MeterPeak::TextLeft);
        peak.SetLabels ({ "0", "-6", "-12", "-24", "-48" }, { 1.0f, 0.8f, 0.6f, 0.4f, 0.1f });
        peak.SetTicks ({ 1.0f, 0.8f, 0.6f, 0.4f, 0.2f, 0.1f });
        // One feed serves two cases, so the same widget is measured both whole and clipped to its
        // bar.
        const auto peakFeed = [this] (int f)
        {
            peak.SetBarLevel (Swing (f, 0.5f) * 0.8f);
            peak.SetMarkerLevel (Swing (f, 0.2f));
            peak.SetValue (Swing (f, 1.3f));
        };
        cases.push_back ({ "peak, labels and ticks (whole)", &peak, peakFeed, {} });
        // The bar area is read once, after place has set the bounds. The clip therefore matches
        // only the bounds taken from the document.
        cases.push_back ({ "peak, bar only", &peak, peakFeed, peak.GetBarArea() });

        // Sets the LED count of each colour and its on/off images. Every colour's off state uses
        // the same image.
        const auto leds = [&] (LedMeterPeak& meter, int green, int yellow, int orange, int red)
        {
            meter.SetNumGreenLeds (green);
            meter.SetNumYellowLeds (yellow);
            meter.SetNumOrangeLeds (orange);
            meter.SetNumRedLeds (red);
            meter.SetOffGreenImage (cache.GetImage ("meters/led_off.png"));
            meter.SetOnGreenImage (cache.GetImage ("meters/led_green.png"));
            meter.SetOffYellowImage (cache.GetImage ("meters/led_off.png"));
            meter.SetOnYellowImage (cache.GetImage ("meters/led_yellow.png"));
            meter.SetOffOrangeImage (cache.GetImage ("meters/led_off.png"));
            meter.SetOnOrangeImage (cache.GetImage ("meters/led_orange.png"));
            meter.SetOffRedImage (cache.GetImage ("meters/led_off.png"));
            meter.SetOnRedImage (cache.GetImage ("meters/led_red.png"));
        };

        place (ledBar, "LedBar");
        leds (ledBar, 12, 4, 2, 2);
        // 12 + 4 + 2 + 2 = 20 LEDs, placed from y 195 for i = 0 down to y 5 for i = 19, 10 pixels
        // apart.
        for (int i = 0; i < 20; ++i)
            ledBar.SetLedPosition (i, 195 - 10 * i);
        ledBar.SetLedWidth (8);
        ledBar.SetLedHeight (8);
        cases.push_back ({ "LED bar (20)", &ledBar, [this] (int f) { ledBar.SetLevel (Swing (f, 1.1f)); }, {} });

        place (ledRadial, "LedRadial");
        ledRadial.SetRadial (true);
        // From 130 to 410 degrees, a 280-degree arc. It carries 10 + 3 + 2 + 1 = 16 LEDs.
        ledRadial.SetStartAngle (130);
        ledRadial.SetEndAngle (410);
        leds (ledRadial, 10, 3, 2, 1);
        ledRadial.SetLedWidth (10);
        ledRadial.SetLedHeight (10);
        ledRadial.SetOnlyFullLeds (false);
        cases.push_back ({ "LED radial (16, partial)", &ledRadial, [this] (int f) { ledRadial.SetLevel (Swing (f, 0.7f)); }, {} });

        place (painted, "Painted");
        painted.SetRange (unit);
        // Fills a gradient bar whose height is the value's proportion. For example, with h = 200
        // and p = 0.25 the bar starts at y 150 and is 50 high.
        painted.SetPaintFunction ([this] (LambdaMeter* m, juce::Graphics& g)
        {
            g.fillAll (juce::Colour (0xff202020));
            const auto p = m->ValueToProportion (paintedValue);
            const auto h = static_cast<float> (m->getHeight());
            g.setGradientFill (juce::ColourGradient (juce::Colours::red, 0.0f, 0.0f, juce::Colours::green, 0.0f, h, false));
            g.fillRect (juce::Rectangle<float> (2.0f, h * (1.0f - p), static_cast<float> (m->getWidth()) - 4.0f, h * p));
        });
        // The value lives in the panel and the paint function reads it, so the feed stores it and
        // asks for a repaint.
        cases.push_back ({ "lambda meter", &painted, [this] (int f) { paintedValue = Swing (f, 1.7f); painted.repaint(); }, {} });

        place (wave, "Wave");
        wave.SetWaveColour (juce::Colour (0xff40c0ff));
        cases.push_back ({ "wave", &wave, [this] (int f) { wave.SetAmplitude (Swing (f, 0.3f)); wave.SetFrequency (1.0f + Swing (f, 0.1f) * 3.0f); }, {} });

        place (delay, "Delay");
        delay.SetBackgroundColour (juce::Colours::black);
        delay.SetBandColour (juce::Colour (0xffdb2f20));
        delay.SetBandSelectedColour (juce::Colours::red);
        delay.SetBandDivisorColour (juce::Colour (0xffff9f0a));
        cases.push_back ({ "delay", &delay, [this] (int f) { delay.SetBand (0, 10.0f * Swing (f, 0.4f), 1000.0f + 800.0f * Swing (f, 0.2f)); }, {} });

        place (steps, "Steps");
        steps.SetButtonColourOn (juce::Colour (0xffe0e0e0));
        steps.SetButtonColourOff (juce::Colour (0xff303030));
        steps.SetRectangleColour (juce::Colour (0xffff8000));
        // Moves one step every 8 frames through steps 0–7; frame 20 gives step 2.
        cases.push_back ({ "slicer steps", &steps, [this] (int f) { steps.SetRectangleStep ((f / 8) % 8); }, {} });

        place (bands, "Bands");
        bands.SetSliderColor (juce::Colour (0xff40c0ff));
        bands.SetSliderBackgroundColor (juce::Colour (0xff202020));
        bands.SetRectangleColor (juce::Colour (0xffff8000));
        // Each frame sets one band, f % 8, and repaints.
        cases.push_back ({ "slicer bands", &bands, [this] (int f) { bands.SetValue (f % 8, Swing (f, 0.6f)); bands.repaint(); }, {} });

        place (seismograph, "Seismograph");
        cases.push_back ({ "tuner seismograph (fed)", &seismograph, [this] (int f)
        {
            // The history is a sliding window: the oldest entry goes and a new one is appended, so
            // the length stays historySize. Values span −0.72 to 0.72, except frames 40–49 of
            // every 50, which push −1, the same as the initial fill.
            history.erase (history.begin());
            history.push_back (f % 50 < 40 ? Swing (f, 2.3f) * 1.6f - 0.8f : -1.0f);
            seismograph.SetHistory (history);
            // The highlight flips every 30 frames.
            seismograph.SetHighlight ((f / 30) % 2 == 0);
            seismograph.repaint();
        }, {} });

        place (oscilloscope, "Oscilloscope");
        oscilloscope.SetWaveColor (juce::Colour (0xff40ff80));
        cases.push_back ({ "tuner oscilloscope (fed)", &oscilloscope, [this] (int f)
        {
            // One sample per pixel of width, rebuilt every frame. The phase moves 0.3 radians per
            // frame, so every trace differs from the last.
            std::vector<float> samples (static_cast<size_t> (oscilloscope.getWidth()));
            for (size_t i = 0; i < samples.size(); ++i)
                samples[i] = 0.8f * std::sin (static_cast<float> (i) * 0.08f + static_cast<float> (f) * 0.3f);
            oscilloscope.SetSamples (std::move (samples));
            oscilloscope.SetIntensity (1.0f);
            oscilloscope.repaint();
        }, {} });

        place (knob, "Knob");
        // The last frame index is set before the frames are loaded, with two-digit names read
        // through the shared cache.
        knob.SetLastFrame (15);
        knob.LoadFrames ("meters/knob", "knob", "%02d", "png", nullptr, &cache);
        cases.push_back ({ "rotatable knob", &knob, [this] (int f) { knob.SetVerticalValue (Swing (f, 0.5f), false); knob.SetHorizontalValue (Swing (f, 0.3f)); }, {} });
    }

    // A destructor body runs before any member is destroyed, so the peak meter no longer refers to
    // peakLook when its members go.
    ~MeterPanel() override   { peak.setLookAndFeel (nullptr); }

    void paint (juce::Graphics& g) override   { g.fillAll (juce::Colour (0xff16181c)); }

    void Feed (int frame)
    {
        for (auto& c : cases)
            c.feed (frame);
    }

    // Public so MeasurePaints can walk the cases.
    std::vector<Case> cases;

private:
    AnalogMeter needle;
    DefaultMeterPeakLookAndFeel peakLook;
    MeterPeak peak;
    LedMeterPeak ledBar, ledRadial;
    LambdaMeter painted { {} };
    float paintedValue = 0.0f;
    WaveDisplayer wave;
    DelayGraph delay;
    SlicerButton steps;
    SlicerSlider bands;
    TunerSeismograph seismograph;
    // Starts full of −1 entries, so the feed's erase of the first element always has one to
    // remove.
    std::vector<float> history = std::vector<float> (TunerSeismograph::historySize, -1.0f);
    TunerOscilloscope oscilloscope;
    RotatableKnob knob;
};

// Takes the vector by value, so sorting leaves the caller's copy unordered. The index is share ×
// (n − 1) rounded to nearest and clamped. With n = 600, the median is index 300 and p95 is 0.95 ×
// 599 + 0.5 = 569.55, giving index 569.
double Percentile (std::vector<double> values, double share)
{
    std::sort (values.begin(), values.end());
    const auto index = static_cast<size_t> (std::min<double> (static_cast<double> (values.size() - 1), share * static_cast<double> (values.size() - 1) + 0.5));
    return values[index];
}

// User plus system time of the whole process, all threads included. Seconds and microseconds are
// summed separately, then combined.
double CpuSeconds()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return static_cast<double> (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
         + static_cast<double> (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

/** Paints every widget alone, frame after frame; prints a row per widget. */
void MeasurePaints (MeterPanel& panel, int frames, const juce::String& only)
{
    std::printf ("%-34s %8s %8s %8s\n", "widget (size)", "median", "p95", "max");

    for (auto& c : panel.cases)
    {
        if (! c.name.contains (only))
            continue;

        auto* w = c.widget;
        // At least one pixel each way, so a widget of zero size still gets an image. It is cleared
        // only when created, so each frame paints over the last.
        juce::Image image (juce::Image::ARGB, std::max (1, w->getWidth()), std::max (1, w->getHeight()), true, juce::SoftwareImageType());
        std::vector<double> micros;
        micros.reserve (static_cast<size_t> (frames));

        for (int f = 0; f < frames; ++f)
        {
            // Fed before the clock starts: only the paint is timed, and the repaint calls inside
            // feeds only mark areas dirty.
            c.feed (f);
            const auto start = juce::Time::getHighResolutionTicks();
            {
                // Scoped so the Graphics is gone before the clock is read again, which keeps its
                // teardown inside the timed span.
                juce::Graphics g (image);

                if (! c.clip.isEmpty())
                    g.reduceClipRegion (c.clip);

                w->paintEntireComponent (g, false);
            }
            // High-resolution ticks turned into microseconds.
            micros.push_back (juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - start) * 1e6);
        }

        const auto label = c.name + " " + juce::String (w->getWidth()) + "x" + juce::String (w->getHeight());
        std::printf ("%-34s %6.1f us %6.1f us %6.1f us\n", label.toRawUTF8(), Percentile (micros, 0.5), Percentile (micros, 0.95),
                     *std::max_element (micros.begin(), micros.end()));
    }
}

/** Repaints the panel in a window at 60 fps for the time; prints the process's CPU share. */
void MeasureWindow (MeterPanel& panel, double seconds)
{
    // Runs on the message thread. Each tick feeds the next frame to every widget and repaints the
    // whole panel.
    struct Ticker : juce::Timer
    {
        explicit Ticker (MeterPanel& p) : panel (p) {}
        void timerCallback() override   { panel.Feed (frame++); panel.repaint(); }
        MeterPanel& panel;
        int frame = 0;
    } ticker (panel);

    panel.addToDesktop (0);
    panel.setVisible (true);
    // Gives the window 200 ms to appear and paint before the measurement starts.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);

    const auto wallStart = juce::Time::getMillisecondCounterHiRes();
    const auto cpuStart = CpuSeconds();
    // Started after the CPU reading, so the window's first paints stay out of the figure.
    ticker.startTimerHz (static_cast<int> (framesPerSecond));
    juce::MessageManager::getInstance()->runDispatchLoopUntil (static_cast<int> (seconds * 1000.0));
    ticker.stopTimer();
    // The share is divided by the wall time that actually passed, not by the time asked for.
    const auto wall = (juce::Time::getMillisecondCounterHiRes() - wallStart) / 1000.0;
    const auto cpu = CpuSeconds() - cpuStart;
    panel.removeFromDesktop();

    std::printf ("\npanel %dx%d repainted at 60 fps for %.1f s in a window: %d frames fed, CPU %.3f s = %.1f %% of one core\n",
                 panel.getWidth(), panel.getHeight(), wall, ticker.frame, cpu, 100.0 * cpu / wall);
}
} // namespace

int main (int argc, char** argv)
{
    // The window part runs on Xvfb, which lacks the atoms a window manager would make.
    const Corvane::Plexa::WindowManagerAtoms windowManagerAtoms;
    // Declared after the atoms, so it is destroyed before them.
    juce::ScopedJuceInitialiser_GUI juce;
    int frames = 600;
    double seconds = 10.0;
    bool window = true;
    juce::String only;

    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);

        // Each option consumes the next argument. An unknown option, or one missing its value,
        // prints the usage and exits with 2.
        if (arg == "--frames" && i + 1 < argc)
            frames = std::max (1, ReadInt (juce::String (argv[++i])));
        else if (arg == "--seconds" && i + 1 < argc)
            seconds = std::max (0.1, juce::String (argv[++i]).getDoubleValue());
        else if (arg == "--no-window")
            window = false;
        else if (arg == "--only" && i + 1 < argc)
            only = argv[++i];
        else
        {
            std::fprintf (stderr, "usage: meter_paint_benchmark [--frames N] [--seconds S] [--no-window] [--only TEXT]\n");
            return 2;
        }
    }

    const auto document = juce::parseXML (juce::File (CALYRA_METER_FIXTURE));

    if (document == nullptr)
    {
        std::fprintf (stderr, "cannot read %s\n", CALYRA_METER_FIXTURE);
        return 1;
    }

    // A new Uuid gives every run its own folder, so two runs at once do not share images.
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("calyra-meter-bench-" + juce::Uuid().toString());

    // Writes the images that the panel's cache loads by their relative names.
    if (! calyra::testing::WriteMeterImages (folder))
    {
        std::fprintf (stderr, "cannot write the images into %s\n", folder.getFullPathName().toRawUTF8());
        return 1;
    }

    {
        // This block ends before the folder is deleted, so the panel, cache and resources are gone
        // by then.
        Resources::Ptr resources (new Resources());
        resources->AddLocation (folder);
        ImageCache::Ptr cache (new ImageCache (resources));
        // Declared after the cache, so the panel and its widgets are destroyed first.
        MeterPanel panel (*document, *cache);

        MeasurePaints (panel, frames, only);

        if (window)
            MeasureWindow (panel, seconds);
    }

    // Removes the generated images once every user of them has been destroyed.
    folder.deleteRecursively();
    return 0;
}
