/*
 * Does the window-scale arithmetic: reading and writing the stored scale element, scaling sizes
 * and pivot points, and placing the window when it switches between full and mini view. Stored
 * text passes a document check, an XML parse and a per-attribute ratio check. Failing either of
 * the first two leaves present false; failing the third sets damaged. The pivot helpers produce
 * the points that MiniViewBounds and FullViewBounds take.
 */
#include "Calyra_WindowGeometry.h"

#include <Interface/Builder.h>

#include <cmath>

namespace Corvane::Products::Calyra::WindowGeometry
{

namespace
{
const juce::Identifier guiScaleTag { "GuiScale" };
const juce::Identifier ratioWidthAttribute { "ScaleRatioWidth" };
const juce::Identifier ratioHeightAttribute { "ScaleRatioHeight" };

// A missing attribute counts as 1; one that is not a finite number above 0 is damaged.
std::optional<float> ReadRatio (const juce::XmlElement& element, const juce::Identifier& name, float minScale, float maxScale)
{
    if (! element.hasAttribute (name.toString()))
        return 1.0f;

    const auto text = element.getStringAttribute (name.toString()).trim();
    const auto value = text.getDoubleValue();

    // The framework reads "abc" as 0, which the rule below refuses as well.
    if (! text.containsOnly ("0123456789.eE+-") || ! std::isfinite (value) || value <= 0.0)
        return std::nullopt;

    // Clamping comes only after the damage test, so a valid but out-of-range value comes back
    // clamped, not as damage. Example: "5" with limits 0.5 to 2 gives 2; "0" gives nullopt.
    return juce::jlimit (minScale, maxScale, (float) value);
}
} // namespace

StoredScale ReadStoredScale (const juce::String& text, float minScale, float maxScale)
{
    StoredScale result;
    const auto bytes = text.toRawUTF8();

    // Empty text, or any problem the document check reports on the raw UTF-8 bytes, returns before
    // JUCE parses and leaves present false.
    if (text.isEmpty() || PlexaLayout::Interface::Builder::FindDocumentProblem (bytes, text.getNumBytesAsUTF8()).isNotEmpty())
        return result;

    const auto element = juce::XmlDocument::parse (text);

    if (element == nullptr)
        return result;

    // present is set before the ratios are read, so a damaged value still counts as present.
    result.present = true;
    const auto width = ReadRatio (*element, ratioWidthAttribute, minScale, maxScale);
    const auto height = ReadRatio (*element, ratioHeightAttribute, minScale, maxScale);

    if (! width || ! height)
    {
        // On damage the ratios keep their default of 1 by 1.
        result.damaged = true;
        return result;
    }

    result.ratios = { *width, *height };
    return result;
}

juce::String WriteStoredScale (Ratios ratios)
{
    juce::XmlElement element (guiScaleTag);
    // No clamping happens here; a ratio outside the reader's limits is clamped when it is read
    // back.
    element.setAttribute (ratioWidthAttribute, (double) ratios.width);
    element.setAttribute (ratioHeightAttribute, (double) ratios.height);
    return element.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
}

juce::Point<int> ScaledSize (juce::Point<int> designSize, Ratios ratios)
{
    // Example: a design width of 1000 at ratio 1.25 gives 1250, and 333 at 1.1 gives 366.3,
    // rounded to 366.
    return { juce::roundToInt (designSize.x * (double) ratios.width), juce::roundToInt (designSize.y * (double) ratios.height) };
}

juce::Point<int> MiniPivot (juce::Rectangle<int> miniViewFrame)
{
    // Example: a 240 by 95 frame gives (240, 9), because 9.5 is cut to 9.
    return { miniViewFrame.getWidth(), (int) ((float) miniViewFrame.getHeight() * 0.1f) };
}

juce::Point<int> WindowPivot (juce::Point<int> pivot, Ratios ratios)
{
    return { (int) ((float) pivot.x * ratios.width), (int) ((float) pivot.y * ratios.height) };
}

juce::Rectangle<int> MiniViewBounds (juce::Point<int> desktopPivot, juce::Point<int> miniPivot, int width, int height)
{
    return { desktopPivot.x - miniPivot.x, desktopPivot.y - miniPivot.y, width, height };
}

juce::Rectangle<int> FullViewBounds (juce::Rectangle<int> current, juce::Point<int> size, juce::Point<int> pivot,
                                     juce::Point<int> miniPivot, Ratios ratios, juce::Rectangle<int> userArea)
{
    // The origin moves by the pivots' difference times the ratios. Example: pivot (600, 40), mini
    // pivot (240, 9) and ratios of 1 shift x by -360 and y by -31.
    juce::Rectangle<int> bounds (current.getX() + (int) ((float) (miniPivot.x - pivot.x) * ratios.width),
                                 current.getY() + (int) ((float) (miniPivot.y - pivot.y) * ratios.height),
                                 juce::jmax (0, size.x), juce::jmax (0, size.y));

    if (bounds.getRight() > userArea.getRight())
        bounds.setX (userArea.getRight() - bounds.getWidth());

    if (bounds.getBottom() > userArea.getBottom())
        bounds.setY (userArea.getBottom() - bounds.getHeight());

    if (bounds.getX() < userArea.getX())
        bounds.setX (userArea.getX());

    if (bounds.getY() < userArea.getY())
        bounds.setY (userArea.getY());

    return bounds;
}

juce::Point<int> MiniViewDragOffset (juce::Point<float> pressInFrame, juce::BorderSize<int> windowBorder,
                                     float horizontalScale, float verticalScale)
{
    // Example: a press at (12.5, 8) with a 4-pixel left border, a 30-pixel top border and scale 2
    // gives (-33, -76).
    return { (int) (-(pressInFrame.x + (float) windowBorder.getLeft()) * horizontalScale),
             (int) (-(pressInFrame.y + (float) windowBorder.getTop()) * verticalScale) };
}

} // namespace Corvane::Products::Calyra::WindowGeometry
