#include "CanvasComponent.h"

#include "CommonData.h"
#include "Identifiers.h"

namespace Corvane::InterfaceBuilder
{

CanvasComponent::CanvasComponent()
    : imageLoader (std::make_unique<Plexa::ImageLoader>()),
      fontResources (new Plexa::Resources()),
      imageResources (new Plexa::Resources()),
      imageCache (std::make_unique<Plexa::ImageCache> (imageResources)),
      fontCache (std::make_unique<Plexa::FontCache> (fontResources))
{
    imageLoader->SetImageCache (imageCache.get());
    CommonData::getInstance()->GetProperties().getUserSettings()->addChangeListener (this);
    LoadResourceLocations();
}

CanvasComponent::~CanvasComponent()
{
    if (auto* common = CommonData::getInstanceWithoutCreating())
        common->GetProperties().getUserSettings()->removeChangeListener (this);

    // The widgets load through the loader and caches: they go first.
    panel = nullptr;
    imageLoader = nullptr;
    imageCache = nullptr;
    fontCache = nullptr;
    fontResources = nullptr;
    imageResources = nullptr;
}

void CanvasComponent::SetPanel (juce::ValueTree tree)
{
    if (! tree.isValid() || tree.getType() != PlexaLayout::Identifiers::Panel)
        return;

    auto next = std::make_unique<PanelComponent> (tree, this);
    panel = std::move (next);
    addAndMakeVisible (*panel);
    resized();

    if (undoManager != nullptr)
        panel->SetUndoManager (undoManager);
}

void CanvasComponent::SetUndoManager (juce::UndoManager* manager)
{
    undoManager = manager;

    if (panel != nullptr)
        panel->SetUndoManager (manager);
}

void CanvasComponent::LoadResourceLocations()
{
    CommonData::getInstance()->AddPakLocations (*fontResources, *imageResources);
}

void CanvasComponent::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId).brighter (0.4f));
}

void CanvasComponent::resized()
{
    if (panel != nullptr)
        panel->setTopLeftPosition (0, 0);
}

void CanvasComponent::mouseUp (const juce::MouseEvent& event)
{
    if (event.originalComponent == this && ! event.mouseWasDraggedSinceMouseDown() && panel != nullptr)
        panel->GetSelection().deselectAll();
}

void CanvasComponent::changeListenerCallback (juce::ChangeBroadcaster*)
{
    LoadResourceLocations();
}

} // namespace Corvane::InterfaceBuilder
