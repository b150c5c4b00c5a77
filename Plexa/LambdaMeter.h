#pragma once

#include "LambdaOwnedObjects.h"
#include "NonlinearRange.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace Corvane::Plexa
{

/**
    A meter its owner draws through a callable. SetRange gives it a value-to-proportion mapping and
    its inverse, each callable holding its own copy of the range.
*/
class LambdaMeter : public juce::Component
{
public:
    using GraphicsHook = std::function<void (LambdaMeter*, juce::Graphics&)>;
    using PlainHook = std::function<void (LambdaMeter*)>;
    using Mapping = std::function<float (float)>;

    explicit LambdaMeter (const juce::String& componentName);
    ~LambdaMeter() override;

    GraphicsHook PaintFunction;
    PlainHook ResizedFunction;
    Mapping ValueToProportion;
    Mapping ProportionToValue;
    LambdaOwnedObjects OwnedObjects;

    /** Replaces the paint hook and repaints. */
    void SetPaintFunction (GraphicsHook hook);

    /** Value to proportion: the snapped value mapped to 0..1; the inverse clamps the proportion. */
    void SetRange (const juce::NormalisableRange<float>& range);

    /** Value to position of the clamped value; the inverse gives a normalised value (0..1), not a
        value in range units. */
    void SetRange (const NonlinearRange& range);

    void paint (juce::Graphics&) override;
    void resized() override;
    void colourChanged() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LambdaMeter)
};

} // namespace Corvane::Plexa
