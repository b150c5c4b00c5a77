/*
 * Wraps one OpenGLAwareImageComponent as a layout widget that shows a single image. LoadImage
 * reads the image from the node's "ImagePath" attribute. The image can come back later through
 * ImageConverted, tagged with a ticket, and pendingTicket records the ticket handed out. The Base
 * reload hook and the image loader's listener callback both lead to the same LoadImage, so either
 * path reloads the image the same way.
 */
#pragma once

#include "OpenGLImageConverter.h"
#include "Wrappers/Base.h"
#include "Wrappers/Juce/OpenGLAwareImageComponent.h"

namespace Corvane::PlexaLayout::Wrappers::Juce
{

/** "ImageComponent": one image, fitted or stretched into the widget. */
class ImageComponent : public Base,
                       public Plexa::ImageLoader::Listener,
                       public OpenGLImageConverter::Listener
{
public:
    ImageComponent (juce::ValueTree widgetNode, ResourceManager* resourceManager);
    ~ImageComponent() override;

    void valueTreePropertyChanged (juce::ValueTree& changedNode, const juce::Identifier& attribute) override;
    juce::Component* GetComponent() override   { return component.get(); }
    void ReloadImages() override               { LoadImage(); }

    /** Reloads the image from "ImagePath". */
    void LoadImage();
    void ImagesReloaded() override             { LoadImage(); }
    void ImageConverted (juce::Image image, juce::int64 ticket) override;

    static PropertyComponents::Base* CreatePropertyComponent (const juce::ValueTree& widgetNode,
                                                              const juce::Identifier& attribute);

private:
    std::unique_ptr<OpenGLAwareImageComponent> component;
    juce::int64 pendingTicket = 0;   // 0: nothing handed to the converter

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImageComponent)
};

} // namespace Corvane::PlexaLayout::Wrappers::Juce
