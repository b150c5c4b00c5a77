#pragma once

#include <juce_core/juce_core.h>

namespace Corvane::Products::Calyra::AppConstants
{

// Fixed texts shared by many source files: each includes its own copy.

static const juce::String SupportLogsFolderName { "Support Logs" };
static const juce::String SupportLogFilePrefix { "Calyra Support Log " };
static const juce::String FirmwareFolderName { "Firmware" };
static const juce::String SessionFileWildcard { "*.corses" };

// The minimum firmware version the application accepts and the highest it supports, per family.
static const juce::String CadrinMinimumFirmwareVersion { "1.4.1" };
static const juce::String CadrinSupportedFirmwareVersion { "1.4.1" };
static const juce::String GavetMinimumFirmwareVersion { "1.1.1" };
static const juce::String GavetSupportedFirmwareVersion { "1.1.1" };
static const juce::String DolvekMinimumFirmwareVersion { "1.0.5" };
static const juce::String DolvekSupportedFirmwareVersion { "1.0.5" };

// Layout properties of widgets that need a selected speaker on both sides, the left or the right.
static const juce::Identifier disableOnNotSelectedLR { "disableOnNotSelectedLR" };
static const juce::Identifier disableOnNotSelectedL { "disableOnNotSelectedL" };
static const juce::Identifier disableOnNotSelectedR { "disableOnNotSelectedR" };

} // namespace Corvane::Products::Calyra::AppConstants
