#pragma once

// The fixture of the tests that run whole upgrade sequences against simulated boot-mode boards:
// an initialised middleware with its callbacks and log rows recorded, shrunk waits, a bench of
// boards and a folder of images.

#include "FirmwareTestSupport.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <thread>

namespace calyra::testing
{

inline constexpr std::uint32_t kFlash = 0x60000000;

/** A Hestor sequence ends on a GPIO write that waits for no reply: the board may still be taking
    it, and booting, when the upgrade returns. */
inline void WaitUntilBooted (const sim::BootModeDevice& board)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (10);

    while (board.mode() != sim::BootModeDevice::Mode::application && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
}

class Sequences : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CallbackRecorder::Clear();
        std::vector<int> codes { 137, 138, 139, 182, 191 };
        ASSERT_EQ (init_mw (&CallbackRecorder::OnNotification, &CallbackRecorder::OnLog, codes), 0);
        recorder.emplace();
        take_firmware_pauses();
    }

    void TearDown() override
    {
        recorder.reset();
        exit_mw();
    }

    /** The files a model's run reads, of workable sizes. */
    void AddImages (const std::string& word, bool rt1060 = true)
    {
        images["loader"] = folder.Add (rt1060 ? "imxrt106x-flashloader.bin" : "imxrt1011-flashloader.bin", 3000);
        images["full"] = folder.Add (word + "-fw-application_encrypted.bin", 9000);
        images["update"] = folder.Add (word + "-fw-application_encrypted_update.bin", 5000);
        images["tag"] = folder.Add ("normal_tag.bin", 64);
    }

    /** The notification codes delivered for the device, once the run's last one (10 or 11) came. */
    static std::vector<int> NotificationCodes()
    {
        std::vector<int> codes;
        WaitUntil ([&codes] {
            codes.clear();

            for (const auto& n : CallbackRecorder::Notifications())
                if (n.message >= NOTIFICATION_FIRMWARE_UPGRADE_START && n.message <= NOTIFICATION_FIRMWARE_UPGRADE_FLASHLOADER)
                    codes.push_back (n.message);

            return ! codes.empty() && (codes.back() == NOTIFICATION_FIRMWARE_UPGRADE_END || codes.back() == NOTIFICATION_FIRMWARE_UPGRADE_ERROR);
        });
        return codes;
    }

    /** Addresses of the WriteMemory commands, in order. */
    static std::vector<std::uint32_t> WriteAddresses (const sim::BootModeDevice& board)
    {
        std::vector<std::uint32_t> addresses;

        for (const auto& report : HostReports (board, 1))
            if (report[4] == 0x04)
                addresses.push_back (Le32 (report, 8));

        return addresses;
    }

    static long Count (const std::vector<std::uint8_t>& tags, std::uint8_t tag) { return std::count (tags.begin(), tags.end(), tag); }

    FastTiming middlewareTiming { false, true };
    FastFirmwareTiming timing;
    BootTree bench;
    FirmwareFolder folder;
    std::optional<LogRecorder> recorder;
    std::map<std::string, Bytes> images;
};

} // namespace calyra::testing
