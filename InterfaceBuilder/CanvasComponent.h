#pragma once

#include "EditorResources.h"
#include "PanelComponent.h"

namespace Corvane::InterfaceBuilder
{

/**
    The editing area of a document: holds the panel surface at its top-left corner and is the
    resource manager through which the surface's widgets load images and fonts, from the
    preference packs (locations are only ever added). Message thread only.
*/
class CanvasComponent : public juce::Component,
                        public PlexaLayout::ResourceManager
{
public:
    CanvasComponent();
    ~CanvasComponent() override;

    /** Builds a new surface for a valid "Panel" tree, replacing the old one; other trees are
        ignored. */
    void SetPanel (juce::ValueTree panel);
    PanelComponent* GetPanel() const noexcept   { return panel.get(); }
    void SetUndoManager (juce::UndoManager* manager);
    void LoadResourceLocations();

    Plexa::ImageLoader* GetImageLoader() override    { return resources.GetImageLoader(); }
    Plexa::Resources::Ptr GetResources() override    { return resources.GetFontResources(); }
    Plexa::ImageCache* GetImageCache() override      { return resources.GetImageCache(); }
    Plexa::FontCache* GetFontCache() override        { return resources.GetFontCache(); }
    PlexaLayout::OpenGLImageConverter* GetOpenGLImageConverter() override   { return nullptr; }

    Plexa::Resources::Ptr GetImageResources() const  { return resources.GetImageResources(); }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseUp (const juce::MouseEvent& event) override;

private:
    // The widgets load through the resources: the panel goes first.
    EditorResources resources;
    std::unique_ptr<PanelComponent> panel;
    juce::UndoManager* undoManager = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CanvasComponent)
};

} // namespace Corvane::InterfaceBuilder
