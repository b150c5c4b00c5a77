/*
 * Declares the image-button wrapper, which listens both to its node through the base and to the
 * image loader, so its images follow edits and loader reloads alike.
 */
#pragma once

#include "Wrappers/Base.h"
#include "Wrappers/Juce/RightClickAwareImageButton.h"

namespace Corvane::PlexaLayout::Wrappers::Juce
{

/** "ImageButton": the framework's image button with normal, over and down images. */
class ImageButton : public Base,
                    public Plexa::ImageLoader::Listener
{
public:
    ImageButton (juce::ValueTree widgetNode, ResourceManager* resourceManager);
    ~ImageButton() override;

    void valueTreePropertyChanged (juce::ValueTree& changedNode, const juce::Identifier& attribute) override;
    juce::Component* GetComponent() override   { return button.get(); }

    /** Reloads the images from the current attributes. */
    void LoadImages();
    // Called by the image loader on a reload; fetches every image again from the current paths.
    void ImagesReloaded() override   { LoadImages(); }

    static PropertyComponents::Base* CreatePropertyComponent (const juce::ValueTree& widgetNode,
                                                              const juce::Identifier& attribute);

private:
    // Held by pointer so the destructor can release the button at a chosen point.
    std::unique_ptr<RightClickAwareImageButton> button;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImageButton)
};

} // namespace Corvane::PlexaLayout::Wrappers::Juce
