#include "firmware_upgrade_timing.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <mutex>
#include <thread>

namespace
{
std::mutex timingLock;
firmware_timing currentTiming;
std::vector<int> recordedPauses;
std::vector<int> recordedTimeouts;

std::vector<int> take_recorded_waits (std::vector<int>& recorded)
{
    std::lock_guard<std::mutex> lock (timingLock);
    std::vector<int> taken;
    taken.swap (recorded);
    return taken;
}
} // namespace

void set_firmware_timing (const firmware_timing& timing)
{
    std::lock_guard<std::mutex> lock (timingLock);
    currentTiming = timing;
    recordedPauses.clear();
    recordedTimeouts.clear();
}

firmware_timing get_firmware_timing()
{
    std::lock_guard<std::mutex> lock (timingLock);
    return currentTiming;
}

std::vector<int> take_firmware_pauses()
{
    return take_recorded_waits (recordedPauses);
}

std::vector<int> take_firmware_timeouts()
{
    return take_recorded_waits (recordedTimeouts);
}

void firmware_pause (int milliseconds)
{
    double scale = 1.0;

    {
        std::lock_guard<std::mutex> lock (timingLock);
        scale = currentTiming.pause_scale;

        if (currentTiming.record_pauses)
            recordedPauses.push_back (milliseconds);
    }

    const auto real = static_cast<long long> (std::llround (std::max (0, milliseconds) * std::max (0.0, scale)));

    if (real > 0)
        std::this_thread::sleep_for (std::chrono::milliseconds (real));
}

int firmware_timeout (int milliseconds)
{
    firmware_timing timing;

    {
        std::lock_guard<std::mutex> lock (timingLock);
        timing = currentTiming;

        if (timing.record_timeouts)
            recordedTimeouts.push_back (milliseconds);
    }

    const auto scaled = static_cast<int> (std::llround (std::max (0, milliseconds) * std::max (0.0, timing.timeout_scale)));
    return std::max (scaled, timing.minimum_timeout_ms);
}
