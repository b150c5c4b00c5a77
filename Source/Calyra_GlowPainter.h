#pragma once

#include "Modifiers/Base.h"

namespace Corvane::PlexaLayout::PropertyComponents { class Base; }

namespace Corvane::Products::Calyra::LookAndFeel
{

/**
    The glow button painter ("LambdaButtonGlowPainter"): a dark gradient button with a centred
    caption and/or single-colour icon that glow in the on colour while the button is down or
    toggled. Caption and icon are rendered off-screen at the display's physical scale so they stay
    sharp. Created by the layout factory; owned by the button's wrapper. Message thread only.
*/
class LambdaButtonGlowPainterModifier : public PlexaLayout::Modifiers::Base
{
public:
    LambdaButtonGlowPainterModifier (juce::ValueTree modifierNode, PlexaLayout::ResourceManager* resourceManager);

    /** Loads icon and font, installs the paint callable on the `Plexa::LambdaButton` and repaints. */
    void SetWidget (juce::Component* widget) override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    static PlexaLayout::PropertyComponents::Base* CreatePropertyComponent (juce::ValueTree node, const juce::Identifier& property);

    /** Draws the button from the node's current properties (also used by the tests and galleries). */
    static void Paint (const juce::ValueTree& node, juce::Button& button, juce::Graphics& g,
                       const juce::Drawable* icon, const juce::Font& font);

private:
    juce::Component* widget = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LambdaButtonGlowPainterModifier)
};

} // namespace Corvane::Products::Calyra::LookAndFeel
