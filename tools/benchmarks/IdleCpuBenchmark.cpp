// The application's CPU use while idle with two simulated speakers connected: the real binary is
// started on two speakers played by this program (remembered in a settings file of its own, so
// both connect by themselves); once both have identified, the application's user and system time
// is read over the measuring window. Goal: under 1 % of one core. Needs a display:
//
//   xvfb-run -a build/bin/idle_cpu_benchmark [--seconds 30]

#include "SpeakerSim.h"
#include "TemporaryHome.h"
#include "ThreadTimes.h"

#include <Messages.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

extern char** environ;

namespace
{
// Set by SIGINT and SIGTERM: the waits end early, so the application is stopped and its home
// removed on the way out instead of being left behind.
volatile std::sig_atomic_t interrupted = 0;

void Interrupt (int)
{
    interrupted = 1;
}

/** Sleeps for the time given, or less once interrupted. */
void Pause (std::chrono::milliseconds time)
{
    const auto end = std::chrono::steady_clock::now() + time;

    while (interrupted == 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for (std::min<std::chrono::steady_clock::duration> (std::chrono::milliseconds (100),
                                                                                     end - std::chrono::steady_clock::now()));
}

/** The application under measurement: stopped (a close request, then a kill) and reaped when it
    goes, on every way out. */
class Application
{
public:
    explicit Application (pid_t processId) : pid (processId) {}
    ~Application()    { Stop(); }

    bool Running()
    {
        int status = 0;

        if (pid > 0 && ::waitpid (pid, &status, WNOHANG) == pid)
            pid = 0;

        return pid > 0;
    }

    void Stop()
    {
        if (! Running())
            return;

        ::kill (pid, SIGTERM);

        for (int i = 0; i < 100 && Running(); ++i)
            std::this_thread::sleep_for (std::chrono::milliseconds (100));

        if (Running())
        {
            ::kill (pid, SIGKILL);
            ::waitpid (pid, nullptr, 0);
            pid = 0;
        }
    }

    pid_t Id() const    { return pid; }

private:
    pid_t pid;

    Application (const Application&) = delete;
    Application& operator= (const Application&) = delete;
};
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

    std::signal (SIGINT, Interrupt);
    std::signal (SIGTERM, Interrupt);

    // A home of its own that remembers the two speakers.
    const calyra::benchmarks::TemporaryHome temporaryHome ("calyra-idle.");

    if (! temporaryHome.isValid())
    {
        std::fprintf (stderr, "idle_cpu_benchmark: cannot make a temporary home\n");
        return 1;
    }

    const auto& home = temporaryHome.path();
    const auto settingsFolder = home + "/.config/Corvane/Calyra";
    std::error_code folderError;
    std::filesystem::create_directories (settingsFolder, folderError);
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

    pid_t spawned = 0;
    char* const appArguments[] = { const_cast<char*> (CALYRA_APP_BINARY), nullptr };

    if (::posix_spawn (&spawned, CALYRA_APP_BINARY, nullptr, nullptr, appArguments, environ) != 0)
    {
        std::fprintf (stderr, "idle_cpu_benchmark: cannot start %s\n", CALYRA_APP_BINARY);
        return 1;
    }

    // Declared after the home, so it is stopped before the home goes.
    Application app (spawned);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (60);

    while ((left.identifyCount() < 1 || right.identifyCount() < 1) && std::chrono::steady_clock::now() < deadline
           && app.Running() && interrupted == 0)
        Pause (std::chrono::milliseconds (100));

    const auto stopped = []
    {
        std::fprintf (stderr, "idle_cpu_benchmark: interrupted\n");
        return 130;
    };

    if (interrupted != 0)
        return stopped();

    if (left.identifyCount() < 1 || right.identifyCount() < 1)
    {
        std::fprintf (stderr, "idle_cpu_benchmark: the speakers were not both connected\n");
        return 1;
    }

    // Let the reads that follow a connection settle, then measure.
    Pause (std::chrono::seconds (3));
    const auto process = std::to_string (app.Id());
    const auto threadsBefore = calyra::benchmarks::ThreadTimes (process);
    const auto before = calyra::benchmarks::ProcessSeconds (process);
    const auto start = std::chrono::steady_clock::now();
    Pause (std::chrono::seconds (seconds));
    const auto after = calyra::benchmarks::ProcessSeconds (process);
    const auto threadsAfter = calyra::benchmarks::ThreadTimes (process);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;

    app.Stop();

    if (interrupted != 0)
        return stopped();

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
