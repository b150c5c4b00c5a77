#pragma once

#include <juce_graphics/juce_graphics.h>

namespace Corvane::Plexa
{

/** A copy of the image at the new size and of the source's pixel format, resampled per channel
    with "lanczos4" and clamped edges; a null image when the source is null or larger than 16384
    pixels in either direction, the size is below 1, or the resampler fails. The source is left
    unchanged. Keeps no state, so it may run on any thread. */
juce::Image ResizeImage (const juce::Image& source, int width, int height);

} // namespace Corvane::Plexa
