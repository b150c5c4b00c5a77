/*
 * Draws a knob from a strip of frame images and turns mouse input into two values. LoadFrames
 * fills the frame list by building one resource name per frame number and asking the loader, else
 * the cache. GetCurrentFrame picks a frame from the vertical value, and DrawFrame rotates it by
 * GetAngle, which the horizontal value sets. IsOpaqueAt renders that same frame off screen, so
 * presses, drags, wheel steps and control-clicks react only where the frame has visible pixels.
 * Value changes repaint and, through NotifyListeners, report the knob to its listeners.
 */
#include "RotatableKnob.h"

#include "WholeNumbers.h"

namespace Corvane::Plexa
{

namespace
{
// This is the widest padded number FormatFrameNumber accepts, so a three-digit width such as 999
// is refused.
constexpr int maxNumberWidth = 32;
} // namespace

void RotatableKnob::NotifyListeners()
{
    // Listeners receive only the knob and read the values back from it.
    listeners.call ([this] (Listener& l) { l.RotatableKnobValueChanged (this); });
}

void RotatableKnob::SetVerticalValue (float value, bool notify)
{
    verticalValue = value;

    if (notify)
        NotifyListeners();

    repaint();
}

void RotatableKnob::SetHorizontalValue (float value)
{
    horizontalValue = value;
    NotifyListeners();
    repaint();
}

void RotatableKnob::SetVerticalRange (float start, float end)
{
    verticalStart = start;
    verticalEnd = end;
}

void RotatableKnob::SetHorizontalRange (float start, float end)
{
    horizontalStart = start;
    horizontalEnd = end;
}

void RotatableKnob::SetStartAngle (float radians)   { startAngle = radians; repaint(); }
void RotatableKnob::SetEndAngle (float radians)     { endAngle = radians; repaint(); }
void RotatableKnob::SetImageInset (int pixels)
{
    // Limited so that twice the inset still fits an int.
    imageInset = juce::jlimit (-maxImageInset, maxImageInset, pixels);
    repaint();
}

void RotatableKnob::SetDefaults (float vertical, float horizontal)
{
    verticalDefault = vertical;
    horizontalDefault = horizontal;
}

void RotatableKnob::SetLastFrame (int n)
{
    firstFrame = 0;
    lastFrame = n;
}

juce::Image RotatableKnob::GetCurrentFrame() const
{
    // When the last frame number is not above the first, there is no strip to choose from.
    if (lastFrame - firstFrame <= 0)
        return {};

    // The vertical value is read as a share from 0 to 1, whatever the vertical range. NaN counts
    // as 0.
    const auto f = juce::jlimit (0.0f, 1.0f, std::isnan (verticalValue) ? 0.0f : verticalValue);
    // The result is truncated. With frames 1 to 11 and a value of 0.55, 10 × 0.55 + 1 = 6.5 gives
    // frame 6, which is entry 5. Only a value of exactly 1 reaches the last frame.
    const auto n = static_cast<int> (static_cast<float> (lastFrame - firstFrame) * f + static_cast<float> (firstFrame));
    const auto entry = n - firstFrame;

    // The list can be shorter than the frame numbers say, for instance after SetLastFrame without
    // a reload, so the entry is checked against the list.
    if (entry < 0 || static_cast<size_t> (entry) >= frames.size())
        return {};

    return frames[static_cast<size_t> (entry)];
}

float RotatableKnob::GetAngle() const
{
    // The value's share of its range, clamped to 0..1, interpolates between the angles. A range of
    // 0..1, a value of 0.5 and angles of -0.1..0.1 give 0. An empty range gives the start angle.
    const auto span = horizontalEnd - horizontalStart;
    const auto f = span != 0.0f ? juce::jlimit (0.0f, 1.0f, (horizontalValue - horizontalStart) / span) : 0.0f;
    return (endAngle - startAngle) * (std::isnan (f) ? 0.0f : f) + startAngle;
}

juce::String RotatableKnob::FormatFrameNumber (const juce::String& format, int number)
{
    // Only a plain decimal conversion: the format comes from layouts and must never reach printf.
    if (! format.startsWithChar ('%') || ! format.endsWithChar ('d'))
        return {};

    // Drops the '%' and the 'd', so "%03d" leaves "03".
    const auto widthText = format.substring (1, format.length() - 1);

    // Only digits are allowed, and at most three of them, so the width read next can never be
    // negative.
    if (! widthText.containsOnly ("0123456789") || widthText.length() > 3)
        return {};

    // A leading zero selects zero padding, as it does in printf.
    const auto zeroPadded = widthText.startsWithChar ('0');
    const auto width = ReadInt (widthText);

    if (width > maxNumberWidth)
        return {};

    // The number is widened before abs so that the most negative int still has a magnitude.
    auto digits = juce::String (std::abs (static_cast<juce::int64> (number)));
    const auto sign = juce::String (number < 0 ? "-" : "");
    // With "%03d", -7 gets one pad character and becomes "-07". With "%3d" it becomes " -7".
    const auto padding = juce::jmax (0, width - sign.length() - digits.length());

    return zeroPadded ? sign + juce::String::repeatedString ("0", padding) + digits
                      : juce::String::repeatedString (" ", padding) + sign + digits;
}

void RotatableKnob::LoadFrames (juce::String folder, const juce::String& baseName, const juce::String& numberFormat,
                                juce::String extension, ImageLoader* loader, ImageCache* cache)
{
    frames.clear();

    if (! folder.endsWith ("/"))
        folder << "/";

    if (! extension.startsWith ("."))
        extension = "." + extension;

    // The format is checked once with a sample number, because its validity does not depend on the
    // number.
    if (FormatFrameNumber (numberFormat, 0).isEmpty())
    {
        juce::Logger::writeToLog ("RotatableKnob: ERROR: frame number format \"" + numberFormat + "\" refused");
        repaint();
        return;
    }

    // The count is taken in 64 bits so a huge last frame cannot overflow. Frames 0 to 1024 make
    // 1025, which is refused.
    if (static_cast<juce::int64> (lastFrame) - firstFrame + 1 > maxFrames)
    {
        juce::Logger::writeToLog ("RotatableKnob: ERROR: " + juce::String (static_cast<juce::int64> (lastFrame) - firstFrame + 1)
                                  + " frames refused, at most " + juce::String (maxFrames));
        repaint();
        return;
    }

    for (auto k = firstFrame; k <= lastFrame; ++k)
    {
        // Folder "Knobs", base "Gain", format "%02d", extension "png" and k = 3 give
        // "Knobs/Gain_03.png".
        const auto path = folder + baseName + "_" + FormatFrameNumber (numberFormat, k) + extension;

        // Without a loader the frames come from the resources too, never from the working folder.
        if (loader != nullptr)
            frames.push_back (loader->GetImage (path));
        else if (cache != nullptr)
            frames.push_back (cache->GetImage (path));
        else
            frames.emplace_back();
    }

    repaint();
}

void RotatableKnob::DrawFrame (juce::Graphics& g, const juce::Image& frame) const
{
    if (! frame.isValid())
        return;

    const auto w = getWidth(), h = getHeight();
    // The rotation is about the component's centre, so the frame turns in place.
    g.addTransform (juce::AffineTransform::rotation (GetAngle(), static_cast<float> (w) * 0.5f, static_cast<float> (h) * 0.5f));
    // The inset trims only the sides, and the height always fills the component. stretchToFit
    // ignores the frame's own proportions, and a width that would be negative becomes 0.
    g.drawImage (frame, juce::Rectangle<float> (static_cast<float> (imageInset), 0.0f,
                                                static_cast<float> (juce::jmax (w - 2 * imageInset, 0)),
                                                static_cast<float> (juce::jmax (h, 0))),
                 juce::RectanglePlacement::stretchToFit);
}

bool RotatableKnob::IsOpaqueAt (int x, int y) const
{
    const auto frame = GetCurrentFrame();

    if (! frame.isValid())
        return true;

    // Outside the component, no pixel counts as covered.
    if (x < 0 || y < 0 || x >= getWidth() || y >= getHeight())
        return false;

    // Draws the frame exactly as paint does, rotation included, into a cleared canvas the size of
    // the component, then reads the alpha at the point. Each call costs one full draw.
    juce::Image canvas (frame.getFormat(), getWidth(), getHeight(), true, juce::SoftwareImageType());
    {
        juce::Graphics g (canvas);
        DrawFrame (g, frame);
    }

    return canvas.getPixelAt (x, y).getAlpha() > 0;
}

void RotatableKnob::paint (juce::Graphics& g)
{
    DrawFrame (g, GetCurrentFrame());
}

void RotatableKnob::mouseDown (const juce::MouseEvent& e)
{
    // With right clicks disabled, a right press clears any drag left over from an earlier press.
    if (! rightClickEnabled && e.mods.isRightButtonDown())
    {
        dragging = false;
        return;
    }

    // Drags are measured from the values at the press, so each drag event sets an absolute value
    // rather than adding to the last one.
    verticalAtPress = verticalValue;
    horizontalAtPress = horizontalValue;
    // A press on a transparent pixel starts no drag.
    dragging = IsOpaqueAt (e.x, e.y);
}

void RotatableKnob::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragging)
        return;

    const auto dy = e.getDistanceFromDragStartY();
    // 150 pixels of travel span the whole 0..1 share, and moving down raises the value. From 0.2,
    // 75 pixels down gives 0.7.
    SetVerticalValue (juce::jlimit (0.0f, 1.0f, verticalAtPress + static_cast<float> (dy) / 150.0f), true);

    const auto dx = e.getDistanceFromDragStartX();
    // With a sensitivity of 100 and a velocity of 5, 50 pixels to the right move the value by 0.5,
    // or by 0.1 with shift held.
    const auto sensitivity = e.mods.isShiftDown() ? dragSensitivity * velocity : dragSensitivity;
    auto h = static_cast<float> (dx) / sensitivity + horizontalAtPress;

    // The drag clamps to the horizontal range, which the setter itself does not.
    if (h < horizontalStart)
        h = horizontalStart;
    else if (h > horizontalEnd)
        h = horizontalEnd;

    SetHorizontalValue (h);
}

void RotatableKnob::mouseUp (const juce::MouseEvent& e)
{
    // Only a control-click that did not move, on a covered pixel, restores the defaults. Each
    // setter notifies, so listeners hear of the change twice.
    if (e.getPosition() == e.getMouseDownPosition() && IsOpaqueAt (e.x, e.y) && e.mods.isCtrlDown())
    {
        SetVerticalValue (verticalDefault, true);
        SetHorizontalValue (horizontalDefault);
    }
}

void RotatableKnob::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (! IsOpaqueAt (e.x, e.y))
        return;

    // A notch moves by a share of the range's width, wherever the range starts, and is told like a drag.
    const auto step = 0.3f * (verticalEnd - verticalStart);
    // jmin and jmax let a reversed range clamp as well. With a range of 0..1, a deltaY of 0.1
    // steps by 0.03.
    SetVerticalValue (juce::jlimit (juce::jmin (verticalStart, verticalEnd), juce::jmax (verticalStart, verticalEnd),
                                    verticalValue + step * wheel.deltaY),
                      true);
}

} // namespace Corvane::Plexa
