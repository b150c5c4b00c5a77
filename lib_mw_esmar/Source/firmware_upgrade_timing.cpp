/*
 * Keeps one process-wide timing setting and a log of requested waits, both guarded by a single
 * mutex. firmware_pause and firmware_timeout read the setting, append the unscaled request to the
 * log when recording is on, and then scale it outside the lock. The take functions drain the log,
 * and set_firmware_timing empties it.
 */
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
std::vector<firmware_wait> recordedWaits;   // pauses and time-outs in the order asked

/** The recorded waits of one kind, in order; the other kind's stay. */
std::vector<int> take_recorded_waits (bool pauses)
{
    std::lock_guard<std::mutex> lock (timingLock);
    std::vector<int> taken;
    std::vector<firmware_wait> kept;

    for (const auto& wait : recordedWaits)
    {
        if (wait.pause == pauses)
            taken.push_back (wait.milliseconds);
        else
            kept.push_back (wait);
    }

    // The waits of the other kind stay in their original order for a later take.
    recordedWaits.swap (kept);
    return taken;
}
} // namespace

void set_firmware_timing (const firmware_timing& timing)
{
    std::lock_guard<std::mutex> lock (timingLock);
    currentTiming = timing;
    recordedWaits.clear();
}

firmware_timing get_firmware_timing()
{
    std::lock_guard<std::mutex> lock (timingLock);
    return currentTiming;
}

std::vector<int> take_firmware_pauses()
{
    return take_recorded_waits (true);
}

std::vector<int> take_firmware_timeouts()
{
    return take_recorded_waits (false);
}

std::vector<firmware_wait> take_firmware_waits()
{
    std::lock_guard<std::mutex> lock (timingLock);
    std::vector<firmware_wait> taken;
    taken.swap (recordedWaits);
    return taken;
}

void firmware_pause (int milliseconds)
{
    double scale = 1.0;

    {
        std::lock_guard<std::mutex> lock (timingLock);
        scale = currentTiming.pause_scale;

        if (currentTiming.record_pauses)
            recordedWaits.push_back ({ true, milliseconds });
    }

    // Negative requests and scales count as zero, and the result is rounded: 2000 ms at scale
    // 0.001 gives 2 ms. A result of 0 skips the sleep, and the sleep runs after the lock is
    // released.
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
            recordedWaits.push_back ({ false, milliseconds });
    }

    const auto scaled = static_cast<int> (std::llround (std::max (0, milliseconds) * std::max (0.0, timing.timeout_scale)));
    // Only the unscaled request is recorded. For 60000 ms at scale 0 with a minimum of 50, the
    // command waits 50 ms.
    return std::max (scaled, timing.minimum_timeout_ms);
}
