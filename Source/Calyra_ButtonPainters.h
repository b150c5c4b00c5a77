#pragma once

#include "Modifiers/Base.h"

namespace Corvane::PlexaLayout::PropertyComponents { class Base; }

namespace Corvane::Products::Calyra::LookAndFeel
{

/**
    The text button painter ("LambdaButtonTextPainter"): a flat rounded button with a one-line
    caption, an optional single-colour icon right of the centre and an optional chevron. It does not
    react to property changes: callers that change "Text" repaint the button themselves.
*/
class LambdaButtonTextPainterModifier : public PlexaLayout::Modifiers::Base
{
public:
    LambdaButtonTextPainterModifier (juce::ValueTree modifierNode, PlexaLayout::ResourceManager* resourceManager);

    void SetWidget (juce::Component* widget) override;

    static PlexaLayout::PropertyComponents::Base* CreatePropertyComponent (juce::ValueTree node, const juce::Identifier& property);
    static void Paint (const juce::ValueTree& node, juce::Button& button, juce::Graphics& g,
                       const juce::Drawable* icon, const juce::Font& font);

private:
    juce::Component* widget = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LambdaButtonTextPainterModifier)
};

/**
    The SVG icon painter ("LambdaButtonSVGPainter"): a single-colour icon centred in the button.
    A new "SVGPath" is loaded and shown at once (the firmware windows switch result icons so).
*/
class LambdaButtonSvgModifier : public PlexaLayout::Modifiers::Base
{
public:
    LambdaButtonSvgModifier (juce::ValueTree modifierNode, PlexaLayout::ResourceManager* resourceManager);

    void SetWidget (juce::Component* widget) override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    static PlexaLayout::PropertyComponents::Base* CreatePropertyComponent (juce::ValueTree node, const juce::Identifier& property);
    static void Paint (const juce::ValueTree& node, juce::Button& button, juce::Graphics& g, const juce::Drawable* icon);

private:
    juce::Component* widget = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LambdaButtonSvgModifier)
};

/**
    The next/back painter ("LambdaButtonNextBack"): an outlined rounded button with a caption and a
    chevron pointing left or right. It has no constructor of its own: the layout factory writes
    its defaults (`DeclareDefaults`) after constructing it.
*/
class LambdaButtonNextBackModifier : public PlexaLayout::Modifiers::Base
{
public:
    using Base::Base;

    /** The eleven defaults, in order, written only where the node lacks them. */
    static void DeclareDefaults (PlexaLayout::Modifiers::Base& modifier);

    /** Makes the font from "Font" and "FontSize", installs the callable and repaints; the widget is not kept. */
    void SetWidget (juce::Component* widget) override;

    /** Null for a property the painter does not know. */
    static PlexaLayout::PropertyComponents::Base* CreatePropertyComponent (juce::ValueTree node, const juce::Identifier& property);
    static void Paint (const juce::ValueTree& node, juce::Button& button, juce::Graphics& g, const juce::Font& font);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LambdaButtonNextBackModifier)
};

} // namespace Corvane::Products::Calyra::LookAndFeel
