/*
 * Names the calling thread through pthread_setname_np, which refuses names over 15 characters, so
 * a longer name is cut first.
 */
#include "thread_name.h"

#include <pthread.h>

#include <algorithm>
#include <cstring>
#include <string>

void set_current_thread_name (const char* name)
{
    if (name == nullptr)
        return;

    static constexpr std::size_t longestName = 15;
    const std::string cut (name, std::min (std::strlen (name), longestName));
    (void) pthread_setname_np (pthread_self(), cut.c_str());
}
