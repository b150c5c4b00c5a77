#include "DimmedWindow.h"
#include "ModalWindowCollector.h"

namespace Corvane::Plexa
{

DimmedWindow::ParentWatcher::ParentWatcher (juce::Component* dimmed, juce::Component* overlayToFit)
    : juce::ComponentMovementWatcher (dimmed),
      watched (dimmed),
      overlay (overlayToFit)
{
}

void DimmedWindow::ParentWatcher::componentMovedOrResized (bool, bool wasResized)
{
    if (wasResized)
        overlay->setBounds (0, 0, watched->getWidth(), watched->getHeight());
}

DimmedWindow::DimmedWindow (const juce::String& title, juce::Colour backgroundColour, int buttonFlags,
                            bool /*unusedFlag*/, juce::Component* componentToDim)
    : juce::DocumentWindow (title, backgroundColour, buttonFlags, false),
      explicitComponentToDim (componentToDim)
{
    overlay.SetPaintFunction ([] (LambdaComponent* self, juce::Graphics& g)
    {
        g.setColour (juce::Colour (overlayColour));
        g.fillRect (self->getLocalBounds());
    });

    overlay.setAlwaysOnTop (true);
    setAlwaysOnTop (true);
}

DimmedWindow::~DimmedWindow()
{
    // The watcher goes before the overlay it resizes; the overlay's own destructor then takes it
    // out of the dimmed component.
    parentWatcher = nullptr;
}

juce::Component* DimmedWindow::FindComponentToDim() const
{
    if (explicitComponentToDim != nullptr)
        return explicitComponentToDim.getComponent();

    // The program is not built as a plug-in, so the nearest ModalHolder is the only candidate.
    return findParentComponentOfClass<ModalHolder>();
}

void DimmedWindow::setVisible (bool shouldBeVisible)
{
    juce::Component::setVisible (shouldBeVisible);

    if (! shouldBeVisible)
    {
        if (auto* parent = overlay.getParentComponent())
            parent->removeChildComponent (&overlay);

        return;
    }

    auto* dimmed = FindComponentToDim();

    if (dimmed == nullptr)
        return;

    overlay.setBounds (0, 0, dimmed->getWidth(), dimmed->getHeight());
    overlay.setVisible (true);
    dimmed->addChildComponent (overlay);
    overlay.toFront (false);
    toFront (true);
    parentWatcher = std::make_unique<ParentWatcher> (dimmed, &overlay);
}

} // namespace Corvane::Plexa
