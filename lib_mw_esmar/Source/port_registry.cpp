/*
 * Keeps one process-wide table that maps a USB serial number to its open port entry and to the
 * mutex that serialises writes on that port. One registry mutex guards both maps. Lookups hand out
 * shared_ptr copies, so a caller keeps a port or mutex alive even after it is erased or replaced.
 * Removals move the outgoing port into a local declared before the lock guard, so its last
 * reference drops only after the registry mutex is released.
 */
#include "common.h"

namespace
{
struct port_registry
{
    std::mutex mutex;
    std::unordered_map<std::string, serial_port_entry> serial_ports;
    std::unordered_map<std::string, std::shared_ptr<std::mutex>> port_mutexes;
};

// Function-local static, so it is built on first use and its construction is thread-safe under
// C++11 and later.
port_registry& registry()
{
    static port_registry instance;
    return instance;
}
} // namespace

void insert_serial_port (const std::string& serial_number, serial_port_entry entry, std::shared_ptr<std::mutex> lock)
{
    auto& r = registry();
    std::shared_ptr<SerialPort> replaced;   // let go of a replaced port outside the registry's lock

    {
        std::lock_guard<std::mutex> guard (r.mutex);

        // A second insert for the same serial number replaces both the entry and the mutex; the
        // old port is dropped when replaced goes out of scope, after the guard has ended.
        if (auto found = r.serial_ports.find (serial_number); found != r.serial_ports.end())
            replaced = std::move (found->second.port);

        r.serial_ports.insert_or_assign (serial_number, std::move (entry));
        r.port_mutexes.insert_or_assign (serial_number, std::move (lock));
    }
}

std::shared_ptr<SerialPort> find_serial_port (const std::string& serial_number)
{
    auto& r = registry();
    std::lock_guard<std::mutex> guard (r.mutex);
    const auto found = r.serial_ports.find (serial_number);
    return found != r.serial_ports.end() ? found->second.port : nullptr;
}

std::shared_ptr<std::mutex> find_port_mutex (const std::string& serial_number)
{
    auto& r = registry();
    std::lock_guard<std::mutex> guard (r.mutex);
    const auto found = r.port_mutexes.find (serial_number);
    return found != r.port_mutexes.end() ? found->second : nullptr;
}

void erase_serial_port (const std::string& serial_number)
{
    auto& r = registry();
    std::shared_ptr<SerialPort> released;

    {
        std::lock_guard<std::mutex> guard (r.mutex);

        if (auto found = r.serial_ports.find (serial_number); found != r.serial_ports.end())
        {
            released = std::move (found->second.port);
            r.serial_ports.erase (found);
        }

        // This erase is by key, so the mutex is dropped even when there was no port entry for the
        // serial number.
        r.port_mutexes.erase (serial_number);
    }
}

void clear_serial_ports()
{
    auto& r = registry();
    std::unordered_map<std::string, serial_port_entry> released;

    {
        std::lock_guard<std::mutex> guard (r.mutex);
        // The swap empties the registry in constant time under the lock; the old entries die with
        // released after the guard.
        released.swap (r.serial_ports);
        r.port_mutexes.clear();
    }
}

std::size_t serial_port_count()
{
    auto& r = registry();
    std::lock_guard<std::mutex> guard (r.mutex);
    return r.serial_ports.size();
}
