#pragma once

#include "LambdaButton.h"
#include "LambdaComponent.h"
#include "Timer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <vector>

/**
    A signal plotter for developers: code on any thread fills a ScopedProbe with named sample
    series; when the probe ends, its samples travel to the message thread and are appended to a
    window named after the probe. The window keeps a ring per signal and draws each one as a
    min/max envelope, with a cursor read-out, zoom, pan, automatic ranging and a hold switch.

        {
            Plotter::ScopedProbe probe ("filter", { { "in", {}, -1.0f, 1.0f, 0xff00ff00 } }, 4096);
            probe.GetSignal (0).samples.assign (block, block + numSamples);
        }   // posted here

    The arithmetic of the window (rings, column ranges, ranging, cursor, zoom and pan) is kept in
    plain functions so that it can be checked without a window.
*/
namespace Corvane::Plexa::Plotter
{

/** Positions [from, to) counted from a ring's oldest sample. */
struct SampleSpan
{
    int from = 0;
    int to = 0;

    bool IsEmpty() const noexcept   { return to <= from; }
};

/** A minimum and a maximum; (0, 0) stands for "nothing". */
struct MinMax
{
    float minimum = 0.0f;
    float maximum = 0.0f;

    bool IsFinite() const noexcept   { return std::isfinite (minimum) && std::isfinite (maximum); }
};

/** The visible part of the stored samples, as fractions 0..1; end stays above start. */
struct ZoomWindow
{
    double start = 0.0;
    double end = 1.0;

    double Span() const noexcept   { return end - start; }
};

/** The samples that column `column` of `width` columns covers, over `storedCount` samples. */
SampleSpan ColumnSpan (int storedCount, int column, int width, ZoomWindow zoom);

/** The value-to-pixel mapping: (1 - (v - minimum) / (maximum - minimum)) * height, or 0 for
    every value when the range is empty or inverted. */
float ValueToY (double value, double minimum, double maximum, float height);

/** The cursor for a press at x on a lane of the given width, kept within 0..1. */
double CursorFromX (float x, int laneWidth, ZoomWindow zoom);

/** The x of the cursor line on an area of the given width. */
int CursorLineX (double cursor, ZoomWindow zoom, int width);

/** The stored position the cursor reads: round(count * cursor), but never past the last stored
    sample; nothing for an empty signal. */
std::optional<int> CursorPosition (int storedCount, double cursor);

/** The view after a wheel turn of `delta`: with control held, a zoom around the mouse at
    `mouseFraction` (0..1 across the window), else a pan that stays inside 0..1. */
ZoomWindow ApplyWheel (ZoomWindow zoom, double delta, bool controlHeld, double mouseFraction);

/**
    A ring of one signal's last samples. Touched on the message thread only.
*/
class SignalBuffer
{
public:
    /** A capacity below 1 counts as 1. */
    explicit SignalBuffer (int capacity);

    /** Appends the samples; only the last `capacity` samples stay. */
    void Append (const float* samples, int count);

    int GetCapacity() const noexcept   { return capacity; }
    int GetCount() const noexcept      { return count; }

    /** The sample at the position counted from the oldest one (0 .. count - 1). */
    float GetSample (int position) const;

    /** The minimum and maximum over positions [from, to); (0, 0) for an empty span. A NaN
        anywhere in the span makes both NaN, so that the column shows it. */
    MinMax GetMinMax (int from, int to) const;

private:
    int capacity;
    int readIndex = 0;
    int writeIndex = 0;
    int count = 0;
    std::vector<float> storage;
};

/** The minimum and maximum of one column of a signal; (0, 0) for a column with no samples. */
MinMax ColumnMinMax (const SignalBuffer& buffer, int column, int width, ZoomWindow zoom);

/** The smallest minimum and largest maximum over the finite columns of every buffer, across
    `width` columns; nothing when no column is finite. */
std::optional<MinMax> AutomaticRange (const std::vector<const SignalBuffer*>& buffers, int width, ZoomWindow zoom);

/**
    The window of one probe name. Created by the first batch for its name and kept until the
    framework shuts down; closing it only hides it, and it goes on collecting.
*/
class ProbeWindow : public juce::DocumentWindow
{
public:
    /** One signal's batch: its name (the key within the window), the samples in order, a fixed
        vertical range (used unless both ends are equal or the window ranges automatically) and
        its colour as ARGB. */
    struct SignalData
    {
        juce::String name;
        std::vector<float> samples;
        float rangeMinimum = 0.0f;
        float rangeMaximum = 0.0f;
        juce::uint32 colour = 0xffffffff;
    };

    explicit ProbeWindow (const juce::String& title);
    ~ProbeWindow() override;

    /** Appends every signal's samples to its ring (creating ring and lane for a new name), unless
        HOLD is on, in which case the batch is dropped. Message thread. */
    void AddSignals (const std::vector<SignalData>& signals, int capacity);

    void closeButtonPressed() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

    // State, for tools and tests.
    const SignalBuffer* GetBuffer (const juce::String& name) const;
    juce::Component& GetPlotArea() noexcept     { return plotArea; }
    juce::Button& GetHoldButton() noexcept      { return holdButton; }
    bool IsHeld() const noexcept                { return hold.load(); }
    bool IsAutoranging() const noexcept         { return autorange; }
    void SetAutoranging (bool shouldAutorange);
    ZoomWindow GetZoom() const noexcept         { return zoom; }
    double GetCursor() const noexcept           { return cursor; }
    MinMax GetAutomaticRange() const noexcept   { return automaticRange; }
    /** The legend's read-out for the signal at the cursor; empty when it has no samples. */
    juce::String GetCursorText (const juce::String& name) const;
    /** Runs the refresh-timer work at once (the timer does it every 16 ms while dirty). */
    void Refresh();

private:
    struct Lane;

    void LayOutPlotArea();
    void PaintLane (juce::Graphics&, const juce::String& name, const SignalData& style, int width, int height) const;
    void PaintOverlay (juce::Graphics&, int width, int height) const;
    void SetCursorFromEvent (const juce::MouseEvent&);
    void ShowMenu();

    Timer refreshTimer;
    std::map<juce::String, std::unique_ptr<SignalBuffer>> buffers;
    std::map<juce::String, std::unique_ptr<LambdaComponent>> lanes;
    std::map<juce::String, juce::Colour> colours;
    LambdaComponent plotArea;
    LambdaButton holdButton { "HOLD" };
    LambdaComponent overlay;
    bool dirty = false;
    bool autorange = false;
    std::atomic<bool> hold { false };
    ZoomWindow zoom;
    MinMax automaticRange { 0.0f, 1.0f };
    double cursor = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProbeWindow)
};

/**
    Collects named sample series on any thread; its destructor posts them to the message thread,
    to the window of the probe's name (created on first use).
*/
class ScopedProbe
{
public:
    ScopedProbe (const juce::String& probeName, std::vector<ProbeWindow::SignalData> signals, int capacity);
    ~ScopedProbe();

    ProbeWindow::SignalData& GetSignal (size_t index)   { return signals.at (index); }
    std::vector<ProbeWindow::SignalData>& GetSignals()  { return signals; }

private:
    juce::String name;
    std::vector<ProbeWindow::SignalData> signals;
    int capacity;

    JUCE_DECLARE_NON_COPYABLE (ScopedProbe)
};

/** The window of the probe name, or null before its first batch arrived. Message thread. */
ProbeWindow* FindProbeWindow (const juce::String& probeName);

} // namespace Corvane::Plexa::Plotter
