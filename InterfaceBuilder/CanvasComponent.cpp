/*
 * Holds at most one panel surface at its top-left corner, passes the undo manager to it whether
 * the surface or the manager arrives first, and clears the selection on a plain click on the empty
 * canvas.
 */
#include "CanvasComponent.h"

#include "Identifiers.h"

namespace Corvane::InterfaceBuilder
{

CanvasComponent::CanvasComponent() = default;

CanvasComponent::~CanvasComponent()
{
    // Destroys the surface in the body, while this object, which the surface was given as its
    // resource manager, is still whole.
    panel = nullptr;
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
    resources.LoadPakLocations();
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
    // Only a click that began on the canvas itself, not on a widget, and was not dragged clears
    // the selection.
    if (event.originalComponent == this && ! event.mouseWasDraggedSinceMouseDown() && panel != nullptr)
        panel->GetSelection().deselectAll();
}

} // namespace Corvane::InterfaceBuilder
