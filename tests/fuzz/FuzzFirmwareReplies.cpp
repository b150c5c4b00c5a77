// Feeds arbitrary reports to the boot-mode commands as the device's replies (queued on a packet
// socket before the command runs) and arbitrary bytes to the identity-record check. Any reply
// must end in a result, never crash or read past what arrived.

#include "firmware_upgrade_commands.h"
#include "firmware_upgrade_eeprom.h"
#include "firmware_upgrade_timing.h"
#include "FuzzScratchFolder.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <sys/socket.h>
#include <unistd.h>

namespace
{
// Builds the scratch folder once per process: it holds a 3000-byte image.bin for the flash-loader
// and write commands to send, and it installs the firmware timing before any command runs.
const std::string& image_folder()
{
    static const std::string folder = [] {
        std::string path = calyra::fuzzing::MakeScratchFolder ("calyra-fuzz-firmware");

        if (FILE* file = std::fopen ((path + "/image.bin").c_str(), "wb"))
        {
            for (int i = 0; i < 3000; ++i)
                std::fputc (i % 251, file);

            std::fclose (file);
        }

        // Both scales at zero and a 1 ms minimum timeout, so a command left waiting for a reply
        // that never came ends at once rather than holding up each input.
        firmware_timing timing;
        timing.pause_scale = 0.0;
        timing.timeout_scale = 0.0;
        timing.minimum_timeout_ms = 1;
        set_firmware_timing (timing);
        return path;
    }();
    return folder;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    // Called before the size check, so even an empty first input sets up the folder and the
    // timing.
    const auto& folder = image_folder();

    if (size < 1)
        return 0;

    std::uint32_t stored = 0, computed = 0;
    // The whole input, selector byte included, is also read as an identity record; the result is
    // dropped, and only a fault counts.
    eeprom_record_valid (data, size, &stored, &computed);

    int ends[2] = { -1, -1 };

    // Sequenced packets keep each send as one report, and a full socket refuses a send instead of
    // blocking.
    if (::socketpair (AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0)
        return 0;

    // The rest: replies, each a length byte and that many bytes.
    for (std::size_t at = 1; at < size;)
    {
        // Each length is clamped to the bytes left: at 5 in an input of 8 with a length byte of
        // 200 gives 2.
        const std::size_t length = std::min<std::size_t> (data[at], size - at - 1);
        ::send (ends[1], data + at + 1, length, MSG_NOSIGNAL | MSG_DONTWAIT);
        at += 1 + length;
    }

    {
        HidDevice device (ends[0]);
        std::array<std::uint8_t, 1025> out {}, in {};
        std::uint32_t value = 0;
        int length = 0;

        // data[0] % 11 picks one of eleven commands; the default takes case 10.
        switch (data[0] % 11)
        {
            case 0: sdphost_hid_error_status (&device, out.data(), in.data()); break;
            case 1: sdphost_hid_write_flashloader (&device, out.data(), in.data(), "image.bin", 0x20000000, folder.c_str()); break;
            case 2: sdphost_hid_jump_address (&device, out.data(), in.data(), 0x20000400); break;
            case 3: blhost_hid_get_property (&device, out.data(), in.data(), 0x0B, &value); break;
            case 4: blhost_hid_fill_memory (&device, out.data(), in.data(), 0x20202000, 1); break;
            case 5: blhost_hid_configure_memory (&device, out.data(), in.data(), 9); break;
            case 6: blhost_hid_flash_erase_region (&device, out.data(), in.data(), 0x60000000, 0x10000, 1); break;
            case 7:
                // The reply is checked from offset 4, for at most the 29 bytes asked for.
                if (blhost_hid_read_memory (&device, out.data(), in.data(), 29, &length) == 0 && length >= 0)
                    eeprom_record_valid (in.data() + 4, static_cast<std::size_t> (std::min (length, 29)));
                break;
            case 8:
                // Only data[0] of 8, 19, … 250 reach this case, so the count is 1 + data[0], from
                // 9 to 251.
                blhost_hid_write_memory (&device, out.data(), in.data(), 0x60000000, "image.bin", 1 + data[0] % 1021, 1, 0, 10, 0, 0,
                                         folder.c_str());
                break;
            case 9:
                blhost_hid_write_memory_without_check (&device, out.data(), in.data(), 0x401C0004, "image.bin", 1021, 1, 0, 0, 0, 0,
                                                       folder.c_str());
                break;
            default: blhost_hid_reset (&device, out.data(), in.data()); break;
        }
    }

    ::close (ends[1]);
    take_firmware_pauses();
    return 0;
}
