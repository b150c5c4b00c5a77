// Feeds arbitrary byte streams, as a device's port would deliver them in reads of any size,
// through the splitter and the frame parser of every routed model. Any input must be dropped or
// routed, never crash, read out of bounds or leak.
//
// The splitting and parsing run on the fuzzer's own thread. The middleware's threads only wait:
// nothing delivers the rows the parser queues, so each input's rows are cleared after it, and
// the tables every input starts with stay small.

#include "common.h"
#include "hdlc.h"
#include "threads.h"

#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace
{
const int deviceCodes[] = { 137, 138, 139, 182, 183, 187, 191, 199, 129, 125 };

bool start_once()
{
    static const bool started = [] {
        // A long tick: the global threads sleep rather than drain the rows the inputs queue.
        mw_timing quiet;
        quiet.poll_period_ms = 60000;
        set_mw_timing (quiet);

        mw_services services;
        services.scan_devices = false;
        services.deliver_notifications = false;
        set_mw_services (services);

        std::vector<int> codes (std::begin (deviceCodes), std::end (deviceCodes));

        if (init_mw (nullptr, nullptr, codes) != RESULTLIST_OK)
            return false;

        // Every row an input adds is deleted after it: no statement here needs its undo journal.
        sqlite3_exec (get_database(), "PRAGMA journal_mode=OFF;", nullptr, nullptr, nullptr);

        for (const int code : deviceCodes)
        {
            const std::string sql = "INSERT INTO devices (device,serial_number,path,checked) VALUES (" + std::to_string (code) + ",'FUZZ"
                                    + std::to_string (code) + "','fuzz',1);";
            sqlite3_exec (get_database(), sql.c_str(), nullptr, nullptr, nullptr);
        }

        return true;
    }();

    return started;
}

/** Empties the rows one input left (its log and notification rows, its replies), if any. */
void clear_rows (int changesBefore)
{
    auto* database = get_database();

    if (sqlite3_total_changes (database) == changesBefore)
        return;

    static const std::vector<sqlite3_stmt*> deletes = [database] {
        std::vector<std::string> tables { "callbacks", "notifications" };

        for (const auto& [key, name] : get_command_names)
            tables.push_back (name);

        std::vector<sqlite3_stmt*> statements;

        for (const auto& table : tables)
        {
            sqlite3_stmt* statement = nullptr;

            if (sqlite3_prepare_v2 (database, ("DELETE FROM " + table + ";").c_str(), -1, &statement, nullptr) == SQLITE_OK)
                statements.push_back (statement);
        }

        return statements;
    }();

    for (auto* statement : deletes)
    {
        sqlite3_step (statement);
        sqlite3_reset (statement);
    }
}
} // namespace

// Each input prepares a few SQLite statements, whose parser blocks are large: with the default
// 256 MB quarantine every one lands on fresh pages, and faulting them in took two thirds of the
// time. The last 16 MB of freed blocks still catch a use after free within an input.
extern "C" const char* __asan_default_options()
{
    return "quarantine_size_mb=16";
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (! start_once() || size < 2)
        return 0;


    int device = deviceCodes[data[0] % std::size (deviceCodes)];
    std::string serial = "FUZZ" + std::to_string (device);
    const std::size_t chunk = 1 + (data[1] & 0x7F);   // the size of each read

    // Half the inputs are framed with a valid check sequence first, so their headers and bodies
    // reach the routing and the message readers.
    std::vector<std::uint8_t> framed;

    if ((data[1] & 0x80) != 0 && size - 2 <= (hdlc_max_frame - 6) / 2)
    {
        framed.resize (hdlc_max_frame_size (size - 2));
        int frameLength = 0;

        if (add_hdlc_layer (data + 2, framed.data(), static_cast<int> (size - 2), frameLength, framed.size()) != 0)
            __builtin_trap();

        framed.resize (static_cast<std::size_t> (frameLength));
        framed.insert (framed.begin(), data, data + 2);
        data = framed.data();
        size = framed.size();
    }

    const int changesBefore = sqlite3_total_changes (get_database());

    // The receive buffer of a device, reused: what an input leaves in it is never read again.
    static std::vector<std::uint8_t> buffer (hdlc_max_frame, 0);
    int fill = 0;
    const frame_sink parse = [] (int d, const std::string& s, std::vector<std::uint8_t> frame) { parse_frame (d, s, frame); };

    for (std::size_t offset = 2; offset < size; offset += chunk)
    {
        const auto take = std::min ({ chunk, size - offset, buffer.size() - static_cast<std::size_t> (fill) });
        std::copy (data + offset, data + offset + take, buffer.begin() + fill);
        fill += static_cast<int> (take);
        split_frames (device, serial, buffer.data(), fill, parse);

        if (fill < 0 || fill > static_cast<int> (buffer.size()))
            __builtin_trap();

        if (fill == static_cast<int> (buffer.size()))
            drop_unfinished_frame (buffer.data(), fill);
    }

    clear_rows (changesBefore);
    return 0;
}
