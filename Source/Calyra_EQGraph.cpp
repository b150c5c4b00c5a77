/*
 * Draws a frequency-response graph on three stacked child layers (grid lines, curves and draggable
 * handles), with frequency and dB labels placed around them. Curves come from CurveController
 * objects that the graph owns. Each controller maps its values to pixels of the graph layer and
 * reports back through NotifyChanged, and listeners then hear CurveUpdated. Handles are stored as
 * frequency and gain, and they are converted to pixels on every paint and hit test. Mouse events
 * on the handles layer become click, double-click and drag notifications to listeners, and the
 * graph never moves a handle itself. The static conversion functions map between a log-scaled
 * frequency range, a linear dB range and a pixel span.
 */
#include "Calyra_EQGraph.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace Corvane::Products::Calyra::Widgets
{

namespace
{
// Handle colours: the dot with its brackets and stem, the box behind the text, and the text.
const juce::Colour kHandleColour { 0xffd3d3d3 };
const juce::Colour kHandleBoxColour { 0xff4f4f4f };
const juce::Colour kHandleTextColour { 0xffb3b3b3 };

// Pixels far outside any screen still fit an int; NaN never reaches a conversion.
constexpr double kPixelLimit = 1.0e7;

// Returns low below the range and high above it. A NaN value fails both comparisons, so it comes
// back unchanged.
template <typename T>
T Clamp (T value, T low, T high) noexcept
{
    return value < low ? low : (value > high ? high : value);
}

// Infinite or NaN input gives the fallback. Finite input is clamped to plus or minus kPixelLimit
// before lround, so the int always holds it. For example, 12.5 gives 13 and 2e8 gives 10000000.
int RoundPixel (double value, int fallback) noexcept
{
    if (! std::isfinite (value))
        return fallback;

    return (int) std::lround (Clamp (value, -kPixelLimit, kPixelLimit));
}

// Truncates toward zero after clamping, so 3.9 gives 3 and -3.9 gives -3. Its caller checks that
// the value is finite first.
int TruncatePixel (double value) noexcept
{
    return (int) Clamp (value, -kPixelLimit, kPixelLimit);
}

/** The shortest general form of a number: 20000, 2.5, 30. */
juce::String ShortestGeneral (double value)
{
    // Default %g precision is six significant digits, so 1234567 prints as 1.23457e+06, while 20
    // prints as 20.
    char text[32];
    std::snprintf (text, sizeof (text), "%g", value);
    return text;
}

// At or above 1000 the text is in kHz with one decimal, so 2500 gives "2.5 kHz". Below that it is
// truncated to whole Hz, so 99.9 gives "99 Hz".
juce::String HandleFrequencyText (float frequency)
{
    if (frequency >= 1000.0f)
        return juce::String (frequency / 1000.0f, 1) + " kHz";

    return juce::String ((int) Clamp (frequency, -1.0e9f, 1.0e9f)) + " Hz";
}

juce::Colour ScaledAlpha (juce::Colour colour, float factor)
{
    // Scales the colour's own alpha rather than replacing it, capped at 255: alpha 200 with factor
    // 0.25 gives 50.
    const auto alpha = juce::jmin (255, juce::roundToInt (colour.getAlpha() * factor));
    return colour.withAlpha ((juce::uint8) alpha);
}
} // namespace

//==============================================================================
void EQGraph::CurveController::SetFrequencyRange (float minimum, float maximum) noexcept
{
    // Only stores the range. The controller's pixels keep the old mapping until the next
    // MapCurveToPixels.
    minFrequency = minimum;
    maxFrequency = maximum;
}

void EQGraph::CurveController::SetDbRange (float minimum, float maximum) noexcept
{
    minDb = minimum;
    maxDb = maximum;
}

// Fills out with n frequencies evenly spaced on a log scale, from minFrequency to maxFrequency
// inclusive. An n below 1 leaves out empty. For example, 20 to 20000 with n = 4 gives 20, 200,
// 2000 and 20000.
void EQGraph::CurveController::ComputeLogFrequencies (std::vector<float>& out, int n) const
{
    out.resize ((size_t) juce::jmax (0, n));

    const float logMin = std::log (minFrequency);
    const float logMax = std::log (maxFrequency);

    for (int i = 0; i < n; ++i)
    {
        // A single point sits at the minimum (i / (n - 1) would be 0 / 0).
        const float position = n > 1 ? (float) i / (float) (n - 1) : 0.0f;
        out[(size_t) i] = std::exp (logMin + position * (logMax - logMin));
    }
}

// Treats values as dB levels evenly spaced across the width. When there are exactly width values,
// each lands on its own column; otherwise x is stretched from 0 to width - 1. y puts maxDb at row
// 0 and minDb at row height - 1, so with -6 to 6 dB and height 101, 0 dB maps to row 50.
void EQGraph::CurveController::MapCurveToPixels (const std::vector<float>& values)
{
    const int n = (int) values.size();
    xPixels.clear();
    yPixels.clear();
    xPixels.reserve ((size_t) n);
    yPixels.reserve ((size_t) n);

    for (int i = 0; i < n; ++i)
    {
        const float x = n == width ? (float) i
                                   : (n > 1 ? (float) i / (float) (n - 1) * (float) (width - 1) : 0.0f);
        const float y = (1.0f - (values[(size_t) i] - minDb) / (maxDb - minDb)) * (float) (height - 1);

        // A point that is not a number has no place on the graph: it stays out of the path.
        if (! std::isfinite (x) || ! std::isfinite (y))
            continue;

        xPixels.push_back (x);
        yPixels.push_back (y);
    }

    // Called on every mapping, even when every point was dropped, so listeners hear of an empty
    // curve too.
    NotifyChanged();
}

// Does nothing until SetGraph has given the controller a graph, as AddCurve does.
void EQGraph::CurveController::NotifyChanged()
{
    if (graph != nullptr)
        graph->NotifyCurveUpdated (this);
}

//==============================================================================
EQGraph::EQGraph()
{
    // Layers are added in paint order, so the handles sit on top. layers[0] to layers[2] are then
    // cached in that same order.
    for (auto name : { "Lines", "Graph", "Handles" })
    {
        auto* layer = layers.add (new Plexa::LambdaComponent());
        layer->setName (name);
        layer->setVisible (true);
        addAndMakeVisible (layer);
    }

    linesLayer = layers[0];
    graphLayer = layers[1];
    handlesLayer = layers[2];

    // Only the handles take the mouse: the layers below lie under it anyway.
    linesLayer->setInterceptsMouseClicks (false, false);
    graphLayer->setInterceptsMouseClicks (false, false);

    // Initial size. resized lays the layers out from it.
    setSize (100, 100);

    linesLayer->SetPaintFunction ([this] (Plexa::LambdaComponent* layer, juce::Graphics& g) { PaintGrid (g, *layer); });
    graphLayer->SetResizedFunction ([this] (Plexa::LambdaComponent*) { LayoutCurves(); });
    graphLayer->SetPaintFunction ([this] (Plexa::LambdaComponent* layer, juce::Graphics& g) { PaintCurves (g, *layer); });
    handlesLayer->SetPaintFunction ([this] (Plexa::LambdaComponent*, juce::Graphics& g) { PaintHandles (g); });
    handlesLayer->SetMouseDownFunction ([this] (Plexa::LambdaComponent* layer, const juce::MouseEvent& e)
                                        { HandlesMouseDown (e); layer->repaint(); });
    handlesLayer->SetMouseDragFunction ([this] (Plexa::LambdaComponent* layer, const juce::MouseEvent& e)
                                        { HandlesMouseDrag (e); layer->repaint(); });
    handlesLayer->SetMouseUpFunction ([this] (Plexa::LambdaComponent* layer, const juce::MouseEvent& e)
                                      { HandlesMouseUp (e); layer->repaint(); });

    // Both rebuilders call resized, which positions the layers, so they run only after the layers
    // exist. The 6 picks the plus or minus 6 dB grid.
    RebuildFrequencyLabels();
    SetDbRange (6);
}

EQGraph::~EQGraph()
{
    // Listeners are cleared before the labels, the curves with their owned controllers, the
    // handles and finally the layers whose callbacks capture this.
    listeners.Clear();
    frequencyLabels.clear();
    dbLabels.clear();
    curves.clear();
    handles.clear();
    layers.clear();
}

void EQGraph::AddListener (Listener* listener)
{
    // A null listener is ignored.
    if (listener != nullptr)
        listeners.Add (listener);
}

void EQGraph::RemoveListener (Listener* listener)
{
    listeners.Remove (listener);
}

//==============================================================================
void EQGraph::AddCurve (int id, CurveController* controller)
{
    // A null controller changes nothing.
    if (controller == nullptr)
        return;

    // operator[] creates an empty slot for a new id, and it is filled just below.
    auto& record = curves[id];

    if (record == nullptr)
        record = std::make_unique<CurveInfo>();

    // Takes ownership of the controller. A controller already under this id is released, while the
    // record's colour, thickness and other settings are kept. The new controller gets the graph's
    // size minus the curve margins and the current ranges before ResetFrequencies and Update run
    // on it.
    record->controller.reset (controller);
    controller->SetGraph (this);
    controller->SetSize (getWidth() - 2 * curveMarginX, getHeight() - 2 * curveMarginY);
    controller->SetFrequencyRange (minFrequency, maxFrequency);
    controller->SetDbRange (minDb, maxDb);
    record->enabled = true;
    controller->ResetFrequencies();
    controller->Update();
}

template <typename Setter>
void EQGraph::ChangeCurve (int id, Setter&& setter)
{
    // Unknown ids are ignored.
    const auto found = curves.find (id);

    if (found == curves.end())
        return;

    // Listeners hear CurveChanged only when the setter reports a real change, so setting the same
    // value twice notifies once.
    if (setter (*found->second))
        listeners.Walk ([id] (Listener& l) { l.CurveChanged (id); });
}

void EQGraph::SetCurveColour (int id, juce::Colour colour)
{
    ChangeCurve (id, [colour] (CurveInfo& c) { const bool changed = c.colour != colour; c.colour = colour; return changed; });
}

void EQGraph::SetCurveThickness (int id, float thickness)
{
    ChangeCurve (id, [thickness] (CurveInfo& c) { const bool changed = c.thickness != thickness; c.thickness = thickness; return changed; });
}

void EQGraph::SetCurveFilled (int id, bool filled)
{
    ChangeCurve (id, [filled] (CurveInfo& c) { const bool changed = c.filled != filled; c.filled = filled; return changed; });
}

void EQGraph::SetCurveVisible (int id, bool shouldBeVisible)
{
    ChangeCurve (id, [shouldBeVisible] (CurveInfo& c) { const bool changed = c.visible != shouldBeVisible; c.visible = shouldBeVisible; return changed; });
}

void EQGraph::SetCurveEnabled (int id, bool enabled)
{
    ChangeCurve (id, [enabled] (CurveInfo& c) { const bool changed = c.enabled != enabled; c.enabled = enabled; return changed; });
}

void EQGraph::SetCurveHighlighted (int id)
{
    // Only sets the flag to true, so repeated calls notify only the first time. SetCurveDashed
    // works the same way.
    ChangeCurve (id, [] (CurveInfo& c) { const bool changed = ! c.highlighted; c.highlighted = true; return changed; });
}

void EQGraph::SetCurveDashed (int id)
{
    ChangeCurve (id, [] (CurveInfo& c) { const bool changed = ! c.dashed; c.dashed = true; return changed; });
}

const EQGraph::CurveInfo* EQGraph::GetCurve (int id) const
{
    const auto found = curves.find (id);
    return found != curves.end() ? found->second.get() : nullptr;
}

int EQGraph::FindCurveId (const CurveController* controller) const
{
    // Linear search by owned pointer. It gives -1 for a controller the graph does not hold, and
    // NotifyCurveUpdated passes that -1 on as the id.
    for (const auto& [id, record] : curves)
        if (record->controller.get() == controller)
            return id;

    return -1;
}

void EQGraph::NotifyCurveUpdated (CurveController* controller)
{
    const int id = FindCurveId (controller);
    listeners.Walk ([id, controller] (Listener& l) { l.CurveUpdated (id, controller); });
}

//==============================================================================
void EQGraph::AddHandle (int id, juce::Point<float> frequencyAndGain, const juce::String& label)
{
    // Creates the handle or overwrites the frequency, gain and label of an existing one, leaving
    // its visibility as it was. Nothing is repainted here.
    auto& record = handles[id];

    if (record == nullptr)
        record = std::make_unique<HandleInfo>();

    record->frequency = frequencyAndGain.x;
    record->gain = frequencyAndGain.y;
    record->label = label;
}

const EQGraph::HandleInfo* EQGraph::GetHandle (int id) const
{
    const auto found = handles.find (id);
    return found != handles.end() ? found->second.get() : nullptr;
}

juce::Point<float> EQGraph::GetHandlePosition (int id) const
{
    if (const auto* handle = GetHandle (id))
        return { handle->frequency, handle->gain };

    // An unknown id gives (0, 0).
    return {};
}

void EQGraph::SetHandleFrequency (int id, float frequency)
{
    // Unknown ids are ignored. No repaint happens here; RepaintHandles does that.
    if (const auto found = handles.find (id); found != handles.end())
        found->second->frequency = frequency;
}

void EQGraph::SetHandleVisible (int id, bool shouldBeVisible)
{
    if (const auto found = handles.find (id); found != handles.end())
        found->second->visible = shouldBeVisible;
}

void EQGraph::SetHandleFont (const juce::Font& font)
{
    handleFont = font;
    handlesLayer->repaint();
}

juce::String EQGraph::GetHandleText (const HandleInfo& handle)
{
    const auto frequencyText = HandleFrequencyText (handle.frequency);
    // The label is prefixed without a separator, so the label "Low " with 250 Hz gives "Low 250
    // Hz".
    return handle.label.isEmpty() ? frequencyText : handle.label + frequencyText;
}

std::vector<std::pair<int, const EQGraph::HandleInfo*>> EQGraph::HandlesInOrder() const
{
    std::vector<std::pair<int, const HandleInfo*>> ordered;
    ordered.reserve (handles.size());

    // Visible handles come first and hidden ones after, each group in the container's iteration
    // order. Hit testing walks this order, so among overlapping handles a visible one is found
    // first.
    for (bool visiblePass : { true, false })
        for (const auto& [id, handle] : handles)
            if (handle->visible == visiblePass)
                ordered.emplace_back (id, handle.get());

    return ordered;
}

bool EQGraph::GetHandlePixel (const HandleInfo& handle, juce::Point<int>& pixel) const
{
    // Returns handle pixels in handles-layer coordinates. x follows the log frequency across the
    // graph layer's width, and y is linear in gain, with UpperDb on the top row and minDb on row
    // height - 1. Both are shifted by the graph layer's offset from the handles layer. Gain is not
    // clamped, so a gain outside the range lands above or below the graph. Non-finite input or a
    // non-finite y gives false.
    if (! std::isfinite (handle.frequency) || ! std::isfinite (handle.gain))
        return false;

    const auto g = graphLayer->getBounds();
    const auto d = handlesLayer->getBounds();
    const double gMin = minDb, gMax = UpperDb();

    pixel.x = (g.getX() - d.getX()) + FrequencyToX (handle.frequency, 0, juce::jmax (0, g.getWidth()));
    const double y = (g.getHeight() - 1) * (1.0 - (handle.gain - gMin) / (gMax - gMin)) + (g.getY() - d.getY());

    if (! std::isfinite (y))
        return false;

    pixel.y = TruncatePixel (y);
    return true;
}

//==============================================================================
void EQGraph::SetFrequencyLabelFont (const juce::Font& font)
{
    // The stored value lets labels made later by the rebuilders get this font; existing labels
    // change now. The other label setters below follow the same pattern.
    frequencyLabelFont = font;

    for (auto* label : frequencyLabels)
        label->setFont (font);
}

void EQGraph::SetDbLabelFont (const juce::Font& font)
{
    dbLabelFont = font;

    for (auto* label : dbLabels)
        label->setFont (font);
}

void EQGraph::SetFrequencyLabelColour (juce::Colour colour)
{
    frequencyLabelColour = colour;

    for (auto* label : frequencyLabels)
        label->setColour (juce::Label::textColourId, colour);
}

void EQGraph::SetDbLabelColour (juce::Colour colour)
{
    dbLabelColour = colour;

    for (auto* label : dbLabels)
        label->setColour (juce::Label::textColourId, colour);
}

void EQGraph::SetFrequencyLabelsVisible (bool shouldBeVisible)
{
    frequencyLabelsVisible = shouldBeVisible;

    for (auto* label : frequencyLabels)
        label->setVisible (shouldBeVisible);
}

void EQGraph::SetDbLabelsVisible (bool shouldBeVisible)
{
    dbLabelsVisible = shouldBeVisible;

    for (auto* label : dbLabels)
        label->setVisible (shouldBeVisible);
}

void EQGraph::SetFrequencyLabelsOnTop (bool onTop)
{
    frequencyLabelsOnTop = onTop;
    // Labels move only through resized.
    resized();
}

void EQGraph::SetDbLabelsOnLeft (bool onLeft)
{
    dbLabelsOnLeft = onLeft;

    // Left-side dB labels are centred in their 40-pixel box, and right-side ones are right-aligned
    // in it.
    for (auto* label : dbLabels)
        label->setJustificationType (onLeft ? juce::Justification::centred : juce::Justification::centredRight);

    resized();
}

void EQGraph::AddFrequencyLabel (double frequency)
{
    auto* label = frequencyLabels.add (new juce::Label());
    // The name keeps the exact frequency, and resized parses it back to place the label. The
    // visible text is in kHz from 1000 up (15000 gives "15 kHz", 2500 gives "2.5 kHz") and in
    // rounded whole Hz below, so 62.5 gives "63 Hz".
    const auto text = frequency >= 1000.0 ? ShortestGeneral (frequency / 1000.0) + " kHz"
                                          : juce::String (RoundPixel (frequency + 1.5e-8, 0)) + " Hz";
    label->setName (ShortestGeneral (frequency));
    label->setText (text, juce::dontSendNotification);
    label->setJustificationType (juce::Justification::centred);
    label->setInterceptsMouseClicks (false, false);
    addAndMakeVisible (label);
}

void EQGraph::RebuildFrequencyLabels()
{
    // Both range ends always get a label. A labelFrequencies entry is added only strictly between
    // the rounded ends, so with a range of 20 to 20000, entries of 20 or 20000 are not duplicated.
    frequencyLabels.clear();

    AddFrequencyLabel (minFrequency);

    const double roundedMin = std::round ((double) minFrequency);
    const double roundedMax = std::round ((double) maxFrequency);

    for (auto frequency : labelFrequencies)
        if (frequency > roundedMin && frequency < roundedMax)
            AddFrequencyLabel (frequency);

    AddFrequencyLabel (maxFrequency);

    for (auto* label : frequencyLabels)
        label->setVisible (frequencyLabelsVisible);

    resized();
    // New labels start with default settings, so the stored font and colour are applied to them
    // again.
    SetFrequencyLabelFont (frequencyLabelFont);
    SetFrequencyLabelColour (frequencyLabelColour);
}

void EQGraph::SetFrequencyRange (float minimum, float maximum)
{
    minFrequency = minimum;
    maxFrequency = maximum;
    // Controllers only store the new range; their pixels change at their next mapping.
    RebuildFrequencyLabels();

    for (auto& [id, record] : curves)
        record->controller->SetFrequencyRange (minFrequency, maxFrequency);

    resized();
}

void EQGraph::SetDbRange (int range)
{
    dbLabels.clear();
    dbGridValues.clear();

    // 12 selects a grid of plus or minus 12 dB in 3 dB steps, and any other value selects plus or
    // minus 6 dB in 2 dB steps. The list runs from top to bottom, so its first entry becomes maxDb
    // and its last becomes minDb.
    if (range == 12)
        dbGridValues.addArray ({ 12, 9, 6, 3, 0, -3, -6, -9, -12 });
    else
        dbGridValues.addArray ({ 6, 4, 2, 0, -2, -4, -6 });

    maxDb = (float) dbGridValues.getFirst();
    minDb = (float) dbGridValues.getLast();

    for (auto value : dbGridValues)
    {
        auto* label = dbLabels.add (new juce::Label());
        // Positive values get a plus sign, such as "+6" or "-4". The name is parsed back by
        // resized to place the label.
        const auto text = (value > 0 ? "+" : "") + juce::String (value);
        label->setName (text);
        label->setText (text, juce::dontSendNotification);
        label->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (label);
    }

    for (auto* label : dbLabels)
    {
        label->setVisible (dbLabelsVisible);
        label->setJustificationType (dbLabelsOnLeft ? juce::Justification::centred : juce::Justification::centredRight);
    }

    resized();
    SetDbLabelFont (dbLabelFont);
    SetDbLabelColour (dbLabelColour);

    // Controllers receive the new range after the labels are rebuilt, and they only store it.
    for (auto& [id, record] : curves)
        record->controller->SetDbRange (minDb, maxDb);
}

juce::Component* EQGraph::GetLayer (const juce::String& name) const
{
    // The names are the constructor's "Lines", "Graph" and "Handles"; any other name gives null.
    for (auto* layer : layers)
        if (layer->getName() == name)
            return layer;

    return nullptr;
}

void EQGraph::RepaintCurves()
{
    graphLayer->repaint();
}

void EQGraph::RepaintHandles()
{
    handlesLayer->repaint();
}

//==============================================================================
int EQGraph::FrequencyToX (float frequency, float minimum, float maximum, int start, int end)
{
    // Maps on a log2 scale, with NaN read as the minimum and out-of-range values clamped to the
    // ends. With 20 to 20000 over pixels 0 to 999, 200 Hz is a third of the way along and lands at
    // 333. A non-finite result falls back to start.
    if (std::isnan (frequency))
        frequency = minimum;

    frequency = Clamp (frequency, minimum, maximum);
    const float logMin = std::log2 (minimum);
    const double x = (std::log2 (frequency) - logMin) / (std::log2 (maximum) - logMin) * (float) (end - start) + (float) start;
    return RoundPixel (x, start);
}

float EQGraph::XToFrequency (float x, float minimum, float maximum, int start, int end)
{
    // The inverse of FrequencyToX, without rounding. x is clamped to start..end and NaN is read as
    // start, so with 20 to 20000 over 0 to 999, x = 333 gives about 200 Hz.
    if (std::isnan (x))
        x = (float) start;

    x = Clamp (x, (float) start, (float) end);
    const float logMin = std::log2 (minimum);
    const float frequency = std::exp2 (logMin + (std::log2 (maximum) - logMin) * (x - (float) start) / (float) (end - start));

    // An empty pixel range has no position to read: the lower end.
    return std::isfinite (frequency) ? frequency : minimum;
}

int EQGraph::DbToY (float gain, float minimum, float maximum, int start, int end)
{
    // A linear map that puts the maximum at start and the minimum at end, so larger gains sit
    // higher on screen. With -6 to 6 dB over 0 to 100, +3 dB lands at 25 and 0 dB at 50. A
    // non-finite result falls back to end.
    if (std::isnan (gain))
        gain = minimum;

    gain = Clamp (gain, minimum, maximum);
    const double y = (float) (start - end) * (gain - minimum) / (maximum - minimum) + (float) end;
    return RoundPixel (y, end);
}

float EQGraph::YToDb (float y, float minimum, float maximum, int start, int end)
{
    // The inverse of DbToY. y is clamped to start..end and NaN is read as start, so y = 25 over 0
    // to 100 with -6 to 6 dB gives +3.
    if (std::isnan (y))
        y = (float) start;

    y = Clamp (y, (float) start, (float) end);
    return (y - (float) end) * (maximum - minimum) / (float) (start - end) + minimum;
}

int EQGraph::FrequencyToX (float frequency, int start, int end) const
{
    // The member forms use the graph's minima and UpperFrequency or UpperDb as the range ends.
    return FrequencyToX (frequency, minFrequency, UpperFrequency(), start, end);
}

float EQGraph::XToFrequency (float x, int start, int end) const
{
    return XToFrequency (x, minFrequency, UpperFrequency(), start, end);
}

int EQGraph::DbToY (float gain, int start, int end) const
{
    return DbToY (gain, minDb, UpperDb(), start, end);
}

float EQGraph::YToDb (float y, int start, int end) const
{
    return YToDb (y, minDb, UpperDb(), start, end);
}

//==============================================================================
void EQGraph::resized()
{
    const int w = getWidth(), h = getHeight();
    // The lines and handles layers share the grid margins, and the graph layer uses the curve
    // margins. Negative sizes become zero.
    const juce::Rectangle<int> grid (gridMarginX, gridMarginY, juce::jmax (0, w - 2 * gridMarginX), juce::jmax (0, h - 2 * gridMarginY));
    linesLayer->setBounds (grid);
    handlesLayer->setBounds (grid);
    graphLayer->setBounds (curveMarginX, curveMarginY, juce::jmax (0, w - 2 * curveMarginX), juce::jmax (0, h - 2 * curveMarginY));

    const auto l = linesLayer->getBounds();
    // The last pixel column and row of the grid, never before its start when it is empty.
    const int xEnd = juce::jmax (l.getX(), l.getX() + l.getWidth() - 1);
    const int yEnd = juce::jmax (l.getY(), l.getY() + l.getHeight() - 1);

    for (auto* label : frequencyLabels)
    {
        // Each frequency label is 100 pixels wide and centred on its line at the top or bottom
        // edge. Its height is the font height plus 4.
        const int height = juce::roundToInt (label->getFont().getHeight()) + 4;
        const int x = FrequencyToX ((float) std::strtod (label->getName().toRawUTF8(), nullptr), l.getX(), xEnd);
        label->setBounds (x - 50, frequencyLabelsOnTop ? 0 : h - height, 100, height);
    }

    for (auto* label : dbLabels)
    {
        const int height = juce::roundToInt (label->getFont().getHeight()) + 4;
        const int y = DbToY ((float) std::strtod (label->getName().toRawUTF8(), nullptr), l.getY(), yEnd);
        // Each dB label is 40 pixels wide at the left or right edge, centred vertically on its
        // grid row.
        label->setBounds (dbLabelsOnLeft ? 0 : w - 40, y - height / 2, 40, height);
    }
}

void EQGraph::LayoutCurves()
{
    // From the graph's size, unclamped; the curves follow at their owners' next Update.
    for (auto& [id, record] : curves)
        record->controller->SetSize (getWidth() - 2 * curveMarginX, getHeight() - 2 * curveMarginY);
}

//==============================================================================
void EQGraph::PaintGrid (juce::Graphics& g, juce::Component& layer)
{
    // Row and column ends match resized, so grid lines fall where the labels point.
    const int width = layer.getWidth(), height = layer.getHeight();
    const int xEnd = juce::jmax (0, width - 1), yEnd = juce::jmax (0, height - 1);
    const float upper = UpperFrequency();

    juce::Array<float> verticals { minFrequency };

    // Multiples from 2 to 10 of each decade that fall strictly inside the range, such as 20, 30
    // through 100 and then 200, each get a line, and so do both range ends.
    for (float decade : { 1.0f, 10.0f, 100.0f, 1000.0f, 10000.0f })
        for (int multiple = 2; multiple <= 10; ++multiple)
            if (const float f = decade * (float) multiple; f > minFrequency && f < upper)
                verticals.add (f);

    verticals.add (maxFrequency);

    // The bottom row first and row 0 last frame the grid around the dB rows.
    juce::Array<int> horizontals { height - 1 };

    for (auto value : dbGridValues)
        horizontals.add (DbToY ((float) value, 0, yEnd));

    horizontals.add (0);

    g.setColour (gridColour);

    // An empty dimension has nothing to fill, so its lines are skipped.
    if (height > 0)
        for (auto f : verticals)
            g.fillRect (FrequencyToX (f, 0, xEnd), 0, 1, height);

    if (width > 0)
        for (auto y : horizontals)
            g.fillRect (0, y, width, 1);
}

void EQGraph::PaintCurves (juce::Graphics& g, juce::Component& layer)
{
    // The fill closes at the layer's vertical middle at both ends.
    const float width = (float) layer.getWidth();
    const float middle = (float) layer.getHeight() * 0.5f;

    for (const auto& [id, record] : curves)
    {
        const auto& curve = *record;

        // Only enabled, visible curves that have a controller are drawn.
        if (! curve.enabled || ! curve.visible || curve.controller == nullptr)
            continue;

        const auto& xs = curve.controller->GetXPixels();
        const auto& ys = curve.controller->GetYPixels();

        // A line needs at least two points, and mismatched x and y lists are skipped.
        if (xs.size() != ys.size() || xs.size() < 2)
            continue;

        juce::Path path;
        path.preallocateSpace ((int) xs.size() * 3 + 3);
        path.startNewSubPath (xs[0], ys[0]);

        for (size_t i = 1; i < xs.size(); ++i)
            path.lineTo (xs[i], ys[i]);

        const juce::PathStrokeType stroke (curve.thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
        // A curve that is not highlighted is drawn at a quarter of its colour's alpha.
        g.setColour (ScaledAlpha (curve.colour, curve.highlighted ? 1.0f : 0.25f));

        if (curve.dashed)
        {
            // 5 pixels on and 5 pixels off.
            const float dashes[] = { 5.0f, 5.0f };
            juce::Path outline;
            stroke.createDashedStroke (outline, path, dashes, 2);
            g.strokePath (outline, stroke);
        }
        else
        {
            g.strokePath (path, stroke);
        }

        if (curve.filled)
        {
            juce::Path fill;
            fill.preallocateSpace ((int) xs.size() * 3 + 6);
            fill.startNewSubPath (xs[0], middle);

            for (size_t i = 1; i < xs.size(); ++i)
                fill.lineTo (xs[i], ys[i]);

            fill.lineTo (width, middle);
            fill.closeSubPath();

            // The fill is half or a fifth of the colour's alpha. The horizontal gradient fades in
            // over the first 5 % of the width and out over the last 5 %.
            const auto fillColour = ScaledAlpha (curve.colour, curve.highlighted ? 0.5f : 0.2f);
            juce::ColourGradient gradient (juce::Colours::transparentBlack, 0.0f, 0.0f,
                                           juce::Colours::transparentBlack, width, 0.0f, false);
            gradient.addColour (0.05, fillColour);
            gradient.addColour (0.95, fillColour);
            g.setGradientFill (gradient);
            g.fillPath (fill);
        }
    }
}

void EQGraph::PaintHandles (juce::Graphics& g)
{
    // Each visible handle with a valid pixel gets a half-transparent 11-pixel dot with an outline.
    // It also gets quarter arcs of radius 9 on its left and right (angles run clockwise from 12
    // o'clock) and a 23-pixel stem downward. A 72 by 17 rounded box sits 12 to 29 pixels above it,
    // holding a single line of text that is not squashed.
    for (const auto& [id, handle] : HandlesInOrder())
    {
        juce::Point<int> pixel;

        if (! handle->visible || ! GetHandlePixel (*handle, pixel))
            continue;

        const float x = (float) pixel.x, y = (float) pixel.y;
        const juce::Rectangle<float> dot (x - 5.5f, y - 5.5f, 11.0f, 11.0f);

        g.setColour (kHandleColour.withAlpha ((juce::uint8) 0x80));
        g.fillEllipse (dot);
        g.setColour (kHandleColour);
        g.drawEllipse (dot, 1.0f);

        juce::Path brackets;
        const float pi = juce::MathConstants<float>::pi;
        brackets.addCentredArc (x, y, 9.0f, 9.0f, 0.0f, -0.75f * pi, -0.25f * pi, true);
        brackets.addCentredArc (x, y, 9.0f, 9.0f, 0.0f, 0.25f * pi, 0.75f * pi, true);
        g.strokePath (brackets, juce::PathStrokeType (1.0f));

        g.fillRect (x - 0.5f, y + 5.0f, 1.0f, 23.0f);

        g.setColour (kHandleBoxColour);
        g.fillRoundedRectangle (x - 36.0f, y - 29.0f, 72.0f, 17.0f, 4.0f);

        g.setColour (kHandleTextColour);
        g.setFont (handleFont);
        g.drawFittedText (GetHandleText (*handle), pixel.x - 34, pixel.y - 29, 68, 17, juce::Justification::centred, 1, 1.0f);
    }
}

//==============================================================================
void EQGraph::HandlesMouseDown (const juce::MouseEvent& e)
{
    // The hit area is a 20 by 20 square around each handle's pixel, tried in HandlesInOrder order,
    // and the first hit wins. The pointer's offset from the handle centre is kept so that a drag
    // does not make the handle jump.
    const int mx = e.x, my = e.y;
    int hit = -1;

    for (const auto& [id, handle] : HandlesInOrder())
    {
        juce::Point<int> pixel;

        if (! GetHandlePixel (*handle, pixel))
            continue;

        if (pixel.x - 10 <= mx && mx < pixel.x + 10 && pixel.y - 10 <= my && my < pixel.y + 10)
        {
            hit = id;
            grabOffsetX = mx - pixel.x;
            grabOffsetY = my - pixel.y;
            break;
        }
    }

    const int clicks = e.getNumberOfClicks();

    // A hit reports HandleClicked. Otherwise a double click reports GraphDoubleClicked and a
    // single click reports GraphClicked, in handles-layer coordinates. A third or later click of a
    // sequence reports nothing but still sets the active handle.
    if (clicks < 3)
    {
        const juce::Point<int> position (mx, my);

        if (hit != -1)
            listeners.Walk ([hit] (Listener& l) { l.HandleClicked (hit); });
        else if (clicks == 2)
            listeners.Walk ([position] (Listener& l) { l.GraphDoubleClicked (position); });
        else
            listeners.Walk ([position] (Listener& l) { l.GraphClicked (position); });
    }

    activeHandle = hit;
}

void EQGraph::HandlesMouseDrag (const juce::MouseEvent& e)
{
    // Nothing happens for a press off every handle, or before the mouse has moved.
    if (activeHandle == -1 || ! e.mouseWasDraggedSinceMouseDown())
        return;

    // A handle removed since the press ends the gesture silently, without HandleDragEnded.
    if (handles.find (activeHandle) == handles.end())
    {
        dragging = false;
        activeHandle = -1;
        return;
    }

    const int id = activeHandle;

    // The first real movement sends HandleDragStarted. Every movement then sends HandleDragged
    // with the proposed value, and the handle itself is left for listeners to move.
    if (! dragging)
    {
        dragging = true;
        listeners.Walk ([id] (Listener& l) { l.HandleDragStarted (id); });
    }

    const auto value = MouseToValue (e);
    listeners.Walk ([id, value] (Listener& l) { l.HandleDragged (id, value); });
}

void EQGraph::HandlesMouseUp (const juce::MouseEvent&)
{
    const int id = activeHandle;
    activeHandle = -1;

    // Only a started drag sends HandleDragEnded, so a plain click gets no end event. activeHandle
    // is cleared either way.
    if (! dragging)
        return;

    dragging = false;

    if (id != -1)
        listeners.Walk ([id] (Listener& l) { l.HandleDragEnded (id); });
}

juce::Point<float> EQGraph::MouseToValue (const juce::MouseEvent& e) const
{
    // Converts the pointer, less the grab offset, to graph-layer coordinates clamped to the layer.
    // It then maps x to a log frequency and y to a linear gain, with UpperDb at the top edge and
    // minDb at the bottom. For example, take a 300 by 100 layer, minFrequency 20, UpperFrequency
    // 20000, minDb -6 and UpperDb 6: the point (100, 25) gives 200 Hz and +3 dB.
    const auto position = e.getEventRelativeTo (graphLayer).position;
    const float width = (float) graphLayer->getWidth(), height = (float) graphLayer->getHeight();
    const float x = Clamp (position.x - (float) grabOffsetX, 0.0f, juce::jmax (0.0f, width));
    const float y = Clamp (position.y - (float) grabOffsetY, 0.0f, juce::jmax (0.0f, height));

    const float upper = UpperFrequency();
    const float logMin = std::log2 (minFrequency);
    float frequency = std::exp2 (logMin + (std::log2 (upper) - logMin) * x / width);
    frequency = std::isfinite (frequency) ? Clamp (frequency, minFrequency, upper) : minFrequency;

    float gain = (y - height) * (UpperDb() - minDb) / (0.0f - height) + minDb;

    // An empty layer has no position to read: it proposes the lower ends.
    if (! std::isfinite (gain))
        gain = minDb;

    return { frequency, gain };
}

} // namespace Corvane::Products::Calyra::Widgets
