#pragma once

// The toolkit header of the same name, found through the include path, not beside this file.
#include <LambdaMeter.h>

#include "Wrappers/Base.h"
#include "Wrappers/Plexa/LambdaWrappers.h"

namespace Corvane::PlexaLayout::Wrappers::Plexa
{

/** "PlexaLambdaMeter": a meter that the chosen painter draws; it sets no range of its own. */
class LambdaMeter : public Base
{
public:
    LambdaMeter (juce::ValueTree widgetNode, ResourceManager* resourceManager);
    ~LambdaMeter() override;

    void valueTreePropertyChanged (juce::ValueTree& changedNode, const juce::Identifier& attribute) override;
    juce::Component* GetComponent() override   { return &widget; }

    static PropertyComponents::Base* CreatePropertyComponent (const juce::ValueTree& widgetNode,
                                                              const juce::Identifier& attribute);

private:
    ::Corvane::Plexa::LambdaMeter widget { juce::String() };
    PainterChoice painter;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LambdaMeter)
};

} // namespace Corvane::PlexaLayout::Wrappers::Plexa
