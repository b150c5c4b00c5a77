/*
 * Maps the layout documents' node types to this application's painter modifiers. GetModifierTypes
 * tells the builder which modifier names a lambda widget type accepts. CreateModifier turns a
 * modifier node with one of those names into a new modifier object. CreatePropertyComponent sends
 * the layout editor's row requests to the static factory of the same class. The three methods
 * share the file-local identifiers below, so changing a name here changes it for all three; no
 * widget types or wrappers are added, and those hooks return empty or null.
 */
#include "Calyra_LayoutFactory.h"

#include "Calyra_ButtonPainters.h"
#include "Calyra_GlowPainter.h"
#include "Calyra_PanelPainters.h"
#include "Calyra_SliderModifier.h"

namespace Corvane::Products::Calyra::LookAndFeel
{

namespace
{
const juce::Identifier libraryName ("Calyra");
// The widget node types the factory recognises; any other widget type is offered no modifiers.
const juce::Identifier lambdaComponent ("PlexaLambdaComponent"), lambdaSlider ("PlexaLambdaSlider"), lambdaButton ("PlexaLambdaButton");
const juce::Identifier componentPainter ("LambdaComponentPainter"), glowPainter ("LambdaButtonGlowPainter"),
    textPainter ("LambdaButtonTextPainter"), svgPainter ("LambdaButtonSVGPainter"), sliderPainter ("LambdaSliderPainter"),
    nextBackPainter ("LambdaButtonNextBack");
} // namespace

juce::Array<juce::Identifier> LayoutFactory::GetLibraryNames()
{
    return { libraryName };
}

juce::Array<juce::Identifier> LayoutFactory::GetWidgetTypes (const juce::Identifier&)
{
    return {};
}

juce::Array<juce::Identifier> LayoutFactory::GetModifierTypes (const juce::ValueTree& widgetNode)
{
    const auto type = widgetNode.getType();

    if (type == lambdaComponent)
        return { componentPainter };

    if (type == lambdaSlider)
        return { sliderPainter };

    // All four button painters are offered, and a button's painter index resolves by position in
    // this list, so inserting or reordering names here changes which painter existing documents
    // pick.
    if (type == lambdaButton)
        return { glowPainter, textPainter, svgPainter, nextBackPainter };

    return {};
}

PlexaLayout::Wrappers::Base* LayoutFactory::CreateWrapper (const juce::ValueTree&, PlexaLayout::ResourceManager*)
{
    return nullptr;
}

PlexaLayout::Modifiers::Base* LayoutFactory::CreateModifier (const juce::ValueTree& modifierNode,
                                                             PlexaLayout::ResourceManager* resourceManager)
{
    const auto type = modifierNode.getType();

    if (type == componentPainter)
        return new LambdaComponentStraightColorModifier (modifierNode, resourceManager);

    if (type == glowPainter)
        return new LambdaButtonGlowPainterModifier (modifierNode, resourceManager);

    if (type == textPainter)
        return new LambdaButtonTextPainterModifier (modifierNode, resourceManager);

    if (type == svgPainter)
        return new LambdaButtonSvgModifier (modifierNode, resourceManager);

    if (type == sliderPainter)
        return new SliderModifier (modifierNode, resourceManager);

    if (type == nextBackPainter)
    {
        auto* modifier = new LambdaButtonNextBackModifier (modifierNode, resourceManager);
        // Only this modifier is handed to DeclareDefaults before the builder receives it; the
        // others are returned straight from their constructors.
        LambdaButtonNextBackModifier::DeclareDefaults (*modifier);
        return modifier;
    }

    // An unrecognised modifier type yields no modifier; every non-null result comes from new, so
    // the caller takes ownership.
    return nullptr;
}

PlexaLayout::PropertyComponents::Base* LayoutFactory::CreateWrapperPropertyComponent (juce::ValueTree, const juce::Identifier&)
{
    return nullptr;
}

PlexaLayout::PropertyComponents::Base* LayoutFactory::CreatePropertyComponent (juce::ValueTree modifierNode,
                                                                               const juce::Identifier& attribute)
{
    const auto type = modifierNode.getType();

    if (type == componentPainter)
        return LambdaComponentStraightColorModifier::CreatePropertyComponent (modifierNode, attribute);

    if (type == glowPainter)
        return LambdaButtonGlowPainterModifier::CreatePropertyComponent (modifierNode, attribute);

    if (type == textPainter)
        return LambdaButtonTextPainterModifier::CreatePropertyComponent (modifierNode, attribute);

    if (type == svgPainter)
        return LambdaButtonSvgModifier::CreatePropertyComponent (modifierNode, attribute);

    if (type == sliderPainter)
        return SliderModifier::CreatePropertyComponent (modifierNode, attribute);

    if (type == nextBackPainter)
        return LambdaButtonNextBackModifier::CreatePropertyComponent (modifierNode, attribute);

    return nullptr;
}

} // namespace Corvane::Products::Calyra::LookAndFeel
