/*
 * Shows sections stacked in a scrolling viewport, each an optional header above a grid container,
 * and keeps item components only for the rows in view. The view builds one container per section
 * from the data source, gives each its width and top in resized, and passes every change of the
 * viewport's visible area to all of them. Each container turns that area into a range of item
 * indices and asks the source for a component per index, offering the one already in that slot for
 * reuse. It deletes those that scroll out.
 */
#include "CollectionView.h"

namespace Corvane::Plexa
{

void CollectionViewViewport::visibleAreaChanged (const juce::Rectangle<int>& area)
{
    // Runs backwards and rechecks the size, so a listener that removes itself during the callback
    // cannot push the index past the end.
    for (auto i = listeners.size(); --i >= 0;)
        if (i < listeners.size())
            listeners.getUnchecked (i)->VisibleAreaChanged (area);
}

CollectionViewContainer::CollectionViewContainer (CollectionViewDataSource* source, int sectionIndex, CollectionViewItemLayout itemLayout)
    : dataSource (source), section (sectionIndex), layout (itemLayout)
{
}

CollectionViewContainer::~CollectionViewContainer() = default;

std::pair<int, int> CollectionViewContainer::GridFor (int width, int count, const CollectionViewItemLayout& l)
{
    // An item pitch of nothing fits one column, however wide the grid.
    const auto pitch = l.itemWidth + l.columnSpacing;
    // Example: width 350, item width 100 and spacing 10 give a pitch of 110 and 3 columns; the
    // trailing spacing of the last column counts against the width.
    const auto fitting = pitch > 0 ? width / pitch : 1;
    const auto cols = juce::jlimit (1, juce::jmax (1, l.maximumColumns), fitting);

    // Rows for the columns actually used, so a column limit never leaves items without a row.
    const auto rowCount = juce::jmax (1, (juce::jmax (0, count) + cols - 1) / cols);
    return { cols, rowCount };
}

void CollectionViewContainer::UpdateGrid()
{
    numItems = dataSource != nullptr ? juce::jmax (0, dataSource->GetNumItems (section)) : 0;
    SetWidth (getWidth());
}

void CollectionViewContainer::SetWidth (int width)
{
    const auto grid = GridFor (width, numItems, layout);
    columns = grid.first;
    rows = grid.second;
    // Spacing sits above the first row and below each row: 3 rows of height 100 with spacing 10
    // give 10 + 3 * 110 = 340.
    setSize (width, layout.rowSpacing + rows * (layout.itemHeight + layout.rowSpacing));
}

void CollectionViewContainer::SetVisibleArea (juce::Rectangle<int> area)
{
    visibleArea = area;
    UpdateVisibleItems();
}

void CollectionViewContainer::UpdateVisibleItems()
{
    const auto step = layout.itemHeight + layout.rowSpacing;
    const auto n = juce::jmax (1, columns);
    const auto y0 = getY(), vy = visibleArea.getY(), vh = visibleArea.getHeight();

    auto e = 0, s = 0;

    if (step > 0)
    {
        // e counts the items of rows lying wholly above the visible top, and s those of every row
        // starting above the visible bottom, both measured from this container's own top. Example:
        // top 0, step 110, 3 columns, visible y 250 and height 300 give e = 6 and s = 15, so rows
        // 2 to 4 are visible.
        for (auto y = y0; y + step < vy; y += step)
            e += n;

        for (auto y = y0; y < vy + vh; y += step)
            s += n;
    }

    firstVisibleRow = e / n;
    visibleRows = juce::jmax (0, s / n - firstVisibleRow);
    firstItem = e;
    itemsToVisibleBottom = s;

    auto k = 0;

    // A section scrolled past, a zero or negative step, or a hidden container keeps no items; with
    // 10 items the example above keeps k = 4.
    if (numItems < e || step <= 0 || ! isVisible())
        firstVisibleRow = visibleRows = 0;
    else
        k = juce::jmax (0, juce::jmin (numItems, s) - e);

    while (items.size() > k)
        items.removeLast();

    for (int i = 0; i < k; ++i)
    {
        // Slot i holds item e + i; a null current tells the source there is nothing to reuse.
        auto* current = items[i];
        auto* given = dataSource != nullptr ? dataSource->GetItemComponent (section, e + i, current) : nullptr;

        if (given == nullptr)
            given = new juce::Component();

        if (given != current)
        {
            // Replacing deletes the old component; appending lands at index i because slots are
            // filled in order.
            if (current != nullptr)
                items.set (i, given, true);
            else
                items.add (given);
        }

        addAndMakeVisible (given);
    }

    LayoutItems();
}

void CollectionViewContainer::LayoutItems()
{
    const auto n = juce::jmax (1, columns);
    const auto w = layout.itemWidth, h = layout.itemHeight;
    const auto used = n * w + (n - 1) * layout.columnSpacing;
    // Centring example: width 350, 3 columns of 100 and spacing 10 give used 320 and a left gap of
    // 15.
    const auto g = w < getWidth() ? (getWidth() - used) / 2 : 0;

    for (int i = 0; i < items.size(); ++i)
    {
        const auto row = i / n, column = i % n;
        items.getUnchecked (i)->setBounds (g + column * (w + layout.columnSpacing),
                                           layout.rowSpacing + (layout.rowSpacing + h) * (firstVisibleRow + row), w, h);
    }
}

CollectionView::CollectionView()
{
    viewport.setViewedComponent (&content, false);
    viewport.AddListener (this);
    addAndMakeVisible (viewport);
}

CollectionView::~CollectionView()
{
    viewport.RemoveListener (this);
    viewport.setViewedComponent (nullptr, false);
}

void CollectionView::SetDataSource (CollectionViewDataSource* source, CollectionViewItemLayout itemLayout)
{
    dataSource = source;
    layout = itemLayout;
    ReloadData();
}

void CollectionView::ReloadData()
{
    sections.clear();

    const auto count = dataSource != nullptr ? juce::jmax (0, dataSource->GetNumSections()) : 0;

    for (int i = 0; i < count; ++i)
    {
        auto* container = sections.add (new CollectionViewContainer (dataSource, i, layout));
        content.addAndMakeVisible (container);
        container->UpdateGrid();
    }

    resized();
}

void CollectionView::SetHeader (int section, std::unique_ptr<juce::Component> header)
{
    if (section < 0)
        return;

    // Pads with nulls so the slot exists; setting deletes any header already there, and a null
    // header clears it.
    while (headers.size() <= section)
        headers.add (nullptr);

    if (header != nullptr)
        content.addAndMakeVisible (*header);

    headers.set (section, header.release(), true);
    resized();
}

void CollectionView::resized()
{
    auto d = viewport.getScrollBarThickness();

    if (scrollBarSpaceOnlyWhenShown && ! viewport.isVerticalScrollBarShown())
        d = 0;

    const auto w = juce::jmax (0, getWidth() - d);
    auto y = 0;

    for (int i = 0; i < sections.size(); ++i)
    {
        if (auto* header = headers[i])
        {
            header->setBounds (0, y, w, headerHeight);
            y += header->getHeight();
        }

        auto* container = sections.getUnchecked (i);
        container->SetWidth (w);
        container->setTopLeftPosition (0, y);
        container->setVisible (true);

        if (dataSource != nullptr && dataSource->IsSectionHidden (i))
        {
            container->setVisible (false);
            // A hidden section takes no height and, being invisible, keeps no item components once
            // the area is pushed below.
            container->setSize (0, 0);
        }

        y += container->getHeight();
    }

    content.setSize (w, y);
    viewport.setBounds (getLocalBounds());
    // Pushes the current view area so each container recomputes its items for the new layout.
    VisibleAreaChanged (viewport.getViewArea());
}

void CollectionView::VisibleAreaChanged (const juce::Rectangle<int>& area)
{
    for (auto* container : sections)
        container->SetVisibleArea (area);
}

} // namespace Corvane::Plexa
