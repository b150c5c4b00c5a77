/*
 * Declares the layout wrappers for a film-strip knob and an image slider. Each holds its toolkit
 * control inside Toolkit::DynamicSlider and exposes it through GetComponent. Both attach to and
 * detach from a parent through AddSliderToParent and RemoveSliderFromParent from SliderPlacement
 * rather than adding the component directly, and both hand the wrapper's node along on add.
 * Attribute changes arrive through valueTreePropertyChanged. The static CreatePropertyComponent
 * builds an editor row from a node alone, with no wrapper instance.
 */
#pragma once

#include "Knob.h"
#include "Slider.h"
#include "Wrappers/Base.h"
#include "Wrappers/Plexa/SliderPlacement.h"

namespace Corvane::PlexaLayout::Wrappers::Plexa
{

/** "PlexaKnob": a film-strip knob with a value label; always carries the "PlexaKnobLookAndFeel"
    and "PlexaDynamicSlider" modifiers. */
class Knob : public Base
{
public:
    Knob (juce::ValueTree widgetNode, ResourceManager* resourceManager);
    ~Knob() override;

    void valueTreePropertyChanged (juce::ValueTree& changedNode, const juce::Identifier& attribute) override;
    juce::Component* GetComponent() override   { return &knob; }
    // The node goes along with the parent and z-order on add; removal ignores the parent argument
    // and needs only the slider.
    void AddToParent (juce::Component* parent, int zOrder) override   { AddSliderToParent (knob, parent, zOrder, node); }
    void RemoveFromParent (juce::Component*) override                { RemoveSliderFromParent (knob); }

    static PropertyComponents::Base* CreatePropertyComponent (const juce::ValueTree& widgetNode,
                                                              const juce::Identifier& attribute);

private:
    Toolkit::DynamicSlider<Toolkit::Knob> knob;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Knob)
};

/** "PlexaSlider": an image slider with a value label; always carries the
    "PlexaSliderLookAndFeel" and "PlexaDynamicSlider" modifiers. */
class Slider : public Base
{
public:
    Slider (juce::ValueTree widgetNode, ResourceManager* resourceManager);
    ~Slider() override;

    void valueTreePropertyChanged (juce::ValueTree& changedNode, const juce::Identifier& attribute) override;
    juce::Component* GetComponent() override   { return &slider; }
    void AddToParent (juce::Component* parent, int zOrder) override   { AddSliderToParent (slider, parent, zOrder, node); }
    void RemoveFromParent (juce::Component*) override                { RemoveSliderFromParent (slider); }

    static PropertyComponents::Base* CreatePropertyComponent (const juce::ValueTree& widgetNode,
                                                              const juce::Identifier& attribute);

private:
    Toolkit::DynamicSlider<Toolkit::Slider> slider;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Slider)
};

} // namespace Corvane::PlexaLayout::Wrappers::Plexa
