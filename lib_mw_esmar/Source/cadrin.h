#pragma once

// The command wrappers of the Cadrin family (device codes 137, 138 and 139). The command functions choose
// the model by the device code they are given; these wrappers fix the structures and sizes.

#include "DeviceMessages.h"

#include <string>

namespace cadrin
{

int get_dsp_assets (int device, std::string serial_number, corvane::shared::Cadrin::msg::audio::DspAsset* asset);
int get_calibration_state (int device, std::string serial_number, corvane::shared::Cadrin::msg::audio::CalibrationState* state);
int get_audio_mute_dim (int device, std::string serial_number, corvane::shared::Cadrin::msg::audio::AudioMuteDim* muteDim);
int get_global_settings (int device, std::string serial_number, corvane::shared::Cadrin::msg::device::GlobalSettings* settings);

int set_identify (int device, std::string serial_number, const corvane::shared::Cadrin::msg::device::Identify* identify);
int set_calibration (int device, std::string serial_number, const corvane::shared::Cadrin::msg::audio::CalibrationCommand* command);
int set_global_settings (int device, std::string serial_number, const corvane::shared::Cadrin::msg::device::GlobalSettings* settings);
int set_audio_mute_dim (int device, std::string serial_number, const corvane::shared::Cadrin::msg::audio::AudioMuteDim* muteDim);

} // namespace cadrin
