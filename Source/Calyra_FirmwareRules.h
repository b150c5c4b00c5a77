#pragma once

#include "Calyra_DeviceInfo.h"

namespace Corvane::Products::Calyra
{

/** The application works with one firmware version per speaker family. A speaker with an
    older version, or with one that cannot be read, must be updated before it is connected.
    A null descriptor needs nothing.
*/
bool IsFirmwareUpdateRequired (const HW::DeviceInfo& device);

/** A speaker with a newer version than its family's supported one needs a newer application.
    A null descriptor, or a version that cannot be read, needs nothing here.
*/
bool IsSoftwareUpdateRequired (const HW::DeviceInfo& device);

} // namespace Corvane::Products::Calyra

namespace Corvane::Products::Calyra
{

/** The family's supported firmware version as text ("1.4.1"), or empty for a code of no family. */
juce::String SupportedFirmwareVersionText (std::int32_t deviceCode);

} // namespace Corvane::Products::Calyra
