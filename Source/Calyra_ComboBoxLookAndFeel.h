#pragma once

#include <Wrappers/Plexa/PlexaComboBox.h>

namespace Corvane::Products::Calyra::LookAndFeel
{

/**
    The application's look for one combo box described by a "PlexaComboBox" layout node: the
    toolkit combo box's look (background, corners, fonts, popup colours and texts, SVG icons in
    place of the text through a label that draws nothing), with the arrow drawn as an open
    chevron in the application's style. Whoever sets it up gives it the box, the node and the
    resource manager, and fills its icons (`LoadSvgOptions`). Message thread only.
*/
class CalyraComboBoxLookAndFeel : public PlexaLayout::Wrappers::Plexa::PlexaComboBox::ComboBoxLookAndFeel
{
public:
    CalyraComboBoxLookAndFeel (juce::ComboBox* box, juce::ValueTree* widgetNode,
                               PlexaLayout::ResourceManager* resources);

    /** The chevron through the arrow box: top-left, bottom middle, top-right. */
    static juce::Path ChevronPath (juce::Rectangle<float> arrowBox);

protected:
    void DrawArrow (juce::Graphics& g, juce::Rectangle<float> arrowBox, juce::Colour colour) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CalyraComboBoxLookAndFeel)
};

} // namespace Corvane::Products::Calyra::LookAndFeel
