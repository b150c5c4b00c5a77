#pragma once

#include "LambdaComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace Corvane::Plexa
{

/**
    A document window shown inside the program's main view. While visible it lays a black overlay
    of opacity 128/255 over the ModalHolder that hosts it, so the rest of the view is darkened and
    receives no clicks; the overlay follows the host's size and goes when the window is hidden or
    deleted.
*/
class DimmedWindow : public juce::DocumentWindow
{
public:
    /** The window is never put on the desktop. `componentToDim`, when given, is dimmed in place of
        the nearest ModalHolder parent; `unusedFlag` is accepted for callers that pass one. */
    DimmedWindow (const juce::String& title, juce::Colour backgroundColour, int requiredButtons,
                  bool unusedFlag = false, juce::Component* componentToDim = nullptr);
    ~DimmedWindow() override;

    void setVisible (bool shouldBeVisible) override;

    /** The dimming layer (for inspection; it belongs to the window). */
    const juce::Component& GetOverlay() const noexcept   { return overlay; }

    static constexpr juce::uint32 overlayColour = 0x80000000;

private:
    class ParentWatcher : public juce::ComponentMovementWatcher
    {
    public:
        ParentWatcher (juce::Component* dimmed, juce::Component* overlayToFit);

        void componentMovedOrResized (bool wasMoved, bool wasResized) override;
        void componentPeerChanged() override {}
        void componentVisibilityChanged() override {}

    private:
        juce::Component* watched;
        juce::Component* overlay;
    };

    juce::Component* FindComponentToDim() const;

    LambdaComponent overlay;
    std::unique_ptr<ParentWatcher> parentWatcher;
    juce::Component::SafePointer<juce::Component> explicitComponentToDim;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DimmedWindow)
};

} // namespace Corvane::Plexa
