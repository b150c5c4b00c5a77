// The application's CPU use while idle with two simulated speakers connected: the real binary is
// started on two speakers played by this program (remembered in a settings file of its own, so
// both connect by themselves); once both have identified, the application's user and system time
// is read over the measuring window. Goal: under 1 % of one core. Needs a display:
//
//   xvfb-run -a build/bin/idle_cpu_benchmark [--seconds 30]

#include "SpeakerSim.h"
#include "ThreadTimes.h"

#include <Messages.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

extern char** environ;

namespace
{
bool Running (pid_t pid)
{
    int status = 0;
    return ::waitpid (pid, &status, WNOHANG) == 0;
}

void Stop (pid_t pid)
{
    ::kill (pid, SIGTERM);

    for (int i = 0; i < 100 && Running (pid); ++i)
        std::this_thread::sleep_for (std::chrono::milliseconds (100));

    if (Running (pid))
    {
        ::kill (pid, SIGKILL);
        ::waitpid (pid, nullptr, 0);
    }
}
} // namespace

int main (int argc, char** argv)
{
    int seconds = 30;

    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp (argv[i], "--seconds") == 0)
            seconds = std::max (1, std::atoi (argv[i + 1]));

    if (std::getenv ("DISPLAY") == nullptr)
    {
        std::fprintf (stderr, "idle_cpu_benchmark: no display; run it under xvfb-run -a\n");
        return 2;
    }

    calyra::sim::FakeDeviceTree tree;
    calyra::sim::SpeakerSim left (137, "IDLE-L", tree), right (137, "IDLE-R", tree);

    if (! tree.isValid() || ! left.isRunning() || ! right.isRunning())
    {
        std::fprintf (stderr, "idle_cpu_benchmark: the simulated speakers did not start\n");
        return 1;
    }

    // The family's supported version, so that both are taken.
    corvane::shared::msg::BoardVersion supported;
    supported.major = 1;
    supported.minor = 4;
    supported.patch = 1;
    left.setFirmwareVersion (supported);
    right.setFirmwareVersion (supported);

    // A home of its own that remembers the two speakers.
    char homeTemplate[] = "/tmp/calyra-idle.XXXXXX";
    const std::string home = ::mkdtemp (homeTemplate);
    const auto settingsFolder = home + "/.config/Corvane/Calyra";
    std::system (("mkdir -p '" + settingsFolder + "'").c_str());
    std::ofstream (settingsFolder + "/settings.properties")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n"
        << "  <VALUE name=\"CurrentDeviceL\" val=\"137|IDLE-L|1.4.1\"/>\n"
        << "  <VALUE name=\"CurrentDeviceR\" val=\"137|IDLE-R|1.4.1\"/>\n</PROPERTIES>\n";

    const auto roots = tree.roots();
    ::setenv ("HOME", home.c_str(), 1);
    ::setenv ("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    ::setenv ("CALYRA_DEVELOPER_RES", "", 1);
    ::setenv ("CALYRA_REGISTRY_FILE", CALYRA_REGISTRY_CONF, 1);
    ::setenv ("CALYRA_SYSFS_ROOT", roots.sysfs_root.c_str(), 1);
    ::setenv ("CALYRA_DEV_ROOT", roots.dev_root.c_str(), 1);

    pid_t app = 0;
    char* const appArguments[] = { const_cast<char*> (CALYRA_APP_BINARY), nullptr };

    if (::posix_spawn (&app, CALYRA_APP_BINARY, nullptr, nullptr, appArguments, environ) != 0)
    {
        std::fprintf (stderr, "idle_cpu_benchmark: cannot start %s\n", CALYRA_APP_BINARY);
        return 1;
    }

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (60);

    while ((left.identifyCount() < 1 || right.identifyCount() < 1) && std::chrono::steady_clock::now() < deadline && Running (app))
        std::this_thread::sleep_for (std::chrono::milliseconds (100));

    if (left.identifyCount() < 1 || right.identifyCount() < 1)
    {
        std::fprintf (stderr, "idle_cpu_benchmark: the speakers were not both connected\n");
        Stop (app);
        return 1;
    }

    // Let the reads that follow a connection settle, then measure.
    std::this_thread::sleep_for (std::chrono::seconds (3));
    const auto process = std::to_string (app);
    const auto threadsBefore = calyra::benchmarks::ThreadTimes (process);
    const auto before = calyra::benchmarks::ProcessSeconds (process);
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for (std::chrono::seconds (seconds));
    const auto after = calyra::benchmarks::ProcessSeconds (process);
    const auto threadsAfter = calyra::benchmarks::ThreadTimes (process);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;

    Stop (app);
    std::system (("rm -rf '" + home + "'").c_str());

    if (before < 0 || after < 0)
    {
        std::fprintf (stderr, "idle_cpu_benchmark: the application went away while measured\n");
        return 1;
    }

    const auto cpuSeconds = after - before;
    const auto percent = 100.0 * cpuSeconds / elapsed.count();
    std::printf ("idle CPU with two speakers connected: %.2f %% of one core over %.0f s (%.2f s of CPU; goal under 1 %%)\n",
                 percent, elapsed.count(), cpuSeconds);
    std::printf ("idle CPU per thread (%% of a core; threads of one name summed):\n");

    for (const auto& [name, share] : calyra::benchmarks::SharesByName (threadsBefore, threadsAfter, elapsed.count()))
        std::printf ("  %-16s %6.3f %%\n", name.c_str(), 100.0 * share);

    return 0;
}
