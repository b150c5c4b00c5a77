#pragma once

#include <juce_graphics/juce_graphics.h>

namespace Corvane::Products::Calyra::GUIHelpers
{

/** The font file from the shared font cache at a height in points; the framework's default font
    at that height while there is no shared data (tests that paint without the application). */
juce::Font SharedFont (const juce::String& fontFile, float points);

} // namespace Corvane::Products::Calyra::GUIHelpers
