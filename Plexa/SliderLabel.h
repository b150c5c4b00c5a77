#pragma once

#include "KnobLabel.h"

namespace Corvane::Plexa
{

/** The value text box of the slider look-and-feels: its editor is narrowed to its text. */
class SliderLabel : public RestrictedEditLabel
{
public:
    SliderLabel() = default;

    void paint (juce::Graphics& g) override   { getLookAndFeel().drawLabel (g, *this); }
    void resized() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SliderLabel)
};

} // namespace Corvane::Plexa
