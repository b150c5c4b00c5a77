#pragma once

#include "KnobLookAndFeels.h"
#include "Modifiers/Base.h"
#include "PropertyComponents/Base.h"
#include "SliderLookAndFeels.h"
#include "ImageLoader.h"

namespace Corvane::PlexaLayout::Modifiers
{

/**
    "PlexaSliderLookAndFeel": gives a toolkit slider an image look-and-feel with a thumb image
    and size, fetched again when the interface scale changes.
*/
class PlexaSliderLookAndFeel : public Base,
                               public Plexa::ImageLoader::Listener
{
public:
    PlexaSliderLookAndFeel (juce::ValueTree modifierNode, ResourceManager* resourceManager);
    ~PlexaSliderLookAndFeel() override;

    void SetWidget (juce::Component* widget) override;
    void valueTreePropertyChanged (juce::ValueTree& changedNode, const juce::Identifier& attribute) override;
    void ImagesReloaded() override   { LoadImage(); }

    Plexa::SliderImageLookAndFeel& GetLookAndFeel() noexcept   { return *lookAndFeel; }

    static PropertyComponents::Base* CreatePropertyComponent (const juce::ValueTree& modifierNode,
                                                              const juce::Identifier& attribute);

private:
    void LoadImage();
    void ApplySize();

    juce::Component::SafePointer<juce::Component> widget;
    std::unique_ptr<Plexa::SliderImageLookAndFeel> lookAndFeel;
    juce::String extension { ".png" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlexaSliderLookAndFeel)
};

/**
    "PlexaKnobLookAndFeel": gives a toolkit knob a film-strip look-and-feel whose frames are named
    after the first frame's name, continuous (first, last, count) or stateful (a list of frame
    numbers). Every attribute change loads the frames again, and so does a scale change.
*/
class PlexaKnobLookAndFeel : public Base,
                             public Plexa::ImageLoader::Listener
{
public:
    PlexaKnobLookAndFeel (juce::ValueTree modifierNode, ResourceManager* resourceManager);
    ~PlexaKnobLookAndFeel() override;

    void SetWidget (juce::Component* widget) override;
    void valueTreePropertyChanged (juce::ValueTree& changedNode, const juce::Identifier& attribute) override;
    void ImagesReloaded() override   { LoadFrames(); }

    Plexa::KnobImageLookAndFeel& GetLookAndFeel() noexcept   { return *lookAndFeel; }

    static PropertyComponents::Base* CreatePropertyComponent (const juce::ValueTree& modifierNode,
                                                              const juce::Identifier& attribute);

private:
    void LoadFrames();

    juce::Component::SafePointer<juce::Component> widget;
    std::unique_ptr<Plexa::KnobImageLookAndFeel> lookAndFeel;
    juce::String extension { ".png" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlexaKnobLookAndFeel)
};

} // namespace Corvane::PlexaLayout::Modifiers
