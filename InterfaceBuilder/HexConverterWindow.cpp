/*
 * Shows a fixed-size window around its member converter component, which it does not own as
 * content. The close button leaves deletion to the application interface.
 */
#include "HexConverterWindow.h"

namespace Corvane::InterfaceBuilder
{

HexConverterWindow::HexConverterWindow (ApplicationInterface* applicationInterfaceToUse)
    : juce::DocumentWindow ("RGB to HEX",
                            juce::LookAndFeel::getDefaultLookAndFeel()
                                .findColour (juce::ResizableWindow::backgroundColourId).darker (0.4f),
                            juce::DocumentWindow::allButtons, true),
      applicationInterface (applicationInterfaceToUse)
{
    setUsingNativeTitleBar (true);
    setContentNonOwned (&component, true);
    centreWithSize (getWidth(), getHeight());
    setResizable (false, false);
    setVisible (true);
}

HexConverterWindow::~HexConverterWindow()
{
    // Detaches the member component as content before that member is destroyed along with the
    // window.
    clearContentComponent();
}

void HexConverterWindow::closeButtonPressed()
{
    applicationInterface->CloseHexConverter();
}

} // namespace Corvane::InterfaceBuilder
