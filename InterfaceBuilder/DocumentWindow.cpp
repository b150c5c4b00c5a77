#include "DocumentWindow.h"

#include "CommonData.h"

namespace Corvane::InterfaceBuilder
{

DocumentWindow::DocumentWindow (const juce::File& fileToEdit, ApplicationInterface* applicationInterfaceToUse)
    : juce::DocumentWindow (fileToEdit.getFileNameWithoutExtension(),
                            juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
                            juce::DocumentWindow::allButtons, false),
      file (fileToEdit),
      applicationInterface (applicationInterfaceToUse)
{
    // Put on the desktop only once set up: the framework makes a window on the desktop anew for
    // each of these settings, and shows the one it makes, so a window would flash and go.
    setUsingNativeTitleBar (true);
    component = std::make_unique<DocumentComponent> (file, applicationInterface);
    setContentNonOwned (component.get(), true);
    centreWithSize (getWidth(), getHeight());
    setResizable (true, false);
    addToDesktop();
    setVisible (true);
}

DocumentWindow::~DocumentWindow()
{
    clearContentComponent();
    component = nullptr;
}

void DocumentWindow::closeButtonPressed()
{
    applicationInterface->CloseDocument (this);
}

void DocumentWindow::activeWindowStatusChanged()
{
    juce::DocumentWindow::activeWindowStatusChanged();

    if (isActiveWindow())
        applicationInterface->RefreshInspector();
}

bool DocumentWindow::isInterestedInFileDrag (const juce::StringArray& files)
{
    return files.size() == 1 && juce::File::isAbsolutePath (files[0])
           && juce::File (files[0]).hasFileExtension ("xml");
}

void DocumentWindow::filesDropped (const juce::StringArray& files, int, int)
{
    if (files.isEmpty() || ! juce::File::isAbsolutePath (files[0]))
        return;

    const juce::File dropped (files[0]);
    applicationInterface->OpenDocument (dropped);
    CommonData::getInstance()->AddRecentDocument (dropped);
}

} // namespace Corvane::InterfaceBuilder
