#pragma once

// Changes of the database that idle middleware threads wait for, so that a thread with nothing
// to do sleeps until there is something rather than querying its tables every tick.
//
// Every row written, changed or deleted on the shared connection counts as a change of the
// table's kind (SQLite's update hook reports it), so a row that arrives any way at all wakes its
// reader; stopping the middleware wakes every waiter as well.

#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <utility>

/** The kinds of change a thread can wait for. */
enum class mw_change : int
{
    callbacks,       ///< the log rows
    notifications,   ///< the notification rows
    requests,        ///< any command queue table (requests, replies, completions)
    devices,         ///< the registered devices (added, marked failed, removed)
    count
};

/** How many changes of the kind happened so far; read it before looking at the tables. */
std::uint64_t change_count (mw_change kind);

/** Counts a change of the kind and wakes the threads that wait for it. */
void signal_change (mw_change kind);

/** Wakes every waiter, so that each looks at the running flag again. */
void wake_all_waiters();

/** Waits until one of the kinds has changed since the count given beside it, the middleware stops
    or the bound passes. True when a watched count changed.
*/
bool wait_for_change (std::initializer_list<std::pair<mw_change, std::uint64_t>> seen, std::chrono::milliseconds bound);

/** Reports every change on the connection as a change of its table's kind. */
void watch_database_changes (sqlite3* connection);

/** The longest an idle thread waits before it looks at its tables anyway: a safety net only. */
constexpr std::chrono::milliseconds idle_look_bound { 1000 };
