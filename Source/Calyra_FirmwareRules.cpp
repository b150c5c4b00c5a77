#include "Calyra_FirmwareRules.h"

namespace Corvane::Products::Calyra
{

namespace
{
    struct SupportedVersion
    {
        std::int32_t deviceCode;
        const char* version;
    };

    // The oldest firmware the application accepts, per device code.
    constexpr SupportedVersion minimumFirmwareVersions[] = {
        { 137, "1.4.1" }, { 138, "1.4.1" }, { 139, "1.4.1" },   // Cadrin
        { 191, "1.1.1" },                                       // Gavet
        { 182, "1.0.5" },                                       // Dolvek
    };

    // The newest firmware the application supports, per device code.
    constexpr SupportedVersion maximumFirmwareVersions[] = {
        { 137, "1.4.1" }, { 138, "1.4.1" }, { 139, "1.4.1" },   // Cadrin
        { 191, "1.1.1" },                                       // Gavet
        { 182, "1.0.5" },                                       // Dolvek
    };

    // A code of no family gets a default version: empty, not valid, 0.0.0.
    template <size_t size>
    HW::FWVersion VersionFor (const SupportedVersion (&table)[size], std::int32_t deviceCode)
    {
        for (const auto& entry : table)
            if (entry.deviceCode == deviceCode)
                return HW::FWVersion (entry.version);

        return {};
    }

    HW::FWVersion DeviceVersion (const HW::DeviceInfo& device)
    {
        return HW::FWVersion (device.fwVersion.text.toStdString());
    }
} // namespace

bool IsFirmwareUpdateRequired (const HW::DeviceInfo& device)
{
    if (! device.IsValid())
        return false;

    const auto version = DeviceVersion (device);
    return ! version.valid || version < VersionFor (minimumFirmwareVersions, device.deviceCode);
}

bool IsSoftwareUpdateRequired (const HW::DeviceInfo& device)
{
    if (! device.IsValid())
        return false;

    const auto version = DeviceVersion (device);
    return version.valid && version > VersionFor (maximumFirmwareVersions, device.deviceCode);
}

} // namespace Corvane::Products::Calyra

namespace Corvane::Products::Calyra
{

juce::String SupportedFirmwareVersionText (std::int32_t deviceCode)
{
    for (const auto& entry : minimumFirmwareVersions)
        if (entry.deviceCode == deviceCode)
            return entry.version;

    return {};
}

} // namespace Corvane::Products::Calyra
