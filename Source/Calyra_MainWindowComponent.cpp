/*
 * Fits the main view into a window of any scale: the view is shown at its design size through a
 * viewport without scroll bars or drag scrolling, and the shared scale manager scales that
 * viewport to this component. The scale ratios are read from the user settings at construction and
 * written back at destruction. Entering the mini view saves the full-view ratios, narrows the
 * viewport to the mini frame, swaps the scale manager's design size and limits, and moves the
 * native window so the pivot stays put on screen; leaving it reverses each step and restores the
 * saved ratios.
 */
#include "Calyra_MainWindowComponent.h"

#include "Calyra_AppStateIds.h"
#include "Calyra_SharedData.h"
#include "Calyra_UserSettings.h"

#include <DDBGLogger/DDBGLogger.h>

namespace Corvane::Products::Calyra
{

namespace
{
juce::String PointText (juce::Point<int> point)
{
    return juce::String (point.x) + ", " + juce::String (point.y);
}

juce::String RectangleText (juce::Rectangle<int> bounds)
{
    return juce::String (bounds.getX()) + " " + juce::String (bounds.getY()) + " "
         + juce::String (bounds.getWidth()) + " " + juce::String (bounds.getHeight());
}
} // namespace

MainWindowComponent::MainWindowComponent (juce::Component* mainView)
    : scaleManager (SharedData::getInstance()->GetScaleManager()),
      viewport (juce::String())
{
    viewport.setScrollBarsShown (false, false);
    viewport.setScrollOnDragMode (juce::Viewport::ScrollOnDragMode::never);
    // false: the viewport will not delete the main view, which the caller owns.
    viewport.setViewedComponent (mainView, false);
    // Keeps the viewport's position and sets only its size, so it shows exactly 1140 by 700 of the
    // main view.
    viewport.setBounds (viewport.getX(), viewport.getY(), designWidth, designHeight);
    addAndMakeVisible (viewport);

    scaleManager.SetComponent (this);
    scaleManager.SetContentComponent (&viewport);

    RestoreWindowSize();
}

MainWindowComponent::~MainWindowComponent()
{
    // Saved first, while the scale manager still serves this window; in mini view nothing is
    // written.
    SaveWindowSize();
    // The shared scale manager is left holding no pointers to this component or its viewport.
    scaleManager.SetContentComponent (nullptr);
    scaleManager.SetComponent (nullptr);
    // Detaches the main view so the viewport's destruction leaves it alone.
    viewport.setViewedComponent (nullptr, false);
}

void MainWindowComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff1b1b1b));
}

WindowGeometry::Ratios MainWindowComponent::CurrentRatios() const
{
    return { scaleManager.GetScaleX(), scaleManager.GetScaleY() };
}

juce::String MainWindowComponent::SizeText() const
{
    // Even in mini view the text is based on the full design size, not the mini frame.
    const auto size = WindowGeometry::ScaledSize ({ designWidth, designHeight }, CurrentRatios());
    return juce::String (size.x) + "x" + juce::String (size.y);
}

void MainWindowComponent::RestoreWindowSize()
{
    // An absent setting reads as an empty string; ReadStoredScale judges presence and damage
    // against the full-view limits.
    const auto text = Models::GetUserSetting (AppStateIds::GUIScale, {});
    const auto stored = WindowGeometry::ReadStoredScale (text, fullViewMinScale, fullViewMaxScale);

    // No stored value keeps the scale manager's current ratios.
    if (! stored.present)
        return;

    // A zero, negative or non-numeric ratio would give the window no size at all.
    if (stored.damaged)
    {
        DDBG ("MainWindowComponent: ERROR: ignoring damaged window size " + text.quoted());
        return;
    }

    // Width and height ratios are applied separately and may differ.
    scaleManager.SetScale (stored.ratios.width, stored.ratios.height);
    DDBG ("Restoring window size: " + SizeText());
}

void MainWindowComponent::SaveWindowSize()
{
    // In mini view the ratios belong to the mini frame and must not overwrite the full-view size.
    if (miniViewMode)
        return;

    DDBG ("Saving window size: " + SizeText());
    Models::SetUserSetting (AppStateIds::GUIScale, WindowGeometry::WriteStoredScale (CurrentRatios()));
}

void MainWindowComponent::SetScaleLimits (float minScale, float maxScale)
{
    scaleManager.SetMinScale (minScale);
    scaleManager.SetMaxScale (maxScale);
}

void MainWindowComponent::SetMiniViewMode (bool on)
{
    DDBG ("MainWindowComponent: Called SetMiniViewMode " + juce::String (on ? "ON" : "OFF"));

    // A repeated call for the current mode does nothing, so the size is not saved again or the
    // window moved twice.
    if (on == miniViewMode)
        return;

    // If the parent is not a DocumentWindow only the content, scale and peer bounds change, not
    // the title bar or always-on-top flag.
    auto* window = dynamic_cast<juce::DocumentWindow*> (getParentComponent());
    // The point of the mini frame that stays in place, computed once for both directions.
    const auto miniPivot = WindowGeometry::MiniPivot (miniViewFrame);

    if (on)
    {
        // Saved before the design size and limits change, while the ratios are still those of the
        // full view.
        SaveWindowSize();

        if (window != nullptr)
        {
            window->setUsingNativeTitleBar (false);
            window->setTitleBarHeight (0);
            window->repaint();
            window->setAlwaysOnTop (true);
        }

        auto* peer = getPeer();
        juce::Point<int> desktopPivot;

        // The pivot's desktop position is taken before the viewport shrinks, while the component
        // still shows the full view at its current scale.
        if (peer != nullptr)
        {
            const auto windowPivot = WindowGeometry::WindowPivot (pivotPoint, CurrentRatios());
            desktopPivot = localPointToGlobal (windowPivot.toFloat()).roundToInt();
            DDBG ("Window pivot point: " + PointText (windowPivot));
            DDBG ("Desktop pivot point: " + PointText (desktopPivot));
            DDBG ("Window rect before switch: " + RectangleText (peer->getBounds()));
        }

        // The viewport shrinks to the frame and scrolls so its top-left shows the frame's
        // top-left.
        viewport.setSize (miniViewFrame.getWidth(), miniViewFrame.getHeight());
        viewport.setViewPosition (miniViewFrame.getX(), miniViewFrame.getY());

        scaleManager.SetDesignSize (miniViewFrame.getWidth(), miniViewFrame.getHeight());
        SetScaleLimits (miniViewMinScale, miniViewMaxScale);

        if (peer != nullptr)
        {
            const auto current = peer->getBounds();
            DDBG ("Window rect after switch: " + RectangleText (current));
            // Keeps the window's current size and moves it so the mini pivot lands on the saved
            // desktop pivot.
            peer->setBounds (WindowGeometry::MiniViewBounds (desktopPivot, miniPivot, current.getWidth(), current.getHeight()), false);
        }

        miniViewMode = true;
        return;
    }

    if (window != nullptr)
    {
        window->setUsingNativeTitleBar (true);
        window->setAlwaysOnTop (false);
    }

    viewport.setSize (designWidth, designHeight);
    viewport.setViewPosition (0, 0);

    scaleManager.SetDesignSize (designWidth, designHeight);
    SetScaleLimits (fullViewMinScale, fullViewMaxScale);
    // Brings back the ratios saved on entering mini view; a missing or damaged value keeps the
    // current ones.
    RestoreWindowSize();

    const auto size = WindowGeometry::ScaledSize ({ designWidth, designHeight }, CurrentRatios());
    // The component is resized explicitly from the restored ratios.
    setSize (size.x, size.y);

    if (auto* peer = getPeer())
    {
        const auto current = peer->getBounds();
        const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (getScreenBounds());
        // Without a display for the window, its current bounds serve as the area to keep it in.
        const auto userArea = display != nullptr ? display->userArea : current;
        const auto bounds = WindowGeometry::FullViewBounds (current, size, pivotPoint, miniPivot, CurrentRatios(), userArea);

        // The native window moves only when the computed bounds differ.
        if (bounds != current)
            peer->setBounds (bounds, false);
    }

    miniViewMode = false;
}

} // namespace Corvane::Products::Calyra
