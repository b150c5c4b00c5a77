#pragma once

// The toolkit header of the same name, found through the include path, not beside this file.
#include <AnalogMeter.h>
#include "Wrappers/Base.h"

namespace Corvane::PlexaLayout::Wrappers::Plexa
{

/** "PlexaAnalogMeter": the toolkit's needle meter, on the range 0 to 1. */
class AnalogMeter : public Base
{
public:
    AnalogMeter (juce::ValueTree widgetNode, ResourceManager* resourceManager);
    ~AnalogMeter() override;

    void valueTreePropertyChanged (juce::ValueTree& changedNode, const juce::Identifier& attribute) override;
    juce::Component* GetComponent() override   { return &widget; }

    static PropertyComponents::Base* CreatePropertyComponent (const juce::ValueTree& widgetNode,
                                                              const juce::Identifier& attribute);

private:
    void ApplyOverlayImage();

    ::Corvane::Plexa::AnalogMeter widget;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AnalogMeter)
};

} // namespace Corvane::PlexaLayout::Wrappers::Plexa
