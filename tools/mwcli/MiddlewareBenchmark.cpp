// The middleware's cost against two simulated speakers on pseudo-terminals, with the product's
// timing (10 ms polls, one scan a second):
//   - round trip of a GET from execute_get_command to the speaker and back (median, 95th
//     percentile) over --requests requests (at least 200);
//   - idle CPU of the process with both speakers connected for --idle-seconds, from getrusage,
//     less the simulators' own share measured before the middleware starts, and the share of
//     each named thread (from /proc/self/task), so the figure shows where the time goes.
//
//   mw_benchmark [--requests N] [--idle-seconds S]

#include "cadrin.h"
#include "common.h"
#include "DeviceMessages.h"
#include "SpeakerSim.h"
#include "ThreadTimes.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace
{
namespace cs = corvane::shared;
using Clock = std::chrono::steady_clock;

double cpu_seconds()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return static_cast<double> (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + static_cast<double> (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

/** The share of one core the process used over the time. */
double cpu_share_over (std::chrono::seconds time)
{
    const double before = cpu_seconds();
    const auto start = Clock::now();
    std::this_thread::sleep_for (time);
    const double wall = std::chrono::duration<double> (Clock::now() - start).count();
    return (cpu_seconds() - before) / wall;
}

bool both_connected()
{
    std::vector<cs::connected_device> devices;
    return get_connected_devices (devices) == RESULTLIST_OK && devices.size() == 2;
}
} // namespace

int main (int argc, char** argv)
{
    int requests = 300;
    int idleSeconds = 30;

    for (int i = 1; i + 1 < argc; i += 2)
    {
        const std::string option = argv[i];

        if (option == "--requests")
            requests = std::max (200, std::atoi (argv[i + 1]));
        else if (option == "--idle-seconds")
            idleSeconds = std::max (1, std::atoi (argv[i + 1]));
    }

    calyra::sim::FakeDeviceTree tree;
    calyra::sim::SpeakerSim left (137, "SN-L", tree);
    calyra::sim::SpeakerSim right (191, "SN-R", tree);

    if (! left.isRunning() || ! right.isRunning())
    {
        std::fprintf (stderr, "the simulated speakers did not start: %s %s\n", left.error().c_str(), right.error().c_str());
        return 1;
    }

    const double simulatorShare = cpu_share_over (std::chrono::seconds (std::max (1, idleSeconds / 3)));

    mw_services services;
    services.use_process_roots = false;
    services.roots = tree.roots();
    set_mw_services (services);

    std::vector<int> codes { 137, 138, 139, 182, 191 };

    if (init_mw (nullptr, nullptr, codes) != RESULTLIST_OK)
        return 1;

    const auto deadline = Clock::now() + std::chrono::seconds (10);

    while (! both_connected() && Clock::now() < deadline)
        std::this_thread::sleep_for (std::chrono::milliseconds (20));

    if (! both_connected())
    {
        std::fprintf (stderr, "the speakers were not found\n");
        exit_mw();
        return 1;
    }

    std::vector<double> roundTrips;
    roundTrips.reserve (static_cast<std::size_t> (requests));
    int failures = 0;

    for (int i = 0; i < requests; ++i)
    {
        cs::Cadrin::msg::audio::AudioMuteDim muteDim;
        const auto start = Clock::now();
        const int result = cadrin::get_audio_mute_dim (137, "SN-L", &muteDim);
        const double ms = std::chrono::duration<double, std::milli> (Clock::now() - start).count();

        if (result == RESULTLIST_OK)
            roundTrips.push_back (ms);
        else
            ++failures;
    }

    std::sort (roundTrips.begin(), roundTrips.end());
    const auto at = [&roundTrips] (double fraction) {
        return roundTrips.empty() ? 0.0 : roundTrips[std::min (roundTrips.size() - 1, static_cast<std::size_t> (fraction * static_cast<double> (roundTrips.size())))];
    };

    std::printf ("GET round trip over %zu requests (%d failed): median %.2f ms, 95th percentile %.2f ms, max %.2f ms\n",
                 roundTrips.size(), failures, at (0.5), at (0.95), roundTrips.empty() ? 0.0 : roundTrips.back());

    const auto threadsBefore = calyra::benchmarks::ThreadTimes ("self");
    const auto idleStart = Clock::now();
    const double totalShare = cpu_share_over (std::chrono::seconds (idleSeconds));
    const auto threadsAfter = calyra::benchmarks::ThreadTimes ("self");
    const double idleWall = std::chrono::duration<double> (Clock::now() - idleStart).count();

    std::printf ("idle CPU with two speakers connected for %d s: %.2f %% of a core (process %.2f %%, simulators %.2f %%)\n",
                 idleSeconds, 100.0 * std::max (0.0, totalShare - simulatorShare), 100.0 * totalShare, 100.0 * simulatorShare);

    // Thread ticks are 10 ms apiece: the figures of short runs are coarse.
    std::printf ("idle CPU per thread (%% of a core; threads of one name summed):\n");

    for (const auto& [name, share] : calyra::benchmarks::SharesByName (threadsBefore, threadsAfter, idleWall))
        std::printf ("  %-16s %6.3f %%\n", name.c_str(), 100.0 * share);

    exit_mw();
    return failures == 0 ? 0 : 1;
}
