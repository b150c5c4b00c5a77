#pragma once

#include "Modifiers/Base.h"

namespace Corvane::PlexaLayout::PropertyComponents { class Base; }

namespace Corvane::Products::Calyra::LookAndFeel
{

/**
    The plain colour panel painter ("LambdaComponentPainter") for a `Plexa::LambdaComponent`: one
    fill, an optional border, and rounded corners that can be limited to the top or the bottom
    edge so stacked panels join. Changes show at the component's next repaint.
*/
class LambdaComponentStraightColorModifier : public PlexaLayout::Modifiers::Base
{
public:
    LambdaComponentStraightColorModifier (juce::ValueTree modifierNode, PlexaLayout::ResourceManager* resourceManager);

    void SetWidget (juce::Component* widget) override;

    static PlexaLayout::PropertyComponents::Base* CreatePropertyComponent (juce::ValueTree node, const juce::Identifier& property);
    static void Paint (const juce::ValueTree& node, juce::Component& component, juce::Graphics& g);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LambdaComponentStraightColorModifier)
};

/** An outlined button with a caption that follows the toggle state. No layout names it. */
class LambdaButtonBorderedModifier : public PlexaLayout::Modifiers::Base
{
public:
    using Base::Base;

    void SetWidget (juce::Component* widget) override;
    static void Paint (const juce::ValueTree& node, juce::Button& button, juce::Graphics& g);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LambdaButtonBorderedModifier)
};

/** A pad tile with a shadow, a border, an icon image and a corner label. No layout names it. */
class LambdaButtonPadPainterModifier : public PlexaLayout::Modifiers::Base
{
public:
    using Base::Base;

    void SetWidget (juce::Component* widget) override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    static void Paint (const juce::ValueTree& node, juce::Button& button, juce::Graphics& g,
                       const juce::Image& icon, const juce::Font& font);

private:
    juce::Component* widget = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LambdaButtonPadPainterModifier)
};

/** An image tile with an optional veil of its background colour. No layout names it. */
class LambdaButtonEffectPainterModifier : public PlexaLayout::Modifiers::Base
{
public:
    using Base::Base;

    void SetWidget (juce::Component* widget) override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    static void Paint (const juce::ValueTree& node, juce::Button& button, juce::Graphics& g, const juce::Image& image);

private:
    juce::Component* widget = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LambdaButtonEffectPainterModifier)
};

} // namespace Corvane::Products::Calyra::LookAndFeel
