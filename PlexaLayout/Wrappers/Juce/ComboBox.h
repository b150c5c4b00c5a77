#pragma once

#include "Wrappers/Base.h"

namespace Corvane::PlexaLayout::Wrappers::Juce
{

/** "ComboBox": the framework's combo box filled from an item list. */
class ComboBox : public Base
{
public:
    ComboBox (juce::ValueTree widgetNode, ResourceManager* resourceManager);
    ~ComboBox() override;

    void valueTreePropertyChanged (juce::ValueTree& changedNode, const juce::Identifier& attribute) override;
    juce::Component* GetComponent() override   { return &widget; }

    /** Replaces the items with those of "ComboOptions"; nothing is selected afterwards. */
    void FillItems();

    static PropertyComponents::Base* CreatePropertyComponent (const juce::ValueTree& widgetNode,
                                                              const juce::Identifier& attribute);

private:
    juce::ComboBox widget;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ComboBox)
};

} // namespace Corvane::PlexaLayout::Wrappers::Juce
