/*
 * Declares three wrappers for the toolkit's drag button, centred label and multi-state image
 * button. Each derives from Base and owns its toolkit component by value. GetComponent hands out
 * that component, and valueTreePropertyChanged applies the node's attribute changes to it. The
 * drag button and the label also have a static CreatePropertyComponent that chooses an editor row
 * per attribute. The image button additionally implements the image loader's listener, so it can
 * fetch its images again when the loader reloads them.
 */
#pragma once

#include "CentredLabel.h"
#include "DragButton.h"
#include "ImageLoader.h"
#include "MultipleStatesImageButton.h"
#include "Wrappers/Base.h"

namespace Corvane::PlexaLayout::Wrappers::Plexa
{

/** "PlexaDragButton": a drag button with its look set by attributes. */
class DragButton : public Base
{
public:
    DragButton (juce::ValueTree widgetNode, ResourceManager* resourceManager);
    ~DragButton() override;

    void valueTreePropertyChanged (juce::ValueTree& changedNode, const juce::Identifier& attribute) override;
    // The component is a member, so its address stays valid for as long as the wrapper lives.
    juce::Component* GetComponent() override   { return &button; }

    static PropertyComponents::Base* CreatePropertyComponent (const juce::ValueTree& widgetNode,
                                                              const juce::Identifier& attribute);

private:
    ::Corvane::Plexa::DragButton button;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DragButton)
};

/** "PlexaCentredLabel": an editable centred label with its own and its editor's colours. */
class CentredLabel : public Base
{
public:
    CentredLabel (juce::ValueTree widgetNode, ResourceManager* resourceManager);
    ~CentredLabel() override;

    void valueTreePropertyChanged (juce::ValueTree& changedNode, const juce::Identifier& attribute) override;
    juce::Component* GetComponent() override   { return &label; }

    static PropertyComponents::Base* CreatePropertyComponent (const juce::ValueTree& widgetNode,
                                                              const juce::Identifier& attribute);

private:
    ::Corvane::Plexa::CentredLabel label;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CentredLabel)
};

/** "PlexaMultipleStatesImageButton": one image per state, named in "ImageNames" below
    "ImagesFolder", fetched again when the interface scale changes. */
class MultipleStatesImageButton : public Base,
                                  public ::Corvane::Plexa::ImageLoader::Listener
{
public:
    MultipleStatesImageButton (juce::ValueTree widgetNode, ResourceManager* resourceManager);
    ~MultipleStatesImageButton() override;

    void valueTreePropertyChanged (juce::ValueTree& changedNode, const juce::Identifier& attribute) override;
    juce::Component* GetComponent() override   { return &button; }
    // Called by the image loader. It rebuilds the images from the node's current folder and names.
    void ImagesReloaded() override;

private:
    // Splits the names, fetches each image and hands the whole list to the button. Used by both
    // attribute changes and reloads.
    void LoadImages();

    ::Corvane::Plexa::MultipleStatesImageButton button;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MultipleStatesImageButton)
};

} // namespace Corvane::PlexaLayout::Wrappers::Plexa
