#pragma once

#include "Interface/CustomFactory.h"

namespace Corvane::Products::Calyra::LookAndFeel
{

/**
    The application's hook into the layout builder: it adds no widget types, but gives the lambda
    widgets their painters by name ("PaintFunction" n picks the n-th name of `GetModifierTypes`,
    an order the layout documents rely on) and the layout editor its rows for them.
    Installed once through `PlexaLayout::Interface::SetCustomFactory`, which owns it.
*/
class LayoutFactory : public PlexaLayout::Interface::CustomFactory
{
public:
    LayoutFactory() = default;
    ~LayoutFactory() override = default;

    juce::Array<juce::Identifier> GetLibraryNames() override;
    juce::Array<juce::Identifier> GetWidgetTypes (const juce::Identifier& library) override;
    juce::Array<juce::Identifier> GetModifierTypes (const juce::ValueTree& widgetNode) override;
    PlexaLayout::Wrappers::Base* CreateWrapper (const juce::ValueTree& widgetNode, PlexaLayout::ResourceManager* resourceManager) override;
    PlexaLayout::Modifiers::Base* CreateModifier (const juce::ValueTree& modifierNode, PlexaLayout::ResourceManager* resourceManager) override;
    PlexaLayout::PropertyComponents::Base* CreateWrapperPropertyComponent (juce::ValueTree widgetNode,
                                                                           const juce::Identifier& attribute) override;
    PlexaLayout::PropertyComponents::Base* CreatePropertyComponent (juce::ValueTree modifierNode,
                                                                    const juce::Identifier& attribute) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LayoutFactory)
};

} // namespace Corvane::Products::Calyra::LookAndFeel
