#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

namespace Corvane::PlexaLayout::PropertyComponents
{

/** The colour selector of the colour rows: shows and edits the editor-wide swatch list. */
class ColourSelectorWithSwatches : public juce::ColourSelector
{
public:
    /** The list is not owned and may be null. */
    explicit ColourSelectorWithSwatches (juce::Array<juce::Colour>* swatches);

    int getNumSwatches() const override;
    juce::Colour getSwatchColour (int index) const override;
    void setSwatchColour (int index, const juce::Colour& newColour) override;

private:
    juce::Array<juce::Colour>* swatches;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ColourSelectorWithSwatches)
};

} // namespace Corvane::PlexaLayout::PropertyComponents
