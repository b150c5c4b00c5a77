#pragma once

// How middleware functions queue their log records. Each record carries the processor clock,
// the source line, the source file, the function's name, the text and a progress value; the
// middleware points the sink at its log queue when it starts. Without a sink records are dropped.

#include <string>

using log_record_sink = void (*) (std::string clock, std::string line, std::string file,
                                  std::string function, std::string info, int progress);

/** Installs the sink (nullptr removes it). Safe from any thread. */
void set_log_record_sink (log_record_sink sink);

/** Builds one record (clock and line as decimal text) and hands it to the sink. */
void queue_log_record (int line, const char* file, const char* function, std::string info, int progress = 0);

#define MW_LOG_RECORD(file, function, info, progress) queue_log_record (__LINE__, file, function, info, progress)
