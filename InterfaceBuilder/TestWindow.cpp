/*
 * Hosts a TestComponent in a fixed-size window with a native title bar. The window owns the
 * component through its unique_ptr, shows it as non-owned content sized to that content, and
 * passes closing on to the application interface.
 */
#include "TestWindow.h"

namespace Corvane::InterfaceBuilder
{

TestWindow::TestWindow (juce::ValueTree panel, ApplicationInterface* applicationInterfaceToUse)
    : juce::DocumentWindow ("Test",
                            juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
                            juce::DocumentWindow::allButtons, true),
      applicationInterface (applicationInterfaceToUse)
{
    setUsingNativeTitleBar (true);
    component = std::make_unique<TestComponent> (std::move (panel));
    setContentNonOwned (component.get(), true);
    centreWithSize (getWidth(), getHeight());
    setResizable (false, false);
    setVisible (true);
}

TestWindow::~TestWindow()
{
    // The content is detached before the member component is destroyed, so the window never holds
    // a dangling content pointer.
    clearContentComponent();
}

void TestWindow::closeButtonPressed()
{
    applicationInterface->CloseTestWindow();
}

} // namespace Corvane::InterfaceBuilder
