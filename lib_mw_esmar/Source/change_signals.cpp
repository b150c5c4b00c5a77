/*
 * Keeps one change counter per kind in a single function-local state that every thread shares,
 * guarded for waiting by one mutex and one condition variable. A reader first takes change_count
 * for the kinds it cares about, then looks at its tables, then calls wait_for_change with those
 * counts. signal_change raises a counter under the mutex and wakes every waiter, so a change made
 * between the look and the wait still ends the wait. watch_database_changes installs an SQLite
 * update hook that turns each row change into a signal of its table's kind.
 */
#include "change_signals.h"

#include "common.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>

namespace
{
// The counters are atomics so change_count can read them without the mutex; they are still raised
// under it so the condition's predicate cannot miss a change.
struct change_state
{
    std::mutex mutex;
    std::condition_variable changed;
    std::array<std::atomic<std::uint64_t>, static_cast<std::size_t> (mw_change::count)> counts {};
};

// A function-local static is built on first use, and C++ makes that construction happen once even
// when threads race to it.
change_state& state()
{
    static change_state instance;
    return instance;
}

std::atomic<std::uint64_t>& count_of (mw_change kind)
{
    return state().counts[static_cast<std::size_t> (kind)];
}

// For seen { { requests, 5 } } and a requests count now at 6 this is true. Inside the wait it runs
// with the mutex held.
bool any_changed (std::initializer_list<std::pair<mw_change, std::uint64_t>> seen)
{
    for (const auto& [kind, count] : seen)
        if (count_of (kind).load() != count)
            return true;

    return false;
}

// Compares only as many bytes as the prefix has, so "GET_ACK" starts with "GET_"; a shorter text
// stops at its terminator and does not match.
bool starts_with (const char* text, const char* prefix)
{
    return std::strncmp (text, prefix, std::strlen (prefix)) == 0;
}

// The signature of an SQLite update hook: user data, operation, database name, table name, rowid.
// Tables that are neither named here nor start with GET_ or SET_ signal nothing.
void on_database_change (void*, int, const char*, const char* table, sqlite3_int64)
{
    if (table == nullptr)
        return;

    if (std::strcmp (table, "callbacks") == 0)
        signal_change (mw_change::callbacks);
    else if (std::strcmp (table, "notifications") == 0)
        signal_change (mw_change::notifications);
    else if (std::strcmp (table, "devices") == 0)
        signal_change (mw_change::devices);
    else if (starts_with (table, "GET_") || starts_with (table, "SET_"))
        signal_change (mw_change::requests);
}
} // namespace

std::uint64_t change_count (mw_change kind)
{
    return count_of (kind).load();
}

void signal_change (mw_change kind)
{
    auto& s = state();

    {
        // The count changes under the mutex, so a waiter between its test and its wait cannot miss it.
        std::lock_guard<std::mutex> lock (s.mutex);
        ++count_of (kind);
    }

    // Notified after the lock is released, so woken threads do not block again on a mutex still
    // held.
    s.changed.notify_all();

    // Receive threads sleep in their ports, not on the condition.
    if (kind == mw_change::devices)
        interrupt_port_waits();
}

// Raises no count; it only makes every waiter evaluate its predicate again, which includes
// is_running.
void wake_all_waiters()
{
    auto& s = state();

    {
        // The empty locked section orders this wake after any waiter that is between its test and
        // its wait, so a running flag cleared just before it is seen.
        std::lock_guard<std::mutex> lock (s.mutex);
    }

    s.changed.notify_all();
}

bool wait_for_change (std::initializer_list<std::pair<mw_change, std::uint64_t>> seen, std::chrono::milliseconds bound)
{
    auto& s = state();
    std::unique_lock<std::mutex> lock (s.mutex);
    // Wakes early on a watched change or when the middleware stops; spurious wakeups test the
    // predicate again.
    s.changed.wait_for (lock, bound, [&seen] { return any_changed (seen) || ! is_running(); });
    // Reports only a changed count, so a stop or an elapsed bound gives false.
    return any_changed (seen);
}

void watch_database_changes (sqlite3* connection)
{
    // A null connection installs nothing. SQLite keeps one update hook per connection, so this
    // replaces any hook set before.
    if (connection != nullptr)
        sqlite3_update_hook (connection, &on_database_change, nullptr);
}
