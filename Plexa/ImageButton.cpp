/*
 * Draws a button from one image per state and toggle side, and limits clicks to the opaque parts
 * of the image that is showing. SetImages fills two arrays indexed by Pair, one for off and one
 * for on. GetCurrentImage picks an entry by the button's state, and a state with no image falls
 * back to its side's normal image. paintButton fits the chosen image into the component and stores
 * where it was drawn in imageBounds. hitTest reads its alpha sample through that same rectangle,
 * so clicks only line up with the picture after a paint has run.
 */
#include "ImageButton.h"

namespace Corvane::Plexa
{

ImageButton::ImageButton (const juce::String& buttonName)
    : juce::ImageButton (buttonName)
{
}

ImageButton::~ImageButton()
{
    // Resets every held image, for both toggle sides, before the object goes away.
    for (int i = 0; i < numPairs; ++i)
    {
        offImages[i] = {};
        onImages[i] = {};
    }
}

void ImageButton::SetImages (const juce::Image& offNormal, const juce::Image& offOver, const juce::Image& offDown,
                             const juce::Image& offDisabled, const juce::Image& onNormal, const juce::Image& onOver,
                             const juce::Image& onDown, const juce::Image& onDisabled, float threshold)
{
    offImages[normalPair] = offNormal;
    offImages[overPair] = offOver;
    offImages[downPair] = offDown;
    offImages[disabledPair] = offDisabled;
    onImages[normalPair] = onNormal;
    onImages[overPair] = onOver;
    onImages[downPair] = onDown;
    onImages[disabledPair] = onDisabled;
    // Any call to SetImages switches back to scaled, proportion-keeping drawing.
    scaleToFit = true;
    preserveProportions = true;

    // roundToInt rounds halves to even (JUCE 7.0.5 as 7.0.9), so 0.5 × 255 gives 128.
    alphaThreshold = (juce::uint8) juce::jlimit (0, 255, juce::roundToInt (threshold * 255.0f));
    repaint();
}

juce::Image ImageButton::GetNormalImage (bool on) const
{
    return on ? onImages[normalPair] : offImages[normalPair];
}

juce::Image ImageButton::GetOverImage (bool on) const
{
    const auto& image = on ? onImages[overPair] : offImages[overPair];
    // A state with no image of its own (a null image) shows the normal image of the same toggle
    // side.
    return image.isNull() ? GetNormalImage (on) : image;
}

juce::Image ImageButton::GetDownImage (bool on) const
{
    const auto& image = on ? onImages[downPair] : offImages[downPair];
    return image.isNull() ? GetNormalImage (on) : image;
}

juce::Image ImageButton::GetDisabledImage (bool on) const
{
    const auto& image = on ? onImages[disabledPair] : offImages[disabledPair];
    return image.isNull() ? GetNormalImage (on) : image;
}

juce::Image ImageButton::GetImageAsSet (bool on, Pair state) const
{
    // Keeps an out-of-range value cast to Pair from indexing past the arrays; such a value gets a
    // null image.
    if (state < normalPair || state >= numPairs)
        return {};

    return on ? onImages[state] : offImages[state];
}

void ImageButton::SetPairOpacity (Pair pair, float opacity)
{
    // Values outside the four pairs are ignored and cause no repaint.
    if (pair >= normalPair && pair < numPairs)
    {
        opacities[pair] = opacity;
        repaint();
    }
}

juce::Image ImageButton::SetImageOpacity (const juce::Image& image, float opacity)
{
    // Matches on shared pixel data, not on pixel content, so only an image that shares pixel data
    // with a held one counts. Checking off then on in pair order, the first match sets that pair's
    // opacity, which applies to both sides. With no match nothing changes. The image is returned
    // either way.
    for (int i = 0; i < numPairs; ++i)
    {
        const auto same = [&image] (const juce::Image& held)
        {
            return held.isValid() && held.getPixelData() == image.getPixelData();
        };

        if (same (offImages[i]) || same (onImages[i]))
        {
            opacities[i] = opacity;
            break;
        }
    }

    return image;
}

juce::Image ImageButton::GetCurrentImage() const
{
    const auto on = getToggleState();

    // Down beats over. Any other state falls back to normal, or to disabled when the button is
    // disabled.
    switch (getState())
    {
        case buttonDown:   return GetDownImage (on);
        case buttonOver:   return GetOverImage (on);
        case buttonNormal:
        default:           return isEnabled() ? GetNormalImage (on) : GetDisabledImage (on);
    }
}

void ImageButton::mouseDown (const juce::MouseEvent& e)
{
    // A right press never reaches the framework button, so it cannot press or toggle it. Left and
    // middle presses still can.
    if (! e.mods.isRightButtonDown())
        juce::Button::mouseDown (e);
}

void ImageButton::mouseUp (const juce::MouseEvent& e)
{
    if (! e.mods.isRightButtonDown())
        juce::Button::mouseUp (e);
}

bool ImageButton::hitTest (int x, int y)
{
    if (! juce::Component::hitTest (x, y))
        return false;

    // A threshold of 0 accepts every point inside the component.
    if (alphaThreshold == 0)
        return true;

    const auto image = GetCurrentImage();

    if (image.isNull())
        return true;

    // imageBounds is empty until the first paint, so until then every point misses.
    if (imageBounds.getWidth() <= 0 || imageBounds.getHeight() <= 0)
        return false;

    // Maps the component point into image pixels through the rectangle last drawn. With bounds (0,
    // 20, 80, 40) and a 100×50 image, the point (40, 40) gives px = 40·100/80 = 50 and py =
    // 20·50/40 = 25.
    const auto px = ((x - imageBounds.getX()) * image.getWidth()) / imageBounds.getWidth();
    const auto py = ((y - imageBounds.getY()) * image.getHeight()) / imageBounds.getHeight();
    const auto inside = px >= 0 && py >= 0 && px < image.getWidth() && py < image.getHeight();
    const auto alpha = inside ? image.getPixelAt (px, py).getAlpha() : (juce::uint8) 0;
    // The test is strict: a pixel whose alpha equals the threshold does not hit.
    return alpha > alphaThreshold;
}

void ImageButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    // A disabled button is always painted with the disabled pair's opacity and overlay, whatever
    // the mouse is doing.
    if (! isEnabled())
        highlighted = down = false;

    auto image = GetCurrentImage();

    if (image.isNull())
        return;

    const auto iw = image.getWidth(), ih = image.getHeight();
    const auto w = getWidth(), h = getHeight();
    juce::Rectangle<int> drawn;

    if (! scaleToFit)
    {
        drawn = { (w - iw) / 2, (h - ih) / 2, iw, ih };
    }
    else if (! preserveProportions)
    {
        drawn = { 0, 0, w, h };
    }
    else
    {
        // Fits the image inside the button at its own ratio, letterboxed and centred. A 100×50
        // image (ratio 0.5) in an 80×80 button (ratio 1.0) takes the full width, 80, and a height
        // of round(80·0.5) = 40, giving (0, 20, 80, 40).
        const auto imageRatio = (float) ih / (float) iw;
        const auto buttonRatio = (float) h / (float) w;
        const auto dw = imageRatio > buttonRatio ? juce::roundToInt ((float) h / imageRatio) : w;
        const auto dh = imageRatio > buttonRatio ? h : juce::roundToInt ((float) w * imageRatio);
        drawn = { (w - dw) / 2, (h - dh) / 2, dw, dh };
    }

    // Stored so that hitTest samples the same rectangle that was drawn.
    imageBounds = drawn;

    // The pair of the state whose image is drawn, on either side of the toggle.
    const auto pair = down ? downPair : (highlighted ? overPair : (isEnabled() ? normalPair : disabledPair));

    // opacities and overlays are indexed by pair only, so the off and on images of a state share
    // one opacity and one overlay.
    getLookAndFeel().drawImageButton (g, &image, drawn.getX(), drawn.getY(),
                                      drawn.getWidth(), drawn.getHeight(), overlays[pair], opacities[pair], *this);
}

void DrawableButton::mouseDown (const juce::MouseEvent& e)
{
    // As with ImageButton, only right presses are kept from the framework drawable button.
    if (! e.mods.isRightButtonDown())
        juce::DrawableButton::mouseDown (e);
}

void DrawableButton::mouseUp (const juce::MouseEvent& e)
{
    if (! e.mods.isRightButtonDown())
        juce::DrawableButton::mouseUp (e);
}

} // namespace Corvane::Plexa
