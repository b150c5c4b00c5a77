#pragma once

// The three speaker families the application manages, as type bundles: one generic routine
// (middleware link slot, request job, manager) serves all three through them.

#include <DeviceMessages.h>

#include <cstdint>

namespace Corvane::HW
{

/** Device codes 137, 138 and 139. */
struct CadrinFamily
{
    using Settings = corvane::shared::Cadrin::Settings;
    using DspAssetRecord = corvane::shared::Cadrin::DspAsset;
    using DspAsset = corvane::shared::Cadrin::msg::audio::DspAsset;
    using CalibrationState = corvane::shared::Cadrin::msg::audio::CalibrationState;
    using CalibrationCommand = corvane::shared::Cadrin::msg::audio::CalibrationCommand;
    using AudioMuteDim = corvane::shared::Cadrin::msg::audio::AudioMuteDim;
    using GlobalSettings = corvane::shared::Cadrin::msg::device::GlobalSettings;
    using Identify = corvane::shared::Cadrin::msg::device::Identify;

    static constexpr const char* name = "Cadrin";
    static constexpr bool Owns (std::int32_t deviceCode) noexcept   { return deviceCode >= 137 && deviceCode <= 139; }
};

/** Device code 191. */
struct GavetFamily
{
    using Settings = corvane::shared::Gavet::Settings;
    using DspAssetRecord = corvane::shared::Gavet::DspAsset;
    using DspAsset = corvane::shared::Gavet::msg::audio::DspAsset;
    using CalibrationState = corvane::shared::Gavet::msg::audio::CalibrationState;
    using CalibrationCommand = corvane::shared::Gavet::msg::audio::CalibrationCommand;
    using AudioMuteDim = corvane::shared::Gavet::msg::audio::AudioMuteDim;
    using GlobalSettings = corvane::shared::Gavet::msg::device::GlobalSettings;
    using Identify = corvane::shared::Gavet::msg::device::Identify;

    static constexpr const char* name = "Gavet";
    static constexpr bool Owns (std::int32_t deviceCode) noexcept   { return deviceCode == 191; }
};

/** Device code 182. */
struct DolvekFamily
{
    using Settings = corvane::shared::Dolvek::Settings;
    using DspAssetRecord = corvane::shared::Dolvek::DspAsset;
    using DspAsset = corvane::shared::Dolvek::msg::audio::DspAsset;
    using CalibrationState = corvane::shared::Dolvek::msg::audio::CalibrationState;
    using CalibrationCommand = corvane::shared::Dolvek::msg::audio::CalibrationCommand;
    using AudioMuteDim = corvane::shared::Dolvek::msg::audio::AudioMuteDim;
    using GlobalSettings = corvane::shared::Dolvek::msg::device::GlobalSettings;
    using Identify = corvane::shared::Dolvek::msg::device::Identify;

    static constexpr const char* name = "Dolvek";
    static constexpr bool Owns (std::int32_t deviceCode) noexcept   { return deviceCode == 182; }
};

//==============================================================================
/** Calls f with the family's tag (CadrinFamily, GavetFamily, DolvekFamily) for a device code of a
    family; false, without a call, for any other code. */
template <typename Function>
bool WithFamily (std::int32_t deviceCode, Function&& f)
{
    if (CadrinFamily::Owns (deviceCode))   { f (CadrinFamily()); return true; }
    if (GavetFamily::Owns (deviceCode))    { f (GavetFamily()); return true; }
    if (DolvekFamily::Owns (deviceCode))   { f (DolvekFamily()); return true; }
    return false;
}

/** Whether both device codes belong to one family. */
inline bool SameFamily (std::int32_t first, std::int32_t second)
{
    auto same = false;
    WithFamily (first, [&] (auto family) { same = decltype (family)::Owns (second); });
    return same;
}

/** The family of a pair: Cadrin when either code is Cadrin's, else Gavet when either is 191, else
    Dolvek when either is 182; false, without a call, otherwise. */
template <typename Function>
bool WithPairFamily (std::int32_t first, std::int32_t second, Function&& f)
{
    const auto either = [&] (auto family) { return decltype (family)::Owns (first) || decltype (family)::Owns (second); };

    if (either (CadrinFamily()))   { f (CadrinFamily()); return true; }
    if (either (GavetFamily()))    { f (GavetFamily()); return true; }
    if (either (DolvekFamily()))   { f (DolvekFamily()); return true; }
    return false;
}

/** A speaker's controls: its active voice and the four remote buttons' functions and voices. */
template <typename Settings>
bool AreControlsEqual (const Settings& a, const Settings& b) noexcept
{
    return a.active_voice == b.active_voice && a.remote_function_button == b.remote_function_button
           && a.remote_voice_button == b.remote_voice_button;
}

template <typename Settings>
void CopyControls (const Settings& from, Settings& to) noexcept
{
    to.active_voice = from.active_voice;
    to.remote_function_button = from.remote_function_button;
    to.remote_voice_button = from.remote_voice_button;
}

} // namespace Corvane::HW
