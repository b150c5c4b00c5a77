#pragma once

// Fractional-octave smoothing of a power spectrum on a linear frequency axis (bin i at
// i * (rate / 2) / (count - 1)), so the room curves read on the graph's logarithmic axis.
// JUCE-free and pure.

namespace Corvane::Products::Calyra
{

/**
    Writes count values to out: each bin averaged over a window `fraction` octaves wide on the
    logarithmic axis (trapezoids weighted by a 1024-step ramp), in 32-bit floats. Bin 0 is copied.
    A window without weight (the last bin, whose window has zero width) copies its bin; so does
    every bin when the fraction is not a positive finite number. count below 1 writes nothing.
*/
void SmoothFractionalOctave (const float* spectrum, float* out, int count, float fraction);

} // namespace Corvane::Products::Calyra
