#pragma once

#include <juce_core/juce_core.h>

namespace Corvane::Products::Calyra::Models
{

/** The value of the key in the user settings file, or the default. */
juce::String GetUserSetting (const juce::Identifier& key, const juce::String& defaultValue);

/** Sets the key and, when the value changed, saves the file at once. */
void SetUserSetting (const juce::Identifier& key, const juce::String& value);

} // namespace Corvane::Products::Calyra::Models
