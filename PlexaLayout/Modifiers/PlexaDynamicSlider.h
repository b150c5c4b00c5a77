#pragma once

#include "Modifiers/SliderLabelModifier.h"
#include "PropertyComponents/Base.h"

namespace Corvane::PlexaLayout::Modifiers
{

/**
    "PlexaDynamicSlider": sets up the value label of a toolkit slider, knob or lambda slider
    (its offset, size, idle text or image, font, colour, justification and behaviour). Does
    nothing for any other widget.
*/
class PlexaDynamicSlider : public SliderLabelModifier
{
public:
    PlexaDynamicSlider (juce::ValueTree modifierNode, ResourceManager* resourceManager);

    void valueTreePropertyChanged (juce::ValueTree& changedNode, const juce::Identifier& attribute) override;

    static PropertyComponents::Base* CreatePropertyComponent (const juce::ValueTree& modifierNode,
                                                              const juce::Identifier& attribute);

private:
    void PlaceLabel() override   { ApplyOffset(); }

    void ApplyOffset();
    void ApplyColour();
    void ApplyFont();
    void ApplyImage();
    void ApplyText();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlexaDynamicSlider)
};

} // namespace Corvane::PlexaLayout::Modifiers
