// mwcli: the middleware's public interface from the command line, to see speakers (real or
// simulated) answer. It starts the middleware with the managed device codes, honours
// CALYRA_SYSFS_ROOT and CALYRA_DEV_ROOT, prints one JSON object per line and stops the
// middleware cleanly at the end.
//
//   mwcli devices [--wait N]
//   mwcli get global-settings|mute-dim|calibration-state|board-identity CODE SERIAL [--wait N]
//   mwcli set mute-dim CODE SERIAL MUTE DIM [--wait N]
//   mwcli set identify CODE SERIAL [--wait N]
//   mwcli listen [--seconds N]
//   mwcli dfu-count
//   mwcli firmware CODE SERIAL --folder DIR [--full-image --reset-only --resource-pack --front-panel --gpio-reset] [--wait N]
//         (CODE 0 and an empty SERIAL recover the speaker that sits in boot mode)

#include "JsonWriter.h"

#include "cadrin.h"
#include "common.h"
#include "dolvek.h"
#include "esmar.h"
#include "firmware_upgrade.h"
#include "gavet.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{
namespace cs = corvane::shared;
using namespace calyra::mwcli;

std::mutex outputMutex;
std::atomic<bool> printNotifications { false };
std::atomic<bool> printRows { false };
std::atomic<long long> lastOutputTick { 0 };

long long now_ms()
{
    return std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::steady_clock::now().time_since_epoch()).count();
}

void print_line (const std::string& line)
{
    std::lock_guard<std::mutex> lock (outputMutex);
    std::cout << line << std::endl;
}

std::string payload_json (const lib_notification& n)
{
    if (n.data == nullptr)
        return "null";

    switch (n.message)
    {
        case NOTIFICATION_GET_CONNECTED:
            return to_json (*static_cast<const cs::connected_device_list*> (n.data));
        case NOTIFICATION_AUDIO_MUTE_DIM:
            return n.device == 191 ? to_json (*static_cast<const cs::Gavet::msg::audio::AudioMuteDim*> (n.data))
                                   : to_json (*static_cast<const cs::Cadrin::msg::audio::AudioMuteDim*> (n.data));
        case NOTIFICATION_CALIBRATION_STATE:
            return to_json (*static_cast<const cs::Cadrin::msg::audio::CalibrationState*> (n.data));
        default:
            return "\"(not shown)\"";
    }
}

void on_notification (lib_notification n)
{
    if (! printNotifications.load())
        return;

    lastOutputTick = now_ms();

    print_line ("{\"notification\":" + std::to_string (n.message) + ",\"text\":" + json_string (notification_name (n.message))
                + ",\"device\":" + std::to_string (n.device) + ",\"serial\":" + json_string (n.serial_number)
                + ",\"payload\":" + payload_json (n) + "}");
}


void on_log (lib_callback row)
{
    if (! printRows.load())
        return;

    lastOutputTick = now_ms();
    print_line ("{\"row\":{\"function\":" + json_string (row.function) + ",\"text\":" + json_string (row.info)
                + ",\"progress\":" + std::to_string (row.progress) + "}}");
}

/** Rows and notifications arrive on the middleware's own threads: wait until they stop coming. */
void wait_for_quiet_output()
{
    const auto end = now_ms() + 5000;

    while (now_ms() < end && now_ms() - lastOutputTick.load() < 500)
        std::this_thread::sleep_for (std::chrono::milliseconds (50));
}

int usage()
{
    std::cerr << "usage:\n"
                 "  mwcli devices [--wait N]\n"
                 "  mwcli get global-settings|mute-dim|calibration-state|board-identity CODE SERIAL [--wait N]\n"
                 "  mwcli set mute-dim CODE SERIAL MUTE DIM [--wait N]\n"
                 "  mwcli set identify CODE SERIAL [--wait N]\n"
                 "  mwcli listen [--seconds N]\n"
                 "  mwcli dfu-count\n"
                 "  mwcli firmware CODE SERIAL --folder DIR [--full-image --reset-only --resource-pack --front-panel --gpio-reset]\n"
                 "        [--wait N]   (CODE 0 and SERIAL \"\" recover the speaker in boot mode)\n";
    return 2;
}

/** The middleware for the life of the command. */
class Middleware
{
public:
    Middleware()
    {
        std::vector<int> codes { 137, 138, 139, 182, 191 };
        started = init_mw (&on_notification, &on_log, codes) == RESULTLIST_OK;
    }

    ~Middleware() { exit_mw(); }

    bool isStarted() const { return started; }

private:
    bool started = false;
};

std::vector<cs::connected_device> connected()
{
    std::vector<cs::connected_device> devices;
    get_connected_devices (devices);
    return devices;
}

bool is_connected (int device, const std::string& serial)
{
    for (const auto& d : connected())
        if (d.device == device && d.serial_number == serial)
            return true;

    return false;
}

bool wait_for (int device, const std::string& serial, double seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (static_cast<long long> (seconds * 1000));

    while (! is_connected (device, serial))
    {
        if (std::chrono::steady_clock::now() > end)
            return false;

        std::this_thread::sleep_for (std::chrono::milliseconds (50));
    }

    return true;
}

int print_result (int result, const std::string& value = {})
{
    print_line ("{\"result\":" + std::to_string (result) + ",\"text\":" + json_string (result_name (result))
                + (value.empty() ? "" : ",\"value\":" + value) + "}");
    return result == RESULTLIST_OK ? 0 : 1;
}

template <typename T, typename Getter>
int get_and_print (Getter getter, int device, const std::string& serial)
{
    auto value = cs::MakeMessage<T>();
    const int result = getter (device, serial, value.get());
    return print_result (result, result == RESULTLIST_OK ? to_json (*value) : std::string());
}

int run_get (const std::string& what, int device, const std::string& serial)
{
    const bool gavetModel = device == 191, dolvekModel = device == 182;

    if (what == "board-identity")
        return get_and_print<cs::msg::BoardIdentity> (&get_board_identity, device, serial);

    if (what == "global-settings")
        return gavetModel    ? get_and_print<cs::Gavet::msg::device::GlobalSettings> (&gavet::get_global_settings, device, serial)
               : dolvekModel ? get_and_print<cs::Dolvek::msg::device::GlobalSettings> (&dolvek::get_global_settings, device, serial)
                             : get_and_print<cs::Cadrin::msg::device::GlobalSettings> (&cadrin::get_global_settings, device, serial);

    if (what == "mute-dim")
        return gavetModel    ? get_and_print<cs::Gavet::msg::audio::AudioMuteDim> (&gavet::get_audio_mute_dim, device, serial)
               : dolvekModel ? get_and_print<cs::Dolvek::msg::audio::AudioMuteDim> (&dolvek::get_audio_mute_dim, device, serial)
                             : get_and_print<cs::Cadrin::msg::audio::AudioMuteDim> (&cadrin::get_audio_mute_dim, device, serial);

    if (what == "calibration-state")
        return gavetModel    ? get_and_print<cs::Gavet::msg::audio::CalibrationState> (&gavet::get_calibration_state, device, serial)
               : dolvekModel ? get_and_print<cs::Dolvek::msg::audio::CalibrationState> (&dolvek::get_calibration_state, device, serial)
                             : get_and_print<cs::Cadrin::msg::audio::CalibrationState> (&cadrin::get_calibration_state, device, serial);

    return usage();
}

int run_set_mute_dim (int device, const std::string& serial, bool mute, bool dim)
{
    if (device == 191)
    {
        cs::Gavet::msg::audio::AudioMuteDim value;
        value.mute = mute;
        value.dim = dim;
        return print_result (gavet::set_audio_mute_dim (device, serial, &value));
    }

    if (device == 182)
    {
        cs::Dolvek::msg::audio::AudioMuteDim value;
        value.mute = mute;
        value.dim = dim;
        return print_result (dolvek::set_audio_mute_dim (device, serial, &value));
    }

    cs::Cadrin::msg::audio::AudioMuteDim value;
    value.mute = mute;
    value.dim = dim;
    return print_result (cadrin::set_audio_mute_dim (device, serial, &value));
}

int run_set_identify (int device, const std::string& serial)
{
    if (device == 191)
    {
        cs::Gavet::msg::device::Identify value;
        return print_result (gavet::set_identify (device, serial, &value));
    }

    if (device == 182)
    {
        cs::Dolvek::msg::device::Identify value;
        return print_result (dolvek::set_identify (device, serial, &value));
    }

    cs::Cadrin::msg::device::Identify value;
    return print_result (cadrin::set_identify (device, serial, &value));
}

bool parse_number (const std::string& text, double& value)
{
    char* end = nullptr;
    value = std::strtod (text.c_str(), &end);
    return end != text.c_str() && *end == '\0' && value >= 0;
}

bool parse_int (const std::string& text, int& value)
{
    char* end = nullptr;
    const long parsed = std::strtol (text.c_str(), &end, 10);
    value = static_cast<int> (parsed);
    return end != text.c_str() && *end == '\0';
}
} // namespace

int main (int argc, char** argv)
{
    std::vector<std::string> words;
    double waitSeconds = 5.0;
    double listenSeconds = 10.0;
    std::string folder;
    UpgradeFlags flags;
    const std::pair<const char*, std::uint8_t UpgradeFlags::*> switches[] = {
        { "--full-image", &UpgradeFlags::full_image },   { "--reset-only", &UpgradeFlags::reset_only },
        { "--resource-pack", &UpgradeFlags::resource_pack }, { "--front-panel", &UpgradeFlags::front_panel },
        { "--gpio-reset", &UpgradeFlags::gpio_reset },
    };

    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];

        if ((arg == "--wait" || arg == "--seconds") && i + 1 < argc)
        {
            if (! parse_number (argv[++i], arg == "--wait" ? waitSeconds : listenSeconds))
                return usage();
        }
        else if (arg == "--folder" && i + 1 < argc)
        {
            folder = argv[++i];
        }
        else if (const auto flag = std::find_if (std::begin (switches), std::end (switches), [&] (const auto& f) { return arg == f.first; });
                 flag != std::end (switches))
        {
            flags.*(flag->second) = 1;
        }
        else
        {
            words.push_back (arg);
        }
    }

    if (words.empty())
        return usage();

    Middleware middleware;

    if (! middleware.isStarted())
        return print_result (RESULTLIST_ERROR_DB);

    const auto& command = words[0];

    if (command == "devices" && words.size() == 1)
    {
        // Speakers are found within about a second each; a second quiet scan ends the wait early.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (static_cast<long long> (waitSeconds * 1000));
        std::size_t seen = 0;
        auto stableSince = std::chrono::steady_clock::now();

        while (std::chrono::steady_clock::now() < end)
        {
            const auto count = connected().size();

            if (count != seen)
            {
                seen = count;
                stableSince = std::chrono::steady_clock::now();
            }
            else if (count > 0 && std::chrono::steady_clock::now() - stableSince > std::chrono::milliseconds (2500))
                break;

            std::this_thread::sleep_for (std::chrono::milliseconds (50));
        }

        for (const auto& d : connected())
            print_line ("{\"device\":" + std::to_string (d.device) + ",\"serial\":" + json_string (d.serial_number) + "}");

        return 0;
    }

    if (command == "listen" && words.size() == 1)
    {
        printNotifications = true;
        std::this_thread::sleep_for (std::chrono::milliseconds (static_cast<long long> (listenSeconds * 1000)));
        printNotifications = false;
        return 0;
    }

    int device = 0;

    if (command == "dfu-count" && words.size() == 1)
    {
        int count = 0;
        const int result = get_dfu_connected (&count);
        return print_result (result, std::to_string (count));
    }

    if (command == "firmware" && words.size() == 3 && parse_int (words[1], device) && ! folder.empty())
    {
        if (device != 0 && ! wait_for (device, words[2], waitSeconds))
            return print_result (RESULTLIST_ERROR_SP_BLOCKING_READ);

        printRows = true;
        printNotifications = true;
        lastOutputTick = now_ms();
        const int result = firmware_upgrade (device, words[2], folder.c_str(), &flags);
        lastOutputTick = now_ms();
        wait_for_quiet_output();
        printRows = false;
        printNotifications = false;
        return print_result (result);
    }

    if (command == "get" && words.size() == 4 && parse_int (words[2], device))
    {
        if (! wait_for (device, words[3], waitSeconds))
            return print_result (RESULTLIST_ERROR_SP_BLOCKING_READ);

        return run_get (words[1], device, words[3]);
    }

    if (command == "set" && words.size() == 6 && words[1] == "mute-dim" && parse_int (words[2], device)
        && (words[4] == "0" || words[4] == "1") && (words[5] == "0" || words[5] == "1"))
    {
        if (! wait_for (device, words[3], waitSeconds))
            return print_result (RESULTLIST_ERROR_SP_BLOCKING_READ);

        return run_set_mute_dim (device, words[3], words[4] == "1", words[5] == "1");
    }

    if (command == "set" && words.size() == 4 && words[1] == "identify" && parse_int (words[2], device))
    {
        if (! wait_for (device, words[3], waitSeconds))
            return print_result (RESULTLIST_ERROR_SP_BLOCKING_READ);

        return run_set_identify (device, words[3]);
    }

    return usage();
}
