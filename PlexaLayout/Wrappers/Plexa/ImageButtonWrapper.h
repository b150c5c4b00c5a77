/*
 * Declares the wrapper for the toolkit's eight-image button. It derives from Base for attribute
 * handling and from the image loader's listener so that it can refetch its images after a reload.
 * The private helpers split that work: ApplyImage turns one path attribute into a slot, and
 * ApplyImages sends all eight images at once.
 */
#pragma once

#include "ImageButton.h"
#include "ImageLoader.h"
#include "Wrappers/Base.h"

namespace Corvane::PlexaLayout::Wrappers::Plexa
{

/** "PlexaImageButton": the toolkit's eight-image button, its images loaded by resource path and
    fetched again when the interface scale changes. */
class ImageButton : public Base,
                    public ::Corvane::Plexa::ImageLoader::Listener
{
public:
    ImageButton (juce::ValueTree widgetNode, ResourceManager* resourceManager);
    ~ImageButton() override;

    void valueTreePropertyChanged (juce::ValueTree& changedNode, const juce::Identifier& attribute) override;
    juce::Component* GetComponent() override   { return &button; }
    void ImagesReloaded() override;

    static PropertyComponents::Base* CreatePropertyComponent (const juce::ValueTree& widgetNode,
                                                              const juce::Identifier& attribute);

private:
    void ApplyImage (const juce::Identifier& attribute);
    // Pass -1 as changedIndex to re-send the current images with the node's threshold.
    void ApplyImages (int changedIndex, const juce::Image& changedImage);

    ::Corvane::Plexa::ImageButton button;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImageButton)
};

} // namespace Corvane::PlexaLayout::Wrappers::Plexa
