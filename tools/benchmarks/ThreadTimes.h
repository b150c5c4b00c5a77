#pragma once

// CPU time of each thread of a process, read from /proc/<pid>/task, so the idle benchmarks show
// which thread the time goes to. Thread figures are in clock ticks (10 ms apiece): short runs are
// coarse.

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace calyra::benchmarks
{
/** A thread's name and its user plus system seconds so far. */
struct ThreadTime
{
    std::string name;
    double seconds = 0.0;
};

/** User plus system seconds from a /proc stat line (fields 14 and 15), or -1 when unreadable. */
inline double StatSeconds (const std::string& stat)
{
    // The command name may hold spaces and parentheses: the fields are counted from the last ')'.
    const auto close = stat.rfind (')');

    if (close == std::string::npos || close + 2 > stat.size())
        return -1.0;

    std::istringstream fields (stat.substr (close + 2));
    std::string field;
    double user = 0.0, system = 0.0;

    for (int number = 3; fields >> field && number <= 15; ++number)
    {
        if (number == 14)
            user = std::atof (field.c_str());
        else if (number == 15)
            system = std::atof (field.c_str());
    }

    return (user + system) / static_cast<double> (sysconf (_SC_CLK_TCK));
}

/** The process's own user plus system seconds ("self" or a process id), or -1 once it is gone. */
inline double ProcessSeconds (const std::string& process)
{
    std::ifstream statFile ("/proc/" + process + "/stat");
    std::string stat;
    std::getline (statFile, stat);
    return StatSeconds (stat);
}

/** Each live thread of the process ("self" or a process id), by thread id. */
inline std::map<int, ThreadTime> ThreadTimes (const std::string& process)
{
    std::map<int, ThreadTime> times;
    const std::string tasks = "/proc/" + process + "/task/";

    if (DIR* folder = opendir (tasks.c_str()))
    {
        while (const dirent* entry = readdir (folder))
        {
            const int id = std::atoi (entry->d_name);

            if (id <= 0)
                continue;

            std::ifstream statFile (tasks + entry->d_name + "/stat");
            std::string stat;
            std::getline (statFile, stat);
            std::ifstream commFile (tasks + entry->d_name + "/comm");
            std::string name;
            std::getline (commFile, name);

            const double seconds = StatSeconds (stat);

            if (seconds >= 0.0)
                times[id] = { name, seconds };
        }

        closedir (folder);
    }

    return times;
}

/** Each thread name's share of one core between two samples (threads of one name summed),
    largest first. A thread that ended between the samples is not counted. */
inline std::vector<std::pair<std::string, double>> SharesByName (const std::map<int, ThreadTime>& before,
                                                                 const std::map<int, ThreadTime>& after,
                                                                 double wallSeconds)
{
    std::map<std::string, double> byName;

    for (const auto& [id, time] : after)
    {
        const auto earlier = before.find (id);
        byName[time.name] += time.seconds - (earlier != before.end() ? earlier->second.seconds : 0.0);
    }

    std::vector<std::pair<std::string, double>> shares;

    for (const auto& [name, seconds] : byName)
        shares.emplace_back (name, seconds / wallSeconds);

    std::sort (shares.begin(), shares.end(), [] (const auto& a, const auto& b) { return a.second > b.second; });
    return shares;
}
} // namespace calyra::benchmarks
