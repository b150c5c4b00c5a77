/*
 * Backs the colour selector's swatch row with an outside list, so every selector opened from the
 * colour rows shows and edits the same colours.
 */
#include "PropertyComponents/ColourSelectorWithSwatches.h"

namespace Corvane::PlexaLayout::PropertyComponents
{

ColourSelectorWithSwatches::ColourSelectorWithSwatches (juce::Array<juce::Colour>* swatchList)
    : swatches (swatchList)
{
}

int ColourSelectorWithSwatches::getNumSwatches() const
{
    // A null list shows no swatches.
    return swatches != nullptr ? swatches->size() : 0;
}

juce::Colour ColourSelectorWithSwatches::getSwatchColour (int index) const
{
    // A missing list or an index out of range reads as transparent black.
    if (swatches == nullptr || ! juce::isPositiveAndBelow (index, swatches->size()))
        return juce::Colours::transparentBlack;

    return swatches->getUnchecked (index);
}

void ColourSelectorWithSwatches::setSwatchColour (int index, const juce::Colour& newColour)
{
    if (swatches == nullptr || index < 0)
        return;

    // An index at or past the end appends, so index 7 on a list of 5 entries becomes entry 5.
    if (index < swatches->size())
        swatches->set (index, newColour);
    else
        swatches->add (newColour);
}

} // namespace Corvane::PlexaLayout::PropertyComponents
