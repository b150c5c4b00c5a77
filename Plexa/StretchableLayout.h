#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace Corvane::Plexa
{

class LayoutResizerBar;

/**
    A row or column of components, spaces, resizer bars and child layouts. The sizes along the
    layout's axis come from each item's minimum, maximum and current size and its order of
    priority (the framework's stretchable object resizer); each item gets the full size across.
*/
class StretchableLayout
{
public:
    enum Kind { component = 0, resizerBar = 1, childLayout = 2, space = 3 };

    /** 1 lays the items out top to bottom, anything else left to right. */
    explicit StretchableLayout (int orientation);
    ~StretchableLayout();

    bool IsVertical() const noexcept   { return orientation == 1; }

    /** A visual size above 0 is the size the component wants along the axis, centred on its slot. */
    void AddComponent (juce::Component* target, int minimum, int maximum, int current, int order = 0, int visualSize = 0);
    void AddResizerBar (LayoutResizerBar* bar, int size, int order = 0);
    void AddSpace (int minimum, int maximum, int current, int order = 0);
    /** Takes the child layout. */
    StretchableLayout* AddLayout (std::unique_ptr<StretchableLayout> child, int minimum, int maximum, int current, int order = 0);

    /** Called with the layout before every layout pass, the last added first. */
    void AddListener (std::function<void (StretchableLayout&)> listener)   { listeners.push_back (std::move (listener)); }

    /** Lays the items out into the bounds; nothing happens for a width or height of 0. */
    void PerformLayout (float x, float y, float width, float height);
    /** The pass again with the stored bounds. */
    void Relayout();
    /** Rebuilds the size solver from the items' current sizes. */
    void RebuildSizes();

    int GetNumItems() const noexcept   { return items.size(); }
    /** The sum of the rounded sizes before the item; -1 for an index outside the items. */
    int GetItemPosition (int index) const;
    int GetItemSize (int index) const;
    int IndexOfComponent (const juce::Component* target) const;
    int GetMinimumSizeOfItems (int first, int last) const;
    int GetMaximumSizeOfItems (int first, int last) const;
    /** Fits the items first..last into the space; returns the total of their new sizes. */
    int FitItemsIntoSpace (int first, int last, int space);
    /** Moves the start of item i (1 <= i < count) as near to the position as the neighbours'
        limits allow, and lays out again. */
    void SetItemPosition (int index, int position);

private:
    struct Item
    {
        int kind;
        void* target;
        int minimum, maximum, current, order, visualSize;
    };

    int RoundedSize (int index) const;

    const int orientation;
    juce::Array<Item> items;
    std::vector<std::unique_ptr<StretchableLayout>> children;
    std::unique_ptr<juce::StretchableObjectResizer> solver;
    float boundsX = 0.0f, boundsY = 0.0f, boundsWidth = 0.0f, boundsHeight = 0.0f;
    std::vector<std::function<void (StretchableLayout&)>> listeners;
    bool laidOut = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StretchableLayout)
};

/** A bar the user drags to move the boundary between its two neighbours in a stretchable layout. */
class LayoutResizerBar : public juce::Component
{
public:
    enum ColourIds
    {
        barColourId        = 0x20000800,
        barOverColourId    = 0x20000801,
        barDraggingColourId = 0x20000802
    };

    struct LookAndFeelMethods
    {
        virtual ~LookAndFeelMethods() = default;
        virtual void DrawLayoutResizerBar (juce::Graphics&, int width, int height, int drawingOption,
                                           bool isVerticalRowOfColumns, bool isMouseOver, bool isMouseDragging) = 0;
    };

    /** The layout is not owned; the drawing option is only handed to the look-and-feel. */
    explicit LayoutResizerBar (StretchableLayout* layout, int drawingOption = 0);

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override {}

private:
    StretchableLayout* layout;
    int mouseDownPosition = 0;
    int drawingOption;

    JUCE_DECLARE_WEAK_REFERENCEABLE (LayoutResizerBar)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LayoutResizerBar)
};

} // namespace Corvane::Plexa
