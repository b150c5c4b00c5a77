// speaker-sim: plays one or more speakers on pseudo-terminals behind a fake sysfs tree, so the
// application can be tried by hand without hardware.
//
//   speaker-sim --device 137 --serial SN-L [--device 137 --serial SN-R] [--root DIR]
//
// Point the application at the tree it prints (CALYRA_SYSFS_ROOT, CALYRA_DEV_ROOT). Commands on
// standard input make the speakers send by themselves or misbehave; "help" lists them.

#include "SpeakerSim.h"

#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <poll.h>
#include <unistd.h>

namespace
{
volatile std::sig_atomic_t stopRequested = 0;

void requestStop (int) { stopRequested = 1; }

void printUsage()
{
    std::cerr << "usage: speaker-sim --device CODE --serial SERIAL [--device CODE --serial SERIAL ...] [--root DIR]\n"
                 "  CODE is 137, 138, 139 (Cadrin), 182 (Dolvek) or 191 (Gavet).\n"
                 "  --root DIR adds the speakers to an existing tree instead of a new temporary one.\n";
}

void printHelp()
{
    std::cout << "commands (the first speaker, or 'N command' for speaker N from 1):\n"
                 "  mute M D          send mute/dim (0 or 1 each) by itself\n"
                 "  cal POINT STATE   send a calibration state (0 OFF ... 6 SUCCESS)\n"
                 "  state             send the system state\n"
                 "  settings          send the global settings\n"
                 "  fault NAME [MS]   crc, truncate, garbage, split, noreply, late MS, channel, stopread, none\n"
                 "  received          how many frames the speaker has taken\n"
                 "  hangup            close the port's master side\n"
                 "  unplug            remove the USB entry and hang up\n"
                 "  quit\n";
}

bool applyFault (calyra::sim::SpeakerSim& speaker, const std::string& name, std::istringstream& args)
{
    auto faults = speaker.faults();

    if (name == "crc")            faults.wrongCrc = true;
    else if (name == "truncate")  faults.truncatedBody = true;
    else if (name == "garbage")   faults.garbageBetweenFrames = true;
    else if (name == "split")     faults.splitFrames = true;
    else if (name == "noreply")   faults.noReply = true;
    else if (name == "channel")   faults.wrongChannel = true;
    else if (name == "stopread")  faults.stopReading = true;
    else if (name == "late")      { faults.replyDelayMs = 1000; args >> faults.replyDelayMs; }
    else if (name == "none")      faults = {};
    else                          return false;

    speaker.setFaults (faults);
    return true;
}

bool runCommand (std::vector<std::unique_ptr<calyra::sim::SpeakerSim>>& speakers, const std::string& line)
{
    std::istringstream args (line);
    std::string word;

    if (! (args >> word))
        return true;

    std::size_t which = 0;

    if (std::isdigit (static_cast<unsigned char> (word[0])))
    {
        which = static_cast<std::size_t> (std::atoi (word.c_str())) - 1;

        if (which >= speakers.size() || ! (args >> word))
        {
            std::cout << "no such speaker\n";
            return true;
        }
    }

    auto& speaker = *speakers[which];

    if (word == "quit" || word == "exit")
        return false;

    if (word == "mute")
    {
        int mute = 0, dim = 0;
        args >> mute >> dim;
        speaker.sendMuteDim (mute != 0, dim != 0);
    }
    else if (word == "cal")
    {
        int point = 0, state = 0;
        args >> point >> state;
        speaker.sendCalibrationState (static_cast<std::uint8_t> (point), static_cast<std::uint8_t> (state));
    }
    else if (word == "state")      speaker.sendSystemState();
    else if (word == "settings")   speaker.sendSettings();
    else if (word == "received")   std::cout << speaker.receivedCount() << " frames, " << speaker.rejectedFrames() << " rejected\n";
    else if (word == "hangup")     speaker.hangUp();
    else if (word == "unplug")     speaker.unplug();
    else if (word == "fault")
    {
        std::string name;
        args >> name;

        if (! applyFault (speaker, name, args))
            std::cout << "unknown fault '" << name << "'\n";
    }
    else
    {
        printHelp();
    }

    return true;
}
} // namespace

int main (int argc, char** argv)
{
    std::vector<std::pair<int, std::string>> wanted;
    std::string root;

    for (int i = 1; i < argc; ++i)
    {
        const std::string option (argv[i]);

        if (option == "--device" && i + 1 < argc)
            wanted.push_back ({ std::atoi (argv[++i]), {} });
        else if (option == "--serial" && i + 1 < argc && ! wanted.empty())
            wanted.back().second = argv[++i];
        else if (option == "--root" && i + 1 < argc)
            root = argv[++i];
        else
        {
            printUsage();
            return option == "--help" || option == "-h" ? 0 : 2;
        }
    }

    if (wanted.empty())
    {
        printUsage();
        return 2;
    }

    std::unique_ptr<calyra::sim::FakeDeviceTree> tree = root.empty() ? std::make_unique<calyra::sim::FakeDeviceTree>()
                                                                       : std::make_unique<calyra::sim::FakeDeviceTree> (root);

    if (! tree->isValid())
    {
        std::cerr << "speaker-sim: cannot make the device tree" << (root.empty() ? "" : " under " + root) << "\n";
        return 1;
    }

    std::vector<std::unique_ptr<calyra::sim::SpeakerSim>> speakers;

    for (std::size_t i = 0; i < wanted.size(); ++i)
    {
        auto serial = wanted[i].second.empty() ? "SIM-" + std::to_string (i + 1) : wanted[i].second;
        speakers.push_back (std::make_unique<calyra::sim::SpeakerSim> (wanted[i].first, serial, *tree));

        const auto& speaker = *speakers.back();

        if (! speaker.isRunning())
        {
            std::cerr << "speaker-sim: " << speaker.error() << "\n";
            return 1;
        }

        std::cout << "speaker " << i + 1 << ": device " << speaker.deviceCode() << " (" << speaker.model()->family
                  << "), serial " << speaker.serialNumber() << ", port " << speaker.portName() << " -> "
                  << speaker.slavePath() << "\n";
    }

    const auto roots = tree->roots();
    std::cout << "fake device tree: " << tree->root() << "\n"
              << "  export CALYRA_SYSFS_ROOT=" << roots.sysfs_root << "\n"
              << "  export CALYRA_DEV_ROOT=" << roots.dev_root << "\n"
              << "type 'help' for commands; Ctrl+C or 'quit' stops and removes the entries\n"
              << std::flush;

    std::signal (SIGINT, requestStop);
    std::signal (SIGTERM, requestStop);

    std::string line;
    bool input = true;

    while (stopRequested == 0)
    {
        pollfd waiting { STDIN_FILENO, POLLIN, 0 };

        if (! input || ::poll (&waiting, 1, 200) <= 0)
        {
            if (! input)
                ::poll (nullptr, 0, 200);

            continue;
        }

        if (! std::getline (std::cin, line))
        {
            input = false; // standard input closed: keep playing until a signal
            continue;
        }

        if (! runCommand (speakers, line))
            break;

        std::cout << std::flush;
    }

    return 0;
}
