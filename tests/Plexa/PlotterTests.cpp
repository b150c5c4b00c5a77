/*
 * Tests the plotter in three layers: the SignalBuffer ring of recent samples; free functions that
 * split samples into columns, find an automatic range, map values to pixels and handle the cursor
 * and wheel zoom; and ProbeWindow, driven through its buttons, its peer and snapshots. A
 * ScopedProbe filled on any thread sends its samples when it goes out of scope. They reach the
 * window that FindProbeWindow returns by name only once messages are pumped. Those windows stay
 * alive until the program ends, so each window test uses a fresh name, and one test runs a
 * separate program to check shutdown.
 */
#include "Plotter.h"
#include "JuceTestSupport.h"

#include <gtest/gtest.h>

#include <limits>
#include <thread>

using namespace Corvane::Plexa::Plotter;
using calyra::testing::DrainMessages;
using calyra::testing::PumpMessagesUntil;
using calyra::testing::SaveOutputPng;

namespace
{
// Copies the samples in stored order, with index 0 being the oldest sample kept.
std::vector<float> Contents (const SignalBuffer& buffer)
{
    std::vector<float> values;

    for (int i = 0; i < buffer.GetCount(); ++i)
        values.push_back (buffer.GetSample (i));

    return values;
}

void Append (SignalBuffer& buffer, const std::vector<float>& batch)
{
    buffer.Append (batch.data(), static_cast<int> (batch.size()));
}

constexpr auto notANumber = std::numeric_limits<float>::quiet_NaN();

/** A probe name of its own per test: windows live until the program ends. */
juce::String UniqueProbeName (const juce::String& prefix)
{
    // Counts across the whole test program, so names like cursor1 and wheel2 never repeat.
    static int counter = 0;
    return prefix + juce::String (++counter);
}

ProbeWindow& WaitForWindow (const juce::String& name)
{
    // Pumps messages until a window of that name exists, since a probe's data reaches its window
    // only through the message loop.
    EXPECT_TRUE (PumpMessagesUntil ([&] { return FindProbeWindow (name) != nullptr; })) << name;
    return *FindProbeWindow (name);
}
} // namespace

//==============================================================================
TEST (SignalBuffer, KeepsTheLastSamplesUpToItsCapacity)
{
    struct Case
    {
        const char* what;
        int capacity;
        std::vector<std::vector<float>> batches;
        std::vector<float> expected;
    };

    // A ring of capacity 4 keeps the newest 4 samples. Six appended leave 3 4 5 6, and a single
    // batch longer than the ring keeps only its tail.
    const Case cases[] = {
        { "fewer than the capacity", 4, { { 1, 2, 3 } }, { 1, 2, 3 } },
        { "exactly the capacity", 4, { { 1, 2 }, { 3, 4 } }, { 1, 2, 3, 4 } },
        { "overflow keeps the last N", 4, { { 1, 2, 3 }, { 4, 5, 6 } }, { 3, 4, 5, 6 } },
        { "a batch larger than N", 4, { { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 } }, { 7, 8, 9, 10 } },
        { "a larger batch after others", 4, { { 1, 2, 3 }, { 4, 5, 6, 7, 8, 9 } }, { 6, 7, 8, 9 } },
        { "many wraps", 3, { { 1, 2 }, { 3, 4 }, { 5, 6 }, { 7 }, { 8, 9 } }, { 7, 8, 9 } },
        { "a batch of N + 1", 3, { { 1 }, { 2, 3, 4, 5 } }, { 3, 4, 5 } },
        { "a capacity of 0 counts as 1", 0, { { 1, 2, 3 } }, { 3 } },
        { "a negative capacity counts as 1", -5, { { 1 }, { 2 } }, { 2 } },
        { "empty batches change nothing", 2, { {}, { 1 }, {} }, { 1 } },
    };

    for (const auto& c : cases)
    {
        SignalBuffer buffer (c.capacity);

        for (const auto& batch : c.batches)
            Append (buffer, batch);

        // Capacities below 1 are raised to 1, so a capacity of 0 or -5 still keeps the last
        // sample.
        EXPECT_EQ (buffer.GetCapacity(), std::max (1, c.capacity)) << c.what;
        EXPECT_EQ (buffer.GetCount(), static_cast<int> (c.expected.size())) << c.what;
        EXPECT_EQ (Contents (buffer), c.expected) << c.what;
    }
}

TEST (SignalBuffer, MinMaxAcrossTheStorageWrap)
{
    // Capacity 4 has 5 slots: the first batch fills slots 0..2, the second 3, 4, 0, 1, so the
    // logical order [1, 5, -2, 7] lies across the end of the storage.
    SignalBuffer buffer (4);
    Append (buffer, { 9, 9, 9 });
    Append (buffer, { 1, 5, -2, 7 });
    ASSERT_EQ (Contents (buffer), (std::vector<float> { 1, 5, -2, 7 }));

    struct Case
    {
        int from, to;
        float minimum, maximum;
    };

    // Ranges are half-open, including from and excluding to: 1..3 reads positions 1 and 2, which
    // hold 5 and -2.
    const Case cases[] = {
        { 0, 4, -2, 7 },   // whole ring, across the wrap
        { 0, 2, 1, 5 },    // before the wrap
        { 1, 3, -2, 5 },   // straddling it
        { 2, 4, -2, 7 },   // after it
        { 3, 4, 7, 7 },
        { 2, 2, 0, 0 },    // empty range
        { 3, 1, 0, 0 },    // inverted range
    };

    for (const auto& c : cases)
    {
        const auto values = buffer.GetMinMax (c.from, c.to);
        EXPECT_EQ (values.minimum, c.minimum) << c.from << ".." << c.to;
        EXPECT_EQ (values.maximum, c.maximum) << c.from << ".." << c.to;
    }

    EXPECT_EQ (SignalBuffer (3).GetMinMax (0, 3).maximum, 0.0f) << "nothing stored reads as (0, 0)";
}

TEST (SignalBuffer, NonFiniteSamplesMakeTheRangeNonFinite)
{
    SignalBuffer buffer (8);
    // NaN sits at position 1 and infinity at 3. Only the range 4..5, the single 2, is finite.
    Append (buffer, { 1, notANumber, 3, std::numeric_limits<float>::infinity(), 2 });

    EXPECT_FALSE (buffer.GetMinMax (0, 3).IsFinite()) << "a NaN anywhere, even in the middle";
    EXPECT_FALSE (buffer.GetMinMax (1, 2).IsFinite());
    EXPECT_FALSE (buffer.GetMinMax (2, 4).IsFinite()) << "infinity";
    EXPECT_TRUE (buffer.GetMinMax (4, 5).IsFinite());
}

//==============================================================================
TEST (PlotterColumns, SpansFollowTheZoomedColumnFormula)
{
    struct Case
    {
        int n, width, column;
        ZoomWindow zoom;
        int from, to;
    };

    // from = floor((n-1)((1 - i/W) zs + (i/W) ze)), to = ceil((n-1)((1 - (i+1)/W) zs + ((i+1)/W) ze))
    const Case cases[] = {
        { 9, 4, 0, { 0.0, 1.0 }, 0, 2 },
        { 9, 4, 3, { 0.0, 1.0 }, 6, 8 },
        { 5, 8, 0, { 0.0, 1.0 }, 0, 1 },
        { 5, 8, 1, { 0.0, 1.0 }, 0, 1 },
        { 5, 8, 3, { 0.0, 1.0 }, 1, 2 },
        { 9, 4, 0, { 0.5, 1.0 }, 4, 5 },
        { 9, 4, 3, { 0.5, 1.0 }, 7, 8 },
        { 9, 2, 1, { 0.0, 0.5 }, 2, 4 },
    };

    // With n = 9, W = 4 and the full view, column 0 spans floor(8 x 0) = 0 to ceil(8 x 0.25) = 2.
    // With the view 0.5..1 it spans floor(8 x 0.5) = 4 to ceil(8 x 0.625) = 5.
    for (const auto& c : cases)
    {
        const auto span = ColumnSpan (c.n, c.column, c.width, c.zoom);
        EXPECT_EQ (span.from, c.from) << "n " << c.n << " W " << c.width << " column " << c.column;
        EXPECT_EQ (span.to, c.to) << "n " << c.n << " W " << c.width << " column " << c.column;
    }

    for (int column = 0; column < 4; ++column)
    {
        // With one sample n - 1 is 0, so every column spans 0..0, which is empty. With no samples
        // the span is empty as well.
        EXPECT_TRUE (ColumnSpan (1, column, 4, {}).IsEmpty()) << "one sample spans nothing";
        EXPECT_TRUE (ColumnSpan (0, column, 4, {}).IsEmpty()) << "no samples";
    }
}

TEST (PlotterColumns, AutomaticRangeOverFiniteColumns)
{
    SignalBuffer ramp (16);
    // Nine samples over four columns give spans 0..2, 2..4, 4..6 and 6..8. Position 8 is never
    // read, so the maximum is 7.
    Append (ramp, { 0, 1, 2, 3, 4, 5, 6, 7, 8 });

    SignalBuffer spiky (16);
    // Over two columns, spiky splits into 0..2 (100 and NaN) and 2..4 (-50 and 2). The first
    // column is not finite and is dropped, leaving -50..2.
    Append (spiky, { 100, notANumber, -50, 2, 3 });

    struct Case
    {
        const char* what;
        std::vector<const SignalBuffer*> buffers;
        int width;
        ZoomWindow zoom;
        float minimum, maximum;
    };

    // The last column ends at position n - 1, which no column takes.
    const Case cases[] = {
        { "ramp, full view", { &ramp }, 4, {}, 0, 7 },
        { "ramp, right half", { &ramp }, 4, { 0.5, 1.0 }, 4, 7 },
        { "ramp, left half", { &ramp }, 4, { 0.0, 0.5 }, 0, 3 },
        { "the column with NaN is left out", { &spiky }, 2, {}, -50, 2 },
        { "over both signals", { &ramp, &spiky }, 2, {}, -50, 7 },
    };

    for (const auto& c : cases)
    {
        const auto range = AutomaticRange (c.buffers, c.width, c.zoom);
        ASSERT_TRUE (range.has_value()) << c.what;
        EXPECT_EQ (range->minimum, c.minimum) << c.what;
        EXPECT_EQ (range->maximum, c.maximum) << c.what;
    }

    SignalBuffer allNaN (4);
    Append (allNaN, { notANumber, notANumber, notANumber });
    // With no finite column, or no buffers at all, there is no range to give.
    EXPECT_FALSE (AutomaticRange ({ &allNaN }, 4, {}).has_value()) << "no finite column: nothing to range on";
    EXPECT_FALSE (AutomaticRange ({}, 4, {}).has_value());
}

TEST (PlotterColumns, ValuesMapToPixelsAndEqualBoundsMapToTheTop)
{
    struct Case
    {
        double value, minimum, maximum;
        float expected;
    };

    // A value maps to height x (maximum - value) / (maximum - minimum). So 0.5 in 0..1 lands at 50
    // of 100, and 2.0 lands at -100, outside the area, because the result is not clamped.
    const Case cases[] = {
        { 0.5, 0.0, 1.0, 50.0f },
        { 1.0, 0.0, 1.0, 0.0f },
        { 0.0, 0.0, 1.0, 100.0f },
        { 0.0, -1.0, 1.0, 50.0f },
        { 2.0, 0.0, 1.0, -100.0f },
        { 0.7, 2.0, 2.0, 0.0f },    // equal bounds: every value at the top
        { 0.7, 1.0, 0.0, 0.0f },    // inverted bounds too
    };

    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (ValueToY (c.value, c.minimum, c.maximum, 100.0f), c.expected)
            << c.value << " in " << c.minimum << ".." << c.maximum;
}

//==============================================================================
TEST (PlotterCursor, ReadsAStoredSampleOrNothing)
{
    struct Case
    {
        int count;
        double cursor;
        std::optional<int> expected;
    };

    // The position is count x cursor rounded, then held at the last sample. 10 x 0.94 = 9.4 gives
    // 9; 10 x 0.96 = 9.6 rounds to 10 and is held at 9. With no samples there is no position.
    const Case cases[] = {
        { 10, 0.0, 0 },
        { 10, 0.5, 5 },
        { 10, 0.94, 9 },
        { 10, 0.96, 9 },   // rounds to 10: one past the last sample
        { 10, 1.0, 9 },
        { 1, 1.0, 0 },
        { 0, 0.0, std::nullopt },
        { 0, 1.0, std::nullopt },
    };

    for (const auto& c : cases)
        EXPECT_EQ (CursorPosition (c.count, c.cursor), c.expected) << c.count << " at " << c.cursor;

    // CursorFromX maps x across the width into the zoom window: 300 of 600 is halfway through
    // 0.5..1, which gives 0.75.
    EXPECT_DOUBLE_EQ (CursorFromX (150.0f, 600, {}), 0.25);
    EXPECT_DOUBLE_EQ (CursorFromX (300.0f, 600, { 0.5, 1.0 }), 0.75);
    EXPECT_DOUBLE_EQ (CursorFromX (900.0f, 600, {}), 1.0) << "kept within 0..1";
    EXPECT_DOUBLE_EQ (CursorFromX (-20.0f, 600, {}), 0.0);
    // CursorLineX goes back the other way: 0.25 of 601 is 150.25, truncated to 150.
    EXPECT_EQ (CursorLineX (0.75, { 0.5, 1.0 }, 600), 300);
    EXPECT_EQ (CursorLineX (0.25, {}, 601), 150) << "truncated";
}

TEST (PlotterZoom, WheelZoomsAroundTheMouseAndPansInsideTheSignal)
{
    struct Case
    {
        const char* what;
        ZoomWindow zoom;
        double delta;
        bool control;
        double mouse;
        double start, end;
    };

    // Zooming scales the span by 1 - delta / 2 and keeps the point under the mouse fixed: span 1
    // with delta 0.5 becomes 0.75, and 0.5 stays put, giving 0.125..0.875. Panning moves both ends
    // by span x delta / 2, which is 0.05 for span 0.5 and delta 0.2. A pan stops at either end and
    // keeps its span.
    const Case cases[] = {
        { "zoom in around the middle", { 0.0, 1.0 }, 0.5, true, 0.5, 0.125, 0.875 },
        { "zoom in at the left edge", { 0.0, 1.0 }, 0.5, true, 0.0, 0.0, 0.75 },
        { "zoom out, clamped to 1", { 0.25, 0.75 }, -1.0, true, 0.0, 0.25, 1.0 },
        { "zoom out past both ends", { 0.25, 0.75 }, -4.0, true, 0.5, 0.0, 1.0 },
        { "pan left", { 0.25, 0.75 }, 0.2, false, 0.5, 0.2, 0.7 },
        { "pan right", { 0.25, 0.75 }, -0.2, false, 0.5, 0.3, 0.8 },
        { "pan stops at 0", { 0.1, 0.6 }, 1.0, false, 0.5, 0.0, 0.5 },
        { "pan stops at 1", { 0.5, 0.9 }, -1.0, false, 0.5, 0.6, 1.0 },
    };

    for (const auto& c : cases)
    {
        const auto zoom = ApplyWheel (c.zoom, c.delta, c.control, c.mouse);
        EXPECT_NEAR (zoom.start, c.start, 1e-12) << c.what;
        EXPECT_NEAR (zoom.end, c.end, 1e-12) << c.what;
    }

    // A delta of 2 or more would shrink the span to nothing or below: the view stays the right way round.
    for (const auto delta : { 2.0, 3.0, 50.0 })
    {
        for (const auto mouse : { 0.0, 0.3, 1.0 })
        {
            const auto zoom = ApplyWheel ({ 0.0, 1.0 }, delta, true, mouse);
            EXPECT_LT (zoom.start, zoom.end) << delta << " at " << mouse;
            EXPECT_GE (zoom.start, 0.0);
            EXPECT_LE (zoom.end, 1.0);
        }
    }
}

//==============================================================================
TEST (ProbeWindow, HoldDropsBatchesAndLaterBatchesAppend)
{
    // AddSignals called directly on the window takes effect at once, with no message pumping.
    ProbeWindow window ("hold");
    window.AddSignals ({ { "a", { 1, 2 }, 0, 1, 0xff00ff00 } }, 8);

    window.GetHoldButton().triggerClick();
    ASSERT_TRUE (PumpMessagesUntil ([&] { return window.IsHeld(); }));
    EXPECT_TRUE (window.GetHoldButton().getToggleState());

    // While held, a whole batch is dropped: a gets neither 3 nor 4, and the new signal b is never
    // created.
    window.AddSignals ({ { "a", { 3, 4 }, 0, 1, 0xff00ff00 }, { "b", { 5 }, 0, 1, 0xff0000ff } }, 8);
    EXPECT_EQ (Contents (*window.GetBuffer ("a")), (std::vector<float> { 1, 2 })) << "dropped, not queued";
    EXPECT_EQ (window.GetBuffer ("b"), nullptr);

    window.GetHoldButton().triggerClick();
    ASSERT_TRUE (PumpMessagesUntil ([&] { return ! window.IsHeld(); }));

    // After release, appending resumes where it left off, so the dropped samples stay missing.
    window.AddSignals ({ { "a", { 6 }, 0, 1, 0xff00ff00 } }, 8);
    EXPECT_EQ (Contents (*window.GetBuffer ("a")), (std::vector<float> { 1, 2, 6 }));
}

TEST (ProbeWindow, CursorReadOutShowsTheLastSampleAtTheEndAndNothingWhenEmpty)
{
    const auto name = UniqueProbeName ("cursor");
    {
        // Capacity 4 with both signals empty. Samples are filled in after construction and are
        // sent when the probe goes out of scope.
        ScopedProbe probe (name, { { "full", {}, 0, 4, 0xff00ff00 }, { "empty", {}, 0, 4, 0xffff00ff } }, 4);
        probe.GetSignal (0).samples = { 9, 1, 2, 3, 4 };   // the ring keeps 1 2 3 4
    }

    auto& window = WaitForWindow (name);
    // The cursor starts at 0, the oldest kept sample, and an empty signal shows no text.
    EXPECT_EQ (window.GetCursorText ("full"), "1") << "cursor at 0";
    EXPECT_EQ (window.GetCursorText ("empty"), "") << "no value for an empty signal";

    // Press in the middle of the lane band, then drag far past its right end: the cursor stops at 1.
    auto* peer = window.getPeer();
    ASSERT_NE (peer, nullptr);
    const auto mouse = juce::MouseInputSource::InputSourceType::mouse;
    const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    const auto pressure = juce::MouseInputSource::defaultPressure;
    const auto time = juce::Time::currentTimeMillis();
    // A move comes first, then a press at the same point. x 300 gives a cursor of 0.5, and y 80
    // lies in the lane band. Each event gets a later time.
    peer->handleMouseEvent (mouse, { 300.0f, 80.0f }, {}, pressure, 0.0f, time);
    peer->handleMouseEvent (mouse, { 300.0f, 80.0f }, left, pressure, 0.0f, time + 1);
    EXPECT_NEAR (window.GetCursor(), 0.5, 1e-9);
    EXPECT_EQ (window.GetCursorText ("full"), "3") << "round(4 x 0.5) = 2";

    // A drag far past the right edge, then the release. The cursor is held at 1.0, and round(4 x
    // 1) = 4 is held at the last position, 3.
    peer->handleMouseEvent (mouse, { 5000.0f, 80.0f }, left, pressure, 0.0f, time + 2);
    peer->handleMouseEvent (mouse, { 5000.0f, 80.0f }, {}, pressure, 0.0f, time + 3);
    EXPECT_EQ (window.GetCursor(), 1.0);
    EXPECT_EQ (window.GetCursorText ("full"), "4") << "the last stored sample, not the slot after it";
    EXPECT_EQ (window.GetCursorText ("empty"), "");

    // The snapshot paints the legend with the cursor at the end: nothing may read unwritten slots.
    SaveOutputPng (window.GetPlotArea().createComponentSnapshot (window.GetPlotArea().getLocalBounds()), "plotter-cursor-end.png");
}

TEST (ProbeWindow, WheelZoomsWithControlAndPansWithoutAndTheRightButtonOpensTheMenu)
{
    const auto name = UniqueProbeName ("wheel");
    {
        // One hundred zero samples in a ring of 100, so every cursor position has a stored sample.
        ScopedProbe probe (name, { { "a", std::vector<float> (100, 0.0f), 0, 1, 0xff00ff00 } }, 100);
    }

    auto& window = WaitForWindow (name);
    auto* peer = window.getPeer();
    ASSERT_NE (peer, nullptr);
    ASSERT_EQ (window.getWidth(), 600);

    const auto mouse = juce::MouseInputSource::InputSourceType::mouse;
    auto time = juce::Time::currentTimeMillis();
    juce::MouseWheelDetails wheel {};
    wheel.deltaY = 0.5f;

    // Zoom around the mouse at a quarter of the width: k = -0.25, start 0.0625, end 0.8125.
    const auto previousModifiers = juce::ModifierKeys::currentModifiers;
    // handleMouseWheel takes no modifiers, so the global current modifiers are set to control for
    // the move and the wheel. They are then restored, so later events see no control.
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys (juce::ModifierKeys::ctrlModifier);
    peer->handleMouseEvent (mouse, { 150.0f, 80.0f }, juce::ModifierKeys::currentModifiers, 1.0f, 0.0f, ++time);
    peer->handleMouseWheel (mouse, { 150.0f, 80.0f }, ++time, wheel);
    juce::ModifierKeys::currentModifiers = previousModifiers;

    // The mouse at 150 of 600 is the fraction 0.25. Zooming by 0.5 makes the span 0.75 and keeps
    // 0.25 fixed: start 0.25 - 0.25 x 0.75 = 0.0625.
    EXPECT_NEAR (window.GetZoom().start, 0.0625, 1e-6);
    EXPECT_NEAR (window.GetZoom().end, 0.8125, 1e-6);

    // Without control a pan: p = -0.75 x 0.5 x 0.5, held at 0 by the view's start.
    peer->handleMouseEvent (mouse, { 150.0f, 80.0f }, {}, 1.0f, 0.0f, ++time);
    peer->handleMouseWheel (mouse, { 150.0f, 80.0f }, ++time, wheel);
    EXPECT_NEAR (window.GetZoom().start, 0.0, 1e-6);
    EXPECT_NEAR (window.GetZoom().end, 0.75, 1e-6);

    // A left press reads the zoomed view; a right press leaves the cursor and opens the menu.
    const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    // x 300 is halfway across the zoomed view 0..0.75, so the cursor becomes 0.375.
    peer->handleMouseEvent (mouse, { 300.0f, 80.0f }, left, 1.0f, 0.0f, ++time);
    peer->handleMouseEvent (mouse, { 300.0f, 80.0f }, {}, 1.0f, 0.0f, ++time);
    EXPECT_NEAR (window.GetCursor(), 0.375, 1e-6);

    const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
    // The right press must open the menu without moving the cursor.
    peer->handleMouseEvent (mouse, { 450.0f, 80.0f }, right, 1.0f, 0.0f, ++time);
    peer->handleMouseEvent (mouse, { 450.0f, 80.0f }, {}, 1.0f, 0.0f, ++time);
    EXPECT_NEAR (window.GetCursor(), 0.375, 1e-6);
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus()) << "the Autorange menu was open";
    EXPECT_FALSE (window.IsAutoranging()) << "dismissed, nothing chosen";
}

TEST (ProbeWindow, ProbesEndedOnWorkerThreadsArriveWholeAndInOrder)
{
    const auto name = UniqueProbeName ("threads");
    // Four threads each end 50 probes of 10 samples on a signal named after the thread, so each
    // signal gets 500 samples in all.
    constexpr int threadCount = 4, probesPerThread = 50, batchSize = 10;
    constexpr int total = probesPerThread * batchSize;

    std::vector<std::thread> workers;

    for (int t = 0; t < threadCount; ++t)
    {
        workers.emplace_back ([t, name]
        {
            for (int p = 0; p < probesPerThread; ++p)
            {
                // The ring of 100000 holds all 500 samples, so nothing is pushed out.
                ScopedProbe probe (name, { { "t" + juce::String (t), {}, 0, 0, 0xff00ff00 } }, 100000);

                for (int i = 0; i < batchSize; ++i)
                    probe.GetSignal (0).samples.push_back (static_cast<float> (p * batchSize + i));
            }
        });
    }

    for (auto& worker : workers)
        worker.join();

    auto& window = WaitForWindow (name);
    // Pumps until every signal has all its samples, since deliveries from different threads may
    // arrive interleaved.
    ASSERT_TRUE (PumpMessagesUntil ([&]
    {
        for (int t = 0; t < threadCount; ++t)
        {
            const auto* buffer = window.GetBuffer ("t" + juce::String (t));

            if (buffer == nullptr || buffer->GetCount() < total)
                return false;
        }

        return true;
    }));

    for (int t = 0; t < threadCount; ++t)
    {
        const auto values = Contents (*window.GetBuffer ("t" + juce::String (t)));
        ASSERT_EQ (values.size(), static_cast<size_t> (total)) << "thread " << t;

        // Sample p x 10 + i of probe p must sit at that index, which shows every batch arrived
        // whole and in the order its thread ended them.
        for (int i = 0; i < total; ++i)
            ASSERT_EQ (values[static_cast<size_t> (i)], static_cast<float> (i)) << "thread " << t << " sample " << i;
    }
}

TEST (ProbeWindow, ClosedWindowStaysHiddenAndKeepsCollecting)
{
    const auto name = UniqueProbeName ("closed");
    {
        ScopedProbe probe (name, { { "a", { 1 }, 0, 1, 0xff00ff00 } }, 16);
    }

    auto& window = WaitForWindow (name);
    EXPECT_TRUE (window.isOnDesktop());
    // Closing only takes the window off the desktop; it stays registered under its name.
    window.closeButtonPressed();
    EXPECT_FALSE (window.isOnDesktop());

    {
        // A new probe to the closed window's name must append to that window, without opening a
        // new one or showing it again.
        ScopedProbe probe (name, { { "a", { 2, 3 }, 0, 1, 0xff00ff00 } }, 16);
    }

    // Delivers the pending probe so the checks below see its samples.
    ASSERT_TRUE (DrainMessages());
    EXPECT_EQ (FindProbeWindow (name), &window) << "the same window, not a new one";
    EXPECT_FALSE (window.isOnDesktop());
    EXPECT_EQ (Contents (*window.GetBuffer ("a")), (std::vector<float> { 1, 2, 3 }));
}

TEST (ProbeWindow, RefreshRangesAutomaticallyOnlyWhenAsked)
{
    ProbeWindow window ("range");
    window.AddSignals ({ { "a", { -3, 1, 5, 9, 4 }, 0, 0, 0xff00ff00 } }, 16);
    // The signal gives equal bounds 0 and 0, meaning no range of its own. With autoranging off,
    // Refresh leaves the automatic range at 0..1.
    window.Refresh();
    EXPECT_EQ (window.GetAutomaticRange().minimum, 0.0f) << "stays 0..1 until ranging is on";
    EXPECT_EQ (window.GetAutomaticRange().maximum, 1.0f);

    window.SetAutoranging (true);
    window.Refresh();
    // With ranging on, the range covers -3, 1, 5 and 9. The final 4 sits at position n - 1, which
    // no column takes.
    EXPECT_EQ (window.GetAutomaticRange().minimum, -3.0f);
    EXPECT_EQ (window.GetAutomaticRange().maximum, 9.0f) << "position 3 of 5 is the last one a column takes";
}

//==============================================================================
namespace
{
juce::Colour At (const juce::Image& image, int x, int y)   { return image.getPixelAt (x, y); }

bool HasPixel (const juce::Image& image, juce::Rectangle<int> area, const std::function<bool (juce::Colour)>& test)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (test (At (image, x, y)))
                return true;

    return false;
}

int Distance (juce::Colour a, juce::Colour b)
{
    // Sum of the channel differences, ignoring alpha: 0 for the same colour and at most 765.
    return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) + std::abs (a.getBlue() - b.getBlue());
}

/** The topmost row of the column in the lane band drawn in the colour: at least 40 % covered by it
    over the plot's background (edges of a one-pixel bar are anti-aliased); -1 when none. */
int TopRowOf (const juce::Image& image, int x, juce::Colour colour)
{
    const auto background = juce::Colour (0xff1e1e1e);

    // Rows 30 to 143 are scanned from the top, so the first match is the highest drawn row.
    for (int y = 30; y < 144; ++y)
        if (Distance (At (image, x, y), colour) <= Distance (background, colour) * 6 / 10)
            return y;

    return -1;
}
} // namespace

TEST (ProbeWindow, SnapshotOfTwoSignalsWithANaNColumn)
{
    // 600 samples on 600 columns; samples 300 of "ramp" is NaN, which columns 300 and 301 take.
    std::vector<float> sine, ramp;

    for (int i = 0; i < 600; ++i)
    {
        sine.push_back (static_cast<float> (std::sin (i * juce::MathConstants<double>::twoPi / 200.0)));
        ramp.push_back (static_cast<float> (i) / 600.0f);
    }

    // Columns span by the formula tested above. With n - 1 = 599 over 600 columns, column 300
    // reads 299..301 and column 301 reads 300..302, so both include the NaN, while column 299
    // reads 298..300 and misses it.
    ramp[300] = notANumber;

    ProbeWindow window ("two signals");
    window.AddSignals ({ { "sine", sine, -1, 1, 0xff00ff00 }, { "ramp", ramp, 0, 1, 0xff3399ff } }, 600);
    window.Refresh();

    auto& plot = window.GetPlotArea();
    ASSERT_EQ (plot.getWidth(), 600);
    ASSERT_EQ (plot.getHeight(), 200);

    auto image = plot.createComponentSnapshot (plot.getLocalBounds());
    SaveOutputPng (image, "plotter-two-signals.png");

    // Lanes span y 30 .. 143 (200 - 30 - 56 = 114 rows); the NaN columns are red over all of them.
    for (const auto x : { 300, 301 })
        for (int y = 30; y < 144; ++y)
            ASSERT_EQ (At (image, x, y), juce::Colour (0xffff0000)) << x << ", " << y;

    EXPECT_NE (At (image, 299, 80), juce::Colour (0xffff0000));
    EXPECT_EQ (At (image, 100, 20), juce::Colour (0xff1e1e1e)) << "background of the top strip";

    // The legend: a 16 x 50 swatch per signal in map order ("ramp" before "sine") from x = 2.
    EXPECT_EQ (At (image, 10, 170), juce::Colour (0xff3399ff));
    EXPECT_EQ (At (image, 106, 170), juce::Colour (0xff00ff00));

    // ramp at 0.25 (sample 150) is drawn a quarter of the band above its bottom.
    EXPECT_NEAR (TopRowOf (image, 150, juce::Colour (0xff3399ff)), 30 + 0.75 * 114, 2.0);

    // HOLD reads grey while off and red while on.
    const juce::Rectangle<int> hold (2, 0, 60, 26);
    // Red means a strong red channel with weak green and blue; grey means equal, fairly bright
    // channels. The HOLD area must show grey and no red until hold is on.
    const auto reddish = [] (juce::Colour c) { return c.getRed() > 200 && c.getGreen() < 60 && c.getBlue() < 60; };
    const auto greyish = [] (juce::Colour c) { return c.getRed() > 120 && c.getRed() == c.getGreen() && c.getGreen() == c.getBlue(); };
    EXPECT_TRUE (HasPixel (image, hold, greyish));
    EXPECT_FALSE (HasPixel (image, hold, reddish));

    window.GetHoldButton().triggerClick();
    ASSERT_TRUE (PumpMessagesUntil ([&] { return window.IsHeld(); }));
    // A fresh snapshot, taken once hold has taken effect.
    image = plot.createComponentSnapshot (plot.getLocalBounds());
    SaveOutputPng (image, "plotter-hold.png");
    EXPECT_TRUE (HasPixel (image, hold, reddish));
}

TEST (ProbeWindow, EqualRangeBoundsFollowTheWindowsRange)
{
    // A constant 0.5 in a lane band of 114 rows from y = 30.
    struct Case
    {
        const char* what;
        float rangeMinimum, rangeMaximum;
        bool autorange;
        double expectedRow;
    };

    // 0.5 maps to row 30 + 114 x (1 - its fraction of the range). Equal own bounds fall back to
    // 0..1 (row 87), and 0..2 puts it a quarter of the way up (about 115.5). With autoranging
    // every sample is 0.5, so the equal bounds send it to the top row, 30, whatever the signal's
    // own range.
    const Case cases[] = {
        { "no range of its own: the stored 0..1", 2, 2, false, 30 + 0.5 * 114 },
        { "its own range 0..2", 0, 2, false, 30 + 0.75 * 114 },
        { "no range of its own, ranging on: 0.5..0.5 maps to the top", 2, 2, true, 30 },
        { "ranging overrides its own range", 0, 2, true, 30 },
    };

    for (const auto& c : cases)
    {
        ProbeWindow window ("equal bounds");
        window.AddSignals ({ { "flat", std::vector<float> (50, 0.5f), c.rangeMinimum, c.rangeMaximum, 0xffffff00 } }, 50);
        window.SetAutoranging (c.autorange);
        window.Refresh();

        auto& plot = window.GetPlotArea();
        const auto image = plot.createComponentSnapshot (plot.getLocalBounds());
        // A tolerance of one row covers anti-aliasing at the edge of the line.
        EXPECT_NEAR (TopRowOf (image, 300, juce::Colour (0xffffff00)), c.expectedRow, 1.0) << c.what;
    }
}

TEST (ProbeWindow, ClosingTheProgramWithProbeWindowsOpen)
{
    juce::ChildProcess child;
    // The check is a program of its own because it starts and ends the framework itself; both
    // stdout and stderr are captured.
    ASSERT_TRUE (child.start (CALYRA_PLOTTER_SHUTDOWN_CHECK, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr));
    const auto output = child.readAllProcessOutput();
    // Allows up to 60 seconds, while the child itself gives up after 20 seconds of waiting for its
    // windows.
    ASSERT_TRUE (child.waitForProcessToFinish (60000)) << output;
    // The child exits with 0 when no probe window outlived the framework, 1 when one did, and 2
    // when the windows never appeared.
    EXPECT_EQ (child.getExitCode(), 0u) << output;
    EXPECT_TRUE (output.contains ("windows deleted with the framework")) << output;
}
