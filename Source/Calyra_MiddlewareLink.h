#pragma once

// The device command proxy reaches the device middleware only through this table of entry
// points. By default it is bound to the middleware linked into the program; tests bind a fake
// middleware of their own, so the dispatch thread and the callbacks run without devices.

#include "Calyra_SpeakerFamilies.h"

#include <lib_records.h>

#include <cstdint>
#include <string>
#include <vector>

/** The status bytes handed to the middleware's firmware_upgrade: bytes 0 to 3 are the caller's
    switches, 4 to 6 the middleware's own findings. The application passes them all 0.
*/
struct UpgradeFlags
{
    std::uint8_t full_image = 0;
    std::uint8_t reset_only = 0;
    std::uint8_t resource_pack = 0;
    std::uint8_t front_panel = 0;
    std::uint8_t in_flashloader = 0;
    std::uint8_t in_rom_boot = 0;
    std::uint8_t gpio_reset = 0;
};

namespace Corvane::HW
{

/** One speaker family's get and set wrappers; each returns a ResultList code, 0 for success. */
template <typename Family>
struct SpeakerMiddlewareLink
{
    int (*getAudioMuteDim) (int device, std::string serialNumber, typename Family::AudioMuteDim* message) = nullptr;
    int (*getCalibrationState) (int device, std::string serialNumber, typename Family::CalibrationState* message) = nullptr;
    int (*getDspAssets) (int device, std::string serialNumber, typename Family::DspAsset* message) = nullptr;
    int (*getGlobalSettings) (int device, std::string serialNumber, typename Family::GlobalSettings* message) = nullptr;
    int (*setIdentify) (int device, std::string serialNumber, const typename Family::Identify* message) = nullptr;
    int (*setAudioMuteDim) (int device, std::string serialNumber, const typename Family::AudioMuteDim* message) = nullptr;
    int (*setCalibration) (int device, std::string serialNumber, const typename Family::CalibrationCommand* message) = nullptr;
    int (*setGlobalSettings) (int device, std::string serialNumber, const typename Family::GlobalSettings* message) = nullptr;
};

/** The middleware entry points the proxy calls; each returns a ResultList code, 0 for success.
    A slot left empty counts as a call that failed with 1 ("ResultList Error").
*/
struct MiddlewareLink
{
    int (*initialise) (lib_notification_callback, lib_log_callback, std::vector<int>& deviceCodes) = nullptr;
    int (*exit)() = nullptr;
    int (*testCommunication) (std::string text) = nullptr;
    int (*getBoardIdentity) (int device, std::string serialNumber, corvane::shared::msg::BoardIdentity* identity) = nullptr;
    int (*firmwareUpgrade) (int device, std::string serialNumber, const char* firmwareFolder, UpgradeFlags* flags) = nullptr;
    int (*getDfuConnected) (int* count) = nullptr;

    SpeakerMiddlewareLink<CadrinFamily> cadrin;
    SpeakerMiddlewareLink<GavetFamily> gavet;
    SpeakerMiddlewareLink<DolvekFamily> dolvek;
};

/** The family's wrappers in a table. */
inline const SpeakerMiddlewareLink<CadrinFamily>& WrappersOf (const MiddlewareLink& link, CadrinFamily)   { return link.cadrin; }
inline const SpeakerMiddlewareLink<GavetFamily>& WrappersOf (const MiddlewareLink& link, GavetFamily)     { return link.gavet; }
inline const SpeakerMiddlewareLink<DolvekFamily>& WrappersOf (const MiddlewareLink& link, DolvekFamily)   { return link.dolvek; }

/** The table bound to the middleware linked into the program.

    The boot-mode entry points (firmware_upgrade, get_dfu_connected) are not part of this
    middleware build yet: their slots log an ERROR line naming the missing entry point and
    return 1 ("ResultList Error") without touching their arguments.
*/
const MiddlewareLink& GetLinkedMiddleware() noexcept;

/** The table a proxy binds to when it is constructed: the linked middleware unless a test has
    installed another one.
*/
const MiddlewareLink& GetMiddlewareLink() noexcept;

/** Installs the table new proxies bind to; null restores the linked middleware. The table must
    outlive every proxy constructed while it is installed.
*/
void SetMiddlewareLink (const MiddlewareLink* link) noexcept;

} // namespace Corvane::HW
