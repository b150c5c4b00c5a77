/*
 * Provides the combo box look that draws the drop-down arrow as an open chevron, stroked 2 px wide
 * in the colour the base look passes in.
 */
#include "Calyra_ComboBoxLookAndFeel.h"

namespace Corvane::Products::Calyra::LookAndFeel
{

CalyraComboBoxLookAndFeel::CalyraComboBoxLookAndFeel (juce::ComboBox* box, juce::ValueTree* widgetNode,
                                                      PlexaLayout::ResourceManager* resources)
    : ComboBoxLookAndFeel (box, widgetNode, resources)
{
}

// E.g. a box at (0, 0) that is 10 wide and 6 tall gives (0, 0) → (5, 6) → (10, 0); the path stays
// open, so only the V is stroked.
juce::Path CalyraComboBoxLookAndFeel::ChevronPath (juce::Rectangle<float> arrowBox)
{
    juce::Path path;
    path.startNewSubPath (arrowBox.getX(), arrowBox.getY());
    path.lineTo (arrowBox.getX() + arrowBox.getWidth() / 2.0f, arrowBox.getBottom());
    path.lineTo (arrowBox.getRight(), arrowBox.getY());
    return path;
}

// The colour comes with the box's enablement already in its alpha (230 enabled, 51 not).
void CalyraComboBoxLookAndFeel::DrawArrow (juce::Graphics& g, juce::Rectangle<float> arrowBox, juce::Colour colour)
{
    g.setColour (colour);
    g.strokePath (ChevronPath (arrowBox), juce::PathStrokeType (2.0f));
}

} // namespace Corvane::Products::Calyra::LookAndFeel
