#pragma once

#include "ProductNames.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Corvane::HW
{

//==============================================================================
/**
    A speaker's firmware version as text, and its three numbers when the text has the form
    of a version (digits, then at least two groups of a dot and digits).

    Comparisons look at the numbers only; test `valid` before comparing.
*/
struct FWVersion
{
    FWVersion() = default;

    /** A default version, then Parse of the text. */
    explicit FWVersion (const std::string& versionText);

    /** Keeps the text; sets valid, and the numbers only when the text is a valid version. */
    void Parse (const std::string& versionText);

    /** Negative, 0 or positive as this version is older than, as new as or newer than the other. */
    int Compare (const FWVersion& other) const noexcept;

    bool operator<  (const FWVersion& other) const noexcept   { return Compare (other) < 0; }
    bool operator>  (const FWVersion& other) const noexcept   { return Compare (other) > 0; }
    bool operator<= (const FWVersion& other) const noexcept   { return Compare (other) <= 0; }
    bool operator>= (const FWVersion& other) const noexcept   { return Compare (other) >= 0; }
    bool operator== (const FWVersion& other) const noexcept   { return Compare (other) == 0; }
    bool operator!= (const FWVersion& other) const noexcept   { return Compare (other) != 0; }

    juce::String text;
    bool valid = false;
    std::int32_t major = 0;
    std::int32_t minor = 0;
    std::int32_t patch = 0;
};

//==============================================================================
/**
    Names one speaker: device code, USB serial number and firmware version.

    Equality, order and hash look at the code and the serial number only. Copied freely,
    also between threads.
*/
struct DeviceInfo
{
    DeviceInfo() = default;
    DeviceInfo (std::int32_t code, std::string serial);

    /** A real device: a code other than 0 and a serial number. */
    bool IsValid() const noexcept;

    bool operator== (const DeviceInfo& other) const noexcept;
    bool operator!= (const DeviceInfo& other) const noexcept   { return ! operator== (other); }

    /** By code (as unsigned), then by the leading number of the serial number. */
    bool operator< (const DeviceInfo& other) const noexcept;

    /** The log text: "device[ Rulvan, 812, 1.4.1 ]", or "Null device". */
    juce::String ToString() const;

    /** The stored text form code|serial|version, as a string var. */
    juce::var ToVar() const;

    /** A descriptor read from a stored value; a void var gives a default descriptor. */
    static DeviceInfo FromVar (const juce::var& value);

    /** Reads the stored text form into this descriptor; a text of neither two nor three
        fields leaves it unchanged.
    */
    void FromString (juce::var value);

    std::int32_t deviceCode = 0;
    std::string serialNumber;
    FWVersion fwVersion;
};

/** The log text of each device followed by a newline, in list order. */
juce::String DeviceListToString (const std::vector<DeviceInfo>& devices);

/** The name of a calibration state a speaker reports; only the low 8 bits count. */
const char* GetCalibrationStateName (int calibrationState) noexcept;

/** The text's leading decimal integer: white space skipped, optional sign, digits up to the
    first other character; 0 without digits, clamped to the 32-bit range.
*/
std::int32_t LeadingNumber (const std::string& text) noexcept;

} // namespace Corvane::HW

namespace std
{
template <>
struct hash<Corvane::HW::DeviceInfo>
{
    /** 64-bit FNV-1a of the code's four little-endian bytes, XOR that of the serial number. */
    size_t operator() (const Corvane::HW::DeviceInfo& device) const noexcept;
};
} // namespace std
