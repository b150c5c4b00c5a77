#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Corvane::Plexa
{

/**
    A component that fades in when the mouse comes into its shown area (anywhere on the desktop,
    over any component) and fades out again after a delay without the mouse. A negative delay
    never fades it out by itself. The fades run on the desktop's animator, whose change messages
    move the state on.
*/
class AutoHideComponent : public juce::Component,
                          private juce::Timer,
                          private juce::ChangeListener
{
public:
    enum State { idle = 0, fadeInRequested, fadingIn, fadeOutRequested, fadingOut };

    AutoHideComponent();
    ~AutoHideComponent() override;

    void SetHideDelay (int milliseconds)          { hideDelay = milliseconds; }
    void SetFadeIn (int milliseconds, double startSpeed, double endSpeed);
    void SetFadeOut (int milliseconds, double startSpeed, double endSpeed);
    /** Bounds in the parent's coordinates; the shown bounds are also the area that shows it. */
    void SetShownState (juce::Rectangle<int> bounds, float alpha);
    void SetHiddenState (juce::Rectangle<int> bounds, float alpha);

    int GetState() const noexcept   { return state; }
    bool IsHideTimerRunning() const noexcept   { return isTimerRunning(); }

    void Show();
    void Hide();
    void RestartHideTimer();
    void StartHideTimer();

    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

    void resized() override;
    void paint (juce::Graphics&) override {}

private:
    void timerCallback() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void CheckMouse (const juce::MouseEvent&);

    int hideDelay = 2000;
    int fadeInTime = 200, fadeOutTime = 400;
    double fadeInStartSpeed = 1.0, fadeInEndSpeed = 1.0;
    double fadeOutStartSpeed = 1.0, fadeOutEndSpeed = 1.0;
    juce::Rectangle<int> shownBounds, hiddenBounds;
    float shownAlpha = 1.0f, hiddenAlpha = 0.0f;
    int state = idle;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AutoHideComponent)
};

} // namespace Corvane::Plexa
