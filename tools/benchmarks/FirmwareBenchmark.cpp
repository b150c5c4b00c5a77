// firmware_benchmark: what the firmware upgrade's own code costs on top of the device. A Cadrin
// full image of 0xF0000 bytes goes to a simulated board that answers at once, first through the
// whole sequence (commands, checks, rows), then through a minimal writer that sends the board the
// very same reports and waits for the same replies (the device's own time). Pauses are set to
// zero in both: they are waits of the protocol, not work of the stack.
//
//   firmware_benchmark [runs]     prints the fastest run of each (the least disturbed by other
//                                 work on the machine) and the stack's share on top
//   firmware_benchmark [runs] --only stack|minimal
//                                 runs one of them alone (after the one capture run), for a profiler
//
// Instruction counts, which other work on the machine cannot spoil: under callgrind each timed run
// is dumped on its own ("stack" or "minimal"; all threads, the simulated board's included):
//   valgrind --tool=callgrind --separate-threads=yes firmware_benchmark 3 --only stack

#include "BootModeDevice.h"
#include "FakeDeviceTree.h"

#include "common.h"
#include "firmware_upgrade.h"
#include "firmware_upgrade_timing.h"
#include "platform/HidDevice.h"

#if __has_include(<valgrind/callgrind.h>)
 #include <valgrind/callgrind.h>
#else
 #define CALLGRIND_ZERO_STATS
 #define CALLGRIND_DUMP_STATS_AT(name)
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{
namespace sim = calyra::sim;
using Clock = std::chrono::steady_clock;
using Bytes = std::vector<std::uint8_t>;

void write_file (const std::string& path, std::size_t size)
{
    std::mt19937 random (static_cast<unsigned> (size));
    std::ofstream file (path, std::ios::binary);

    for (std::size_t i = 0; i < size; ++i)
        file.put (static_cast<char> (random() % 255));
}

/** A board running the flashloader, as after the ROM steps. */
std::unique_ptr<sim::BootModeDevice> make_board (sim::FakeDeviceTree& tree, bool keepTranscript)
{
    auto board = std::make_unique<sim::BootModeDevice> (tree, 137, 1234567, true);
    board->setKeepTranscript (keepTranscript);
    return board;
}

/** One timed run: its wall-clock time, and the processor time the process spent in it (both
    threads, user and system), which waiting for a busy machine's cores does not lengthen. */
struct run_time
{
    double wall = 0.0;
    double cpu = 0.0;
};

/** Times a call; under callgrind it becomes one dump of its own. */
template <typename Call>
run_time measure (const char* name, Call&& call)
{
    CALLGRIND_ZERO_STATS;
    const auto cpuStart = std::clock();
    const auto start = Clock::now();
    call();
    run_time time;
    time.wall = std::chrono::duration<double> (Clock::now() - start).count();
    time.cpu = static_cast<double> (std::clock() - cpuStart) / CLOCKS_PER_SEC;
    CALLGRIND_DUMP_STATS_AT (name);
    return time;
}

/** The whole sequence once; the board exists already. Out of line so a profiler can find it. */
[[gnu::noinline]] int timed_stack (const std::string& folder)
{
    UpgradeFlags flags;
    flags.full_image = 1;
    flags.in_flashloader = 1;
    return firmware_upgrade_cadrin (137, "SN-BENCH", folder.c_str(), &flags);
}

run_time run_stack (sim::FakeDeviceTree& tree, const std::string& folder, bool keepTranscript, std::vector<sim::BootReport>* transcript)
{
    auto board = make_board (tree, keepTranscript);
    int result = -1;
    const auto time = measure ("stack", [&] { result = timed_stack (folder); });

    if (result != 0 || ! board->violations().empty())
    {
        std::fprintf (stderr, "firmware_benchmark: the run failed (%d)\n", result);
        std::exit (1);
    }

    if (transcript != nullptr)
        *transcript = board->transcript();

    return time;
}

/** Sends the host's reports of a transcript and reads as many replies as the board gave each. */
[[gnu::noinline]] void timed_minimal (sim::FakeDeviceTree& tree, const std::vector<sim::BootReport>& transcript)
{
    Bytes reply (1025);

    // A writer too has to find and open its device.
    HidDevice device (HidDevice::hid_open (tree.roots(), 0x15A2, 0x0073));

    for (std::size_t i = 0; i < transcript.size(); ++i)
    {
        if (! transcript[i].fromHost)
            continue;

        const auto& report = transcript[i].bytes;
        HidDevice::hid_write (&device, report.data(), report.size(), 5000);

        for (std::size_t j = i + 1; j < transcript.size() && ! transcript[j].fromHost; ++j)
            HidDevice::hid_read_timeout (&device, reply.data(), static_cast<int> (reply.size()), 5000);
    }
}

run_time run_minimal (sim::FakeDeviceTree& tree, const std::vector<sim::BootReport>& transcript)
{
    auto board = make_board (tree, false);
    return measure ("minimal", [&] { timed_minimal (tree, transcript); });
}

/** The least of each figure over the runs: the run least disturbed by other work. */
run_time fastest (const std::vector<run_time>& times)
{
    run_time best { 1e9, 1e9 };

    for (const auto& time : times)
    {
        best.wall = std::min (best.wall, time.wall);
        best.cpu = std::min (best.cpu, time.cpu);
    }

    return best;
}
} // namespace

int main (int argc, char** argv)
{
    const int runs = argc > 1 ? std::max (1, std::atoi (argv[1])) : 15;
    const std::string only = argc > 3 && std::string (argv[2]) == "--only" ? argv[3] : "";

    if (! only.empty() && only != "stack" && only != "minimal")
    {
        std::fprintf (stderr, "firmware_benchmark: --only takes stack or minimal\n");
        return 2;
    }

    sim::FakeDeviceTree tree;
    mw_services services;
    services.use_process_roots = false;
    services.roots = tree.roots();
    set_mw_services (services);

    firmware_timing timing;
    timing.pause_scale = 0.0;
    set_firmware_timing (timing);

    const auto folder = tree.root() + "/firmware";
    std::system (("mkdir -p '" + folder + "'").c_str());
    write_file (folder + "/imxrt106x-flashloader.bin", 40000);
    write_file (folder + "/cadrin-fw-application_encrypted.bin", 0xF0000);
    write_file (folder + "/normal_tag.bin", 64);

    // The reports of one run, captured once.
    std::vector<sim::BootReport> transcript;
    run_stack (tree, folder, true, &transcript);
    const auto hostReports = std::count_if (transcript.begin(), transcript.end(), [] (const auto& r) { return r.fromHost; });

    std::vector<run_time> stack, minimal;

    for (int i = 0; i < runs; ++i)
    {
        if (only != "minimal")
            stack.push_back (run_stack (tree, folder, false, nullptr));

        if (only != "stack")
            minimal.push_back (run_minimal (tree, transcript));
    }

    if (! only.empty())
    {
        const auto& times = only == "stack" ? stack : minimal;
        const auto best = fastest (times);
        std::printf ("%s alone, fastest of %d runs: %.2f ms, processor time %.2f ms\n", only.c_str(), runs, best.wall * 1000.0,
                     best.cpu * 1000.0);
        return 0;
    }

    const auto s = fastest (stack), m = fastest (minimal);
    std::printf ("full image 0x%X bytes, %ld host reports, %d runs each, the least of each figure\n", 0xF0000,
                 static_cast<long> (hostReports), runs);
    std::printf ("                                          wall clock   processor time (both threads)\n");
    std::printf ("  minimal writer (the device's own time): %6.2f ms    %6.2f ms\n", m.wall * 1000.0, m.cpu * 1000.0);
    std::printf ("  firmware_upgrade_cadrin:                %6.2f ms    %6.2f ms\n", s.wall * 1000.0, s.cpu * 1000.0);
    std::printf ("  the stack adds:                         %6.1f %%     %6.1f %%\n", (s.wall / m.wall - 1.0) * 100.0,
                 (s.cpu / m.cpu - 1.0) * 100.0);
    return 0;
}
