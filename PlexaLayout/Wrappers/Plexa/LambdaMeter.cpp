/*
 * Wraps the toolkit LambdaMeter so that its PaintFunction attribute picks a painter modifier
 * through PainterChoice. The constructor defaults PaintFunction to 0 (no painter) and then applies
 * every property, and each later change is shown to Base first.
 */
#include "Wrappers/Plexa/LambdaMeter.h"

namespace Corvane::PlexaLayout::Wrappers::Plexa
{

namespace
{
const juce::Identifier paintFunction ("PaintFunction");
} // namespace

LambdaMeter::LambdaMeter (juce::ValueTree widgetNode, ResourceManager* resourceManagerToUse)
    : Base (std::move (widgetNode), resourceManagerToUse)
{
    SetDefaultProperty (paintFunction, 0);
    ApplyAllProperties();
}

LambdaMeter::~LambdaMeter() = default;

void LambdaMeter::valueTreePropertyChanged (juce::ValueTree& changedNode, const juce::Identifier& attribute)
{
    Base::valueTreePropertyChanged (changedNode, attribute);

    // Only the wrapper's own node reaches the painter, and the hook empties the meter's paint
    // function whenever an earlier painter is taken away.
    if (changedNode == node && attribute == paintFunction)
        painter.Select (*this, node[attribute], [this] { widget.SetPaintFunction ({}); });
}

PropertyComponents::Base* LambdaMeter::CreatePropertyComponent (const juce::ValueTree& widgetNode,
                                                                const juce::Identifier& attribute)
{
    return attribute == paintFunction ? PainterChoice::CreateRow (widgetNode, attribute)
                                      : Base::CreatePropertyComponent (widgetNode, attribute);
}

} // namespace Corvane::PlexaLayout::Wrappers::Plexa
