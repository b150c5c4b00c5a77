/*
 * Tests several decorative components through simulated mouse input, message pumping and painting
 * to images. AutoHideComponent fades between a hidden and a shown state as the mouse enters and
 * leaves. AnimationManager calls listeners with each task's progress on timer ticks. The file also
 * covers ShadowGradient's colour stops, dragging and wheel clamping in DraggableDrawable, and
 * SpinningWheelComponent's painting.
 */
#include "AnimationManager.h"
#include "AutoHideComponent.h"
#include "DraggableDrawable.h"
#include "JuceTestSupport.h"
#include "MeterTestSupport.h"
#include "PeerInput.h"
#include "ShadowGradient.h"
#include "SpinningWheelComponent.h"

#include <gtest/gtest.h>

using namespace Corvane::Plexa;
using namespace calyra::testing;

TEST (AutoHideComponent, FadesInWhenTheMouseEntersAndStaysWithoutADelay)
{
    juce::Component parent;
    parent.setBounds (0, 0, 200, 100);
    AutoHideComponent panel;
    // A negative hide delay means no hide timer runs once the panel is shown.
    panel.SetHideDelay (-1);
    panel.SetFadeIn (60, 1.0, 1.0);
    panel.SetShownState ({ 20, 20, 100, 50 }, 1.0f);
    panel.SetHiddenState ({ 20, 20, 100, 50 }, 0.0f);
    parent.addAndMakeVisible (panel);
    panel.setBounds (20, 20, 100, 50);
    // The panel begins in its hidden state with alpha 0 before the mouse arrives.
    EXPECT_EQ (panel.getAlpha(), 0.0f);

    PeerWindow window (parent, 200, 100);
    window.Move ({ 5.0f, 5.0f });
    // A mouse inside the parent but outside the shown area does not start a fade.
    EXPECT_EQ (panel.GetState(), AutoHideComponent::idle);

    window.Move ({ 50.0f, 40.0f });
    EXPECT_NE (panel.GetState(), AutoHideComponent::idle);
    ASSERT_TRUE (PumpMessagesUntil ([&] { return panel.getAlpha() == 1.0f && panel.GetState() == AutoHideComponent::idle; }));
    EXPECT_FALSE (panel.IsHideTimerRunning());

    juce::Image shot (juce::Image::ARGB, 200, 100, true);
    {
        juce::Graphics g (shot);
        g.fillAll (juce::Colours::darkslategrey);
        parent.paintEntireComponent (g, false);
    }
    SaveSnapshot (shot, "AutoHideShown");
    parent.removeChildComponent (&panel);
}

TEST (AutoHideComponent, FadesOutOneDelayAfterTheLastMoveInside)
{
    juce::Component parent;
    AutoHideComponent panel;
    // Long enough for the shown state to be seen on a slow machine (a sanitizer build under load).
    panel.SetHideDelay (1000);
    panel.SetFadeIn (10, 1.0, 1.0);
    panel.SetFadeOut (10, 1.0, 1.0);
    panel.SetShownState ({ 0, 0, 50, 50 }, 1.0f);
    panel.SetHiddenState ({ 0, 0, 50, 50 }, 0.0f);
    parent.addAndMakeVisible (panel);
    panel.setBounds (0, 0, 50, 50);
    EXPECT_EQ (panel.getAlpha(), 0.0f);
    // The mouse over the component itself keeps it shown: a sibling covers the shown area here.
    juce::Component cover;
    parent.addAndMakeVisible (cover);
    cover.setBounds (0, 0, 100, 100);
    PeerWindow window (parent, 100, 100);
    parent.setBounds (0, 0, 100, 100);

    window.Move ({ 10.0f, 10.0f });
    ASSERT_TRUE (PumpMessagesUntil ([&] { return panel.getAlpha() == 1.0f; }));
    // Every move inside restarts the hide delay, so the fade-out begins one delay after the last
    // move.
    window.Move ({ 11.0f, 10.0f });
    EXPECT_TRUE (panel.IsHideTimerRunning());
    ASSERT_TRUE (PumpMessagesUntil ([&] { return panel.getAlpha() == 0.0f && panel.GetState() == AutoHideComponent::idle; }));
    parent.removeAllChildren();
}

namespace
{
struct ProgressLog : AnimationManager::Listener
{
    void AnimationProgress (void* target, double progress) override   { progressed.add ({ target, progress }); }
    void AnimationFinished (void* target, double progress) override   { finished.add ({ target, progress }); }

    juce::Array<std::pair<void*, double>> progressed, finished;
};
} // namespace

TEST (AnimationManager, TasksReportProgressAndFinish)
{
    AnimationManager manager;
    ProgressLog log;
    int a = 0, b = 0, c = 0;
    manager.AddTask (&a, &log, 0);
    manager.AddTask (&b, &log, 100000);
    // Calling the timer callback directly gives a deterministic single tick.
    manager.timerCallback();

    // A task of no duration finishes at its first tick with the progress 1.
    ASSERT_EQ (log.finished.size(), 1);
    EXPECT_EQ (log.finished[0].first, &a);
    // A finished task with zero duration has left the list, and only b remains.
    EXPECT_EQ (log.finished[0].second, 1.0);
    ASSERT_EQ (log.progressed.size(), 1);
    EXPECT_EQ (log.progressed[0].first, &b);
    EXPECT_GE (log.progressed[0].second, 0.0);
    EXPECT_LT (log.progressed[0].second, 1.0);
    EXPECT_EQ (manager.GetNumTasks(), 1);

    {
        ProgressLog gone;
        manager.AddTask (&c, &gone, 100000);
    }

    // After this tick only one task remains, even though neither b's nor c's duration has passed.
    manager.timerCallback();
    EXPECT_EQ (manager.GetNumTasks(), 1);
    // Progress is elapsed over duration, so 50 / 100 = 0.5.
    EXPECT_EQ (AnimationManager::Progress (50, 100), 0.5);
    // A duration of zero or less counts as already complete.
    EXPECT_EQ (AnimationManager::Progress (5, -3), 1.0);
}

TEST (AnimationManager, RunsOnItsTimerUntilDone)
{
    AnimationManager manager (5);
    ProgressLog log;
    int target = 0;
    manager.AddTask (&target, &log, 30);
    // This test advances the manager's own timer instead of calling ticks by hand.
    ASSERT_TRUE (PumpMessagesUntil ([&] { return log.finished.size() == 1; }));
    EXPECT_GE (log.finished[0].second, 1.0);
    // A finished task is removed from the manager.
    EXPECT_EQ (manager.GetNumTasks(), 0);
}

TEST (ShadowGradient, StopsFadeFromTheEdge)
{
    ShadowGradient flat (0, 2.0f, juce::Colours::black);
    // A zero-height bound still gives a two-stop fade from opaque to transparent.
    flat.setBounds (0, 0, 40, 0);
    const auto& stops = flat.GetGradient();
    ASSERT_EQ (stops.getNumColours(), 2);
    EXPECT_EQ (stops.getColour (0).getAlpha(), 255);
    EXPECT_EQ (stops.getColour (1).getAlpha(), 0);

    ShadowGradient left (2, 1.0f, juce::Colours::black);
    left.setBounds (0, 0, 100, 10);
    // A width of 100 gives one stop per pixel plus the end stop. Stop 50 sits at 0.5 with alpha
    // 128, about half of 255.
    EXPECT_EQ (left.GetGradient().getNumColours(), 101);
    EXPECT_EQ (left.GetGradient().getColourPosition (50), 0.5);
    EXPECT_EQ (left.GetGradient().getColour (50).getAlpha(), 128);
    const auto image = PaintToImage (left);
    SaveSnapshot (image, "ShadowGradient");
    // The opaque edge is at the left, and the fade reaches near transparency at the right.
    EXPECT_GT (image.getPixelAt (2, 5).getAlpha(), 240);
    EXPECT_LT (image.getPixelAt (97, 5).getAlpha(), 10);
    EXPECT_NEAR (image.getPixelAt (50, 5).getAlpha(), 128, 4);
}

namespace
{
std::unique_ptr<juce::Drawable> Box (juce::Colour colour)
{
    auto box = std::make_unique<juce::DrawableRectangle>();
    box->setRectangle (juce::Parallelogram<float> (juce::Rectangle<float> (0.0f, 0.0f, 10.0f, 10.0f)));
    box->setFill (colour);
    return box;
}

struct DragLog : DraggableDrawable::Listener
{
    void DragStarted (DraggableDrawable*) override   { events.add ("started"); }
    void DragEnded (DraggableDrawable*) override     { events.add ("ended"); }
    void MouseDown (DraggableDrawable*) override     { events.add ("down"); }
    juce::StringArray events;
};
} // namespace

TEST (DraggableDrawable, DragsKeepTheProportionWithinTheTravel)
{
    juce::Component parent;
    // Three looks: grey, then white, which is shown while the handle is pressed and dragged, then
    // orange.
    DraggableDrawable handle (Box (juce::Colours::grey), Box (juce::Colours::white), Box (juce::Colours::orange));
    parent.addAndMakeVisible (handle);
    handle.SetXTravel (10, 100);
    // With x travel (10, 100) the handle's centre is 10 + value × 100. A 10 px box is drawn 5 px
    // left of its centre, and the y centre is fixed at 50.
    handle.SetYTravel (50, 0);
    DragLog log;
    handle.AddListener (&log);
    PeerWindow window (parent, 150, 100);
    parent.setBounds (0, 0, 150, 100);

    // Values tell their listeners asynchronously.
    handle.GetXValue() = 0.5;
    // A value of 0.5 puts the centre at (60, 50), so the box's top-left is at (55, 45).
    ASSERT_TRUE (PumpMessagesUntil ([&] { return handle.getBounds() == juce::Rectangle<int> (55, 45, 10, 10); }));

    window.Move ({ 60.0f, 50.0f });
    window.Press ({ 60.0f, 50.0f });
    window.Drag ({ 80.0f, 50.0f });
    // Dragging 20 px over a travel of 100 adds 0.2 to the value.
    EXPECT_NEAR (static_cast<double> (handle.GetXValue().getValue()), 0.7, 1e-6);
    EXPECT_TRUE (handle.IsDragging());
    ASSERT_TRUE (PumpMessagesUntil ([&] { return handle.getX() == 75; }));
    // The looks change on press and release only: the look under the mouse stays while dragging.
    auto image = PaintToImage (parent);
    EXPECT_EQ (image.getPixelAt (75, 50), juce::Colours::white);

    window.Drag ({ 400.0f, 50.0f });
    // Drags past either end clamp the value to the range 0 to 1.
    EXPECT_EQ (static_cast<double> (handle.GetXValue().getValue()), 1.0);
    window.Drag ({ -400.0f, 50.0f });
    EXPECT_EQ (static_cast<double> (handle.GetXValue().getValue()), 0.0);
    window.Release ({ -400.0f, 50.0f });
    // Press, first movement and release each produce exactly one event, in that order.
    EXPECT_EQ (log.events, juce::StringArray ({ "down", "started", "ended" }));
    // A value of 0 puts the centre at 10, so x = 5.
    EXPECT_TRUE (PumpMessagesUntil ([&] { return handle.getX() == 5; }));
    handle.RemoveListener (&log);
    parent.removeAllChildren();
}

TEST (DraggableDrawable, TheWheelClampsOnlyAValidRange)
{
    DraggableDrawable handle (Box (juce::Colours::grey), nullptr, nullptr);
    const auto e = MakeMouseEvent (handle, {}, {});
    juce::MouseWheelDetails wheel { 0.0f, 0.75f, false, false, false };

    // Two wheel steps of 0.75 would reach 1.5, but the value is clamped to the valid range, so it
    // ends at 1.
    handle.SetWheelRange (0.0f, 1.0f);
    handle.mouseWheelMove (e, wheel);
    handle.mouseWheelMove (e, wheel);
    EXPECT_EQ (static_cast<double> (handle.GetWheelValue().getValue()), 1.0);
    EXPECT_TRUE (handle.WasWheelTouched());

    handle.SetWheelRange (1.0f, 0.0f);
    // A reversed range does not clamp, so the value rises from 1 to 1.75.
    handle.mouseWheelMove (e, wheel);
    EXPECT_EQ (static_cast<double> (handle.GetWheelValue().getValue()), 1.75);
}

TEST (SpinningWheelComponent, DrawsTheWaitAnimationInItsColour)
{
    SpinningWheelComponent wheel (juce::Colours::orange);
    wheel.setBounds (0, 0, 48, 48);
    const auto image = PaintToImage (wheel);
    SaveSnapshot (image, "SpinningWheel");

    auto orange = 0;
    // Counts pixels that are drawn and have little blue, the way orange does, so pixels in other
    // colours are not counted.
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x)
            orange += image.getPixelAt (x, y).getAlpha() > 0 && image.getPixelAt (x, y).getBlue() < 40 ? 1 : 0;
    EXPECT_GT (orange, 20);
}
