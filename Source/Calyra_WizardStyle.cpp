/*
 * Looks up a font file in the shared font cache when shared data and a cache exist, falls back to
 * a default font otherwise, and applies the point height in either case.
 */
#include "Calyra_WizardStyle.h"

#include "Calyra_SharedData.h"

namespace Corvane::Products::Calyra::GUIHelpers
{

juce::Font SharedFont (const juce::String& fontFile, float points)
{
    juce::Font font;

    if (auto* shared = SharedData::getInstanceWithoutCreating())
        if (auto* fonts = shared->GetFontCache())
            font = fonts->GetFont (fontFile);

    return font.withPointHeight (points);
}

} // namespace Corvane::Products::Calyra::GUIHelpers
