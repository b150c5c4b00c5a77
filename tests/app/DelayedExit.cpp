// Preloaded into the application by app.startup_benchmark_times_a_slow_exit: the process named
// Calyra takes 2.5 s longer to end, after its main has returned. Other processes that inherit the
// preload (the benchmark itself, the X server's helpers) are left alone.

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

namespace
{
struct DelayedExit
{
    ~DelayedExit()
    {
        if (std::strcmp (program_invocation_short_name, "Calyra") == 0)
            std::this_thread::sleep_for (std::chrono::milliseconds (2500));
    }
};

const DelayedExit delayedExit;
} // namespace
