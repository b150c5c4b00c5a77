/*
 * Wraps owned content in a resizable dialog centred near the focused component, then hands itself
 * to its owner's slot. Closing the window or pressing Escape resets that slot, which deletes the
 * window.
 */
#include "FloatingToolWindow.h"

namespace Corvane::InterfaceBuilder
{

FloatingToolWindow::FloatingToolWindow (const juce::String& title, juce::Component* content,
                                        std::unique_ptr<juce::Component>& ownerSlot)
    : juce::DialogWindow (title, content->findColour (juce::ResizableWindow::backgroundColourId), true, true, 1.0f),
      owner (ownerSlot)
{
    setTitleBarButtonsRequired (juce::DocumentWindow::closeButton, false);
    setUsingNativeTitleBar (true);
    setResizable (true, true);
    setResizeLimits (600, 280, 2000, 1680);
    setContentOwned (content, false);
    centreAroundComponent (juce::Component::getCurrentlyFocusedComponent(), 600, 280);
    setVisible (true);

    // Replacing the slot's window deletes the one that was there.
    owner.reset (this);
}

void FloatingToolWindow::closeButtonPressed()
{
    // Resetting the slot deletes this window, so nothing may touch its members after this call.
    owner.reset();
}

bool FloatingToolWindow::escapeKeyPressed()
{
    owner.reset();
    return true;
}

void FloatingToolWindow::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
}

} // namespace Corvane::InterfaceBuilder
