/*
 * Keeps one process-wide sink in an atomic pointer; each log call stamps the processor clock and
 * source line as decimal text and forwards the record, or drops it without a sink.
 */
#include "log_record.h"

#include <atomic>
#include <ctime>

namespace
{
std::atomic<log_record_sink> currentSink { nullptr };
}

void set_log_record_sink (log_record_sink sink)
{
    currentSink.store (sink);
}

void queue_log_record (int line, const char* file, const char* function, std::string info, int progress)
{
    if (auto sink = currentSink.load())
        sink (std::to_string (static_cast<long long> (std::clock())), std::to_string (line), file, function,
              std::move (info), progress);
}
