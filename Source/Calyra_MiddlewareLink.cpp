#include "Calyra_MiddlewareLink.h"

#include <DDBGLogger/DDBGLogger.h>

#include <cadrin.h>
#include <common.h>
#include <dolvek.h>
#include <esmar.h>
#include <gavet.h>

#include <atomic>

namespace Corvane::HW
{

namespace
{

// The boot-mode entry points come with the middleware's firmware part, which this build does not
// contain. Saying so in the support log beats a silent success or a made-up result.
int MissingFirmwareUpgrade (int, std::string, const char*, UpgradeFlags*)
{
    DDBG ("DeviceCommandProxyBase: ERROR: the middleware has no firmware_upgrade entry point, nothing was done");
    return RESULTLIST_ERROR;
}

int MissingGetDfuConnected (int*)
{
    DDBG ("DeviceCommandProxyBase: ERROR: the middleware has no get_dfu_connected entry point, nothing was counted");
    return RESULTLIST_ERROR;
}

const MiddlewareLink linkedMiddleware {
    init_mw,
    exit_mw,
    test_communication,
    get_board_identity,
    MissingFirmwareUpgrade,
    MissingGetDfuConnected,
    { cadrin::get_audio_mute_dim, cadrin::get_calibration_state, cadrin::get_dsp_assets, cadrin::get_global_settings,
      cadrin::set_identify, cadrin::set_audio_mute_dim, cadrin::set_calibration, cadrin::set_global_settings },
    { gavet::get_audio_mute_dim, gavet::get_calibration_state, gavet::get_dsp_assets, gavet::get_global_settings,
      gavet::set_identify, gavet::set_audio_mute_dim, gavet::set_calibration, gavet::set_global_settings },
    { dolvek::get_audio_mute_dim, dolvek::get_calibration_state, dolvek::get_dsp_assets, dolvek::get_global_settings,
      dolvek::set_identify, dolvek::set_audio_mute_dim, dolvek::set_calibration, dolvek::set_global_settings }
};

std::atomic<const MiddlewareLink*> installedLink { nullptr };

} // namespace

const MiddlewareLink& GetLinkedMiddleware() noexcept
{
    return linkedMiddleware;
}

const MiddlewareLink& GetMiddlewareLink() noexcept
{
    if (const auto* link = installedLink.load (std::memory_order_acquire))
        return *link;

    return linkedMiddleware;
}

void SetMiddlewareLink (const MiddlewareLink* link) noexcept
{
    installedLink.store (link, std::memory_order_release);
}

} // namespace Corvane::HW
