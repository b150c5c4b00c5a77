/*
 * Shows and hides a component by animating it between two stored bounds-and-alpha states on the
 * desktop's shared animator. A global mouse listener sends every mouse event on the desktop
 * through CheckMouse, which shows the component while the pointer is inside the shown bounds and
 * otherwise lets the one-shot hide timer run towards Hide. The state field records which fade was
 * last asked for, and changeListenerCallback moves it one step per animator change message, from
 * requested to running to idle.
 */
#include "AutoHideComponent.h"

namespace Corvane::Plexa
{

namespace
{
juce::ComponentAnimator& Animator()   { return juce::Desktop::getInstance().getAnimator(); }
} // namespace

AutoHideComponent::AutoHideComponent()
{
    juce::Desktop::getInstance().addGlobalMouseListener (this);
    Animator().addChangeListener (this);
}

AutoHideComponent::~AutoHideComponent()
{
    juce::Desktop::getInstance().removeGlobalMouseListener (this);
    Animator().removeChangeListener (this);
    // Cancels any fade of this component, so the shared animator keeps no running fade for it.
    Animator().cancelAnimation (this, false);
    stopTimer();
}

void AutoHideComponent::SetFadeIn (int milliseconds, double startSpeed, double endSpeed)
{
    fadeInTime = milliseconds;
    fadeInStartSpeed = juce::jmax (0.0, startSpeed);
    fadeInEndSpeed = juce::jmax (0.0, endSpeed);
}

void AutoHideComponent::SetFadeOut (int milliseconds, double startSpeed, double endSpeed)
{
    fadeOutTime = milliseconds;
    fadeOutStartSpeed = juce::jmax (0.0, startSpeed);
    fadeOutEndSpeed = juce::jmax (0.0, endSpeed);
}

void AutoHideComponent::SetShownState (juce::Rectangle<int> bounds, float alpha)
{
    shownBounds = bounds;
    shownAlpha = alpha;
}

void AutoHideComponent::SetHiddenState (juce::Rectangle<int> bounds, float alpha)
{
    hiddenBounds = bounds;
    hiddenAlpha = alpha;
}

void AutoHideComponent::Show()
{
    // Skipped while a fade-in is already asked for or running, so repeated mouse moves don't
    // restart it; a running fade-out is cancelled and replaced.
    if (state != fadeInRequested && state != fadingIn)
    {
        state = fadeInRequested;
        Animator().cancelAnimation (this, false);
        Animator().animateComponent (this, shownBounds, shownAlpha, fadeInTime, false, fadeInStartSpeed, fadeInEndSpeed);
    }

    RestartHideTimer();
}

void AutoHideComponent::Hide()
{
    if (state != fadeOutRequested && state != fadingOut)
    {
        state = fadeOutRequested;
        Animator().cancelAnimation (this, false);
        Animator().animateComponent (this, hiddenBounds, hiddenAlpha, fadeOutTime, false, fadeOutStartSpeed, fadeOutEndSpeed);
    }
}

void AutoHideComponent::RestartHideTimer()
{
    // A negative delay turns auto-hiding off; 0 becomes 1 ms. Unlike StartHideTimer, this starts
    // the countdown again from the beginning.
    if (hideDelay >= 0)
    {
        stopTimer();
        startTimer (juce::jmax (1, hideDelay));
    }
}

void AutoHideComponent::StartHideTimer()
{
    // Leaves a running countdown alone, so a pointer moving around outside keeps the first
    // deadline.
    if (hideDelay >= 0 && ! isTimerRunning())
        startTimer (juce::jmax (1, hideDelay));
}

void AutoHideComponent::CheckMouse (const juce::MouseEvent& e)
{
    auto* parent = getParentComponent();

    // Events come from any component, so the screen position is converted into the parent's
    // coordinates, where the shown bounds live; with no parent the pointer counts as outside.
    if (parent != nullptr && shownBounds.toFloat().contains (parent->getLocalPoint (nullptr, e.getScreenPosition().toFloat())))
    {
        if (state != fadeInRequested && state != fadingIn)
            Show();
        else
            RestartHideTimer();
    }
    else
    {
        StartHideTimer();
    }
}

void AutoHideComponent::mouseMove (const juce::MouseEvent& e)          { CheckMouse (e); }
void AutoHideComponent::mouseEnter (const juce::MouseEvent& e)         { CheckMouse (e); }
void AutoHideComponent::mouseExit (const juce::MouseEvent& e)          { CheckMouse (e); }
void AutoHideComponent::mouseDown (const juce::MouseEvent& e)          { CheckMouse (e); }
void AutoHideComponent::mouseDrag (const juce::MouseEvent& e)          { CheckMouse (e); }
void AutoHideComponent::mouseUp (const juce::MouseEvent& e)            { CheckMouse (e); }
void AutoHideComponent::mouseDoubleClick (const juce::MouseEvent& e)   { CheckMouse (e); }
void AutoHideComponent::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails&)   { CheckMouse (e); }

void AutoHideComponent::timerCallback()
{
    // One-shot: each countdown hides at most once.
    stopTimer();

    // The pointer over the component or one of its children keeps it shown; a fade-out already
    // under way is not restarted.
    if (isMouseOverOrDragging (true) || state == fadeOutRequested || state == fadingOut)
        return;

    Hide();
}

void AutoHideComponent::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source != &Animator())
        return;

    // Each animator message moves a requested fade to running and a running one to idle; idle
    // stays idle.
    switch (state)
    {
        case fadeInRequested:  state = fadingIn; break;
        case fadingIn:         state = idle; break;
        case fadeOutRequested: state = fadingOut; break;
        case fadingOut:        state = idle; break;
        default:               break;
    }
}

void AutoHideComponent::resized()
{
    Animator().cancelAnimation (this, false);

    // Placing the component here resizes it again; the animator is already cancelled then.
    const auto shown = state == fadeInRequested || state == fadingIn;
    // The two fade-in states pick the shown bounds and alpha, every other state the hidden ones.
    const auto bounds = shown ? shownBounds : hiddenBounds;
    setAlpha (shown ? shownAlpha : hiddenAlpha);

    // Places it only when the bounds differ, so the resize this causes finds them already right
    // and goes no further.
    if (getBounds() != bounds)
        setBounds (bounds);

    StartHideTimer();
}

} // namespace Corvane::Plexa
