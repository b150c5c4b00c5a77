#pragma once

#include <juce_core/juce_core.h>

namespace Corvane::Products::Calyra::AppStateIds
{

// Identifiers of the application state and the user settings keys.

// Tree properties and user-settings keys: the speaker of each side, in the device text form.
static const juce::Identifier CurrentDeviceL { "CurrentDeviceL" };
static const juce::Identifier CurrentDeviceR { "CurrentDeviceR" };

// User-settings keys (and session file).
static const juce::Identifier LinkToggleState { "LinkToggleState" };
static const juce::Identifier LockDelayL { "LockDelayL" };
static const juce::Identifier LockDelayR { "LockDelayR" };

// Tree properties.
static const juce::Identifier WantLinkButtonOn { "WantLinkButtonOn" };
static const juce::Identifier WantDelayLockL { "WantDelayLockL" };
static const juce::Identifier WantDelayLockR { "WantDelayLockR" };
static const juce::Identifier ContourViewVisible { "ContourViewVisible" };
static const juce::Identifier CalibrationViewVisible { "CalibrationViewVisible" };
static const juce::Identifier MiniViewModeEnabled { "MiniViewModeEnabled" };

// Session file.
static const juce::Identifier DeviceSettingsL { "DeviceSettingsL" };
static const juce::Identifier DeviceSettingsR { "DeviceSettingsR" };

// The window scale in the user settings.
static const juce::Identifier GUIScale { "GUIScale" };

} // namespace Corvane::Products::Calyra::AppStateIds
