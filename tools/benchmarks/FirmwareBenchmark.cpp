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

/** Under callgrind, one timed run becomes one dump of its own; else nothing. */
void begin_count()
{
    CALLGRIND_ZERO_STATS;
}

void end_count (const char* name)
{
    CALLGRIND_DUMP_STATS_AT (name);
}

/** The whole sequence once; the board exists already. Out of line so a profiler can find it. */
[[gnu::noinline]] int timed_stack (const std::string& folder)
{
    UpgradeFlags flags;
    flags.full_image = 1;
    flags.in_flashloader = 1;
    return firmware_upgrade_cadrin (137, "SN-BENCH", folder.c_str(), &flags);
}

double run_stack (sim::FakeDeviceTree& tree, const std::string& folder, bool keepTranscript, std::vector<sim::BootReport>* transcript)
{
    auto board = make_board (tree, keepTranscript);

    begin_count();
    const auto start = Clock::now();
    const int result = timed_stack (folder);
    const auto seconds = std::chrono::duration<double> (Clock::now() - start).count();
    end_count ("stack");

    if (result != 0 || ! board->violations().empty())
    {
        std::fprintf (stderr, "firmware_benchmark: the run failed (%d)\n", result);
        std::exit (1);
    }

    if (transcript != nullptr)
        *transcript = board->transcript();

    return seconds;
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

double run_minimal (sim::FakeDeviceTree& tree, const std::vector<sim::BootReport>& transcript)
{
    auto board = make_board (tree, false);

    begin_count();
    const auto start = Clock::now();
    timed_minimal (tree, transcript);
    const auto seconds = std::chrono::duration<double> (Clock::now() - start).count();
    end_count ("minimal");
    return seconds;
}

double fastest (const std::vector<double>& values)
{
    return *std::min_element (values.begin(), values.end());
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

    std::vector<double> stack, minimal;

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
        std::printf ("%s alone, fastest of %d runs: %.2f ms\n", only.c_str(), runs, fastest (times) * 1000.0);
        return 0;
    }

    const double s = fastest (stack), m = fastest (minimal);
    std::printf ("full image 0x%X bytes, %ld host reports, %d runs each\n", 0xF0000, static_cast<long> (hostReports), runs);
    std::printf ("  minimal writer (the device's own time): %.1f ms\n", m * 1000.0);
    std::printf ("  firmware_upgrade_cadrin:                %.1f ms\n", s * 1000.0);
    std::printf ("  the stack adds:                         %.1f %%\n", (s / m - 1.0) * 100.0);
    return 0;
}
