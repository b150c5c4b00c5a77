/*
 * Tests the equaliser graph widget: grid labels built from the dB and frequency ranges, the
 * mappings between values and pixels (logarithmic for frequency, linear for dB), curve controllers
 * that turn values into pixel arrays, and how mouse input on handles is reported. FixedCurve
 * supplies set values to map. Journal records every listener call as a line of text in call order.
 * The ContourGraph fixture builds a graph the size of the contour panel and sends presses, drags
 * and releases straight to its "Handles" layer, so each test can compare the recorded events with
 * the expected sequence.
 */
#include "Calyra_EQGraph.h"
#include "JuceTestSupport.h"
#include "SnapshotSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Corvane::Products::Calyra;
using Widgets::EQGraph;

namespace
{
using calyra::testing::kNaN;

/** A curve that maps the values it is given. */
struct FixedCurve : EQGraph::CurveController
{
    explicit FixedCurve (std::vector<float> valuesToMap) : values (std::move (valuesToMap)) {}

    void ResetFrequencies() override {}
    // The count lets tests see how often the graph asks for a remap. The pixels are ready right
    // after AddCurve, so adding a curve already runs this mapping.
    void Update() override   { ++updates; MapCurveToPixels (values); }

    std::vector<float> values;
    int updates = 0;
};

struct Journal : EQGraph::Listener
{
    void HandleClicked (int id) override                        { events.add ("clicked " + juce::String (id)); }
    // Keeps the last proposed value, as frequency and dB, so tests can check where a drag would
    // move the handle.
    void HandleDragged (int id, juce::Point<float> v) override  { events.add ("dragged " + juce::String (id)); last = v; }
    void HandleDragStarted (int id) override                    { events.add ("started " + juce::String (id)); }
    void HandleDragEnded (int id) override                      { events.add ("ended " + juce::String (id)); }
    void GraphDoubleClicked (juce::Point<int> p) override       { events.add ("double " + p.toString()); }
    void GraphClicked (juce::Point<int> p) override             { events.add ("graph " + p.toString()); }
    void CurveChanged (int id) override                         { events.add ("changed " + juce::String (id)); }
    void CurveUpdated (int id, EQGraph::CurveController*) override { events.add ("updated " + juce::String (id)); }

    juce::StringArray events;
    juce::Point<float> last;
};

void ExpectPixels (const std::vector<float>& actual, const std::vector<float>& expected)
{
    // Asserts the length first so the loop below never reads past either vector. Each pixel may
    // differ by 1e-4.
    ASSERT_EQ (actual.size(), expected.size());

    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR (actual[i], expected[i], 1e-4f) << i;
}

// Copies each label's text in order, for comparing against the expected list in one expression.
juce::StringArray Texts (const juce::OwnedArray<juce::Label>& labels)
{
    juce::StringArray texts;

    for (auto* label : labels)
        texts.add (label->getText());

    return texts;
}

/** The contour panel's graph: 30 to 20000 Hz, +-6 dB, 1140 x 305 (layers 1080 x 265). */
struct ContourGraph : ::testing::Test
{
    ContourGraph()
    {
        // Frequency axis from 30 to 20000 Hz, dB axis of ±6.
        graph.SetFrequencyRange (30.0f, 20000.0f);
        graph.SetDbRange (6);
        graph.setBounds (0, 0, 1140, 305);
        graph.AddListener (&journal);
        // Mouse events go to this child layer, not to the graph itself, which is what a real press
        // on a handle reaches.
        handles = graph.GetLayer ("Handles");
    }

    juce::Point<int> PixelOf (int id)
    {
        juce::Point<int> pixel;
        // Fails the test if the handle has no pixel, for example when its value is not a number.
        // The point then stays at (0, 0).
        EXPECT_TRUE (graph.GetHandlePixel (*graph.GetHandle (id), pixel));
        return pixel;
    }

    void Press (juce::Point<int> at, int clicks = 1)
    {
        // The click count lets the same press stand for a single, double or triple click.
        handles->mouseDown (calyra::testing::MakeMouseEvent (*handles, at.toFloat(), juce::ModifierKeys::leftButtonModifier, false, clicks));
    }

    void DragTo (juce::Point<int> from, juce::Point<float> to)
    {
        handles->mouseDrag (calyra::testing::MakeMouseEvent (*handles, to, juce::ModifierKeys::leftButtonModifier, true, 1, from.toFloat()));
    }

    void Release (juce::Point<float> at, bool dragged)
    {
        handles->mouseUp (calyra::testing::MakeMouseEvent (*handles, at, {}, dragged));
    }

    EQGraph graph;
    Journal journal;
    juce::Component* handles = nullptr;
};
} // namespace

TEST (EQGraph, DbRangeMakesItsGridLabels)
{
    EQGraph graph;
    // The default range is ±6 in steps of 2. ±12 uses steps of 3. ±9 also uses steps of 3 and so
    // gives 7 labels: +9 down to −9.
    EXPECT_EQ (Texts (graph.GetDbLabels()), juce::StringArray ({ "+6", "+4", "+2", "0", "-2", "-4", "-6" }));

    graph.SetDbRange (12);
    EXPECT_EQ (Texts (graph.GetDbLabels()), juce::StringArray ({ "+12", "+9", "+6", "+3", "0", "-3", "-6", "-9", "-12" }));

    graph.SetDbRange (9);
    EXPECT_EQ (graph.GetDbLabels().size(), 7);
}

TEST (EQGraph, FrequencyRangeMakesItsLabels)
{
    EQGraph graph;
    graph.SetFrequencyRange (30.0f, 20000.0f);
    // Both ends of the range get labels, with the 1-2-5 steps in between. A label's name keeps the
    // raw value ("20000") while its text is shortened ("20 kHz").
    EXPECT_EQ (Texts (graph.GetFrequencyLabels()),
               juce::StringArray ({ "30 Hz", "50 Hz", "100 Hz", "200 Hz", "500 Hz", "1 kHz", "2 kHz", "5 kHz", "10 kHz", "20 kHz" }));
    EXPECT_EQ (graph.GetFrequencyLabels().getLast()->getName(), "20000");

    graph.SetFrequencyRange (25.0f, 2500.0f);
    // An end that is not a 1-2-5 value, such as 2500, still gets its own label, "2.5 kHz".
    EXPECT_EQ (Texts (graph.GetFrequencyLabels()),
               juce::StringArray ({ "25 Hz", "50 Hz", "100 Hz", "200 Hz", "500 Hz", "1 kHz", "2 kHz", "2.5 kHz" }));
}

TEST (EQGraph, LabelsSitAtTheirValuesOnTheChosenSides)
{
    EQGraph graph;
    graph.SetFrequencyRange (30.0f, 20000.0f);
    graph.SetDbLabelFont (juce::Font (12.0f));
    graph.SetFrequencyLabelFont (juce::Font (12.0f));
    graph.setBounds (0, 0, 1140, 305);

    // Labels are 12 + 4 high; the grid spans x 30 to 1109 and y 20 to 284.
    const auto dbLabel = [&] (int i) { return graph.GetDbLabels().getUnchecked (i)->getBounds(); };
    EXPECT_EQ (dbLabel (0), juce::Rectangle<int> (1100, 20 - 8, 40, 16));    // +6 at the top
    EXPECT_EQ (dbLabel (6), juce::Rectangle<int> (1100, 284 - 8, 40, 16));   // -6 at the bottom
    EXPECT_EQ (graph.GetDbLabels().getUnchecked (0)->getJustificationType(), juce::Justification::centredRight);

    // log2(1000/30) / log2(20000/30) = 5.059 / 9.381 = 0.5393. Times 1079 that is 581.9, plus 30
    // gives x = 612, so the 100-wide label starts at 562.
    const int x1k = juce::roundToInt (std::log2 (1000.0 / 30.0) / std::log2 (20000.0 / 30.0) * 1079.0 + 30.0);
    EXPECT_EQ (graph.GetFrequencyLabels().getUnchecked (5)->getBounds(), juce::Rectangle<int> (x1k - 50, 305 - 16, 100, 16));

    // Moving the dB labels to the left puts them at x 0 and centres their text. Moving the
    // frequency labels to the top puts them at y 0.
    graph.SetDbLabelsOnLeft (true);
    graph.SetFrequencyLabelsOnTop (true);
    EXPECT_EQ (dbLabel (0).getX(), 0);
    EXPECT_EQ (graph.GetDbLabels().getUnchecked (0)->getJustificationType(), juce::Justification::centred);
    EXPECT_EQ (graph.GetFrequencyLabels().getUnchecked (5)->getY(), 0);

    graph.SetDbLabelsVisible (false);
    EXPECT_FALSE (graph.GetDbLabels().getUnchecked (3)->isVisible());
    // A handle id that does not exist gives a zero point rather than failing.
    EXPECT_EQ (graph.GetHandlePosition (42), juce::Point<float>());
}

TEST (EQGraph, MappingsFollowTheLogarithmicAndLinearAxes)
{
    // 1000 Hz lies log2(50) / log2(1000) = 0.5663 of the way from 20 Hz to 20 kHz.
    EXPECT_EQ (EQGraph::FrequencyToX (1000.0f, 20.0f, 20000.0f, 0, 999), 566);
    // Frequencies outside the range clamp to the pixel ends: 5 Hz gives the first pixel, 10, and 1
    // MHz gives the last, 999.
    EXPECT_EQ (EQGraph::FrequencyToX (5.0f, 20.0f, 20000.0f, 10, 999), 10);
    EXPECT_EQ (EQGraph::FrequencyToX (1.0e6f, 20.0f, 20000.0f, 10, 999), 999);
    // The middle pixel maps to the geometric mean, sqrt(20 × 20000) = 632.456 Hz.
    EXPECT_NEAR (EQGraph::XToFrequency (499.5f, 20.0f, 20000.0f, 0, 999), 632.456f, 0.01f);
    // The top dB value is at the first y pixel and the bottom one at the last. 0 dB lies halfway
    // at 132, and 9 dB is above the range and clamps to 0.
    EXPECT_EQ (EQGraph::DbToY (6.0f, -6.0f, 6.0f, 0, 264), 0);
    EXPECT_EQ (EQGraph::DbToY (-6.0f, -6.0f, 6.0f, 0, 264), 264);
    EXPECT_EQ (EQGraph::DbToY (0.0f, -6.0f, 6.0f, 0, 264), 132);
    EXPECT_EQ (EQGraph::DbToY (9.0f, -6.0f, 6.0f, 0, 264), 0);
    // y 66 is a quarter of the way down 264 pixels, so the value is 6 − 12 × 0.25 = 3 dB.
    EXPECT_FLOAT_EQ (EQGraph::YToDb (66.0f, -6.0f, 6.0f, 0, 264), 3.0f);

    // Not a number counts as the lower end of its range.
    EXPECT_EQ (EQGraph::FrequencyToX (kNaN, 20.0f, 20000.0f, 5, 999), 5);
    EXPECT_FLOAT_EQ (EQGraph::XToFrequency (kNaN, 20.0f, 20000.0f, 0, 999), 20.0f);
    EXPECT_EQ (EQGraph::DbToY (kNaN, -6.0f, 6.0f, 0, 264), 264);
    // A y that is not a number counts as 0, the top, which gives the highest dB value, 6.
    EXPECT_FLOAT_EQ (EQGraph::YToDb (kNaN, -6.0f, 6.0f, 0, 264), 6.0f);
}

TEST (EQGraph, CurvePixelsFollowTheAreaAndLeaveOutWhatIsNotANumber)
{
    EQGraph graph;   // 100 x 100: curve area 40 x 60, +-6 dB
    auto* curve = new FixedCurve ({ 6.0f, 0.0f, -6.0f, 12.0f });
    graph.AddCurve (1, curve);

    // 4 points over 40 pixels: x = i / 3 * 39; y = (1 - (v + 6) / 12) * 59, finite y unclamped.
    ExpectPixels (curve->GetXPixels(), { 0.0f, 13.0f, 26.0f, 39.0f });
    // 12 dB is above the range: (1 − 18/12) × 59 = −29.5, which lies above the area and is left
    // unclamped.
    ExpectPixels (curve->GetYPixels(), { 0.0f, 29.5f, 59.0f, -29.5f });

    // Points that are not a number or are infinite are dropped. The finite ones keep their own
    // columns, 0 and 39, instead of closing up.
    curve->values = { 0.0f, kNaN, std::numeric_limits<float>::infinity(), 0.0f };
    curve->Update();
    ExpectPixels (curve->GetXPixels(), { 0.0f, 39.0f });
    ExpectPixels (curve->GetYPixels(), { 29.5f, 29.5f });

    // As many values as pixels: one per column.
    curve->values.assign (40, 0.0f);
    curve->Update();
    // With 40 values, x = i / 39 × 39 = i, so value 7 sits in column 7.
    EXPECT_EQ (curve->GetXPixels()[7], 7.0f);
}

TEST (EQGraph, CurveSettersReportOnlyChanges)
{
    EQGraph graph;
    Journal journal;
    graph.AddListener (&journal);
    graph.AddCurve (3, new FixedCurve ({ 0.0f, 0.0f }));
    // Adding a curve reports it as updated once.
    EXPECT_EQ (journal.events, juce::StringArray ({ "updated 3" }));
    journal.events.clear();

    graph.SetCurveColour (3, juce::Colour (0xff537ff7));
    graph.SetCurveColour (3, juce::Colour (0xff537ff7));
    graph.SetCurveHighlighted (3);
    graph.SetCurveHighlighted (3);
    graph.SetCurveFilled (3, true);    // already filled
    graph.SetCurveDashed (4);          // no such curve
    // Only real changes are reported. The repeated colour, the repeated highlight, the fill that
    // was already set and the unknown id 4 report nothing, which leaves two events.
    EXPECT_EQ (journal.events, juce::StringArray ({ "changed 3", "changed 3" }));

    // A new controller for the same id keeps the appearance.
    graph.AddCurve (3, new FixedCurve ({ 1.0f, 1.0f }));
    EXPECT_EQ (graph.GetCurve (3)->colour, juce::Colour (0xff537ff7));
    EXPECT_TRUE (graph.GetCurve (3)->highlighted);
    // A curve's id can be looked up from its controller pointer. A null pointer, like any pointer
    // that is not found, gives −1.
    EXPECT_EQ (graph.FindCurveId (graph.GetCurve (3)->controller.get()), 3);
    EXPECT_EQ (graph.FindCurveId (nullptr), -1);
}

TEST (EQGraph, HandleTexts)
{
    const struct { float frequency; const char* label; const char* text; } cases[] = {
        { 999.9f, "", "999 Hz" }, { 999.9f, "LF - ", "LF - 999 Hz" }, { 1260.0f, "", "1.3 kHz" },
        { 15000.0f, "HF - ", "HF - 15.0 kHz" }, { 50.0f, "DESK - ", "DESK - 50 Hz" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (EQGraph::GetHandleText ({ c.frequency, 4.0f, c.label, true }), c.text);
}

TEST_F (ContourGraph, PressAndReleaseWithoutMovingOnlyClicks)
{
    graph.AddHandle (1, { 100.0f, 4.0f }, "LF - ");
    const auto at = PixelOf (1);
    // A press 3 pixels right and 2 up still lands on the handle.
    Press (at + juce::Point<int> (3, -2));
    Release (at.toFloat(), false);

    // Without movement there is only the click: no start, drag or end events, and no handle stays
    // active afterwards.
    EXPECT_EQ (journal.events, juce::StringArray ({ "clicked 1" }));
    EXPECT_EQ (graph.GetActiveHandle(), -1);
}

TEST_F (ContourGraph, DragStartsOnceReportsEveryMoveAndEnds)
{
    graph.AddHandle (4, { 1000.0f, 4.0f }, "MID - ");
    const auto at = PixelOf (4);
    Press (at);
    DragTo (at, at.toFloat() + juce::Point<float> (10.0f, 0.0f));
    DragTo (at, at.toFloat() + juce::Point<float> (20.0f, 0.0f));
    Release (at.toFloat() + juce::Point<float> (20.0f, 0.0f), true);

    // The click is reported at the press, "started" only at the first move, "dragged" on every
    // move, and "ended" at the release.
    EXPECT_EQ (journal.events, juce::StringArray ({ "clicked 4", "started 4", "dragged 4", "dragged 4", "ended 4" }));
    // The graph proposes, it does not move the handle.
    EXPECT_EQ (graph.GetHandlePosition (4), juce::Point<float> (1000.0f, 4.0f));
    // 20 pixels right of 1000 Hz on a 1080-pixel axis of 30 to 20000 Hz.
    EXPECT_NEAR (journal.last.x, 1000.0f * std::pow (20000.0f / 30.0f, 20.0f / 1080.0f), 15.0f);
    // A purely sideways drag keeps the proposed dB near the handle's 4 dB.
    EXPECT_NEAR (journal.last.y, 4.0f, 0.1f);
}

TEST_F (ContourGraph, DraggingPastTheEdgesProposesTheRangeEnds)
{
    graph.AddHandle (5, { 5000.0f, 0.0f }, "HF - ");
    const auto at = PixelOf (5);
    Press (at);

    // A drag far past the top-left corner proposes the lowest frequency and the highest dB. Past
    // the bottom-right corner it proposes 20000 Hz and −6 dB.
    DragTo (at, { -500.0f, -500.0f });
    EXPECT_NEAR (journal.last.x, 30.0f, 0.001f);
    EXPECT_EQ (journal.last.y, 6.0f);
    DragTo (at, { 5000.0f, 5000.0f });
    EXPECT_NEAR (journal.last.x, 20000.0f, 0.01f);
    EXPECT_EQ (journal.last.y, -6.0f);
}

TEST_F (ContourGraph, PressesAwayFromHandlesAreGraphClicksUpToTwo)
{
    graph.AddHandle (1, { 100.0f, 4.0f }, "LF - ");
    Press ({ 900, 200 }, 1);
    Press ({ 900, 200 }, 2);
    // Only one and two clicks are reported. A third click, and a release away from any handle, add
    // nothing.
    Press ({ 900, 200 }, 3);
    Release ({ 900.0f, 200.0f }, false);

    EXPECT_EQ (journal.events, juce::StringArray ({ "graph 900, 200", "double 900, 200" }));
}

TEST_F (ContourGraph, HiddenHandleIsDraggableButNeverTakesAVisibleOnesPress)
{
    graph.AddHandle (1, { 100.0f, 4.0f }, "LF - ");
    graph.AddHandle (2, { 100.0f, 4.0f }, "DESK - ");
    // Two handles share a spot. While the hidden one lies under a visible one, the press goes to
    // the visible handle.
    graph.SetHandleVisible (1, false);

    const auto at = PixelOf (2);
    Press (at);
    EXPECT_EQ (journal.events, juce::StringArray ({ "clicked 2" }));
    Release (at.toFloat(), false);

    graph.SetHandleVisible (2, false);
    // Once handle 2 is hidden and moved away, the press at the old spot reaches hidden handle 1,
    // which can still be dragged.
    graph.SetHandleFrequency (2, 300.0f);
    journal.events.clear();
    Press (at);
    DragTo (at, at.toFloat() + juce::Point<float> (5.0f, 0.0f));
    Release (at.toFloat(), true);
    EXPECT_EQ (journal.events, juce::StringArray ({ "clicked 1", "started 1", "dragged 1", "ended 1" }));
}

TEST_F (ContourGraph, HandleThatIsNotANumberIsNeitherDrawnNorHit)
{
    graph.AddHandle (1, { kNaN, 4.0f }, "LF - ");
    juce::Point<int> pixel;
    // A handle whose frequency is not a number has no pixel, so it cannot be hit.
    EXPECT_FALSE (graph.GetHandlePixel (*graph.GetHandle (1), pixel));

    // Where a lower-end handle would be: the press reaches the graph.
    Press ({ 0, 44 });
    EXPECT_EQ (journal.events, juce::StringArray ({ "graph 0, 44" }));

    const auto image = calyra::testing::PaintComponent (graph);
    // With a tolerance of 0, not one painted pixel has exactly the colour 0xff4f4f4f.
    EXPECT_EQ (calyra::testing::CountPixelsNear (image, image.getBounds(), juce::Colour (0xff4f4f4f), 0), 0);
}

TEST (EQGraph, CurveWithoutColourIsInvisible)
{
    EQGraph graph;
    graph.setBounds (0, 0, 300, 200);
    // 240 values at +3 dB. The 300 x 200 graph is given no curve colour at first.
    graph.AddCurve (0, new FixedCurve (std::vector<float> (240, 3.0f)));

    const auto before = calyra::testing::PaintComponent (graph);
    graph.SetCurveColour (0, juce::Colour (0xffff6523));
    graph.SetCurveHighlighted (0);
    const auto after = calyra::testing::PaintComponent (graph);

    // +3 dB on +-6 over 160 pixels lies at y = 20 + 39.75.
    const juce::Colour orange (0xffff6523);
    // Before a colour is set, the curve paints no orange in the band around y 60. Afterwards more
    // than 200 pixels there are orange.
    EXPECT_EQ (calyra::testing::CountPixelsNear (before, { 30, 55, 240, 10 }, orange, 30), 0);
    EXPECT_GT (calyra::testing::CountPixelsNear (after, { 30, 55, 240, 10 }, orange, 30), 200);
}
