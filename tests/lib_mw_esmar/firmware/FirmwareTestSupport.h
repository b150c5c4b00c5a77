#pragma once

// Support for the firmware upgrade's tests: shrunk waits with the pauses recorded, a temporary
// firmware folder of synthetic images, simulated boot-mode boards in a fake device tree that the
// middleware looks at, and the rows the firmware code writes.

#include "BootModeDevice.h"
#include "FakeDeviceTree.h"
#include "LogRecorder.h"
#include "MiddlewareTestSupport.h"

#include "common.h"
#include "firmware_upgrade.h"
#include "firmware_upgrade_commands.h"
#include "firmware_upgrade_timing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace calyra::testing
{

/** Pauses take no time but are recorded; time-outs shrink to a hundredth, but stay long enough
    for a simulated device on a loaded machine (under the sanitizers) to answer. The time-outs
    asked for are recorded unscaled (take_firmware_timeouts), so the configured values stay visible.
*/
class FastFirmwareTiming
{
public:
    explicit FastFirmwareTiming (int minimumTimeoutMs = 400, double pauseScale = 0.0)
    {
        firmware_timing timing;
        timing.pause_scale = pauseScale;
        timing.timeout_scale = 0.01;
        timing.minimum_timeout_ms = minimumTimeoutMs;
        timing.record_pauses = true;
        timing.record_timeouts = true;
        set_firmware_timing (timing);
    }

    ~FastFirmwareTiming() { set_firmware_timing (firmware_timing {}); }
};

/** A temporary folder of image files. */
class FirmwareFolder
{
public:
    FirmwareFolder() : tree() {}

    const std::string& path() const { return tree.root(); }

    /** Writes a file of size pseudo-random bytes (none 0xFF, so written flash never looks erased). */
    Bytes Add (const std::string& name, std::size_t size, unsigned seed = 1)
    {
        Bytes bytes (size);
        std::mt19937 random (seed + static_cast<unsigned> (size));

        for (auto& b : bytes)
            b = static_cast<std::uint8_t> (random() % 255);

        Write (name, bytes);
        return bytes;
    }

    void Write (const std::string& name, const Bytes& bytes)
    {
        std::ofstream file (path() + "/" + name, std::ios::binary | std::ios::trunc);
        file.write (reinterpret_cast<const char*> (bytes.data()), static_cast<std::streamsize> (bytes.size()));
    }

    void Remove (const std::string& name) { std::remove ((path() + "/" + name).c_str()); }

private:
    sim::FakeDeviceTree tree;   // a temporary folder that removes itself
};

/** A fake device tree for boot-mode boards, the one the middleware's HID functions look at. */
class BootTree
{
public:
    BootTree()
    {
        mw_services services = get_mw_services();
        services.use_process_roots = false;
        services.roots = tree.roots();
        set_mw_services (services);
    }

    ~BootTree()
    {
        boards.clear();
        mw_services services = get_mw_services();
        services.use_process_roots = true;
        set_mw_services (services);
    }

    sim::BootModeDevice& Add (int device, std::uint64_t serial = 1234567, bool inFlashloader = false)
    {
        return Keep (std::make_unique<sim::BootModeDevice> (tree, device, serial, inFlashloader));
    }

    /** A bare board as the simulator's command line makes it: the processor's, the identity's. */
    sim::BootModeDevice& AddBare (bool rt1060, int eepromCode, std::uint64_t serial)
    {
        return Keep (sim::BootModeDevice::bareBoard (tree, rt1060, eepromCode, serial));
    }

    sim::FakeDeviceTree tree;
    std::vector<std::unique_ptr<sim::BootModeDevice>> boards;

private:
    sim::BootModeDevice& Keep (std::unique_ptr<sim::BootModeDevice> board)
    {
        EXPECT_TRUE (board->isRunning()) << board->error();
        boards.push_back (std::move (board));
        return *boards.back();
    }
};

/** The rows of one function, as (text, progress). */
inline std::vector<std::pair<std::string, int>> RowsOf (const LogRecorder& recorder, const std::string& function)
{
    std::vector<std::pair<std::string, int>> rows;

    for (const auto& record : recorder.Records())
        if (record.function == function)
            rows.emplace_back (record.info, record.progress);

    return rows;
}

inline bool HasRow (const LogRecorder& recorder, const std::string& function, const std::string& text, int progress)
{
    for (const auto& row : RowsOf (recorder, function))
        if (row.first == text && row.second == progress)
            return true;

    return false;
}

/** True when a row of the function contains the text (a file name, say). */
inline bool HasRowNaming (const LogRecorder& recorder, const std::string& function, const std::string& text)
{
    const auto rows = RowsOf (recorder, function);
    return std::any_of (rows.begin(), rows.end(), [&text] (const auto& row) { return row.first.find (text) != std::string::npos; });
}

/** The reports the host sent to a board with this report id (1 commands, 2 data). */
inline std::vector<Bytes> HostReports (const sim::BootModeDevice& board, std::uint8_t reportId)
{
    std::vector<Bytes> found;

    for (const auto& report : board.transcript())
        if (report.fromHost && ! report.bytes.empty() && report.bytes[0] == reportId)
            found.push_back (report.bytes);

    return found;
}

/** The flashloader commands the host sent, by tag, in order. */
inline std::vector<std::uint8_t> CommandTags (const sim::BootModeDevice& board)
{
    std::vector<std::uint8_t> tags;

    for (const auto& report : HostReports (board, 1))
        tags.push_back (report.size() > 4 ? report[4] : 0);

    return tags;
}

/** The distinct values in order of first appearance, runs of one value counted once: the
    time-outs of a run of commands, stage by stage. */
inline std::vector<int> Runs (const std::vector<int>& values)
{
    std::vector<int> runs;

    for (const int value : values)
        if (runs.empty() || runs.back() != value)
            runs.push_back (value);

    return runs;
}

/** The time-out each boot command was given since the last take, one per command in order: every
    command begins with a pause, so the time-outs asked between two pauses are one command's. */
inline std::vector<int> CommandTimeouts()
{
    std::vector<int> commands;
    bool inCommand = false;

    for (const auto& wait : take_firmware_waits())
    {
        if (wait.pause)
            inCommand = false;
        else if (! inCommand)
        {
            commands.push_back (wait.milliseconds);
            inCommand = true;
        }
        else if (commands.back() != wait.milliseconds)
        {
            ADD_FAILURE() << "one command asked for " << commands.back() << " ms and " << wait.milliseconds << " ms";
        }
    }

    return commands;
}

inline std::uint32_t Le32 (const Bytes& bytes, std::size_t at)
{
    return static_cast<std::uint32_t> (bytes[at]) | static_cast<std::uint32_t> (bytes[at + 1]) << 8
           | static_cast<std::uint32_t> (bytes[at + 2]) << 16 | static_cast<std::uint32_t> (bytes[at + 3]) << 24;
}

/** An open HidDevice on the first board of the tree with these ids. */
inline std::unique_ptr<HidDevice> OpenBoard (int vendorId, int productId)
{
    return std::make_unique<HidDevice> (HidDevice::hid_open (get_mw_platform_roots(), vendorId, productId));
}

} // namespace calyra::testing
