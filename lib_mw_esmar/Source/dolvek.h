#pragma once

// The command wrappers of the Dolvek family (device codes 182). The command functions choose
// the model by the device code they are given; these wrappers fix the structures and sizes.

#include "DeviceMessages.h"

#include <string>

namespace dolvek
{

int get_dsp_assets (int device, std::string serial_number, corvane::shared::Dolvek::msg::audio::DspAsset* asset);
int get_calibration_state (int device, std::string serial_number, corvane::shared::Dolvek::msg::audio::CalibrationState* state);
int get_audio_mute_dim (int device, std::string serial_number, corvane::shared::Dolvek::msg::audio::AudioMuteDim* muteDim);
int get_global_settings (int device, std::string serial_number, corvane::shared::Dolvek::msg::device::GlobalSettings* settings);

int set_identify (int device, std::string serial_number, const corvane::shared::Dolvek::msg::device::Identify* identify);
int set_calibration (int device, std::string serial_number, const corvane::shared::Dolvek::msg::audio::CalibrationCommand* command);
int set_global_settings (int device, std::string serial_number, const corvane::shared::Dolvek::msg::device::GlobalSettings* settings);
int set_audio_mute_dim (int device, std::string serial_number, const corvane::shared::Dolvek::msg::audio::AudioMuteDim* muteDim);

} // namespace dolvek
