#pragma once

// The toolkit header of the same name, found through the include path, not beside this file.
#include <RotatableKnob.h>

#include "Wrappers/Base.h"

namespace Corvane::PlexaLayout::Wrappers::Plexa
{

/** "PlexaRotatableKnob": the toolkit's film-strip knob; its frames are read from the resources. */
class RotatableKnob : public Base
{
public:
    RotatableKnob (juce::ValueTree widgetNode, ResourceManager* resourceManager);
    ~RotatableKnob() override;

    void valueTreePropertyChanged (juce::ValueTree& changedNode, const juce::Identifier& attribute) override;
    juce::Component* GetComponent() override   { return &widget; }

    static PropertyComponents::Base* CreatePropertyComponent (const juce::ValueTree& widgetNode,
                                                              const juce::Identifier& attribute);

private:
    bool ApplyNumFrames();
    void ReloadFilmStrip();

    ::Corvane::Plexa::RotatableKnob widget;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RotatableKnob)
};

} // namespace Corvane::PlexaLayout::Wrappers::Plexa
