#pragma once

// Names the calling thread, so that top -H and a profiler show which middleware thread spends
// the time. Linux keeps at most 15 characters; a longer name is cut.

/** Names the calling thread; failures are ignored (a name is a diagnostic only). */
void set_current_thread_name (const char* name);
