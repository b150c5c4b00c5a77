/*
 * Tests CollectionView's sectioned grid, which asks a data source for section and item counts and
 * for item components. Only rows that intersect the viewport get components, and existing
 * components are handed back to the source to reuse. Grid arithmetic is checked through GridFor,
 * and pixel positions by scrolling the viewport and painting. The fixture also tests
 * StretchableLayout and LayoutResizerBar. Components are added with minimum, maximum and preferred
 * widths, laid out across 300 px, and the bar is dragged through a peer window.
 */
#include "CollectionView.h"
#include "JuceTestSupport.h"
#include "MeterTestSupport.h"
#include "PeerInput.h"
#include "StretchableLayout.h"

#include <gtest/gtest.h>

using namespace Corvane::Plexa;
using namespace calyra::testing;

namespace
{
/** An item that paints itself in a colour of its index. */
struct Swatch : juce::Component
{
    void paint (juce::Graphics& g) override
    {
        // The ID has the form "section:item", so the trailing integer is the item index. Modulo
        // 12, it picks one of twelve hues.
        g.fillAll (juce::Colour::fromHSV (static_cast<float> (getComponentID().getTrailingIntValue() % 12) / 12.0f, 0.6f, 0.9f, 1.0f));
        g.setColour (juce::Colours::black);
        g.drawText (getComponentID(), getLocalBounds(), juce::Justification::centred);
    }
};

/** Sections of coloured items; counts how many item components it made. */
struct Source : CollectionViewDataSource
{
    std::vector<int> counts;
    std::vector<bool> hidden;
    int made = 0;

    int GetNumSections() override                  { return static_cast<int> (counts.size()); }
    int GetNumItems (int section) override         { return counts[static_cast<size_t> (section)]; }
    bool IsSectionHidden (int section) override    { return hidden.size() > static_cast<size_t> (section) && hidden[static_cast<size_t> (section)]; }

    // Reuses the component offered by the view and only creates one when none is given. That makes
    // `made` a count of components actually created.
    juce::Component* GetItemComponent (int section, int item, juce::Component* existing) override
    {
        auto* c = existing;

        if (c == nullptr)
        {
            ++made;
            c = new Swatch();
        }

        c->setComponentID (juce::String (section) + ":" + juce::String (item));
        return c;
    }
};

CollectionViewItemLayout Items (int w, int h, int columnSpacing, int rowSpacing, int maxColumns = 100)
{
    CollectionViewItemLayout layout;
    layout.itemWidth = w;
    layout.itemHeight = h;
    layout.columnSpacing = columnSpacing;
    layout.rowSpacing = rowSpacing;
    layout.maximumColumns = maxColumns;
    return layout;
}
} // namespace

TEST (CollectionView, GridColumnsAndRows)
{
    struct Case { int width, items; CollectionViewItemLayout layout; int columns, rows; };
    // With a pitch of 90 + 10 = 100, 300 px holds three columns, so seven items need ceil(7 / 3) =
    // 3 rows. Zero items still report one row. A width or pitch of zero or less gives one column.
    // maximumColumns 2 limits nine items to two columns and five rows.
    const Case cases[] = {
        { 300, 3, Items (90, 50, 10, 5), 3, 1 },   // they fit on one row
        { 300, 7, Items (90, 50, 10, 5), 3, 3 },
        { 50, 4, Items (90, 50, 10, 5), 1, 4 },    // narrower than one item
        { 300, 0, Items (90, 50, 10, 5), 3, 1 },
        { 300, 5, Items (0, 50, 0, 5), 1, 5 },     // no item pitch: one column
        { 300, 5, Items (-20, 50, 5, 5), 1, 5 },
        { 1000, 9, Items (90, 50, 10, 5, 2), 2, 5 },
    };

    for (const auto& c : cases)
    {
        const auto grid = CollectionViewContainer::GridFor (c.width, c.items, c.layout);
        EXPECT_EQ (grid.first, c.columns) << c.width << " " << c.items;
        EXPECT_EQ (grid.second, c.rows) << c.width << " " << c.items;
    }
}

TEST (CollectionView, OnlyVisibleRowsGetItems)
{
    Source source;
    source.counts = { 30, 4 };
    CollectionView view;
    // 300 pixels beside the scroll bar.
    view.setBounds (0, 0, 300 + view.GetViewport().getScrollBarThickness(), 120);
    view.SetHeaderHeight (20);
    // Only section 1 has a header, so section 0 starts at the top of the content.
    view.SetHeader (1, std::make_unique<juce::Component>());
    // The pitch is now 90 + 10 horizontally and 50 + 10 vertically.
    view.SetDataSource (&source, Items (90, 50, 10, 10));

    auto* first = view.GetSection (0);
    // Three columns, ten rows of 60.
    EXPECT_EQ (first->GetNumColumns(), 3);
    EXPECT_EQ (first->GetNumRows(), 10);
    // The height is a leading spacing of 10 plus ten rows with a pitch of 60.
    EXPECT_EQ (first->getHeight(), 10 + 10 * 60);
    // Rows 0 and 1 reach into the first 120 pixels.
    EXPECT_EQ (first->GetFirstVisibleRow(), 0);
    // Rows 0 and 1 with three items each.
    EXPECT_EQ (first->GetNumItemsShown(), 6);
    // Item 4 is in column 1 of row 1. The left margin of 5 is the 10 px left over (300 - 3 × 90 -
    // 2 × 10), split evenly on both sides.
    EXPECT_EQ (first->GetItemShown (4)->getBounds(), juce::Rectangle<int> (5 + 100, 10 + 60, 90, 50));
    EXPECT_EQ (view.GetSection (1)->GetNumItemsShown(), 0);

    // Scrolled to 300: rows 4 to 6 are visible.
    view.GetViewport().setViewPosition (0, 300);
    // First row 4 times 3 columns gives first item 12, and its y is the row's offset.
    EXPECT_EQ (first->GetFirstVisibleRow(), 4);
    EXPECT_EQ (first->GetFirstItemShown(), 12);
    EXPECT_EQ (first->GetItemShown (0)->getComponentID(), "0:12");
    EXPECT_EQ (first->GetItemShown (0)->getY(), 10 + 60 * 4);

    // To the end: the first section shows nothing, the second section below its header does.
    view.GetViewport().setViewPosition (0, 10000);
    EXPECT_EQ (first->GetNumItemsShown(), 0);
    // Section 0 is 610 px tall, so section 1 starts at 610 plus its 20 px header.
    EXPECT_EQ (view.GetSection (1)->GetNumItemsShown(), 4);
    EXPECT_EQ (view.GetSection (1)->getY(), 610 + 20);
    // The bound is far below the 34 items in total, so scrolling reuses components instead of
    // making new ones.
    EXPECT_LE (source.made, 6 + 9 + 4 + 3);

    view.GetViewport().setViewPosition (0, 300);
    juce::Image shot (juce::Image::ARGB, view.getWidth(), view.getHeight(), true, juce::SoftwareImageType());
    {
        juce::Graphics g (shot);
        g.fillAll (juce::Colours::darkslategrey);
        view.paintEntireComponent (g, false);
    }
    SaveSnapshot (shot, "CollectionView");
    // Row 5 of the first section (items 15 to 17) starts 10 pixels below the top of the view;
    // the spacing above it shows the background.
    EXPECT_NE (shot.getPixelAt (5 + 45, 10 + 60 * 5 - 300 + 25), juce::Colours::darkslategrey);
    // This is 5 px above row 5, inside the 10 px row spacing.
    EXPECT_EQ (shot.getPixelAt (5 + 45, 10 + 60 * 5 - 300 - 5), juce::Colours::darkslategrey);
}

TEST (CollectionView, AHiddenSectionTakesNoSpaceButItsHeaderDoes)
{
    Source source;
    source.counts = { 3, 3, 3 };
    source.hidden = { false, true, false };
    CollectionView view;
    view.setBounds (0, 0, 300 + view.GetViewport().getScrollBarThickness(), 400);
    view.SetHeaderHeight (20);
    for (int i = 0; i < 3; ++i)
        view.SetHeader (i, std::make_unique<juce::Component>());
    // Each section has three items in one row, which gives a height of 10 + 60 = 70.
    view.SetDataSource (&source, Items (90, 50, 10, 10));

    auto& hidden = Require (view.GetSection (1), "the hidden section");
    EXPECT_EQ (hidden.getHeight(), 0);
    EXPECT_FALSE (hidden.isVisible());
    EXPECT_EQ (hidden.GetNumItemsShown(), 0);
    // The offset adds header 0 (20), section 0 (70), the header of the hidden section (20) and
    // header 2 (20).
    EXPECT_EQ (Require (view.GetSection (2), "the last section").getY(), 20 + 70 + 20 + 20);
    // All three headers count, but the hidden section adds no height.
    EXPECT_EQ (view.GetContent().getHeight(), 3 * 20 + 2 * 70);
}

struct LayoutFixture : ::testing::Test
{
    LayoutFixture()
    {
        host.setBounds (0, 0, 300, 100);
        left.setComponentID ("left 2");
        right.setComponentID ("right 7");
        bar.setColour (LayoutResizerBar::barColourId, juce::Colours::lightgrey);
        host.addAndMakeVisible (left);
        host.addAndMakeVisible (bar);
        host.addAndMakeVisible (right);
        // The widths given are minimum 50, maximum 200 and preferred 100. The bar is fixed at 10,
        // and the right item is given 80, 250 and 190. The preferred widths add up to exactly 300.
        layout.AddComponent (&left, 50, 200, 100);
        layout.AddResizerBar (&bar, 10);
        layout.AddComponent (&right, 80, 250, 190);
        layout.PerformLayout (0, 0, 300, 100);
    }

    // Detaches the children from host before the members are destroyed.
    ~LayoutFixture() override   { host.removeAllChildren(); }

    juce::Component host;
    Swatch left, right;
    StretchableLayout layout { 0 };
    LayoutResizerBar bar { &layout };
};

TEST_F (LayoutFixture, ItemsShareTheWidthByTheirSizes)
{
    EXPECT_EQ (left.getBounds(), juce::Rectangle<int> (0, 0, 100, 100));
    EXPECT_EQ (bar.getBounds(), juce::Rectangle<int> (100, 0, 10, 100));
    EXPECT_EQ (right.getBounds(), juce::Rectangle<int> (110, 0, 190, 100));
    EXPECT_EQ (layout.GetItemPosition (2), 110);
    EXPECT_EQ (layout.GetItemPosition (3), -1);
    EXPECT_EQ (layout.IndexOfComponent (&bar), 1);
    // The minimum of items 0 to 2 is 50 + 10 + 80 = 140.
    EXPECT_EQ (layout.GetMinimumSizeOfItems (0, 2), 140);
    // A reversed index pair yields 0.
    EXPECT_EQ (layout.GetMaximumSizeOfItems (2, 1), 0);
    // An end index past the last item is limited to the items that exist, so the result is 10 +
    // 250 = 260.
    EXPECT_EQ (layout.GetMaximumSizeOfItems (1, 9), 260);

    int calls = 0;
    layout.AddListener ([&] (StretchableLayout&) { ++calls; });
    // A layout of zero width neither calls listeners nor resizes anything.
    layout.PerformLayout (0, 0, 0, 100);
    EXPECT_EQ (calls, 0);
    EXPECT_EQ (left.getWidth(), 100);
    layout.Relayout();
    EXPECT_EQ (calls, 1);
}

TEST_F (LayoutFixture, DraggingTheBarStopsAtTheNeighboursLimits)
{
    PeerWindow window (host, 300, 100);
    window.Move ({ 105.0f, 50.0f });
    window.Press ({ 105.0f, 50.0f });
    window.Drag ({ 135.0f, 50.0f });
    // Dragging the bar 30 px to the right moves 30 px from the right item to the left one.
    EXPECT_EQ (left.getWidth(), 130);
    EXPECT_EQ (bar.getX(), 130);
    EXPECT_EQ (right.getWidth(), 160);

    // Right: the left item may not grow beyond 200.
    window.Drag ({ 295.0f, 50.0f });
    // The left item stops at its maximum of 200, and the right item gets the remaining 90, which
    // is still above its minimum of 80.
    EXPECT_EQ (bar.getX(), 200);
    EXPECT_EQ (left.getWidth(), 200);
    EXPECT_EQ (right.getWidth(), 90);

    // Left: the left item may not shrink below 50.
    window.Drag ({ 5.0f, 50.0f });
    // The left item stops at its minimum of 50, and the right item grows to 240, which is below
    // its maximum of 250.
    EXPECT_EQ (left.getWidth(), 50);
    EXPECT_EQ (bar.getX(), 50);
    EXPECT_EQ (right.getWidth(), 240);
    window.Release ({ 5.0f, 50.0f });

    juce::Image shot (juce::Image::ARGB, 300, 100, true);
    {
        juce::Graphics g (shot);
        g.fillAll (juce::Colours::darkslategrey);
        host.paintEntireComponent (g, false);
    }
    SaveSnapshot (shot, "StretchableLayout");
}
