#pragma once

#include <juce_graphics/juce_graphics.h>

#include <memory>
#include <vector>

namespace Corvane::Plexa
{

/**
    Paints the tuner seismograph's trace. Each segment of k points is drawn as strokes of its
    prefixes: the prefix through point e for e = 1 … k − 2, and the longest once more when a gap
    follows; every prefix is stroked twice, a faint wide glow and a plain line. The repeats are
    what make the glow build up along a segment, but stroking them one by one costs time
    quadratic in the segment's length.

    Away from its end, every prefix covers a pixel exactly as the whole segment does. So the
    whole segment is stroked once per pass into a coverage mask, and each pixel is blended with
    its two coverages as many times as prefixes pass beyond its column, with the renderer's own
    pixel arithmetic (whose rounding shapes the faint glow), stopping early once the pixel no
    longer changes. The ends of a segment's last few prefixes, where a single stroke still shows,
    are stroked as they are, before the repeated blends, as their strokes come first.

    The frame is drawn into a layer in physical pixels, the band under the trace included, since
    the repeated blends must read the pixels they blend onto; over a transparent background the
    picture is the stroke-by-stroke one.

    Message thread only (it belongs to one display); the layer and masks are kept between paints.
*/
class SeismographTrace
{
public:
    /** A run of points without a gap; brokenAfter when a gap of three or more samples follows. */
    struct Segment
    {
        int first = 0, size = 0;
        bool brokenAfter = false;
    };

    /** One pass over every prefix: its colour (the alpha is the pass's opacity) and thickness. */
    struct Pass
    {
        juce::Colour colour;
        float thickness = 1.0f;
    };

    SeismographTrace() = default;

    /** Starts a frame of a display of this size: what is drawn into the returned context lies
        under the trace. The context lives until End. */
    juce::Graphics& Begin (juce::Graphics& g, int width, int height);

    /** Draws the segments' prefixes in both passes. The passes share their red, green and blue;
        the points' x are whole pixel columns, increasing within a segment. */
    void Draw (const std::vector<juce::Point<float>>& points, const std::vector<Segment>& segments, const Pass (&passes)[2]);

    /** Puts the frame onto the display's context. */
    void End (juce::Graphics& g);

    /** How many of a segment's last prefixes are stroked one by one. */
    static constexpr int exactPrefixes = 8;

private:
    void StrokeExactPrefixes (const Pass (&passes)[2]);
    void StrokeMasks (const Pass (&passes)[2]);
    void BlendRepeatedStrokes (const Pass (&passes)[2]);

    /** A prefix whose end is stroked as it is, in the columns from clipFrom to clipTo. */
    struct ExactPrefix
    {
        int rank;
        const juce::Point<float>* points;
        int first, last, clipFrom, clipTo;
    };

    float scale = 1.0f;
    int width = 0, height = 0;
    juce::Image layer, masks[2];
    std::unique_ptr<juce::Graphics> layerGraphics;
    std::vector<int> columnCounts, layerCounts;
    std::vector<ExactPrefix> exact;
    juce::Path whole, batch;
    juce::RectangleList<int> batchColumns;

    JUCE_DECLARE_NON_COPYABLE (SeismographTrace)
};

} // namespace Corvane::Plexa
