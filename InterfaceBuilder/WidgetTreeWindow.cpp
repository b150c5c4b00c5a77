/*
 * Shows an InspectorComponent inside a vertically scrolling viewport in a resizable tool window,
 * and points it at a document window's component. The inspector's width follows the window, while
 * its height is set by its own Refresh.
 */
#include "WidgetTreeWindow.h"

#include "DocumentWindow.h"

namespace Corvane::InterfaceBuilder
{

namespace
{
// A null window gives a null document, which the inspector shows as no rows.
DocumentComponent* DocumentOf (DocumentWindow* window)
{
    return window != nullptr ? &window->GetComponent() : nullptr;
}
} // namespace

InspectorWindow::InspectorWindow (InterfaceBuilder::DocumentWindow* documentWindow, ApplicationInterface* applicationToTell)
    : juce::DocumentWindow ("Inspector",
                            juce::LookAndFeel::getDefaultLookAndFeel()
                                .findColour (juce::ResizableWindow::backgroundColourId).darker (0.4f),
                            juce::DocumentWindow::allButtons, true),
      application (applicationToTell)
{
    inspector = std::make_unique<InspectorComponent> (DocumentOf (documentWindow));
    setUsingNativeTitleBar (true);

    viewport.setScrollBarsShown (true, false);
    // The viewport does not own the inspector; the unique_ptr does, so the destructor must detach
    // it first.
    viewport.setViewedComponent (inspector.get(), false);
    viewport.setSize (300, 600);
    setContentNonOwned (&viewport, true);

    for (auto* bar : { &viewport.getVerticalScrollBar(), &viewport.getHorizontalScrollBar() })
    {
        bar->setColour (juce::ScrollBar::thumbColourId, juce::Colour (0xff686869));
        bar->setColour (juce::ScrollBar::backgroundColourId, juce::Colour (0xff171819));
    }

    centreWithSize (getWidth(), getHeight());
    setResizable (true, false);
    setVisible (true);
}

InspectorWindow::~InspectorWindow()
{
    clearContentComponent();
    // The content and the viewed component are detached before the inspector is deleted, so
    // neither the window nor the viewport points at freed memory.
    viewport.setViewedComponent (nullptr, false);
    inspector = nullptr;
}

void InspectorWindow::SetDocument (InterfaceBuilder::DocumentWindow* documentWindow)
{
    inspector->SetDocument (DocumentOf (documentWindow));
}

void InspectorWindow::resized()
{
    juce::DocumentWindow::resized();

    // The null check covers resize calls made while no inspector exists.
    if (inspector != nullptr)
        inspector->setSize (getWidth(), inspector->getHeight());
}

void InspectorWindow::closeButtonPressed()
{
    application->CloseInspector();
}

} // namespace Corvane::InterfaceBuilder
