#pragma once

#include "Wrappers/Base.h"

namespace Corvane::PlexaLayout::Wrappers::Juce
{

/** "Label": the framework's label, with its font and colours. */
class Label : public Base
{
public:
    Label (juce::ValueTree widgetNode, ResourceManager* resourceManager);
    ~Label() override;

    void valueTreePropertyChanged (juce::ValueTree& changedNode, const juce::Identifier& attribute) override;
    juce::Component* GetComponent() override   { return &widget; }

    /** Rebuilds the font from "LabelFont", "LabelFontSize" and "LabelFontKerning". */
    void UpdateFont();

    static PropertyComponents::Base* CreatePropertyComponent (const juce::ValueTree& widgetNode,
                                                              const juce::Identifier& attribute);

private:
    juce::Label widget;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Label)
};

} // namespace Corvane::PlexaLayout::Wrappers::Juce
