/*
 * Implements a handle whose position comes from two proportion values and whose drag writes them
 * back. Each axis has an offset and a range in parent pixels. mouseDrag turns the pointer into a
 * proportion, passes it through the from-mapping and stores it. valueChanged then runs
 * UpdatePosition, which maps the value through the to-mapping and centres the current look's
 * bounds on that point. ActiveLook picks the pressed look while dragging, else the hover look, and
 * UpdateLooks shows and hides the drawables to match.
 */
#include "DraggableDrawable.h"

namespace Corvane::Plexa
{

DraggableDrawable::DraggableDrawable (std::unique_ptr<juce::Drawable> normal, std::unique_ptr<juce::Drawable> over,
                                      std::unique_ptr<juce::Drawable> down)
    : xValue (0.0), yValue (0.0), wheelValue (0.0),
      normalLook (std::move (normal)), overLook (std::move (over)), downLook (std::move (down))
{
    xValue.addListener (this);
    yValue.addListener (this);
    // With no drag or hover yet, only the normal look is shown.
    UpdateLooks();
    UpdatePosition();
}

DraggableDrawable::~DraggableDrawable()
{
    xValue.removeListener (this);
    yValue.removeListener (this);
    downLook = nullptr;
    overLook = nullptr;
    normalLook = nullptr;
}

// Travel changes move the handle at once; mapping changes take effect at the next update.
void DraggableDrawable::SetXTravel (int offset, int range)
{
    xOffset = offset;
    xRange = range;
    UpdatePosition();
}

void DraggableDrawable::SetYTravel (int offset, int range)
{
    yOffset = offset;
    yRange = range;
    UpdatePosition();
}

void DraggableDrawable::SetXMapping (Mapping fromProportion, Mapping toProportion)
{
    xFromProportion = std::move (fromProportion);
    xToProportion = std::move (toProportion);
}

void DraggableDrawable::SetYMapping (Mapping fromProportion, Mapping toProportion)
{
    yFromProportion = std::move (fromProportion);
    yToProportion = std::move (toProportion);
}

void DraggableDrawable::SetWheelRange (float minimum, float maximum)
{
    wheelMinimum = minimum;
    wheelMaximum = maximum;
}

template <typename Callback>
void DraggableDrawable::Notify (Callback&& callback)
{
    // Last added first; the bound check skips indices left past the end when listeners remove
    // themselves.
    for (auto i = listeners.size(); --i >= 0;)
        if (i < listeners.size())
            callback (*listeners.getUnchecked (i));
}

void DraggableDrawable::mouseEnter (const juce::MouseEvent&)
{
    mouseOver = true;
    UpdateLooks();
    UpdatePosition();
}

void DraggableDrawable::mouseExit (const juce::MouseEvent&)
{
    mouseOver = false;
}

void DraggableDrawable::mouseDown (const juce::MouseEvent& e)
{
    // A right press only notifies; no press point is kept, and the matching mouseUp is ignored.
    if (e.mods.isRightButtonDown())
    {
        Notify ([this] (Listener& l) { l.RightMouseDown (this); });
        return;
    }

    // The press point inside the handle, so the drag keeps that point under the pointer instead of
    // snapping the centre to it.
    mouseDownOffset = e.position;
    Notify ([this] (Listener& l) { l.MouseDown (this); });
    UpdateLooks();
    UpdatePosition();
}

void DraggableDrawable::mouseDrag (const juce::MouseEvent& e)
{
    // Events before any movement neither start a drag nor change the values.
    if (! dragging && e.getDistanceFromDragStart() == 0)
        return;

    if (! dragging)
    {
        Notify ([this] (Listener& l) { l.DragStarted (this); });
        dragging = true;
    }

    // One axis: the proportion of the travel under the pointer's press point, clamped before mapping.
    const auto follow = [] (juce::Value& value, int componentStart, int offset, int range, float eventPosition,
                            float pressPosition, int size, const Mapping& fromProportion)
    {
        // A range of 0 or less fixes the axis and leaves its value alone.
        if (range <= 0)
            return;

        // Proportion of the handle's new centre: offset 100, range 200, x 140, width 20, press at
        // 10 and pointer at 30 give (40 + 20 + 10) / 200 = 0.35.
        auto p = juce::jlimit (0.0f, 1.0f, (static_cast<float> (componentStart - offset) + eventPosition - pressPosition
                                            + static_cast<float> (size) * 0.5f) / static_cast<float> (range));
        if (fromProportion)
            p = fromProportion (p);

        // A changed value reaches valueChanged, which moves the handle.
        value = static_cast<double> (p);
    };

    follow (xValue, getX(), xOffset, xRange, e.position.x, mouseDownOffset.x, getWidth(), xFromProportion);
    follow (yValue, getY(), yOffset, yRange, e.position.y, mouseDownOffset.y, getHeight(), yFromProportion);

    Notify ([this] (Listener& l) { l.Dragged (this); });
}

void DraggableDrawable::mouseUp (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
        return;

    if (dragging)
    {
        dragging = false;
        Notify ([this] (Listener& l) { l.DragEnded (this); });
    }

    UpdateLooks();
    UpdatePosition();
}

void DraggableDrawable::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    wheelTouched = true;
    // Adds deltaY, then clamps: 0.9 plus 0.25 in range 0..1 gives 1.
    auto v = static_cast<float> (static_cast<double> (wheelValue.getValue())) + wheel.deltaY;

    if (wheelMaximum >= wheelMinimum)
        v = juce::jlimit (wheelMinimum, wheelMaximum, v);

    wheelValue = static_cast<double> (v);
    Notify ([this, &wheel] (Listener& l) { l.WheelMoved (this, wheel.deltaY); });
}

void DraggableDrawable::valueChanged (juce::Value&)
{
    UpdatePosition();
}

juce::Drawable* DraggableDrawable::ActiveLook() const
{
    // The pressed look comes first, then the hover look; null means the normal look.
    if (dragging && downLook != nullptr)
        return downLook.get();

    if (mouseOver && overLook != nullptr)
        return overLook.get();

    return nullptr;
}

void DraggableDrawable::UpdateLooks()
{
    auto* active = ActiveLook();
    const auto show = [] (juce::Drawable* look, bool visible)
    {
        if (look != nullptr && look->isVisible() != visible)
            look->setVisible (visible);
    };

    show (downLook.get(), active != nullptr && active == downLook.get());
    show (overLook.get(), active != nullptr && active == overLook.get());
    // The normal look stays visible unless the hover look is active, so it also shows beside the
    // pressed look.
    show (normalLook.get(), active == nullptr || active != overLook.get());
}

void DraggableDrawable::UpdatePosition()
{
    auto* look = ActiveLook();

    // Bounds come from the active look, else from the normal one; with no looks the handle keeps
    // its bounds.
    if (look == nullptr)
        look = normalLook.get();

    if (look == nullptr)
        return;

    const auto bounds = look->getDrawableBounds();
    const auto w = static_cast<float> (bounds.getWidth()), h = static_cast<float> (bounds.getHeight());

    const auto place = [] (int offset, int range, const juce::Value& value, const Mapping& toProportion, float size)
    {
        // A fixed axis centres the look on its offset.
        if (range <= 0)
            return juce::roundToIntAccurate (static_cast<double> (offset) - size / 2.0);

        auto p = static_cast<float> (static_cast<double> (value.getValue()));

        if (toProportion)
            p = toProportion (p);

        // With the numbers from mouseDrag, 100 + 200 * 0.35 - 10 gives x 160 and a centre at 170.
        return juce::roundToIntAccurate (static_cast<double> (offset) + static_cast<double> (range) * p - size / 2.0);
    };

    setBounds (place (xOffset, xRange, xValue, xToProportion, w), place (yOffset, yRange, yValue, yToProportion, h),
               juce::roundToInt (w), juce::roundToInt (h));
}

void DraggableDrawable::paint (juce::Graphics& g)
{
    // The looks not in use are hidden; the visible ones are drawn in this order.
    for (auto* look : { downLook.get(), overLook.get(), normalLook.get() })
        if (look != nullptr && look->isVisible())
            look->draw (g, 1.0f);
}

} // namespace Corvane::Plexa
