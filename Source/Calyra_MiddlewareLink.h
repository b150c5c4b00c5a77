#pragma once

// The device command proxy reaches the device middleware only through this table of entry
// points. By default it is bound to the middleware linked into the program; tests bind a fake
// middleware of their own, so the dispatch thread and the callbacks run without devices.

#include "Calyra_SpeakerFamilies.h"

#include <firmware_upgrade.h>
#include <lib_records.h>

#include <cstdint>
#include <string>
#include <vector>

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

/** The table bound to the middleware linked into the program. */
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
