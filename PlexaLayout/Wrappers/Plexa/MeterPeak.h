#pragma once

// The toolkit header of the same name, found through the include path, not beside this file.
#include <MeterPeak.h>

#include "Wrappers/Base.h"

namespace Corvane::PlexaLayout::Wrappers::Plexa
{

/** "PlexaMeterPeak": the toolkit's peak meter on the range 0 to 1, drawn by the wrapper's own
    default look-and-feel until a look-and-feel modifier is chosen. */
class MeterPeak : public Base
{
public:
    MeterPeak (juce::ValueTree widgetNode, ResourceManager* resourceManager);
    ~MeterPeak() override;

    void valueTreePropertyChanged (juce::ValueTree& changedNode, const juce::Identifier& attribute) override;
    juce::Component* GetComponent() override   { return &widget; }

    static PropertyComponents::Base* CreatePropertyComponent (const juce::ValueTree& widgetNode,
                                                              const juce::Identifier& attribute);

private:
    void ChooseLookAndFeel();

    ::Corvane::Plexa::DefaultMeterPeakLookAndFeel ownLookAndFeel;
    ::Corvane::Plexa::MeterPeak widget;
    juce::ValueTree lookAndFeelNode;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MeterPeak)
};

} // namespace Corvane::PlexaLayout::Wrappers::Plexa
