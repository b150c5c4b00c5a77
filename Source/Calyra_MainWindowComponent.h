#pragma once

#include "Calyra_WindowGeometry.h"

#include <ScaleManager.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace Corvane::Products::Calyra
{

/**
    The main window's content: the main view at its design size of 1140 by 700, shown through a
    viewport that the shared scale manager scales to the window. Restores the window scale from the
    user settings when created and saves it when destroyed; switches between the full view and the
    mini view (a section of the main view in a small borderless window that keeps a pivot point of
    the full view in place on the screen). Does not own the main view. Message thread only.
*/
class MainWindowComponent : public juce::Component
{
public:
    explicit MainWindowComponent (juce::Component* mainView);
    ~MainWindowComponent() override;

    void paint (juce::Graphics& g) override;

    /** Reads the saved window scale into the scale manager; a missing or damaged value changes nothing. */
    void RestoreWindowSize();

    /** Writes the scale manager's ratios to the user settings (not in mini view). */
    void SaveWindowSize();

    void SetMiniViewMode (bool on);
    bool IsMiniViewMode() const noexcept   { return miniViewMode; }

    /** Set by the main controller from its layout before it switches to the mini view. */
    juce::Point<int> pivotPoint { 1070, 23 };
    juce::Rectangle<int> miniViewFrame { 485, 458, 170, 200 };

    static constexpr int designWidth = 1140;
    static constexpr int designHeight = 700;
    static constexpr float fullViewMinScale = 0.8f;
    static constexpr float fullViewMaxScale = 8.0f;
    static constexpr float miniViewMinScale = 1.0f;
    static constexpr float miniViewMaxScale = 4.0f;

private:
    WindowGeometry::Ratios CurrentRatios() const;
    juce::String SizeText() const;
    void SetScaleLimits (float minScale, float maxScale);

    Plexa::ScaleManager& scaleManager;
    bool miniViewMode = false;
    juce::Viewport viewport;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindowComponent)
};

} // namespace Corvane::Products::Calyra
