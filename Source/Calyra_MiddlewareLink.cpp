/*
 * Fills the middleware entry-point table with the linked library's functions and lets a test
 * install another table at run time. GetMiddlewareLink returns the installed table when one is
 * set, otherwise the linked one.
 */
#include "Calyra_MiddlewareLink.h"

#include <DDBGLogger/DDBGLogger.h>

#include <cadrin.h>
#include <common.h>
#include <dolvek.h>
#include <esmar.h>
#include <firmware_upgrade.h>
#include <gavet.h>

#include <atomic>

namespace Corvane::HW
{

namespace
{

// Filled in declaration order: the six global entry points, then each family's eight wrappers in
// the struct's field order.
const MiddlewareLink linkedMiddleware {
    init_mw,
    exit_mw,
    test_communication,
    get_board_identity,
    firmware_upgrade,
    get_dfu_connected,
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
    // The acquire load pairs with the release store in SetMiddlewareLink, so a table filled before
    // installation is seen complete.
    if (const auto* link = installedLink.load (std::memory_order_acquire))
        return *link;

    return linkedMiddleware;
}

void SetMiddlewareLink (const MiddlewareLink* link) noexcept
{
    installedLink.store (link, std::memory_order_release);
}

} // namespace Corvane::HW
