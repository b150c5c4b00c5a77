#pragma once

#include "SteppingSlider.h"

namespace Corvane::Plexa
{

/**
    The toolkit's linear control. With a GenericSliderLookAndFeel a press is taken only where the
    look-and-feel's hit test says (the thumb image's opaque pixels for the image look), and with a
    thumb image the drag follows the pointer from wherever the thumb was grabbed.
*/
class Slider : public SteppingSlider
{
public:
    Slider();

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void resized() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Slider)
};

} // namespace Corvane::Plexa
