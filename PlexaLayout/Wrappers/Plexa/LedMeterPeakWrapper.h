/*
 * Declares the wrapper that binds a node's LED meter attributes (LED counts, on/off images by
 * path, positions, LED size, mode, range identifier and angles) to a held LedMeterPeak, with
 * ApplyPositions parsing the position list.
 */
#pragma once

#include "LedMeterPeak.h"
#include "Wrappers/Base.h"

namespace Corvane::PlexaLayout::Wrappers::Plexa
{

/** "PlexaLedMeterPeak": the toolkit's LED meter, its images from the builder's image cache. */
class LedMeterPeakWrapper : public Base
{
public:
    LedMeterPeakWrapper (juce::ValueTree widgetNode, ResourceManager* resourceManager);
    ~LedMeterPeakWrapper() override;

    void valueTreePropertyChanged (juce::ValueTree& changedNode, const juce::Identifier& attribute) override;
    juce::Component* GetComponent() override   { return &widget; }

    static PropertyComponents::Base* CreatePropertyComponent (const juce::ValueTree& widgetNode,
                                                              const juce::Identifier& attribute);

private:
    void ApplyPositions();

    ::Corvane::Plexa::LedMeterPeak widget;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LedMeterPeakWrapper)
};

} // namespace Corvane::PlexaLayout::Wrappers::Plexa
