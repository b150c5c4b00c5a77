#pragma once

#include "Calyra_DeviceInfo.h"

namespace Corvane::Products::Calyra
{

/** The model name the connection popup shows for a device code; empty for codes not managed here. */
juce::String GetSpeakerModelName (int deviceCode);

/** The resource name of the left-speaker picture of the device's model; empty for other codes. */
juce::String GetSpeakerImagePath (const HW::DeviceInfo& device);

} // namespace Corvane::Products::Calyra
