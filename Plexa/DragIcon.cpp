/*
 * Implements an image dragged within an area, storing its position as 0..1 proportions in two
 * juce::Value objects. mouseDown records the press, starts the follow timer and tells the
 * listeners. mouseDrag writes the proportions from the pointer's screen movement without moving
 * the icon itself. The timer then runs FollowValues, which places the icon from the values, until
 * mouseUp stops the timer.
 */
#include "DragIcon.h"

namespace Corvane::Plexa::Widgets
{

DragIcon::DragIcon() = default;

DragIcon::~DragIcon()
{
    stopTimer();
}

void DragIcon::SetImage (const juce::Image& newImage)
{
    image = newImage;
    setSize (image.getWidth(), image.getHeight());
    repaint();
}

template <typename Callback>
void DragIcon::Tell (Callback&& callback)
{
    // Last added first; a listener may remove itself (or another) during the call.
    for (int i = listeners.size(); --i >= 0;)
    {
        if (auto* listener = listeners[i])
            callback (*listener);

        // If the call at index 2 removes two listeners, the size drops to 1, i becomes 1 and the
        // loop goes on at index 0.
        i = juce::jmin (i, listeners.size());
    }
}

void DragIcon::FollowValues()
{
    auto position = getPosition();

    // A travel of zero or less leaves the icon at the area's start rather than dividing by it.
    if (MovesX())
        position.x = area.getX() + juce::roundToInt (juce::jmax (0.0f, Travel (area.getWidth(), image.getWidth())) * (float) (double) xValue.getValue());

    if (MovesY())
        position.y = area.getY() + juce::roundToInt (juce::jmax (0.0f, Travel (area.getHeight(), image.getHeight())) * (float) (double) yValue.getValue());

    setBounds (position.x, position.y, image.getWidth(), image.getHeight());
}

void DragIcon::paint (juce::Graphics& g)
{
    if (image.isValid())
        g.drawImageAt (image, 0, 0);
}

void DragIcon::mouseDown (const juce::MouseEvent& e)
{
    pressPosition = getPosition();
    pressScreenPosition = e.getScreenPosition().toFloat();
    startTimer (followPeriodMs);
    Tell ([this] (Listener& l) { l.DragIconDragStarted (this); });
}

void DragIcon::mouseDrag (const juce::MouseEvent& e)
{
    // Screen coordinates: the icon moves under the pointer, so its own coordinates would drift.
    const auto moved = (e.getScreenPosition().toFloat() - pressScreenPosition).roundToInt();

    // Clamps the pointer position into the travel and stores its proportion: a press at x 55 moved
    // 20 px gives (75 - 10) / 90, about 0.72.
    const auto store = [] (juce::Value& value, int position, int start, int extent, int iconSize)
    {
        const float travel = Travel (extent, iconSize);

        if (travel <= 0.0f)
        {
            value = 0.0;
            return;
        }

        const int clamped = juce::jlimit (start, start + (int) travel, position);
        value = (double) ((float) (clamped - start) / travel);
    };

    if (MovesX())
        store (xValue, pressPosition.x + moved.x, area.getX(), area.getWidth(), image.getWidth());

    if (MovesY())
        store (yValue, pressPosition.y + moved.y, area.getY(), area.getHeight(), image.getHeight());

    Tell ([this] (Listener& l) { l.DragIconDragged (this); });
    repaint();
}

void DragIcon::mouseUp (const juce::MouseEvent&)
{
    stopTimer();
    Tell ([this] (Listener& l) { l.DragIconDragEnded (this); });
}

} // namespace Corvane::Plexa::Widgets
