/*
 * Maps meter values to drawing proportions through callables built from a range, and paints and
 * lays out only through the owner's hooks.
 */
#include "LambdaMeter.h"

namespace Corvane::Plexa
{

LambdaMeter::LambdaMeter (const juce::String& name)
    : juce::Component (name)
{
}

LambdaMeter::~LambdaMeter()
{
    // The owned objects go first: hooks may refer to them.
    OwnedObjects.Clear();
}

void LambdaMeter::SetPaintFunction (GraphicsHook hook)
{
    PaintFunction = std::move (hook);
    repaint();
}

void LambdaMeter::SetRange (const juce::NormalisableRange<float>& range)
{
    // For a linear 0..10 range with interval 1, a value of 12 snaps to 10 and gives 1.0, and 3.4
    // snaps to 3 and gives 0.3.
    ValueToProportion = [range] (float v) { return range.convertTo0to1 (range.snapToLegalValue (v)); };
    ProportionToValue = [range] (float p) { return range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, p)); };
}

void LambdaMeter::SetRange (const NonlinearRange& range)
{
    ValueToProportion = [range] (float v) { return static_cast<float> (range.ValueToPosition (range.Clamp (v))); };
    ProportionToValue = [range] (float p) { return static_cast<float> (range.PositionToValue (juce::jlimit (0.0f, 1.0f, p))); };
}

void LambdaMeter::paint (juce::Graphics& g)   { if (PaintFunction) PaintFunction (this, g); }
void LambdaMeter::resized()                   { if (ResizedFunction) ResizedFunction (this); }
// A colour change only repaints, so the paint hook draws with the new colours.
void LambdaMeter::colourChanged()             { repaint(); }

} // namespace Corvane::Plexa
