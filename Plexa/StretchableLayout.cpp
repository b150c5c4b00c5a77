/*
 * Lays items out along one axis. Each Add call appends an item and rebuilds the solver from every
 * item's current size, and solver item i is always item i. PerformLayout asks the solver for sizes
 * that fit the bounds, places the items one after another and recurses into child layouts.
 * Dragging a resizer bar calls SetItemPosition, which refits the items on each side with temporary
 * solvers, stores their new current sizes, rebuilds the solver and lays out again with the stored
 * bounds.
 */
#include "StretchableLayout.h"

namespace Corvane::Plexa
{

// The solver is built here so that size queries work before any item is added.
StretchableLayout::StretchableLayout (int layoutOrientation)
    : orientation (layoutOrientation)
{
    RebuildSizes();
}

StretchableLayout::~StretchableLayout() = default;

void StretchableLayout::AddComponent (juce::Component* target, int minimum, int maximum, int current, int order, int visualSize)
{
    items.add ({ component, target, minimum, maximum, current, order, visualSize });
    RebuildSizes();
}

void StretchableLayout::AddResizerBar (LayoutResizerBar* bar, int size, int order)
{
    // A bar's minimum, maximum and current size are all the same, so the solver never stretches
    // it.
    items.add ({ resizerBar, bar, size, size, size, order, 0 });
    RebuildSizes();
}

void StretchableLayout::AddSpace (int minimum, int maximum, int current, int order)
{
    items.add ({ space, nullptr, minimum, maximum, current, order, 0 });
    RebuildSizes();
}

StretchableLayout* StretchableLayout::AddLayout (std::unique_ptr<StretchableLayout> child, int minimum, int maximum, int current, int order)
{
    auto* raw = child.get();
    // This layout keeps ownership, so the returned pointer stays valid for as long as this layout
    // exists.
    children.push_back (std::move (child));
    items.add ({ childLayout, raw, minimum, maximum, current, order, 0 });
    RebuildSizes();
    return raw;
}

void StretchableLayout::RebuildSizes()
{
    // Each rebuild makes a fresh solver that starts from the items' current sizes.
    solver = std::make_unique<juce::StretchableObjectResizer>();

    for (const auto& item : items)
        solver->addItem (item.current, item.minimum, item.maximum, item.order);
}

int StretchableLayout::RoundedSize (int index) const
{
    return juce::roundToInt (solver->getItemSize (index));
}

void StretchableLayout::PerformLayout (float x, float y, float width, float height)
{
    // A zero-sized pass returns before the listeners run and before the bounds are stored, so
    // Relayout keeps the last real bounds.
    if (width == 0.0f || height == 0.0f)
        return;

    // Listeners run with the last one added first, and they run before sizes are solved, so they
    // can still change items.
    for (auto it = listeners.rbegin(); it != listeners.rend(); ++it)
        (*it) (*this);

    boundsX = x;
    boundsY = y;
    boundsWidth = width;
    boundsHeight = height;
    laidOut = true;

    const auto along = IsVertical() ? height : width;
    const auto across = IsVertical() ? width : height;
    solver->resizeToFit (along);

    auto position = IsVertical() ? y : x;

    for (int i = 0; i < items.size(); ++i)
    {
        const auto& item = items.getReference (i);
        // Sizes are rounded, so each slot's length along the axis is a whole number of pixels.
        const auto size = static_cast<float> (RoundedSize (i));

        const auto slot = IsVertical() ? juce::Rectangle<float> (x, position, across, size)
                                       : juce::Rectangle<float> (position, y, size, across);

        switch (item.kind)
        {
            case childLayout:
                static_cast<StretchableLayout*> (item.target)->PerformLayout (slot.getX(), slot.getY(), slot.getWidth(), slot.getHeight());
                break;

            case component:
            case resizerBar:
            {
                auto bounds = slot;
                // For example, a 20-pixel slot with a visual size of 30 gives an excess of 10, so
                // the bounds start 5 before the slot and span 30.
                const auto excess = static_cast<float> (item.visualSize) - size;

                // A component that wants more room than its slot stays centred on it.
                if (item.visualSize > 0 && excess > 0.0f)
                    bounds = IsVertical() ? bounds.withY (bounds.getY() - excess / 2.0f).withHeight (static_cast<float> (item.visualSize))
                                          : bounds.withX (bounds.getX() - excess / 2.0f).withWidth (static_cast<float> (item.visualSize));

                // A component added with a null target gets no bounds but still takes its slot.
                if (auto* target = static_cast<juce::Component*> (item.target))
                    target->setBounds (bounds.toNearestInt());
                break;
            }

            default:
                break;
        }

        // Every kind in the enum, spaces included, moves the position on by its size.
        if (item.kind >= component && item.kind <= space)
            position += size;
    }
}

void StretchableLayout::Relayout()
{
    // This runs only after a pass with non-zero bounds has stored them.
    if (laidOut)
        PerformLayout (boundsX, boundsY, boundsWidth, boundsHeight);
}

int StretchableLayout::GetItemPosition (int index) const
{
    if (index < 0 || index >= items.size())
        return -1;

    // Positions count from 0, not from the layout's x or y; e.g. rounded sizes of 10 and 21 put
    // item 2 at 31.
    auto position = 0;

    for (int i = 0; i < index; ++i)
        position += RoundedSize (i);

    return position;
}

int StretchableLayout::GetItemSize (int index) const
{
    return index >= 0 && index < items.size() ? RoundedSize (index) : 0;
}

int StretchableLayout::IndexOfComponent (const juce::Component* target) const
{
    // Targets of every kind are compared, bars and child layouts included, but a null target never
    // matches, so spaces are never found.
    for (int i = 0; i < items.size(); ++i)
        if (items.getReference (i).target == target && target != nullptr)
            return i;

    return -1;
}

int StretchableLayout::GetMinimumSizeOfItems (int first, int last) const
{
    auto total = 0;

    // The range is clamped to the items, so indices outside them add nothing.
    for (int i = juce::jmax (0, first); i <= last && i < items.size(); ++i)
        total += items.getReference (i).minimum;

    return total;
}

int StretchableLayout::GetMaximumSizeOfItems (int first, int last) const
{
    auto total = 0;

    for (int i = juce::jmax (0, first); i <= last && i < items.size(); ++i)
        total += items.getReference (i).maximum;

    return total;
}

int StretchableLayout::FitItemsIntoSpace (int first, int last, int spaceToFill)
{
    first = juce::jmax (0, first);
    last = juce::jmin (items.size() - 1, last);

    if (last < first)
        return 0;

    // A temporary solver starts from the rounded sizes, and its item i is item first + i.
    juce::StretchableObjectResizer fitter;

    for (int i = first; i <= last; ++i)
    {
        const auto& item = items.getReference (i);
        fitter.addItem (RoundedSize (i), item.minimum, item.maximum, item.order);
    }

    fitter.resizeToFit (spaceToFill);

    auto total = 0;

    for (int i = first; i <= last; ++i)
    {
        auto& item = items.getReference (i);
        const auto newSize = juce::roundToInt (fitter.getItemSize (i - first));

        // A visual size changes by as much as the slot, e.g. current 40, visual 50 and a new size
        // of 30 give a visual size of 40.
        if (item.visualSize > 0)
            item.visualSize += newSize - item.current;

        // Only current changes here; the main solver keeps its old sizes until RebuildSizes runs.
        item.current = newSize;
        total += newSize;
    }

    return total;
}

void StretchableLayout::SetItemPosition (int index, int position)
{
    // Item 0 has no boundary before it, so it cannot be moved.
    if (index < 1 || index >= items.size())
        return;

    const auto total = GetItemPosition (items.size() - 1) + RoundedSize (items.size() - 1);
    const auto size = RoundedSize (index);
    const auto minimumAfter = GetMinimumSizeOfItems (index, items.size() - 1);
    const auto maximumAfter = GetMaximumSizeOfItems (index + 1, items.size() - 1);

    // With a total of 300, this item at 10, and the items after it allowing 50 to 200, the
    // position is clamped to between 90 and 240 (the minimum includes this item).
    position = juce::jmax (position, total - maximumAfter - size);
    position = juce::jmin (position, total - minimumAfter);

    // Keep the sizes of the items the fits leave alone as they are now.
    for (int i = 0; i < items.size(); ++i)
        items.getReference (i).current = RoundedSize (i);

    const auto before = FitItemsIntoSpace (0, index - 1, position);
    // The items after get what remains once the items before have taken their actual total, which
    // can differ from the position when their limits stop them.
    FitItemsIntoSpace (index + 1, items.size() - 1, total - size - before);
    RebuildSizes();
    Relayout();
}

LayoutResizerBar::LayoutResizerBar (StretchableLayout* owner, int option)
    : layout (owner), drawingOption (option)
{
    // Repainting on mouse activity lets paint switch between the plain, hover and dragging
    // colours.
    setRepaintsOnMouseActivity (true);
    setColour (barColourId, juce::Colours::transparentBlack);
    setColour (barOverColourId, juce::Colours::white.withAlpha (0.2f));
    setColour (barDraggingColourId, juce::Colours::white.withAlpha (0.4f));
}

void LayoutResizerBar::mouseDown (const juce::MouseEvent&)
{
    if (layout != nullptr)
    {
        const auto index = layout->IndexOfComponent (this);

        if (index >= 0)
            mouseDownPosition = layout->GetItemPosition (index);
    }
}

void LayoutResizerBar::mouseDrag (const juce::MouseEvent& e)
{
    if (layout == nullptr)
        return;

    const auto index = layout->IndexOfComponent (this);

    if (index < 0)
        return;

    const auto distance = layout->IsVertical() ? e.getDistanceFromDragStartY() : e.getDistanceFromDragStartX();
    const auto position = mouseDownPosition + distance;

    // Nothing moves unless the position changed, and after a move the parent gets resized() so it
    // can place its children again.
    if (position != layout->GetItemPosition (index))
    {
        layout->SetItemPosition (index, position);

        if (auto* parent = getParentComponent())
            parent->resized();
    }
}

void LayoutResizerBar::paint (juce::Graphics& g)
{
    const auto over = isMouseOver (true);
    const auto down = isMouseButtonDown();

    // A look-and-feel with the bar's drawing method draws it; the row-of-columns flag is true for
    // a left-to-right layout and false when there is no layout.
    if (auto* methods = dynamic_cast<LookAndFeelMethods*> (&getLookAndFeel()))
    {
        methods->DrawLayoutResizerBar (g, getWidth(), getHeight(), drawingOption,
                                       layout != nullptr && ! layout->IsVertical(), over, down);
        return;
    }

    // Otherwise the bar is filled, with the dragging colour taking precedence over hover and hover
    // over the plain colour.
    g.fillAll (findColour (down ? barDraggingColourId : (over ? barOverColourId : barColourId)));
}

} // namespace Corvane::Plexa
