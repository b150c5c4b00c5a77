#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace Corvane::Plexa
{

/** What a collection view shows, supplied by its owner. */
class CollectionViewDataSource
{
public:
    virtual ~CollectionViewDataSource() = default;

    virtual int GetNumSections() = 0;
    /** The items of a section; asked by the section's grid. */
    virtual int GetNumItems (int section) = 0;
    /** The component to show for an item: the one shown there before (which may be null) or a
        new one; the view owns what it gets. */
    virtual juce::Component* GetItemComponent (int section, int item, juce::Component* existing) = 0;
    /** A header for a section, or null; the owner hands it to SetHeader. */
    virtual juce::Component* CreateHeaderComponent (int) { return nullptr; }
    virtual bool IsSectionHidden (int) { return false; }
};

/** A viewport that tells its listeners when the visible part of its content changes. */
class CollectionViewViewport : public juce::Viewport
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** The visible area in the content's coordinates. */
        virtual void VisibleAreaChanged (const juce::Rectangle<int>& area) = 0;
    };

    void AddListener (Listener* l)      { listeners.addIfNotAlreadyThere (l); }
    void RemoveListener (Listener* l)   { listeners.removeAllInstancesOf (l); }

    void visibleAreaChanged (const juce::Rectangle<int>& area) override;

private:
    juce::Array<Listener*> listeners;
};

/** The item layout shared by every section of a view. */
struct CollectionViewItemLayout
{
    int itemWidth = 100, itemHeight = 100;
    int columnSpacing = 0, rowSpacing = 0;
    int maximumColumns = 1 << 16;
};

/**
    One section's grid: only the rows inside the visible area have item components, asked of the
    data source as they come into view and deleted as they leave it.
*/
class CollectionViewContainer : public juce::Component
{
public:
    CollectionViewContainer (CollectionViewDataSource* source, int sectionIndex, CollectionViewItemLayout layout);
    ~CollectionViewContainer() override;

    /** Asks the data source for the number of items and lays out the grid for the current width. */
    void UpdateGrid();
    /** Lays the grid out for a width: as many columns as fit, and the height of its rows. */
    void SetWidth (int width);
    /** The visible area in the content's coordinates. */
    void SetVisibleArea (juce::Rectangle<int> area);
    void UpdateVisibleItems();

    int GetNumColumns() const noexcept         { return columns; }
    int GetNumRows() const noexcept            { return rows; }
    int GetFirstVisibleRow() const noexcept    { return firstVisibleRow; }
    int GetNumVisibleRows() const noexcept     { return visibleRows; }
    int GetFirstItemShown() const noexcept     { return firstItem; }
    int GetNumItemsShown() const noexcept      { return items.size(); }
    juce::Component* GetItemShown (int index) const   { return items[index]; }

    /** Columns and rows for a number of items in a width. */
    static std::pair<int, int> GridFor (int width, int numItems, const CollectionViewItemLayout& layout);

private:
    void LayoutItems();

    CollectionViewDataSource* dataSource;
    const int section;
    juce::OwnedArray<juce::Component> items;
    juce::Rectangle<int> visibleArea;
    int firstVisibleRow = 0, visibleRows = 0;
    int numItems = 0;
    int columns = 1, rows = 1;
    const CollectionViewItemLayout layout;
    int firstItem = 0, itemsToVisibleBottom = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CollectionViewContainer)
};

/**
    A scrolling view of sections, each a header and a grid of equally sized items. Item components
    are made lazily, for the visible rows only, through the data source, which may reuse them.
*/
class CollectionView : public juce::Component,
                       private CollectionViewViewport::Listener
{
public:
    CollectionView();
    ~CollectionView() override;

    /** The source is not owned; ReloadData builds the sections from it. */
    void SetDataSource (CollectionViewDataSource* source, CollectionViewItemLayout itemLayout);
    void ReloadData();
    /** Takes the header of a section. */
    void SetHeader (int section, std::unique_ptr<juce::Component> header);
    void SetHeaderHeight (int height)                 { headerHeight = height; resized(); }
    void SetScrollBarSpaceOnlyWhenShown (bool only)   { scrollBarSpaceOnlyWhenShown = only; resized(); }

    CollectionViewViewport& GetViewport() noexcept    { return viewport; }
    juce::Component& GetContent() noexcept            { return content; }
    CollectionViewContainer* GetSection (int index) const   { return sections[index]; }
    int GetNumSections() const noexcept               { return sections.size(); }

    void resized() override;

private:
    void VisibleAreaChanged (const juce::Rectangle<int>& area) override;

    CollectionViewDataSource* dataSource = nullptr;
    CollectionViewItemLayout layout;
    juce::OwnedArray<CollectionViewContainer> sections;
    juce::OwnedArray<juce::Component> headers;
    juce::Component content;
    CollectionViewViewport viewport;
    int headerHeight = 24;
    bool scrollBarSpaceOnlyWhenShown = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CollectionView)
};

} // namespace Corvane::Plexa
