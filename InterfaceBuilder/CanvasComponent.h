#pragma once

#include "PanelComponent.h"

namespace Corvane::InterfaceBuilder
{

/**
    The editing area of a document: holds the panel surface at its top-left corner and is the
    resource manager through which the surface's widgets load images and fonts, from the
    preference packs (locations are only ever added). Message thread only.
*/
class CanvasComponent : public juce::Component,
                        public PlexaLayout::ResourceManager,
                        public juce::ChangeListener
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

    Plexa::ImageLoader* GetImageLoader() override    { return imageLoader.get(); }
    Plexa::Resources::Ptr GetResources() override    { return fontResources; }
    Plexa::ImageCache* GetImageCache() override      { return imageCache.get(); }
    Plexa::FontCache* GetFontCache() override        { return fontCache.get(); }
    PlexaLayout::OpenGLImageConverter* GetOpenGLImageConverter() override   { return nullptr; }

    Plexa::Resources::Ptr GetImageResources() const  { return imageResources; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseUp (const juce::MouseEvent& event) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

private:
    std::unique_ptr<PanelComponent> panel;
    juce::UndoManager* undoManager = nullptr;
    std::unique_ptr<Plexa::ImageLoader> imageLoader;
    Plexa::Resources::Ptr fontResources;
    Plexa::Resources::Ptr imageResources;
    std::unique_ptr<Plexa::ImageCache> imageCache;
    std::unique_ptr<Plexa::FontCache> fontCache;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CanvasComponent)
};

} // namespace Corvane::InterfaceBuilder
