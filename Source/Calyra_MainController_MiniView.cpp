// The mini view: the small always-on-top window that shows only "MiniViewFrame" and the panel's
// mini-view controls, its title drag, the background click that closes the contour view, and the
// main window's maximising.

#include "Calyra_MainController.h"

#include "Calyra_AppState.h"
#include "Calyra_AppStateIds.h"
#include "Calyra_MainWindowComponent.h"
#include "Calyra_SharedData.h"
#include "Calyra_WindowGeometry.h"

#include <DDBGLogger/DDBGLogger.h>

namespace Corvane::Products::Calyra::Controllers
{

namespace
{
    // Children of the main view whose component ID starts with this prefix are the ones shown in
    // mini view.
    const juce::String miniViewPrefix { "MiniView" };
    const juce::String miniViewFrameId { "MiniViewFrame" };
    const juce::String miniViewTitleId { "MiniViewTopBarTitle" };

    // Walks up from the view to the MainWindowComponent that holds it; a null view gives null.
    MainWindowComponent* FindMainWindowComponent (juce::Component* view)
    {
        return view != nullptr ? view->findParentComponentOfClass<MainWindowComponent>() : nullptr;
    }

    bool IsIn (const juce::Component* component, const juce::String& id)
    {
        return component != nullptr && component->getComponentID() == id;
    }
} // namespace

// The pivot is stored on the window component; nothing is stored if the view is not inside a
// MainWindowComponent.
void Main::SetMiniViewPivotPoint (juce::Point<int> pivot)
{
    DDBG ("Main: Setting new MiniModeView pivot window coords position: " + juce::String (pivot.x) + ", " + juce::String (pivot.y));

    if (auto* window = FindMainWindowComponent (GetView()))
    {
        DDBG ("Updating main window MiniViewMode pivot point");
        window->pivotPoint = pivot;
    }
}

void Main::SetMiniViewFrame (juce::Rectangle<int> frame)
{
    DDBG ("Main: Setting new MiniModeView frame: " + juce::String (frame.getX()) + " " + juce::String (frame.getY()) + " "
          + juce::String (frame.getWidth()) + " " + juce::String (frame.getHeight()));

    if (auto* window = FindMainWindowComponent (GetView()))
    {
        DDBG ("Updating main window MiniViewMode frame");
        window->miniViewFrame = frame;
    }
}

// Calling it with the state already in force does nothing; miniViewActive is updated even when
// there is no view to change.
void Main::SetMiniViewModeEnabled (bool on)
{
    DDBG ("Main: Called SetMiniViewModeEnabled " + juce::String (on ? "ON" : "OFF"));

    if (on == miniViewActive)
        return;

    if (auto* mainView = GetView())
    {
        // The frame widget's current bounds are handed to the window before the switch, so the
        // mini window can take its size from them.
        if (on)
            if (auto* frame = FindWidget (miniViewFrameId))
                SetMiniViewFrame (frame->getBoundsInParent());

        // Over a copy: bringing a child to the front reorders the list.
        const auto children = mainView->getChildren();

        for (auto* child : children)
        {
            const auto id = child->getComponentID();

            // Only children whose ID starts with the prefix are touched: shown and raised when
            // turning on, hidden when turning off. No other child is changed.
            if (! id.startsWith (miniViewPrefix))
                continue;

            if (on)
            {
                DDBG ("Showing and Moving on top: " + id);
                child->toFront (false);
                child->setVisible (true);
            }
            else
            {
                DDBG ("Hiding: " + id);
                child->setVisible (false);
            }
        }

        // The border thickness is kept for mouseDown, which passes it to MiniViewDragOffset when a
        // title drag starts.
        if (auto* window = mainView->findParentComponentOfClass<juce::ResizableWindow>())
            windowBorder = window->getBorderThickness();

        if (auto* window = FindMainWindowComponent (mainView))
        {
            DDBG ("Asking MiniViewMode window change to MainWindowComponent");
            window->SetMiniViewMode (on);
        }
    }

    miniViewActive = on;
}

// Gives false when there is no component, no peer, or no display for the window's bounds.
bool Main::IsWindowMaximised (juce::Component* component)
{
    auto* peer = component != nullptr ? component->getPeer() : nullptr;

    if (peer == nullptr)
        return false;

    // JUCE 7.0.5 may not know the frame on Linux; then the window has none to allow for.
    const auto frame = peer->getFrameSizeIfPresent();
    const auto border = frame ? *frame : juce::BorderSize<int>();
    const auto bounds = peer->getBounds();
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (bounds);

    return display != nullptr && IsWindowMaximised (bounds, border, display->userArea);
}

// With a user area of (0,0,1920,1040) and a frame of 8 left and right, 31 top and 8 bottom, inner
// is (8,31,1904,1001). Window bounds of exactly that rectangle, grown by 2 px on each side,
// contain it, so the window counts as maximised; the 2 px allow a small mismatch.
bool Main::IsWindowMaximised (juce::Rectangle<int> windowBounds, juce::BorderSize<int> frame, juce::Rectangle<int> userArea)
{
    // The frame of a maximised window may hang outside the user area; its client area fills the rest.
    const juce::Rectangle<int> inner (userArea.getX() + frame.getLeft(), userArea.getY() + frame.getTop(),
                                      userArea.getWidth() - frame.getLeftAndRight(),
                                      userArea.getHeight() - frame.getTopAndBottom());

    return windowBounds.expanded (2).contains (inner);
}

//==============================================================================
void Main::mouseDown (const juce::MouseEvent& event)
{
    auto* pressed = event.eventComponent;

    // Only single clicks are handled; double clicks and later clicks are ignored.
    if (pressed == nullptr || event.getNumberOfClicks() != 1)
        return;

    if (event.mods.isLeftButtonDown())
    {
        if (pressed == GetView())
        {
            // A click on the view's own background closes the contour view unless a combo box
            // click came just before; the flag is cleared on every background click, so it covers
            // exactly one.
            if (! ignoreNextBackgroundClick && static_cast<bool> (GetModel()->GetProperty (AppStateIds::ContourViewVisible, false)))
                HideContourView();

            ignoreNextBackgroundClick = false;
        }
        else if (IsIn (pressed, miniViewTitleId))
        {
            auto* frame = FindWidget (miniViewFrameId);
            // The offset is measured from the frame's top left when the frame is found, otherwise
            // from the title's own position.
            const auto position = frame != nullptr ? event.getEventRelativeTo (frame).position : event.position;
            const auto& scale = SharedData::getInstance()->GetScaleManager();
            // mouseDrag puts the window at the screen position plus this offset.
            dragOffset = WindowGeometry::MiniViewDragOffset (position, windowBorder, scale.GetScaleX(), scale.GetScaleY());
        }
        else if (dynamic_cast<juce::ComboBox*> (pressed) != nullptr || pressed->findParentComponentOfClass<juce::ComboBox>() != nullptr)
        {
            // The click that closes a combo box's list must not close the contour view as well.
            ignoreNextBackgroundClick = true;
        }

        return;
    }

    // The right-button menu is only offered when the model is an AppState.
    if (event.mods.isRightButtonDown() && dynamic_cast<Models::AppState*> (GetModel()) != nullptr)
    {
        const auto number = RemoteButtonNumber (pressed->getComponentID());

        if (! number)
            return;

        // Button numbers 1 to 4 map to menu indices 0 to 3; for example number 3 opens the menu
        // for index 2.
        if (*number >= 1 && *number <= 4)
            ShowRemoteButtonFunctionSelectionMenu (*number - 1);
        else
            DDBG ("unknwon button pressed");
    }
}

void Main::mouseDrag (const juce::MouseEvent& event)
{
    // Only drags that start on the mini view title move the window.
    if (! IsIn (event.eventComponent, miniViewTitleId) || GetView() == nullptr)
        return;

    if (auto* peer = GetView()->getTopLevelComponent()->getPeer())
        peer->setBounds (peer->getBounds().withPosition (event.getScreenPosition() + dragOffset), false);
}

void Main::mouseUp (const juce::MouseEvent& event)
{
    // The offset is cleared when a title drag ends.
    if (IsIn (event.eventComponent, miniViewTitleId))
        dragOffset = {};
}

void Main::componentMovedOrResized (juce::Component&, bool, bool wasResized)
{
    // Moves without a resize are ignored.
    if (! wasResized)
        return;

    // Maximising turns mini view off and disables its button; otherwise the button is re-enabled
    // unless the calibration view is shown, which keeps it disabled, matching
    // ModelPropertyChanged.
    if (IsWindowMaximised (GetView()))
    {
        SetMiniViewModeEnabled (false);
        topBar->SetMiniViewButtonEnabled (false);
    }
    else if (! static_cast<bool> (GetModel()->GetProperty (AppStateIds::CalibrationViewVisible, false)))
    {
        topBar->SetMiniViewButtonEnabled (true);
    }
}

} // namespace Corvane::Products::Calyra::Controllers
