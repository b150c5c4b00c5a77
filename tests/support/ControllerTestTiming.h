#pragma once

// The device-manager controller's waits cut to a few milliseconds, so tests with the real middleware
// and simulated speakers connect at once.

#include <Calyra_DeviceManagerController.h>

namespace calyra::testing
{

inline Corvane::Products::Calyra::Controllers::DeviceManager::Timing ShortControllerTiming()
{
    Corvane::Products::Calyra::Controllers::DeviceManager::Timing timing;
    timing.startupTickMs = 10;
    timing.proxy.idleWaitMs = 5;
    timing.proxy.blockingStartPauseMs = 10;
    timing.proxy.connectionDebounceMs = 50;
    return timing;
}

} // namespace calyra::testing
