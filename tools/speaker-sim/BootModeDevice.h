#pragma once

// A speaker's processor in boot mode, as the host sees it over HID: first the i.MX RT ROM's
// serial-download device, then, once the host has loaded and started the flashloader image, the
// NXP flashloader. It sits behind a hidraw entry of a FakeDeviceTree whose node is a packet
// socket (one message per report). It keeps the processor's RAM words, 32 MiB of FlexSPI flash,
// the EEPROM with the board's identity record and the GPIO3 registers, records every report and
// every breach of the rules real hardware would punish (programming bits that are not erased,
// flash access before the FlexSPI configuration, wrong configuration words). Fault knobs make it
// answer wrongly, fall silent, vanish mid-write or show up late. A test tool.

#include "FakeDeviceTree.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace calyra::sim
{

using BootBytes = std::vector<std::uint8_t>;

/** The commands whose replies a fault can spoil. */
enum class BootCommand
{
    errorStatus,
    writeFile,
    jumpAddress,
    getProperty,
    fillMemory,
    configureMemory,
    flashEraseRegion,
    readMemory,
    writeMemory,
    reset
};

/** How a reply is spoiled. */
enum class ReplyFault
{
    none,
    wrongStatus,   ///< status not success (ROM: not F0…/88…)
    wrongId,       ///< the report id the host checks is another
    wrongTag,      ///< the flashloader's response tag is another
    shortReport,   ///< the report stops before the bytes the host checks (ReadMemory: short data)
    silent         ///< no reply at all
};

struct BootFault
{
    ReplyFault kind = ReplyFault::none;
    int times = -1;   ///< how many replies it spoils; -1 all
    int after = 0;    ///< replies of that kind left unspoiled first
};

struct BootModeFaults
{
    std::map<BootCommand, BootFault> replies;
    int unplugAfterDataReports = -1;   ///< the device vanishes after this many data reports of one write
    int appearDelayMs = 0;             ///< each entry (ROM, flashloader) shows up this late
    std::vector<std::uint32_t> refusedWriteAddresses;   ///< WriteMemory to these start addresses is refused, no data taken
};

/** One report on the link. */
struct BootReport
{
    bool fromHost = false;
    BootBytes bytes;
};

class BootModeDevice
{
public:
    enum class Mode
    {
        rom,
        flashloader,
        application,   ///< reset into a bootable image: the speaker runs again
        unplugged
    };

    /** A board of the device code whose EEPROM holds a valid identity record with serialNumber;
        its processor's ROM device appears in the tree (which must outlive it).
    */
    BootModeDevice (FakeDeviceTree& tree, int deviceCode, std::uint64_t serialNumber, bool startInFlashloader = false);
    ~BootModeDevice();

    /** A bare board in ROM boot mode of the processor (RT1060 or RT1010) whose EEPROM names
        eepromCode: the board of that device when it is built on that processor, otherwise the
        processor's first board holding that identity (a board that says it is another device).
    */
    static std::unique_ptr<BootModeDevice> bareBoard (FakeDeviceTree& tree, bool rt1060, int eepromCode, std::uint64_t serialNumber);

    BootModeDevice (const BootModeDevice&) = delete;
    BootModeDevice& operator= (const BootModeDevice&) = delete;

    bool isRunning() const noexcept { return running; }
    const std::string& error() const noexcept { return failure; }
    int deviceCode() const noexcept { return code; }
    bool isRt1060() const noexcept;
    int hidrawNumber() const noexcept { return hidraw; }

    void setFaults (const BootModeFaults& faults);
    void setMaxPacketSize (std::uint32_t size);
    void setKeepTranscript (bool keep);

    /** The EEPROM's bytes from address 0. */
    void setEeprom (BootBytes bytes);
    BootBytes eeprom() const;

    /** A valid identity record (device code, serial number, CRC-32/MPEG-2) of the code's length. */
    static BootBytes identityRecord (int deviceCode, std::uint64_t serialNumber);

    /** Flash bytes by absolute address (0x60000000 upwards); erased bytes read 0xFF. */
    BootBytes flash (std::uint32_t address, std::size_t length) const;
    void setFlash (std::uint32_t address, const BootBytes& bytes);

    /** A boot header at 0x60000000 and the model's tag: a reset starts the application. */
    bool bootable() const;
    static std::uint32_t tagAddress (int deviceCode);

    std::uint32_t gpio3Data() const;
    std::uint32_t gpio3Direction() const;

    Mode mode() const;
    int resetCount() const;
    std::vector<std::string> violations() const;
    std::vector<BootReport> transcript() const;
    void clearTranscript();

    /** Takes the device out of the tree (as when its cable is pulled). */
    void unplug();

    /** Plugs it in again after an unplug: the application when the flash is bootable, else the ROM. */
    void replug();

    /** The processor restarts into its ROM boot mode (the application asked for the boot loader). */
    void enterBootMode();

    /** Called on the device's thread when a reset or replug starts the application; the device
        has then left the tree. Must not block.
    */
    void setOnApplicationStart (std::function<void()> callback);

private:
    struct Client
    {
        int handle = -1;
    };

    void run();
    void wake();
    void handleReport (int client, const BootBytes& report);
    void handleRom (int client, const BootBytes& report);
    void handleFlashloader (int client, const BootBytes& report);
    void handleFlashloaderData (int client, const BootBytes& report);
    void handleRomData (int client, const BootBytes& report);
    void romReplies (int client, BootCommand command, BootBytes status);
    void finishFlashloaderWrite (int client);

    void send (int client, BootBytes reply, BootCommand command, int reportPosition = 0);
    ReplyFault takeFault (BootCommand command);
    BootBytes response (std::uint8_t tag, std::initializer_list<std::uint32_t> parameters) const;
    void genericResponse (int client, BootCommand command, std::uint8_t commandTag, std::uint32_t status);

    void plugAs (Mode newMode);
    void leaveTree();
    void closeClients();
    void resetProcessor();
    bool countDataReport();
    void violation (std::string text);

    const int code;
    FakeDeviceTree& tree;
    std::string socketPath;
    int hidraw = -1;
    int listener = -1;
    int wakeRead = -1, wakeWrite = -1;
    std::string failure;
    bool running = false;

    mutable std::mutex lock;   // everything below
    Mode currentMode = Mode::unplugged;
    bool inTree = false;
    Mode pendingMode = Mode::unplugged;
    std::chrono::steady_clock::time_point pendingAt {};
    bool pending = false;
    BootModeFaults faults;
    std::uint32_t maxPacketSize = 1021;
    bool keepTranscript = true;
    BootBytes eepromBytes;
    BootBytes flashBytes;
    std::map<std::uint32_t, std::uint32_t> ramWords;
    BootBytes ramImage;
    std::uint32_t ramImageAddress = 0;
    bool flexSpiConfigured = false;
    bool eepromConfigured = false;
    std::uint32_t gpioData = 0, gpioDirection = 0;
    std::vector<std::string> breaches;
    std::vector<BootReport> reports;
    int resets = 0;
    std::function<void()> onApplication;

    // A transfer in progress: WRITE_FILE into RAM or WriteMemory anywhere.
    bool receiving = false;
    std::uint32_t receiveAddress = 0;
    std::uint32_t receiveLeft = 0;
    std::uint32_t receiveStart = 0;
    int receiveReports = 0;
    bool receiveViolated = false;

    std::vector<Client> clients;
    std::atomic<bool> stopping { false };
    std::thread thread;
};

} // namespace calyra::sim
