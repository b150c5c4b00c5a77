#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

namespace calyra::testing
{

/** A window on the desktop holding one component at its top left, with mouse input sent
    through the window's peer as the window system would send it. */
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

    void Wheel (juce::Point<float> p, float deltaY)
    {
        const juce::MouseWheelDetails wheel { 0.0f, deltaY, false, false, false };
        window.getPeer()->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, p, time++, wheel);
    }

private:
    void Send (juce::Point<float> p, juce::ModifierKeys mods)
    {
        auto* peer = window.getPeer();
        ASSERT_NE (peer, nullptr);
        juce::ModifierKeys::currentModifiers = mods;
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, p, mods,
                                juce::MouseInputSource::defaultPressure, 0.0f, time++);
    }

    juce::Component window;
    juce::int64 time = juce::Time::currentTimeMillis();
};

} // namespace calyra::testing
