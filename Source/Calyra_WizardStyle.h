#pragma once

#include <juce_graphics/juce_graphics.h>

namespace Corvane::Products::Calyra::GUIHelpers
{

/** The font file from the shared font cache at a height in points; the framework's default font
    at that height while there is no shared data (tests that paint without the application). */
juce::Font SharedFont (const juce::String& fontFile, float points);

/** The calibration wizard's colours, from the application's palette. */
namespace WizardColours
{
inline const juce::Colour background { 0xff1b1b1b };
inline const juce::Colour grey { 0xff808080 };
inline const juce::Colour light { 0xffb3b3b3 };
inline const juce::Colour orange { 0xfff26522 };
inline const juce::Colour red { 0xffc53f3f };
inline const juce::Colour green { 0xff549152 };
inline const juce::Colour pending { 0xff444444 };
} // namespace WizardColours

} // namespace Corvane::Products::Calyra::GUIHelpers
