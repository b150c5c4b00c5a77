// speaker-sim: plays one or more speakers on pseudo-terminals behind a fake sysfs tree, so the
// application can be tried by hand without hardware.
//
//   speaker-sim --device 137 --serial SN-L [--firmware 1.4.2] [--update-version 1.5.0] [--boot]
//               [--device 137 --serial SN-R] [--root DIR]
//   speaker-sim --dfu rt1060|rt1010 --eeprom CODE:SERIAL [--root DIR]
//   speaker-sim ... --calibration procedure [--pause MS] [--fail-point K]
//   boot-mode faults: [--boot-fault COMMAND:KIND[:TIMES[:AFTER]]] [--unplug-after N] [--appear-delay MS]
//                     [--refuse-write ADDRESS]
//
// With --calibration procedure the speakers run a room calibration as the real ones do: BEGIN,
// then one MEASURE per microphone point (READY, MEASURE, COMPUTE, STEADY), SUCCESS after the
// fourth, END to leave; --pause sets the time between two states (1000 ms), --fail-point makes
// the measurement of point K fail once. Without it any calibration command plays a fixed script.
//
// A speaker asked to restart into its boot loader (or started with --boot) leaves its serial port
// and shows up as its processor's ROM boot device (a hidraw node); once updated and reset it comes
// back, reporting --update-version. --dfu plays a bare board in ROM boot mode whose EEPROM holds
// the identity CODE:SERIAL: the board of that device when it has one on that processor.
//
// Point the application at the tree it prints (CALYRA_SYSFS_ROOT, CALYRA_DEV_ROOT). Commands on
// standard input make the speakers send by themselves or misbehave; "help" lists them.

#include "SpeakerSim.h"

#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <poll.h>
#include <unistd.h>

namespace
{
// Reads the command line into speakers to play (device code, serial number, reported versions,
// boot flag) and bare boards in ROM boot mode, puts all of them into one fake device tree, and
// gives each the same boot-mode faults and calibration settings. It prints the tree's roots for
// the host's environment, then reads commands from standard input, one line at a time, and hands
// each to runCommand, which addresses the first speaker or a numbered one. SIGINT and SIGTERM only
// set this flag; the input loop polls with a 200 ms timeout so it sees the flag that soon even
// when no input comes.
volatile std::sig_atomic_t stopRequested = 0;

// Only stores to a volatile sig_atomic_t, the one kind of write a signal handler may make to
// shared state; main's loop does the stopping.
void requestStop (int) { stopRequested = 1; }

void printUsage()
{
    std::cerr << "usage: speaker-sim --device CODE --serial SERIAL [--firmware X.Y.Z] [--update-version X.Y.Z] [--boot]\n"
                 "                   [--device CODE --serial SERIAL ...] [--root DIR]\n"
                 "       speaker-sim --dfu rt1060|rt1010 --eeprom CODE:SERIAL [--root DIR]\n"
                 "  CODE is 137, 138, 139 (Cadrin), 182 (Dolvek) or 191 (Gavet); a --dfu board also 129, 183, 187, 199.\n"
                 "  --firmware sets the version the speaker reports, --update-version the one after a firmware update.\n"
                 "  --boot starts the speaker in its boot loader (as after a restart into it).\n"
                 "  --root DIR adds the speakers to an existing tree instead of a new temporary one.\n"
                 "  --calibration procedure|scripted: how calibration commands are answered (scripted by default);\n"
                 "  --pause MS the time between two procedure states (1000); --fail-point K fails point K once.\n"
                 "  Boot-mode faults, for every board (a speaker's once it restarts into boot mode):\n"
                 "  --boot-fault COMMAND:KIND[:TIMES[:AFTER]]   spoils TIMES replies (default all) after AFTER good ones\n"
                 "      COMMAND error-status, write-file, jump-address, get-property, fill-memory, configure-memory,\n"
                 "              flash-erase-region, read-memory, write-memory, reset\n"
                 "      KIND    status, id, tag, short, silent (a corrupt image: write-file:status, write-memory:status:1:1)\n"
                 "  --unplug-after N   the board vanishes after N data reports of a write\n"
                 "  --appear-delay MS  each boot-mode entry shows up MS late (a bare board's from its second on)\n"
                 "  --refuse-write ADDRESS  the flashloader refuses WriteMemory to ADDRESS (hex, as 0x401C0004)\n";
}

/** A 32-bit address in hex with or without 0x; nothing when it is not one. */
std::optional<std::uint32_t> parseAddress (const std::string& text)
{
    // rfind at position 0 tests for the prefix only, so "0x401C0004" leaves "401C0004" and
    // "401C0004" stays as it is.
    const auto digits = text.rfind ("0x", 0) == 0 || text.rfind ("0X", 0) == 0 ? text.substr (2) : text;

    // At most eight hex digits keeps the value within 32 bits, so the cast below loses nothing; a
    // bare "0x" leaves no digits and is refused.
    if (digits.empty() || digits.size() > 8 || digits.find_first_not_of ("0123456789abcdefABCDEF") != std::string::npos)
        return std::nullopt;

    // The digits are checked above, so std::stoul neither throws nor stops early here.
    return static_cast<std::uint32_t> (std::stoul (digits, nullptr, 16));
}

/** COMMAND:KIND[:TIMES[:AFTER]] into the faults; false when a part is unknown. */
bool parseBootFault (const std::string& text, calyra::sim::BootModeFaults& faults)
{
    using calyra::sim::BootCommand;
    using calyra::sim::ReplyFault;

    // Option words to the boot commands whose replies a fault spoils; a word not listed makes the
    // whole option invalid.
    static const std::map<std::string, BootCommand> commands {
        { "error-status", BootCommand::errorStatus },     { "write-file", BootCommand::writeFile },
        { "jump-address", BootCommand::jumpAddress },     { "get-property", BootCommand::getProperty },
        { "fill-memory", BootCommand::fillMemory },       { "configure-memory", BootCommand::configureMemory },
        { "flash-erase-region", BootCommand::flashEraseRegion }, { "read-memory", BootCommand::readMemory },
        { "write-memory", BootCommand::writeMemory },     { "reset", BootCommand::reset },
    };
    // The kinds of spoiled reply, by the words used on the command line.
    static const std::map<std::string, ReplyFault> kinds {
        { "status", ReplyFault::wrongStatus }, { "id", ReplyFault::wrongId },       { "tag", ReplyFault::wrongTag },
        { "short", ReplyFault::shortReport },  { "silent", ReplyFault::silent },
    };

    std::vector<std::string> parts;
    std::istringstream fields (text);

    // Splits on ':' so "write-memory:status:1:1" gives four parts: command, kind, TIMES and AFTER.
    for (std::string part; std::getline (fields, part, ':');)
        parts.push_back (part);

    // Two to four parts, and both names must be known, before anything is written into the faults.
    if (parts.size() < 2 || parts.size() > 4 || commands.count (parts[0]) == 0 || kinds.count (parts[1]) == 0)
        return false;

    calyra::sim::BootFault fault;
    // TIMES and AFTER keep the BootFault defaults unless given below.
    fault.kind = kinds.at (parts[1]);

    const auto number = [] (const std::string& word, int& value) {
        char* end = nullptr;
        const long parsed = std::strtol (word.c_str(), &end, 10);

        // The empty check is needed because strtol consumes nothing from "" and leaves end on the
        // terminator, which would pass the *end test; trailing text such as "3x" fails it. Values
        // run from -1 to 1000000.
        if (word.empty() || *end != 0 || parsed < -1 || parsed > 1000000)
            return false;

        value = static_cast<int> (parsed);
        return true;
    };

    if ((parts.size() > 2 && ! number (parts[2], fault.times)) || (parts.size() > 3 && ! number (parts[3], fault.after)))
        return false;

    // One fault per command: a second --boot-fault for the same command replaces the first, while
    // ones for other commands add up.
    faults.replies[commands.at (parts[0])] = fault;
    return true;
}

void printHelp()
{
    std::cout << "commands (the first speaker, or 'N command' for speaker N from 1):\n"
                 "  mute M D          send mute/dim (0 or 1 each) by itself\n"
                 "  cal POINT STATE   send a calibration state (0 OFF ... 6 SUCCESS)\n"
                 "  state             send the system state\n"
                 "  settings          send the global settings\n"
                 "  fault NAME [MS]   crc, truncate, garbage, split, noreply, late MS, channel, stopread,\n"
                 "                    keepsettings (writes taken, settings kept), none\n"
                 "  received          how many frames the speaker has taken\n"
                 "  hangup            close the port's master side\n"
                 "  unplug            remove the USB entry and hang up\n"
                 "  replug            plug the speaker in again\n"
                 "  boot              restart into the boot loader\n"
                 "  board             the boot-mode boards (the speaker's, the bare ones): mode, resets, rule breaches\n"
                 "  calibration MODE  procedure or scripted\n"
                 "  pause MS          time between two calibration procedure states\n"
                 "  failpoint K       the measurement of point K (1-4) fails once; 0 none\n"
                 "  progress          calibration mode, points measured, commands taken\n"
                 "  quit\n";
}

std::optional<corvane::shared::msg::BoardVersion> parseVersion (const std::string& text)
{
    unsigned major = 0, minor = 0, patch = 0;
    char rest = 0;

    // The trailing %c catches anything after the patch number, so "1.4.2" gives 3 conversions and
    // passes while "1.4.2b" gives 4 and "1.4" gives 2, both refused. The limits match the 16-bit
    // major and 8-bit minor and patch fields.
    if (std::sscanf (text.c_str(), "%u.%u.%u%c", &major, &minor, &patch, &rest) != 3 || major > 65535 || minor > 255 || patch > 255)
        return std::nullopt;

    corvane::shared::msg::BoardVersion version;
    version.major = static_cast<std::uint16_t> (major);
    version.minor = static_cast<std::uint8_t> (minor);
    version.patch = static_cast<std::uint8_t> (patch);
    return version;
}

bool applyFault (calyra::sim::SpeakerSim& speaker, const std::string& name, std::istringstream& args)
{
    // Starts from the speaker's current faults, so each command adds one fault to those already
    // set until "none" clears them all.
    auto faults = speaker.faults();

    if (name == "crc")            faults.wrongCrc = true;
    else if (name == "truncate")  faults.truncatedBody = true;
    else if (name == "garbage")   faults.garbageBetweenFrames = true;
    else if (name == "split")     faults.splitFrames = true;
    else if (name == "noreply")   faults.noReply = true;
    else if (name == "channel")   faults.wrongChannel = true;
    else if (name == "stopread")  faults.stopReading = true;
    else if (name == "keepsettings") faults.keepSettings = true;
    else if (name == "late")      { faults.replyDelayMs = 1000; args >> faults.replyDelayMs; }
    else if (name == "none")      faults = {};
    else                          return false;

    speaker.setFaults (faults);
    return true;
}

bool applyCalibrationMode (calyra::sim::SpeakerSim& speaker, const std::string& mode)
{
    if (mode != "procedure" && mode != "scripted")
        return false;

    speaker.setCalibrationMode (mode == "procedure" ? calyra::sim::CalibrationMode::Procedure : calyra::sim::CalibrationMode::Scripted);
    return true;
}

/** A boot-mode board's state and its breaches of the flash rules, for 'board'. */
void printBoard (const calyra::sim::BootModeDevice& board)
{
    // The mode is printed as its number, with the legend of the four modes in the same line.
    std::cout << "board: mode " << static_cast<int> (board.mode()) << " (0 ROM, 1 flashloader, 2 application, 3 unplugged), "
              << board.resetCount() << " resets, " << board.violations().size() << " rule breaches\n";

    for (const auto& breach : board.violations())
        std::cout << "  " << breach << "\n";
}

void printBareBoards (const std::vector<std::unique_ptr<calyra::sim::BootModeDevice>>& bareBoards)
{
    for (const auto& board : bareBoards)
    {
        std::cout << "hidraw" << board->hidrawNumber() << " ";
        printBoard (*board);
    }
}

bool runCommand (std::vector<std::unique_ptr<calyra::sim::SpeakerSim>>& speakers,
                 const std::vector<std::unique_ptr<calyra::sim::BootModeDevice>>& bareBoards, const std::string& line)
{
    std::istringstream args (line);
    std::string word;

    if (! (args >> word))
        return true;

    std::size_t which = 0;

    // A leading digit picks a speaker counted from 1; atoi reads "2 mute 1 0" as 2, index 1. For
    // "0" the subtraction wraps to the largest size_t, so the check below reports it as no such
    // speaker.
    if (std::isdigit (static_cast<unsigned char> (word[0])))
    {
        which = static_cast<std::size_t> (std::atoi (word.c_str())) - 1;

        // A valid number with no command after it is refused as well, so word always holds a
        // command past this point.
        if (which >= speakers.size() || ! (args >> word))
        {
            std::cout << "no such speaker\n";
            return true;
        }
    }

    if (word == "quit" || word == "exit")
        return false;

    // With no speakers, index 0 would not exist, so only 'board' and 'quit' mean anything; a
    // numbered speaker was already refused above.
    if (speakers.empty())
    {
        // Bare boards alone: there is no speaker for the other commands.
        if (word == "board")
            printBareBoards (bareBoards);
        else
            std::cout << "only bare boards here: 'board' shows them, 'quit' stops\n";

        return true;
    }

    // which is checked against the vector's size above, or still 0 on a non-empty vector.
    auto& speaker = *speakers[which];

    if (word == "mute")
    {
        int mute = 0, dim = 0;
        // Missing numbers leave 0, so a bare "mute" sends unmuted and undimmed.
        args >> mute >> dim;
        speaker.sendMuteDim (mute != 0, dim != 0);
    }
    else if (word == "cal")
    {
        int point = 0, state = 0;
        args >> point >> state;
        // The casts keep the low 8 bits: "cal 0 262" sends state 6.
        speaker.sendCalibrationState (static_cast<std::uint8_t> (point), static_cast<std::uint8_t> (state));
    }
    else if (word == "state")      speaker.sendSystemState();
    else if (word == "settings")   speaker.sendSettings();
    else if (word == "received")   std::cout << speaker.receivedCount() << " frames, " << speaker.rejectedFrames() << " rejected\n";
    else if (word == "hangup")     speaker.hangUp();
    else if (word == "unplug")     speaker.unplug();
    else if (word == "replug")     speaker.replug();
    else if (word == "boot")       speaker.enterBootLoader();
    else if (word == "board")
    {
        const auto board = speaker.bootDevice();

        if (board == nullptr)
            std::cout << "no board in boot mode yet\n";
        else
            printBoard (*board);

        // Lists the bare boards too, after the speaker's own board.
        printBareBoards (bareBoards);
    }
    else if (word == "calibration")
    {
        std::string mode;
        args >> mode;

        if (! applyCalibrationMode (speaker, mode))
            std::cout << "unknown calibration mode '" << mode << "'\n";
    }
    else if (word == "pause")
    {
        int pauseMs = 1000;
        args >> pauseMs;
        speaker.setCalibrationPauseMs (pauseMs);
    }
    else if (word == "failpoint")
    {
        int point = 0;
        args >> point;
        speaker.setFailingPoint (point);
    }
    else if (word == "progress")
    {
        std::cout << (speaker.isCalibrating() ? "calibrating" : "not calibrating") << ", " << speaker.pointsMeasured()
                  << " points measured, commands:";

        // Prints the commands as the wire codes 0 BEGIN, 1 MEASURE, 2 END of the calibration
        // namespace.
        for (const auto command : speaker.calibrationCommands())
            std::cout << " " << (command == 0 ? "BEGIN" : command == 1 ? "MEASURE" : command == 2 ? "END" : "?");

        std::cout << "\n";
    }
    else if (word == "fault")
    {
        std::string name;
        args >> name;

        if (! applyFault (speaker, name, args))
            std::cout << "unknown fault '" << name << "'\n";
    }
    else
    {
        // Any unknown word, "help" among them, prints the command list.
        printHelp();
    }

    return true;
}
} // namespace

int main (int argc, char** argv)
{
    // One entry per --device; the options after it fill in that entry.
    struct Wanted
    {
        int device = 0;
        std::string serial;
        std::optional<corvane::shared::msg::BoardVersion> firmware, updateVersion;
        bool boot = false;
    };

    std::vector<Wanted> wanted;
    std::vector<std::pair<std::string, std::string>> boards;   // processor, CODE:SERIAL
    std::string root;
    std::string calibrationMode = "scripted";
    int pauseMs = 1000;
    int failPoint = 0;
    calyra::sim::BootModeFaults bootFaults;

    for (int i = 1; i < argc; ++i)
    {
        const std::string option (argv[i]);

        if (option == "--device" && i + 1 < argc)
            wanted.push_back ({ std::atoi (argv[++i]), {}, {}, {}, false });
        else if (option == "--serial" && i + 1 < argc && ! wanted.empty())
            wanted.back().serial = argv[++i];
        else if ((option == "--firmware" || option == "--update-version") && i + 1 < argc && ! wanted.empty()
                 && parseVersion (argv[i + 1]).has_value())
            (option == "--firmware" ? wanted.back().firmware : wanted.back().updateVersion) = parseVersion (argv[++i]);
        else if (option == "--boot" && ! wanted.empty())
            wanted.back().boot = true;
        else if (option == "--dfu" && i + 1 < argc)
            boards.push_back ({ argv[++i], {} });
        else if (option == "--eeprom" && i + 1 < argc && ! boards.empty())
            boards.back().second = argv[++i];
        else if (option == "--root" && i + 1 < argc)
            root = argv[++i];
        else if (option == "--calibration" && i + 1 < argc && (std::string (argv[i + 1]) == "procedure" || std::string (argv[i + 1]) == "scripted"))
            calibrationMode = argv[++i];
        else if (option == "--pause" && i + 1 < argc)
            pauseMs = std::atoi (argv[++i]);
        else if (option == "--fail-point" && i + 1 < argc)
            failPoint = std::atoi (argv[++i]);
        else if (option == "--boot-fault" && i + 1 < argc && parseBootFault (argv[i + 1], bootFaults))
            ++i;
        else if (option == "--refuse-write" && i + 1 < argc && parseAddress (argv[i + 1]).has_value())
            bootFaults.refusedWriteAddresses.push_back (*parseAddress (argv[++i]));
        else if ((option == "--unplug-after" || option == "--appear-delay") && i + 1 < argc
                 && std::strspn (argv[i + 1], "0123456789") == std::strlen (argv[i + 1]) && std::strlen (argv[i + 1]) > 0
                 && std::strlen (argv[i + 1]) <= 7)
            (option == "--unplug-after" ? bootFaults.unplugAfterDataReports : bootFaults.appearDelayMs) = std::atoi (argv[++i]);
        else
        {
            printUsage();
            return option == "--help" || option == "-h" ? 0 : 2;
        }
    }

    if (wanted.empty() && boards.empty())
    {
        printUsage();
        return 2;
    }

    // With no --root a new temporary tree is made; otherwise the speakers are added under the
    // given directory.
    std::unique_ptr<calyra::sim::FakeDeviceTree> tree = root.empty() ? std::make_unique<calyra::sim::FakeDeviceTree>()
                                                                       : std::make_unique<calyra::sim::FakeDeviceTree> (root);

    if (! tree->isValid())
    {
        std::cerr << "speaker-sim: cannot make the device tree" << (root.empty() ? "" : " under " + root) << "\n";
        return 1;
    }

    // Declared after the tree and destroyed before it, as the speakers hold a reference to the
    // tree; this holds on the early returns too.
    std::vector<std::unique_ptr<calyra::sim::SpeakerSim>> speakers;

    for (std::size_t i = 0; i < wanted.size(); ++i)
    {
        // A speaker without --serial gets one from its position: the second becomes SIM-2.
        auto serial = wanted[i].serial.empty() ? "SIM-" + std::to_string (i + 1) : wanted[i].serial;
        speakers.push_back (std::make_unique<calyra::sim::SpeakerSim> (wanted[i].device, serial, *tree));

        if (wanted[i].firmware.has_value())
            speakers.back()->setFirmwareVersion (*wanted[i].firmware);

        if (wanted[i].updateVersion.has_value())
            speakers.back()->setVersionAfterUpdate (*wanted[i].updateVersion);

        // The boot faults are given before a --boot speaker enters its boot loader, so its board
        // starts with them.
        speakers.back()->setBootFaults (bootFaults);

        if (wanted[i].boot)
            speakers.back()->enterBootLoader();

        applyCalibrationMode (*speakers.back(), calibrationMode);
        speakers.back()->setCalibrationPauseMs (pauseMs);
        speakers.back()->setFailingPoint (failPoint);

        auto& speaker = *speakers.back();

        // Checked only once the speaker is configured; on failure main returns 1 and the speakers
        // already made are destroyed.
        if (! speaker.isRunning())
        {
            std::cerr << "speaker-sim: " << speaker.error() << "\n";
            return 1;
        }

        // The model is printed only for a running speaker.
        std::cout << "speaker " << i + 1 << ": device " << speaker.deviceCode() << " (" << speaker.model()->family
                  << "), serial " << speaker.serialNumber() << ", port " << speaker.portName() << " -> "
                  << speaker.slavePath() << "\n";
    }

    std::vector<std::unique_ptr<calyra::sim::BootModeDevice>> bareBoards;

    for (const auto& [processor, identity] : boards)
    {
        // An identity "182:42" gives device code 182 and serial 42; without a colon the whole text
        // is the code and the serial is 1234567. An empty identity (no --eeprom) gives code 0.
        const auto colon = identity.find (':');
        const int code = std::atoi (identity.substr (0, colon).c_str());
        const auto serialNumber = colon == std::string::npos ? 1234567ull : std::strtoull (identity.c_str() + colon + 1, nullptr, 10);

        // The processor name is checked here, after the speakers have already started, so a bad
        // --dfu value still exits with the usage error.
        if (processor != "rt1060" && processor != "rt1010")
        {
            printUsage();
            return 2;
        }

        // true selects the rt1060 processor, false the rt1010.
        auto board = calyra::sim::BootModeDevice::bareBoard (*tree, processor == "rt1060", code, serialNumber);
        board->setFaults (bootFaults);

        if (! board->isRunning())
        {
            std::cerr << "speaker-sim: " << board->error() << "\n";
            return 1;
        }

        std::cout << "board in ROM boot mode: " << processor << ", hidraw" << board->hidrawNumber() << ", EEPROM identity " << code
                  << ":" << serialNumber << "\n";
        bareBoards.push_back (std::move (board));
    }

    // The roots the application must be pointed at through its environment variables.
    const auto roots = tree->roots();
    std::cout << "fake device tree: " << tree->root() << "\n"
              << "  export CALYRA_SYSFS_ROOT=" << roots.sysfs_root << "\n"
              << "  export CALYRA_DEV_ROOT=" << roots.dev_root << "\n"
              << "type 'help' for commands; Ctrl+C or 'quit' stops and removes the entries\n"
              << std::flush;

    // Installed only once everything is running; until then a signal ends the process with its
    // default action.
    std::signal (SIGINT, requestStop);
    std::signal (SIGTERM, requestStop);

    std::string line;
    bool input = true;

    while (stopRequested == 0)
    {
        pollfd waiting { STDIN_FILENO, POLLIN, 0 };

        // Waits up to 200 ms for input so the stop flag is checked at least that often. Once
        // standard input has closed, the second poll with no descriptors only sleeps 200 ms,
        // keeping the loop from spinning.
        if (! input || ::poll (&waiting, 1, 200) <= 0)
        {
            if (! input)
                ::poll (nullptr, 0, 200);

            continue;
        }

        // getline fails once standard input reaches its end; the speakers keep playing until a
        // signal.
        if (! std::getline (std::cin, line))
        {
            input = false; // standard input closed: keep playing until a signal
            continue;
        }

        // runCommand returns false only for quit or exit.
        if (! runCommand (speakers, bareBoards, line))
            break;

        // Flushes the command's output so it shows at once when standard output is a pipe.
        std::cout << std::flush;
    }

    // On return the bare boards, then the speakers, then the tree are destroyed, in reverse order
    // of declaration.
    return 0;
}
