/*
 * Plots streams of float samples in desktop windows, one window per probe name. A ScopedProbe
 * holds a batch of signals and, when destroyed, posts it to the message thread, which finds or
 * creates the named ProbeWindow and appends each signal to its own SignalBuffer ring. The window
 * repaints on a 16 ms timer, and only after something marked it dirty. Each lane draws one min/max
 * bar per pixel column over the zoomed part of the stored samples. The free functions map between
 * zoom window, pixel columns, cursor fraction and sample positions, so they work without a window.
 */
#include "Plotter.h"

#include <algorithm>
#include <limits>

namespace Corvane::Plexa::Plotter
{

namespace
{
// The timer fires about 60 times a second, but its callback refreshes only when the window is
// dirty.
constexpr int refreshIntervalMs = 16;
// Height above the lanes, holding the 26 px hold button.
constexpr int topStrip = 30;
// Height below the lanes where PaintOverlay draws the legend, whose rows start 53 px above the
// bottom.
constexpr int legendStrip = 56;
// Horizontal distance between legend entries, leaving room for the 80 px text and the swatch
// before the next one.
constexpr int legendStep = 96;
const juce::Colour zeroLineColour (0xff3c3c3c);
// Fills whole columns whose min/max is not finite.
const juce::Colour nonFiniteColour (0xffff0000);
const juce::Colour legendTextColour (0xffb4b4b4);

// A zoom that would leave no span at all (a wheel delta of 2 or more) stops at this one.
constexpr double minimumSpan = 1.0e-6;

/** The process-wide windows by probe name; deleted with the framework's other singletons, so
    the windows go while the framework is still there. Message thread only.

    Singletons are deleted in the reverse order of their creation, and a window needs several of
    the framework's own (its timer thread, the window system): the registry is therefore created
    only once its first window stands on the desktop. */
class ProbeRegistry : public juce::DeletedAtShutdown
{
public:
    // Clearing the instance makes getInstanceWithoutCreating return null after shutdown, so
    // FindProbeWindow finds no deleted windows.
    ~ProbeRegistry() override   { clearSingletonInstance(); }

    ProbeWindow* Find (const juce::String& name) const
    {
        const auto found = windows.find (name);
        return found != windows.end() ? found->second.get() : nullptr;
    }

    // Replaces, and so deletes, any window already stored under the name; the registry owns every
    // stored window.
    ProbeWindow& Store (const juce::String& name, std::unique_ptr<ProbeWindow> window)
    {
        return *(windows[name] = std::move (window));
    }

    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (ProbeRegistry)

private:
    std::map<juce::String, std::unique_ptr<ProbeWindow>> windows;
};

JUCE_IMPLEMENT_SINGLETON (ProbeRegistry)

juce::String FormatValue (double value)
{
    return juce::String (value);
}
} // namespace

//==============================================================================
SampleSpan ColumnSpan (int storedCount, int column, int width, ZoomWindow zoom)
{
    // An empty buffer or a zero width gives the default, empty span.
    if (storedCount <= 0 || width <= 0)
        return {};

    // Column fractions 0..1 are mapped onto the zoomed part of positions 0..last; floor and ceil
    // widen each span outward to whole positions.
    const auto last = static_cast<double> (storedCount - 1);
    const auto left = static_cast<double> (column) / width;
    const auto right = static_cast<double> (column + 1) / width;

    // For example, 11 samples, width 2 and zoom 0..1 give column 0 the span 0..5 and column 1 the
    // span 5..10, both half-open.
    auto from = static_cast<int> (std::floor (last * ((1.0 - left) * zoom.start + left * zoom.end)));
    auto to = static_cast<int> (std::ceil (last * ((1.0 - right) * zoom.start + right * zoom.end)));

    // Only stored positions: the view may not stray, but a column must never read unwritten slots.
    from = std::clamp (from, 0, storedCount);
    to = std::clamp (to, 0, storedCount);
    return { from, to };
}

float ValueToY (double value, double minimum, double maximum, float height)
{
    // The negated test also rejects NaN bounds and an empty range, returning the top edge.
    if (! (minimum < maximum))
        return 0.0f;

    // Minimum maps to the bottom (height) and maximum to 0. For example, range 0..10, height 100
    // and value 2.5 give 75; values outside the range land outside 0..height.
    return static_cast<float> ((1.0 - (value - minimum) / (maximum - minimum)) * height);
}

double CursorFromX (float x, int laneWidth, ZoomWindow zoom)
{
    // A lane with no width puts the cursor at the zoom's start.
    if (laneWidth <= 0)
        return std::clamp (zoom.start, 0.0, 1.0);

    // Turns a lane x into a fraction of the whole buffer. For example, zoom 0.5..1, width 200 and
    // x 100 give 0.75.
    return std::clamp (zoom.start + (static_cast<double> (x) / laneWidth) * zoom.Span(), 0.0, 1.0);
}

int CursorLineX (double cursor, ZoomWindow zoom, int width)
{
    // The inverse of CursorFromX: cursor 0.75 with zoom 0.5..1 and width 200 gives x 100. A cursor
    // outside the zoom gives an x outside the lane.
    return static_cast<int> ((cursor - zoom.start) / zoom.Span() * width);
}

std::optional<int> CursorPosition (int storedCount, double cursor)
{
    if (storedCount <= 0)
        return std::nullopt;

    // Rounds over storedCount and then caps at the last position. For example, 10 samples and
    // cursor 0.96 round to 10, which is capped to 9.
    const auto position = static_cast<int> (std::round (storedCount * std::clamp (cursor, 0.0, 1.0)));
    return std::min (position, storedCount - 1);
}

ZoomWindow ApplyWheel (ZoomWindow zoom, double delta, bool controlHeld, double mouseFraction)
{
    const auto span = zoom.Span();

    if (controlHeld)
    {
        // A positive delta shrinks the span by half the delta times the span. mouseFraction splits
        // the change between the two ends, so the point under the mouse stays put. For example,
        // zoom 0..1, delta 1 and fraction 0.5 give 0.25..0.75.
        auto change = -delta * span * 0.5;

        if (span + change < minimumSpan)
            change = minimumSpan - span;

        zoom.start -= change * mouseFraction;
        zoom.end += change * (1.0 - mouseFraction);
    }
    else
    {
        // A positive delta moves the window toward the start. The two checks stop it at either
        // edge and keep its span, so 0.25..0.75 with delta 1 gives 0..0.5.
        auto pan = -span * delta * 0.5;

        if (zoom.start + pan < 0.0)
            pan = -zoom.start;

        if (zoom.end + pan > 1.0)
            pan = 1.0 - zoom.end;

        zoom.start += pan;
        zoom.end += pan;
    }

    // Widening can push the ends past the buffer; clamping caps the window to 0..1.
    zoom.start = std::clamp (zoom.start, 0.0, 1.0);
    zoom.end = std::clamp (zoom.end, 0.0, 1.0);
    return zoom;
}

//==============================================================================
SignalBuffer::SignalBuffer (int capacityToUse)
    : capacity (std::max (1, capacityToUse)),
      storage (static_cast<size_t> (capacity) + 1, 0.0f)
{
}

// writeIndex always equals readIndex plus count, modulo the slot count. Sums go through long long
// to avoid int overflow.
void SignalBuffer::Append (const float* samples, int batchSize)
{
    if (samples == nullptr || batchSize <= 0)
        return;

    const auto slots = capacity + 1;
    const auto overflow = count + batchSize - capacity;

    if (overflow > 0)
    {
        // Drops the oldest samples that the batch will push out, keeping the invariant. For
        // example, capacity 4, count 3 and batch 3 advance readIndex by 2 and leave count 1 before
        // the write.
        readIndex = static_cast<int> ((static_cast<long long> (readIndex) + overflow) % slots);
        count -= overflow;
    }

    // Of a batch larger than the ring only its tail survives; skip what would be overwritten.
    const auto skipped = std::max (0, batchSize - capacity);
    auto position = static_cast<int> ((static_cast<long long> (writeIndex) + skipped) % slots);

    for (auto remaining = batchSize - skipped, source = skipped; remaining > 0;)
    {
        // Copies in pieces that stop at the end of storage, then wraps to slot 0.
        const auto piece = std::min (remaining, slots - position);
        std::copy (samples + source, samples + source + piece, storage.begin() + position);
        source += piece;
        remaining -= piece;
        position = (position + piece) % slots;
    }

    // writeIndex moves by the whole batch, skipped part included, so it still sits after the last
    // sample written.
    writeIndex = static_cast<int> ((static_cast<long long> (writeIndex) + batchSize) % slots);
    count += batchSize;
}

float SignalBuffer::GetSample (int position) const
{
    // Positions count from the oldest stored sample; the bounds check runs only in debug builds.
    jassert (position >= 0 && position < count);
    return storage[static_cast<size_t> ((readIndex + position) % (capacity + 1))];
}

MinMax SignalBuffer::GetMinMax (int from, int to) const
{
    // The range is half-open and clamped to the stored samples; an empty range gives the default
    // MinMax.
    from = std::max (from, 0);
    to = std::min (to, count);

    if (to <= from)
        return {};

    const auto slots = capacity + 1;
    auto minimum = std::numeric_limits<float>::infinity();
    auto maximum = -std::numeric_limits<float>::infinity();
    auto sawNaN = false;

    for (auto remaining = to - from, position = (from + readIndex) % slots; remaining > 0;)
    {
        const auto piece = std::min (remaining, slots - position);

        for (auto i = position; i < position + piece; ++i)
        {
            const auto value = storage[static_cast<size_t> (i)];
            // std::min and std::max with a NaN argument keep the other value, so NaN is tracked
            // separately. Any NaN makes both results NaN.
            sawNaN = sawNaN || std::isnan (value);
            minimum = std::min (minimum, value);
            maximum = std::max (maximum, value);
        }

        remaining -= piece;
        position = (position + piece) % slots;
    }

    if (sawNaN)
        return { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN() };

    return { minimum, maximum };
}

MinMax ColumnMinMax (const SignalBuffer& buffer, int column, int width, ZoomWindow zoom)
{
    const auto span = ColumnSpan (buffer.GetCount(), column, width, zoom);
    return span.IsEmpty() ? MinMax {} : buffer.GetMinMax (span.from, span.to);
}

std::optional<MinMax> AutomaticRange (const std::vector<const SignalBuffer*>& buffers, int width, ZoomWindow zoom)
{
    // Columns that IsFinite rejects are skipped. When none is accepted the result is empty, and
    // Refresh then keeps its previous range.
    std::optional<MinMax> range;

    for (const auto* buffer : buffers)
    {
        for (int column = 0; column < width; ++column)
        {
            const auto values = ColumnMinMax (*buffer, column, width, zoom);

            if (! values.IsFinite())
                continue;

            if (! range)
                range = values;

            range->minimum = std::min (range->minimum, values.minimum);
            range->maximum = std::max (range->maximum, values.maximum);
        }
    }

    return range;
}

//==============================================================================
ProbeWindow::ProbeWindow (const juce::String& title)
    : juce::DocumentWindow (title, juce::Colour (0xff3c3c3c),
                            juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton)
{
    setUsingNativeTitleBar (true);

    plotArea.PaintFunction = [] (LambdaComponent*, juce::Graphics& g) { g.fillAll (juce::Colour (0xff1e1e1e)); };
    // Each resize of the plot area lays out the lanes again.
    plotArea.ResizedFunction = [this] (LambdaComponent*) { LayOutPlotArea(); };
    plotArea.setSize (600, 200);

    holdButton.setClickingTogglesState (true);
    holdButton.PaintFunction = [] (LambdaButton* button, juce::Graphics& g)
    {
        g.setColour (juce::Colour (button->getToggleState() ? 0xffff0000 : 0xffaaaaaa));
        g.drawText ("HOLD", button->getLocalBounds(), juce::Justification::centred, false);
    };
    // While held, AddSignals drops every batch, including signals not yet seen.
    holdButton.ClickedFunction = [this] (LambdaButton* button) { hold = button->getToggleState(); };
    // Keeps the button above lanes that AddSignals adds later.
    holdButton.setAlwaysOnTop (true);
    plotArea.addAndMakeVisible (holdButton);

    overlay.PaintFunction = [this] (LambdaComponent* self, juce::Graphics& g)
    {
        PaintOverlay (g, self->getWidth(), self->getHeight());
    };
    // The lanes below take the mouse; the overlay only draws.
    overlay.setInterceptsMouseClicks (false, false);
    plotArea.addAndMakeVisible (overlay);

    // The window does not own plotArea, a member; the destructor detaches it before the members
    // go.
    setContentNonOwned (&plotArea, true);
    LayOutPlotArea();

    // AddSignals, wheel zooming and SetAutoranging only set dirty; this tick turns that into at
    // most one Refresh.
    refreshTimer.SetCallback ([this]
    {
        if (dirty)
            Refresh();
    });
    refreshTimer.SetInterval (refreshIntervalMs);
    refreshTimer.Start();
}

ProbeWindow::~ProbeWindow()
{
    // Stops the timer first, so its callback cannot run on a window being destroyed.
    refreshTimer.Stop();

    // Undoes the addMouseListener calls made in AddSignals.
    for (auto& [name, lane] : lanes)
        lane->removeMouseListener (this);

    clearContentComponent();
}

void ProbeWindow::AddSignals (const std::vector<SignalData>& signals, int capacity)
{
    if (hold)
        return;

    for (const auto& signal : signals)
    {
        // A new name gets its lane, buffer and colour here. capacity only counts at this first
        // sight; later batches for the name ignore it.
        if (lanes.find (signal.name) == lanes.end())
        {
            auto lane = std::make_unique<LambdaComponent>();
            auto style = signal;
            style.samples.clear();   // only its colour and range are drawn from

            lane->PaintFunction = [this, style] (LambdaComponent* self, juce::Graphics& g)
            {
                PaintLane (g, style.name, style, self->getWidth(), self->getHeight());
            };
            // The window hears all mouse events of the lane and its children; the mouse handlers
            // filter them with IsLaneEvent.
            lane->addMouseListener (this, true);
            plotArea.addAndMakeVisible (*lane);

            buffers[signal.name] = std::make_unique<SignalBuffer> (capacity);
            lanes[signal.name] = std::move (lane);
            colours[signal.name] = juce::Colour (signal.colour);
            // Gives the new lane its bounds at once.
            LayOutPlotArea();
        }

        buffers[signal.name]->Append (signal.samples.data(), static_cast<int> (signal.samples.size()));
    }

    dirty = true;
}

void ProbeWindow::closeButtonPressed()
{
    // The window stays in the registry, and ScopedProbe puts a window on the desktop only when it
    // creates one.
    removeFromDesktop();
}

const SignalBuffer* ProbeWindow::GetBuffer (const juce::String& name) const
{
    const auto found = buffers.find (name);
    return found != buffers.end() ? found->second.get() : nullptr;
}

void ProbeWindow::SetAutoranging (bool shouldAutorange)
{
    autorange = shouldAutorange;
    dirty = true;
    repaint();
}

juce::String ProbeWindow::GetCursorText (const juce::String& name) const
{
    const auto* buffer = GetBuffer (name);

    if (buffer == nullptr)
        return {};

    const auto position = CursorPosition (buffer->GetCount(), cursor);
    return position ? FormatValue (buffer->GetSample (*position)) : juce::String();
}

void ProbeWindow::Refresh()
{
    // The column count is the plot area's width, which every lane shares, so the range matches the
    // columns PaintLane draws.
    if (autorange)
    {
        std::vector<const SignalBuffer*> all;

        for (const auto& [name, buffer] : buffers)
            all.push_back (buffer.get());

        if (const auto range = AutomaticRange (all, plotArea.getWidth(), zoom))
            automaticRange = *range;
    }

    for (auto& [name, lane] : lanes)
        lane->repaint();

    plotArea.repaint();
    dirty = false;
}

void ProbeWindow::LayOutPlotArea()
{
    const auto width = plotArea.getWidth();
    // The strips are taken off the plot height, never below 0; a height of 200 leaves 114.
    const auto laneHeight = std::max (0, std::max (0, plotArea.getHeight() - topStrip) - legendStrip);

    holdButton.setBounds (2, 0, 60, 26);

    // Every lane gets the same bounds, so the signals are drawn on top of one another.
    for (auto& [name, lane] : lanes)
        lane->setBounds (0, topStrip, width, laneHeight);

    overlay.setBounds (plotArea.getLocalBounds());
}

void ProbeWindow::PaintLane (juce::Graphics& g, const juce::String& name, const SignalData& style,
                             int width, int height) const
{
    const auto* buffer = GetBuffer (name);

    if (buffer == nullptr)
        return;

    double minimum = style.rangeMinimum;
    double maximum = style.rangeMaximum;

    // A signal's own range is used unless its bounds are equal or autoranging is on; then the
    // shared automatic range applies.
    if (minimum == maximum || autorange)
    {
        minimum = automaticRange.minimum;
        maximum = automaticRange.maximum;
    }

    const auto h = static_cast<float> (height);
    const auto toY = [&] (double value) { return ValueToY (value, minimum, maximum, h); };

    g.setColour (zeroLineColour);
    g.drawLine (0.0f, toY (0.0), static_cast<float> (width), toY (0.0), 1.0f);

    const auto colour = juce::Colour (style.colour);
    g.setColour (colour);

    for (int column = 0; column < width; ++column)
    {
        const auto values = ColumnMinMax (*buffer, column, width, zoom);

        if (! values.IsFinite())
        {
            g.setColour (nonFiniteColour);
            g.fillRect (column, 0, 1, height);
            g.setColour (colour);
            continue;
        }

        const auto yMaximum = toY (values.maximum);
        const auto yMinimum = toY (values.minimum);
        // Each bar is at least 1 px tall around its middle: equal values at y 50 give a bar from
        // 49.5 to 50.5.
        const auto middle = (yMaximum + yMinimum) * 0.5f;
        const auto top = std::min (yMaximum, middle - 0.5f);
        const auto bottom = std::max (yMinimum, middle + 0.5f);

        if (top < bottom)
            g.fillRect (static_cast<float> (column), top, 1.0f, bottom - top);
    }

    g.setColour (juce::Colours::white.withAlpha (static_cast<juce::uint8> (0x99)));
    g.drawText (FormatValue (maximum), 0, 0, width, 15, juce::Justification::centredRight, false);
    g.drawText (FormatValue (minimum), 0, height - 15, width, 15, juce::Justification::centredRight, false);
}

void ProbeWindow::PaintOverlay (juce::Graphics& g, int width, int height) const
{
    // The overlay covers the plot area, which with the native title bar is the whole window.
    int x = 20;

    // Legend entries follow the map's name order: a swatch, the name in the upper 25 px and the
    // cursor value in the lower 25 px.
    for (const auto& [name, buffer] : buffers)
    {
        const auto found = colours.find (name);
        g.setColour (found != colours.end() ? found->second : juce::Colours::white);
        g.fillRect (x - 18, height - 53, 16, 50);

        g.setColour (legendTextColour);
        g.drawText (name, x, height - 53, 80, 25, juce::Justification::centredLeft, false);
        g.drawText (GetCursorText (name), x, height - 25, 80, 25, juce::Justification::centredLeft, false);
        x += legendStep;
    }

    if (height > 0)
    {
        g.setColour (legendTextColour);
        g.fillRect (CursorLineX (cursor, zoom, width), 0, 1, height);
    }
}

void ProbeWindow::SetCursorFromEvent (const juce::MouseEvent& e)
{
    // The event's position is relative to the lane that sent it, so its width is the one used.
    // Repainting plotArea moves the cursor line without waiting for the timer.
    cursor = CursorFromX (e.position.x, e.eventComponent->getWidth(), zoom);
    plotArea.repaint();
}

static bool IsLaneEvent (const std::map<juce::String, std::unique_ptr<LambdaComponent>>& lanes, const juce::MouseEvent& e)
{
    return std::any_of (lanes.begin(), lanes.end(), [&] (const auto& entry)
    {
        // The window also receives its own mouse events; only those from a lane or a lane's child
        // pass.
        return e.eventComponent == entry.second.get() || entry.second->isParentOf (e.eventComponent);
    });
}

void ProbeWindow::mouseDown (const juce::MouseEvent& e)
{
    if (! IsLaneEvent (lanes, e))
        return;

    if (e.mods.isRightButtonDown())
        ShowMenu();
    else
        SetCursorFromEvent (e);
}

void ProbeWindow::mouseDrag (const juce::MouseEvent& e)
{
    if (IsLaneEvent (lanes, e))
        SetCursorFromEvent (e);
}

void ProbeWindow::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (! IsLaneEvent (lanes, e) || getWidth() <= 0)
        return;

    // The fraction is taken over the window width, which lanes span in full. The width check above
    // keeps it from dividing by zero.
    const auto mouseFraction = e.getEventRelativeTo (this).position.x / static_cast<double> (getWidth());
    zoom = ApplyWheel (zoom, wheel.deltaY, e.mods.isCtrlDown(), mouseFraction);
    dirty = true;
}

void ProbeWindow::ShowMenu()
{
    juce::PopupMenu menu;
    menu.addItem (1, "Autorange", true, autorange);

    // The menu returns later; the SafePointer drops the result when the window is gone by then.
    menu.showMenuAsync (juce::PopupMenu::Options(), [safeThis = juce::Component::SafePointer<ProbeWindow> (this)] (int result)
    {
        if (safeThis != nullptr && result == 1)
            safeThis->SetAutoranging (! safeThis->autorange);
    });
}

//==============================================================================
ScopedProbe::ScopedProbe (const juce::String& probeName, std::vector<ProbeWindow::SignalData> signalsToCopy, int capacityToUse)
    : name (probeName), signals (std::move (signalsToCopy)), capacity (capacityToUse)
{
}

ScopedProbe::~ScopedProbe()
{
    // The name and batch move into the call, so the window and the registry are touched only on
    // the message thread. signals.clear() then leaves the moved-from vector empty.
    juce::MessageManager::callAsync ([probeName = std::move (name), batch = std::move (signals), ringCapacity = capacity]
    {
        auto* window = FindProbeWindow (probeName);

        if (window == nullptr)
        {
            auto created = std::make_unique<ProbeWindow> (probeName);
            created->addToDesktop();
            created->setVisible (true);
            created->setResizable (true, false);
            // getInstance creates the registry here, only once a window is on the desktop, as the
            // registry's comment requires.
            window = &ProbeRegistry::getInstance()->Store (probeName, std::move (created));
        }

        window->AddSignals (batch, ringCapacity);
    });

    signals.clear();
}

ProbeWindow* FindProbeWindow (const juce::String& probeName)
{
    // Looking up never creates the registry: before the first window and after shutdown the result
    // is null.
    auto* registry = ProbeRegistry::getInstanceWithoutCreating();
    return registry != nullptr ? registry->Find (probeName) : nullptr;
}

} // namespace Corvane::Plexa::Plotter
