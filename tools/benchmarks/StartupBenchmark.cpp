// Start-up and shut-down of the real application, as a user meets them: from spawning the binary
// to its main window's first frame on screen, and from the close request to the process's exit.
// Each run has a fresh HOME and no developer folder. Needs a display (xvfb-run -a).
//
//   startup_benchmark [--runs N]        (default 10)

#include "TemporaryHome.h"
#include "X11Windows.h"

#include <X11/Xlib.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <csignal>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace
{
using Clock = std::chrono::steady_clock;

double Milliseconds (Clock::duration duration)
{
    return std::chrono::duration<double, std::milli> (duration).count();
}

double Percentile (std::vector<double> values, double fraction)
{
    std::sort (values.begin(), values.end());
    const auto index = static_cast<size_t> (fraction * static_cast<double> (values.size() - 1) + 0.5);
    return values[std::min (index, values.size() - 1)];
}

/** The environment of one run: everything inherited, with the run's own HOME and configuration. */
std::vector<std::string> RunEnvironment (const std::string& home)
{
    std::vector<std::string> variables;

    for (auto** entry = environ; *entry != nullptr; ++entry)
    {
        const std::string text (*entry);
        const auto name = text.substr (0, text.find ('='));

        if (name != "HOME" && name != "XDG_CONFIG_HOME" && name != "CALYRA_DEVELOPER_RES" && name != "CALYRA_REGISTRY_FILE")
            variables.push_back (text);
    }

    variables.push_back ("HOME=" + home);
    variables.push_back ("XDG_CONFIG_HOME=" + home + "/.config");
    variables.push_back ("CALYRA_DEVELOPER_RES=");
    variables.push_back (std::string ("CALYRA_REGISTRY_FILE=") + CALYRA_REGISTRY_CONF);
    return variables;
}

bool WaitFor (const std::function<bool()>& condition, int timeoutMs)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds (timeoutMs);

    while (! condition())
    {
        if (Clock::now() > deadline)
            return false;

        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    return true;
}

} // namespace

int main (int argc, char** argv)
{
    int runs = 10;

    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp (argv[i], "--runs") == 0)
            runs = std::max (1, std::atoi (argv[i + 1]));

    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
    {
        std::fprintf (stderr, "startup_benchmark: no display (run it under xvfb-run -a)\n");
        return 1;
    }

    calyra::x11::IgnoreErrors();

    // Kept open for the whole benchmark: the server keeps the atoms while a client is connected.
    calyra::x11::CreateWindowManagerAtoms (display);

    std::vector<double> firstFrame, shutdown;
    int runsRepeated = 0, repeats = 0;

    for (int run = 0; run < runs; ++run)
    {
        const calyra::benchmarks::TemporaryHome home ("calyra-startup-");

        if (! home.isValid())
        {
            std::fprintf (stderr, "startup_benchmark: cannot make a temporary home\n");
            return 1;
        }

        auto variables = RunEnvironment (home.path());
        std::vector<char*> envp;

        for (auto& variable : variables)
            envp.push_back (variable.data());

        envp.push_back (nullptr);
        char* arguments[] = { const_cast<char*> (CALYRA_APP_BINARY), nullptr };

        const auto spawned = Clock::now();
        pid_t pid = 0;

        if (posix_spawn (&pid, CALYRA_APP_BINARY, nullptr, nullptr, arguments, envp.data()) != 0)
        {
            std::fprintf (stderr, "startup_benchmark: cannot start %s\n", CALYRA_APP_BINARY);
            return 1;
        }

        // The first frame: the window is mapped and its centre shows the window's dark background.
        Window window = 0;
        const auto shown = WaitFor ([&]
        {
            const auto found = calyra::x11::FindWindows (display, "Calyra");

            if (found.empty())
                return false;

            window = found.front();
            return calyra::x11::PixelAt (display, window, 570, 350) == 0x1b1b1b;
        }, 20000);

        const auto framed = Clock::now();
        int status = 0;

        if (! shown)
        {
            std::fprintf (stderr, "startup_benchmark: run %d: no main window frame\n", run + 1);
            kill (pid, SIGKILL);
            waitpid (pid, &status, 0);
            return 1;
        }

        // A close request sent in the moment the first frame shows is now and then not acted on
        // (seen on a loaded machine): it is repeated, as a user clicks again, and a program that
        // never ends fails the run instead of holding the benchmark. The time counts from the
        // first request, as the user waits from the first click: timed from a repeat, a slow
        // exit would look fast. The summary says how often a request was repeated.
        const auto closed = Clock::now();
        bool exited = false;
        int request = 0;

        for (; request < 10 && ! exited; ++request)
        {
            if (request > 0)
                std::fprintf (stderr, "startup_benchmark: run %d: close request %d\n", run + 1, request + 1);

            calyra::x11::RequestClose (display, window);
            exited = WaitFor ([&] { return waitpid (pid, &status, WNOHANG) == pid; }, 2000);
        }

        if (request > 1)
        {
            ++runsRepeated;
            repeats += request - 1;
        }

        if (! exited)
        {
            std::fprintf (stderr, "startup_benchmark: run %d: close requests did not end the program\n", run + 1);
            kill (pid, SIGKILL);
            waitpid (pid, &status, 0);
            return 1;
        }

        const auto ended = Clock::now();

        if (! WIFEXITED (status) || WEXITSTATUS (status) != 0)
        {
            std::fprintf (stderr, "startup_benchmark: run %d: exit status %d\n", run + 1, status);
            return 1;
        }

        firstFrame.push_back (Milliseconds (framed - spawned));
        shutdown.push_back (Milliseconds (ended - closed));
        std::printf ("run %2d: first frame %7.1f ms, close to exit %7.1f ms\n", run + 1, firstFrame.back(), shutdown.back());
    }

    std::printf ("spawn to first frame: median %.1f ms, 95th percentile %.1f ms (goal: under 1000 ms)\n",
                 Percentile (firstFrame, 0.5), Percentile (firstFrame, 0.95));
    std::printf ("close to exit:        median %.1f ms, 95th percentile %.1f ms, from the first close request\n",
                 Percentile (shutdown, 0.5), Percentile (shutdown, 0.95));
    std::printf ("close requests repeated: in %d of %d runs, %d repeats in all\n", runsRepeated, runs, repeats);

    XCloseDisplay (display);
    return Percentile (firstFrame, 0.5) < 1000.0 ? 0 : 2;
}
