/*
 * Supplies the type list for the tests that run once per message structure. TypeList carries only
 * a pack of types and its count. AllDeviceMessages fills it with the structures from
 * DeviceMessages.h, grouped by the device codes the inline comments name. A consumer unpacks the
 * pack by partial specialisation, as DeviceMessageRoundTripTests.cpp does to build gtest's Types.
 * A structure left out of the list escapes all those typed tests.
 */
#pragma once

// Every message structure of every device model in one list, for the tests and the fuzz target
// that go over all of them.

#include "DeviceMessages.h"

#include <cstddef>

namespace corvane::shared::testing
{

// Holds no data; only its template arguments are read, at compile time.
template <typename... T>
struct TypeList
{
    // Counts the pack as given, duplicates included; TypeList<int, char>::size is 2.
    static constexpr std::size_t size = sizeof...(T);
};

/** Every message structure of every device model. */
using AllDeviceMessages = TypeList<
    // common
    msg::Request, msg::Restart, msg::BoardIdentity, msg::Nak, msg::Ack, msg::AckEx,
    // 137-139
    Cadrin::msg::device::SystemState, Cadrin::msg::device::GlobalSettings, Cadrin::msg::device::TrimSettings,
    Cadrin::msg::device::Identify, Cadrin::msg::ui::Led, Cadrin::msg::ui::UiState, Cadrin::msg::audio::CalibrationCommand,
    Cadrin::msg::audio::CalibrationState, Cadrin::msg::audio::AudioControl, Cadrin::msg::audio::AudioLevel,
    Cadrin::msg::audio::DspAsset, Cadrin::msg::audio::DspAssetRequest, Cadrin::msg::audio::AudioMuteDim,
    // 191
    Gavet::msg::device::SystemState, Gavet::msg::device::GlobalSettings, Gavet::msg::device::TrimSettings,
    Gavet::msg::device::Identify, Gavet::msg::ui::UiState, Gavet::msg::audio::CalibrationCommand,
    Gavet::msg::audio::CalibrationState, Gavet::msg::audio::DspAsset, Gavet::msg::audio::DspAssetRequest,
    Gavet::msg::audio::AudioMuteDim, Gavet::msg::audio::DspTweak,
    // 182
    Dolvek::msg::device::SystemState, Dolvek::msg::device::GlobalSettings, Dolvek::msg::device::Identify,
    Dolvek::msg::ui::UiState, Dolvek::msg::audio::CalibrationCommand, Dolvek::msg::audio::CalibrationState,
    Dolvek::msg::audio::DspAsset, Dolvek::msg::audio::DspAssetRequest, Dolvek::msg::audio::AudioMuteDim,
    // 183
    Esmar::msg::DspAsset, Esmar::msg::DspAssetRequest, Esmar::msg::AssetData, Esmar::msg::device::Led,
    Esmar::msg::device::GlobalSettings, Esmar::msg::device::VoltageMonitors, Esmar::msg::device::FactoryReset,
    Esmar::msg::ui::PushButton, Esmar::msg::audio::MetersRequest, Esmar::msg::audio::Meters,
    // 187
    Folrin::msg::Config, Folrin::msg::audio::Diagnostic, Folrin::msg::ui::Encoder, Folrin::msg::ui::Pushbutton,
    Folrin::msg::ui::Led, Folrin::msg::ui::VoltageMonitors,
    // 199
    Hestor::msg::ActivePreset, Hestor::msg::Preset, Hestor::msg::PresetBase, Hestor::msg::SwapPresets,
    Hestor::msg::GlobalSettings, Hestor::msg::CurrentMode, Hestor::msg::UsbRecordSource, Hestor::msg::ui::Led,
    Hestor::msg::ui::UiState, Hestor::msg::audio::InputLevel, Hestor::msg::audio::Bypass, Hestor::msg::test::AdcRaw,
    Hestor::msg::test::GpioInRaw, Hestor::msg::test::GpioOutRaw,
    // 129 and 125
    Bovin::msg::PresetRequest, Bovin::msg::DisplayText, Bovin::msg::ActivePreset, Bovin::msg::Preset,
    Bovin::msg::PresetBase, Bovin::msg::SwapPresets, Bovin::msg::GlobalSettings, Bovin::msg::ExtControllerRaw,
    Bovin::msg::ui::Led, Bovin::msg::audio::AudioVolume, Bovin::msg::audio::VolumesState,
    Bovin::msg::audio::BypassKind, Bovin::msg::audio::Bypass, Bovin::msg::audio::DryWet, Bovin::msg::audio::GroundLift,
    Bovin::msg::audio::Routing, Abrel::panel::msg::UiState>;

} // namespace corvane::shared::testing
