/*
 * Draws a one-pixel line across the middle of the row, inset one pixel at each side, with no label
 * or editor.
 */
#include "PropertyComponents/Separator.h"

namespace Corvane::PlexaLayout::PropertyComponents
{

Separator::Separator (juce::ValueTree treeToEdit, const juce::Identifier& name)
    : Base (std::move (treeToEdit), name)
{
}

void Separator::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xff353e43));
    g.fillRect (1, getHeight() / 2, getWidth() - 2, 1);
}

} // namespace Corvane::PlexaLayout::PropertyComponents
