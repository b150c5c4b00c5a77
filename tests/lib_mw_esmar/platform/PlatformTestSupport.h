#pragma once

// Waiting helpers for the transport tests: poll a condition with a generous deadline.

#include <chrono>
#include <thread>

namespace calyra::testing
{

/** Polls the condition every millisecond until it holds or the deadline passes. */
template <typename Condition>
bool WaitUntil (Condition&& condition, std::chrono::milliseconds deadline = std::chrono::seconds (10))
{
    const auto end = std::chrono::steady_clock::now() + deadline;

    while (! condition())
    {
        if (std::chrono::steady_clock::now() > end)
            return condition();

        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    return true;
}

inline long long MillisecondsSince (std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::steady_clock::now() - start).count();
}

} // namespace calyra::testing
