#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace Corvane::Products::Calyra::WindowGeometry
{

// The arithmetic of the main window's scale and of its switch between full and mini view, free of
// windows and displays, so the rules can be checked without a window manager.

struct Ratios
{
    float width = 1.0f;
    float height = 1.0f;
};

/** What a stored "GUIScale" value holds. */
struct StoredScale
{
    bool present = false;            // the value parsed as an element
    bool damaged = false;            // it did, but a ratio is not a finite number above 0
    Ratios ratios;                   // clamped to the limits; 1 for a missing attribute
};

/** Reads the single-line "GuiScale" element; ratios are clamped to [minScale, maxScale]. */
StoredScale ReadStoredScale (const juce::String& text, float minScale, float maxScale);

/** The single-line "GuiScale" element of the ratios. */
juce::String WriteStoredScale (Ratios ratios);

/** The design size times the ratios, rounded to the nearest integer. */
juce::Point<int> ScaledSize (juce::Point<int> designSize, Ratios ratios);

/** The point of the mini view that takes the pivot's place: the frame's width, and a tenth of its
    height cut toward zero. */
juce::Point<int> MiniPivot (juce::Rectangle<int> miniViewFrame);

/** The pivot in window pixels: the design point times the ratios, cut toward zero. */
juce::Point<int> WindowPivot (juce::Point<int> pivot, Ratios ratios);

/** The mini window's bounds: the mini pivot on the desktop pivot, the size unchanged. */
juce::Rectangle<int> MiniViewBounds (juce::Point<int> desktopPivot, juce::Point<int> miniPivot, int width, int height);

/** The full window's bounds after the mini view: W by H (below 1: 0), moved back by the pivots'
    offset times the ratios, then held inside the user area: right edge, bottom, left, top in that
    order, so the left and top edges win for a window larger than the area. */
juce::Rectangle<int> FullViewBounds (juce::Rectangle<int> current, juce::Point<int> size, juce::Point<int> pivot,
                                     juce::Point<int> miniPivot, Ratios ratios, juce::Rectangle<int> userArea);

/** The offset from the mouse to the window's top-left corner while the mini view is dragged by its
    title: the press position in the frame plus the window border, negated, times the interface
    scale, cut toward zero. */
juce::Point<int> MiniViewDragOffset (juce::Point<float> pressInFrame, juce::BorderSize<int> windowBorder,
                                     float horizontalScale, float verticalScale);

} // namespace Corvane::Products::Calyra::WindowGeometry
