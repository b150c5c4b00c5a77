#pragma once

#include "JuceTestSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

namespace calyra::testing
{

/** A window on the desktop holding one component at its top left, with mouse gestures through
    any number of points sent through the window's peer (the shared peer helpers for the rest). */
class PeerWindow
{
public:
    /** Also gives the content the window's size when asked to. */
    PeerWindow (juce::Component& content, int width, int height, bool contentFillsWindow = false)
    {
        window.setBounds (0, 0, width, height);

        if (contentFillsWindow)
            content.setBounds (window.getLocalBounds());

        window.addAndMakeVisible (content);
        window.addToDesktop (juce::ComponentPeer::windowIsTemporary);
        window.setVisible (true);
    }

    ~PeerWindow()   { window.removeAllChildren(); }

    juce::Component& Get() noexcept   { return window; }

    void Move (juce::Point<float> p)                                   { Send (p, {}); }
    void Press (juce::Point<float> p, juce::ModifierKeys mods = {})    { Send (p, mods.withFlags (juce::ModifierKeys::leftButtonModifier)); }
    void Drag (juce::Point<float> p, juce::ModifierKeys mods = {})     { Send (p, mods.withFlags (juce::ModifierKeys::leftButtonModifier)); }
    void Release (juce::Point<float> p, juce::ModifierKeys mods = {})  { Send (p, mods.withoutMouseButtons()); }

    /** Moves to the first point, presses there, drags through the others and releases at the last. */
    void Gesture (std::initializer_list<juce::Point<float>> points, juce::ModifierKeys mods = {})
    {
        const auto* p = points.begin();
        Move (*p);
        Press (*p, mods);

        while (++p != points.end())
            Drag (*p, mods);

        Release (*(points.end() - 1), mods);
    }

    void Wheel (juce::Point<float> p, float deltaY)   { WheelThroughPeer (*window.getPeer(), p, deltaY); }

private:
    void Send (juce::Point<float> p, juce::ModifierKeys mods)
    {
        auto* peer = window.getPeer();
        ASSERT_NE (peer, nullptr);
        const HeldKeys held (mods);
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, p, mods,
                                juce::MouseInputSource::defaultPressure, 0.0f, NextPeerTime());
    }

    juce::Component window;
};

} // namespace calyra::testing
