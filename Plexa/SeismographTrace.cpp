#include "SeismographTrace.h"

#include <algorithm>
#include <cmath>

namespace Corvane::Plexa
{

namespace
{
// A mitered joint reaches at most three thicknesses (6 px for the glow) past its line's end, plus
// half a thickness: no stroke reaches further than this many columns from a point.
constexpr int joinReach = 8;

/** How far from point i the strokes' outline around it can reach, in either pass: half the
    thickness at an end or a beveled joint; where the renderer miters (the miter standing out
    less than three thicknesses past the line), the miter's tip. Plus a pixel to spare. */
float Reach (const juce::Point<float>* p, int i, int last, const SeismographTrace::Pass (&passes)[2])
{
    auto reach = 0.0f;

    for (const auto& pass : passes)
    {
        const auto halfWidth = pass.thickness * 0.5f;
        auto r = halfWidth;

        if (i > 0 && i < last)
        {
            const auto in = p[i] - p[i - 1], out = p[i + 1] - p[i];
            const auto lengths = in.getDistanceFromOrigin() * out.getDistanceFromOrigin();
            const auto cosTurn = lengths > 0.0f ? juce::jlimit (-1.0f, 1.0f, in.getDotProduct (out) / lengths) : 1.0f;
            const auto cosHalf = std::sqrt ((1.0f + cosTurn) * 0.5f), sinHalf = std::sqrt ((1.0f - cosTurn) * 0.5f);

            if (halfWidth * sinHalf < 3.0f * pass.thickness * cosHalf)
                r = halfWidth / std::max (cosHalf, 1.0e-3f);
        }

        reach = std::max (reach, r);
    }

    return std::min (reach, static_cast<float> (joinReach) - 1.0f) + 1.0f;
}

/** One stroke's blend of a pixel, as the renderer blends a pixel that a path covers by level. */
forcedinline void BlendCovered (juce::PixelARGB& pixel, const juce::PixelARGB& colour, int level) noexcept
{
    if (level >= 255)
        pixel.blend (colour);
    else if (level > 0)
        pixel.blend (colour, static_cast<juce::uint32> (level));
}
} // namespace

juce::Graphics& SeismographTrace::Begin (juce::Graphics& g, int w, int h)
{
    scale = g.getInternalContext().getPhysicalPixelScaleFactor();

    // A degenerate transform shows nothing; the layer still needs a size it can be drawn back at.
    if (! (scale > 0.0f && std::isfinite (scale)))
        scale = 1.0f;

    width = std::max (0, w);
    height = std::max (0, h);
    const auto layerWidth = std::max (1, juce::roundToInt (static_cast<float> (width) * scale));
    const auto layerHeight = std::max (1, juce::roundToInt (static_cast<float> (height) * scale));

    layerGraphics.reset();

    if (layer.getWidth() != layerWidth || layer.getHeight() != layerHeight)
        layer = juce::Image (juce::Image::ARGB, layerWidth, layerHeight, true, juce::SoftwareImageType());
    else
        layer.clear (layer.getBounds());

    layerGraphics = std::make_unique<juce::Graphics> (layer);
    layerGraphics->addTransform (juce::AffineTransform::scale (scale));
    return *layerGraphics;
}

void SeismographTrace::End (juce::Graphics& g)
{
    layerGraphics.reset();
    g.setOpacity (1.0f);
    g.drawImageTransformed (layer, juce::AffineTransform::scale (1.0f / scale));
}

void SeismographTrace::Draw (const std::vector<juce::Point<float>>& points, const std::vector<Segment>& segments,
                             const Pass (&passes)[2])
{
    if (width <= 0 || height <= 0 || layerGraphics == nullptr)
        return;

    // Per column: how many prefixes the masks stand for there (built as differences, then summed).
    columnCounts.assign (static_cast<size_t> (width) + 1, 0);
    whole.clear();
    exact.clear();
    auto previousEnd = 0;

    for (size_t s = 0; s < segments.size(); ++s)
    {
        const auto& segment = segments[s];
        const auto* p = points.data() + segment.first;
        const auto column = [p] (int i) { return static_cast<int> (p[i].x); };

        // Columns up to halfway to the next segment belong to this one.
        const auto left = previousEnd;
        previousEnd = s + 1 < segments.size()
                          ? (column (segment.size - 1) + static_cast<int> (points[static_cast<size_t> (segments[s + 1].first)].x) + 1) / 2
                          : width + joinReach;

        const auto longest = segment.size - 2;   // the last point is never joined by a line

        if (longest < 1)
            continue;

        const auto start = juce::jlimit (0, width, std::max (left, column (0) - joinReach));
        auto rank = 0;
        auto counted = false;

        const auto addPrefix = [&] (int end)
        {
            auto cut = column (end);

            if (rank++ < exactPrefixes)
            {
                // Stroke the prefix's end as it is, from far enough back that where the stroke
                // starts does not show; left of the cut the masks stand for it.
                cut = static_cast<int> (std::floor (p[end].x - Reach (p, end, longest, passes)));
                auto first = end;

                while (first > 0 && p[first].x + Reach (p, first, longest, passes) > static_cast<float> (cut))
                    --first;

                if (first == 0)
                {
                    exact.push_back ({ rank - 1, p, 0, end, left, previousEnd });
                    return;
                }

                exact.push_back ({ rank - 1, p, first, end, cut, previousEnd });
            }

            cut = juce::jlimit (0, width, cut);

            if (cut > start)
            {
                ++columnCounts[static_cast<size_t> (start)];
                --columnCounts[static_cast<size_t> (cut)];
                counted = true;
            }
        };

        // Longest first: a gap after the segment strokes the longest prefix once more.
        if (segment.brokenAfter)
            addPrefix (longest);

        for (int end = longest; end >= 1; --end)
            addPrefix (end);

        if (counted)
        {
            whole.startNewSubPath (p[0]);

            for (int i = 1; i <= longest; ++i)
                whole.lineTo (p[i]);
        }
    }

    StrokeExactPrefixes (passes);

    if (whole.isEmpty())
        return;

    for (int c = 1; c <= width; ++c)
        columnCounts[static_cast<size_t> (c)] += columnCounts[static_cast<size_t> (c - 1)];

    StrokeMasks (passes);
    BlendRepeatedStrokes (passes);
}

void SeismographTrace::StrokeExactPrefixes (const Pass (&passes)[2])
{
    // In the order the prefixes were stroked: shortest first.
    for (int rank = exactPrefixes - 1; rank >= 0; --rank)
    {
        for (const auto& prefix : exact)
        {
            if (prefix.rank != rank || prefix.clipTo <= prefix.clipFrom)
                continue;

            batch.clear();
            batch.startNewSubPath (prefix.points[prefix.first]);

            for (int i = prefix.first + 1; i <= prefix.last; ++i)
                batch.lineTo (prefix.points[i]);

            juce::Graphics::ScopedSaveState state (*layerGraphics);
            layerGraphics->reduceClipRegion (juce::Rectangle<int>::leftTopRightBottom (prefix.clipFrom, -(1 << 20), prefix.clipTo, 1 << 20));

            for (const auto& pass : passes)
            {
                layerGraphics->setColour (pass.colour);
                layerGraphics->strokePath (batch, juce::PathStrokeType (pass.thickness, juce::PathStrokeType::mitered,
                                                                        juce::PathStrokeType::butt));
            }
        }
    }
}

void SeismographTrace::StrokeMasks (const Pass (&passes)[2])
{
    for (int i = 0; i < 2; ++i)
    {
        auto& mask = masks[i];

        if (mask.getWidth() != layer.getWidth() || mask.getHeight() != layer.getHeight())
            mask = juce::Image (juce::Image::SingleChannel, layer.getWidth(), layer.getHeight(), true, juce::SoftwareImageType());
        else
            mask.clear (mask.getBounds());

        juce::Graphics maskGraphics (mask);
        maskGraphics.addTransform (juce::AffineTransform::scale (scale));
        maskGraphics.setColour (juce::Colours::white);
        maskGraphics.strokePath (whole, juce::PathStrokeType (passes[i].thickness, juce::PathStrokeType::mitered,
                                                              juce::PathStrokeType::butt));
    }
}

void SeismographTrace::BlendRepeatedStrokes (const Pass (&passes)[2])
{
    const auto glow = passes[0].colour.getPixelARGB(), line = passes[1].colour.getPixelARGB();
    const juce::Image::BitmapData target (layer, juce::Image::BitmapData::readWrite);
    const juce::Image::BitmapData glowMask (masks[0], juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData lineMask (masks[1], juce::Image::BitmapData::readOnly);

    layerCounts.resize (static_cast<size_t> (target.width));

    for (int x = 0; x < target.width; ++x)
        layerCounts[static_cast<size_t> (x)] = columnCounts[static_cast<size_t> (std::min (width - 1, static_cast<int> ((static_cast<float> (x) + 0.5f) / scale)))];

    // Only the rows the whole segments' strokes reach.
    const auto rows = whole.getBounds().expanded (static_cast<float> (joinReach)).transformedBy (juce::AffineTransform::scale (scale))
                          .getSmallestIntegerContainer().getIntersection ({ target.width, target.height });

    for (int y = rows.getY(); y < rows.getBottom(); ++y)
    {
        auto* out = reinterpret_cast<juce::PixelARGB*> (target.getLinePointer (y));
        const auto* glowLine = glowMask.getLinePointer (y);
        const auto* lineLine = lineMask.getLinePointer (y);

        for (int x = 0; x < target.width; ++x)
        {
            const int glowLevel = glowLine[x * glowMask.pixelStride], lineLevel = lineLine[x * lineMask.pixelStride];
            const auto count = layerCounts[static_cast<size_t> (x)];

            if ((glowLevel | lineLevel) == 0 || count <= 0)
                continue;

            // A fully covering opaque line leaves its own colour, whatever came before.
            if (lineLevel >= 255 && line.getAlpha() == 255)
            {
                out[x] = line;
                continue;
            }

            // A blend whose scaled opacity rounds to nothing leaves the pixel alone.
            const auto glowShows = glowLevel >= 255 ? glow.getAlpha() > 0 : ((glowLevel * glow.getAlpha()) >> 8) > 0;
            const auto lineShows = lineLevel >= 255 ? line.getAlpha() > 0 : ((lineLevel * line.getAlpha()) >> 8) > 0;

            if (! (glowShows || lineShows))
                continue;

            auto value = out[x];

            // Each blend only ever moves a channel one way, so once a pair of blends leaves the
            // pixel as it was, the rest would too.
            for (int n = 0; n < count; ++n)
            {
                const auto before = value.getNativeARGB();
                if (glowShows)
                    BlendCovered (value, glow, glowLevel);

                if (lineShows)
                    BlendCovered (value, line, lineLevel);

                if (value.getNativeARGB() == before)
                    break;
            }

            out[x] = value;
        }
    }
}

} // namespace Corvane::Plexa
