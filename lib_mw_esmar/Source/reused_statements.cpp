// The pool of prepared statements that the per-frame and per-row paths borrow.

#include "common.h"

#include <map>
#include <mutex>
#include <utility>

namespace
{
// Keyed by connection and text, a statement per borrower that was ever out at once: a handful
// of threads over a few dozen texts.
using pool_key = std::pair<sqlite3*, std::string>;

std::mutex poolMutex;
std::map<pool_key, std::vector<sqlite3_stmt*>> pool;

sqlite3_stmt* take_pooled (sqlite3* connection, const std::string& sql)
{
    const std::lock_guard<std::mutex> lock (poolMutex);
    const auto found = pool.find ({ connection, sql });

    if (found == pool.end() || found->second.empty())
        return nullptr;

    auto* statement = found->second.back();
    found->second.pop_back();
    return statement;
}
} // namespace

reused_statement::reused_statement (sqlite3* database, const std::string& sql) : connection (database), text (sql)
{
    statement = take_pooled (connection, text);

    if (statement == nullptr && prepare_statement (connection, text, &statement) != SQLITE_OK)
    {
        sqlite3_finalize (statement);
        statement = nullptr;
    }
}

reused_statement::reused_statement (reused_statement&& other) noexcept
    : connection (other.connection), text (std::move (other.text)), statement (std::exchange (other.statement, nullptr))
{
}

reused_statement::~reused_statement()
{
    if (statement == nullptr)
        return;

    // Reset ends any read it left open, so a pooled statement holds no lock on the tables.
    sqlite3_reset (statement);
    sqlite3_clear_bindings (statement);

    {
        // Checked under the pool's lock, which release_reused_statements takes after the
        // connection stopped being current: a statement of a closing connection is never kept.
        const std::lock_guard<std::mutex> lock (poolMutex);

        if (connection == get_database())
        {
            pool[{ connection, std::move (text) }].push_back (statement);
            return;
        }
    }

    sqlite3_finalize (statement);
}

void release_reused_statements (sqlite3* database)
{
    std::vector<sqlite3_stmt*> released;

    {
        const std::lock_guard<std::mutex> lock (poolMutex);

        for (auto entry = pool.begin(); entry != pool.end();)
        {
            if (entry->first.first == database)
            {
                released.insert (released.end(), entry->second.begin(), entry->second.end());
                entry = pool.erase (entry);
            }
            else
            {
                ++entry;
            }
        }
    }

    for (auto* statement : released)
        sqlite3_finalize (statement);
}
