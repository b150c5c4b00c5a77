/*
 * Collects log records passed to the sink installed by set_log_record_sink into one process-wide
 * vector behind one mutex. Both are function-local statics so that the plain function Record can
 * reach them. Constructing a recorder installs Record as the sink, destruction passes nullptr
 * instead, and Records returns a copy taken under the lock.
 */
#pragma once

// Captures the middleware's log records for a test's lifetime.

#include "log_record.h"

#include <mutex>
#include <string>
#include <vector>

namespace calyra::testing
{

struct LogRecord
{
    std::string clock, line, file, function, info;
    int progress = 0;
};

class LogRecorder
{
public:
    LogRecorder()
    {
        // Clearing before installing drops records left from an earlier recorder, because the
        // store outlives every instance.
        Clear();
        set_log_record_sink (&Record);
    }

    ~LogRecorder() { set_log_record_sink (nullptr); }

    std::vector<LogRecord> Records() const
    {
        std::lock_guard<std::mutex> lock (mutex());
        return records();
    }

    static void Clear()
    {
        std::lock_guard<std::mutex> lock (mutex());
        records().clear();
    }

private:
    static void Record (std::string clock, std::string line, std::string file, std::string function, std::string info, int progress)
    {
        std::lock_guard<std::mutex> lock (mutex());
        records().push_back ({ std::move (clock), std::move (line), std::move (file), std::move (function), std::move (info), progress });
    }

    static std::mutex& mutex()
    {
        static std::mutex m;
        return m;
    }

    static std::vector<LogRecord>& records()
    {
        static std::vector<LogRecord> r;
        return r;
    }
};

} // namespace calyra::testing
