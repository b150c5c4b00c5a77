#include "Calyra_UserSettings.h"

#include "Calyra_SharedData.h"

namespace Corvane::Products::Calyra::Models
{

namespace
{
juce::PropertiesFile* UserSettings()
{
    auto* shared = SharedData::getInstance();
    return shared != nullptr ? shared->GetApplicationProperties().getUserSettings() : nullptr;
}
} // namespace

juce::String GetUserSetting (const juce::Identifier& key, const juce::String& defaultValue)
{
    if (auto* settings = UserSettings())
        return settings->getValue (key.toString(), defaultValue);

    return defaultValue;
}

void SetUserSetting (const juce::Identifier& key, const juce::String& value)
{
    auto* settings = UserSettings();

    if (settings == nullptr)
        return;

    const juce::ScopedLock lock (settings->getLock());
    settings->setValue (key.toString(), value);

    // Not after the file's save delay: a crash must not lose a choice the user made.
    settings->saveIfNeeded();
}

} // namespace Corvane::Products::Calyra::Models
