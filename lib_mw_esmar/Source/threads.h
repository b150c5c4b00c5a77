#pragma once

// The middleware's threads and how their lifetimes are kept.
//
// Every middleware thread is started through start_middleware_thread: it runs detached but is
// counted from before it starts until its body has returned, and every entry point that works on
// the database holds a database_user while it does. exit_mw waits (bounded) for both counts to
// reach zero before it closes anything.

#include <chrono>
#include <functional>

/** Starts body on a detached, counted thread. False (and nothing started) when the system
    refuses a new thread.
*/
bool start_middleware_thread (std::function<void()> body, const char* name = "mw_thread");

/** The middleware threads that have not finished yet. */
int middleware_thread_count();

/** Waits until no middleware thread runs and no entry point uses the database, at most bound.
    True when both counts reached zero.
*/
bool wait_for_middleware_idle (std::chrono::milliseconds bound);

/** Sets the running flag; setting it begins a new run. Entry points that are inside the database
    keep their count; new ones see the change at once. A middleware thread of an earlier run sees
    the flag clear from then on.
*/
void set_running (bool shouldRun);

/** Sleeps for duration, or less when the running flag is cleared meanwhile: the long waits of the
    global threads end at once when the middleware stops. False when the flag is clear.
*/
bool sleep_while_running (std::chrono::milliseconds duration);

/** Held by an entry point while it uses the database: acquired only while the middleware runs,
    so exit_mw never closes the connection under it.
*/
class database_user
{
public:
    database_user();
    ~database_user();

    database_user (const database_user&) = delete;
    database_user& operator= (const database_user&) = delete;

    /** False when the middleware was not running. */
    bool acquired() const { return isActive; }

private:
    bool isActive = false;
};

/** Drains the log rows to the log callback, one per tick, until the running flag is cleared;
    sleeps while there is none.
*/
void callback_thread();



//==============================================================================
// Device threads. Each registered device has a send thread and a receive thread; the receive
// thread hands its frames, in arrival order, to the device's parser worker.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

/** Decodes one received frame of a device and stores its reply row and/or queues its
    notification, by the device model's routing table. Synchronous; keeps no state between frames.
*/
void parse_frame (int device, const std::string& serial_number, const std::vector<std::uint8_t>& frame);

/** One device's parser: a worker that parses the device's frames one at a time in the order they
    arrived. The queue is bounded: when it is full the oldest frame is dropped, with a log row.
    If no worker can be started the frames are parsed on the pushing thread.
*/
class frame_parser_queue
{
public:
    static constexpr std::size_t defaultCapacity = 256;

    frame_parser_queue (int device, std::string serial_number, std::size_t capacity = defaultCapacity);

    /** Stops the worker after the frame in hand and waits for it; queued frames are dropped. */
    ~frame_parser_queue();

    frame_parser_queue (const frame_parser_queue&) = delete;
    frame_parser_queue& operator= (const frame_parser_queue&) = delete;

    void push (std::vector<std::uint8_t> frame);

    /** Frames dropped because the queue was full. */
    std::size_t dropped() const;

private:
    void run();

    const int device;
    const std::string serialNumber;
    const std::size_t capacity;

    mutable std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::vector<std::uint8_t>> frames;
    std::size_t droppedFrames = 0;
    bool stopping = false;
    std::thread worker;
};

/** The send thread of a registered device: serves its GET and SET queue tables every tick while
    it has something to send, sleeps until a queue table or the registry changes otherwise, and
    ends once the device's row is gone or marked failed.
*/
void send_thread (int device, std::string serial_number, std::string port_name);

/** The receive thread of a registered device: sleeps in its port until bytes arrive, reads them
    and splits frames; ends once the device's row is gone or the port fails.
*/
void recv_thread (int device, std::string serial_number, std::string port_name);

/** Held while the scan removes a device and queues the connected list without it, and while a
    receive thread reports its port's failure: a failure is reported before the list that removes
    its device, or not at all.
*/
std::unique_lock<std::mutex> lock_device_removals();

/** Device send and receive threads that have not ended yet. */
int device_thread_count();

/** Starts a device thread through start_middleware_thread and counts it until its body returned. */
bool start_device_thread (std::function<void()> body, const char* name = "mw_device");

/** The scan thread: finds, registers and removes devices once a scan period while the middleware
    runs, then takes every device down.
*/
void scan_thread();

/** The scans the scan thread has finished since the process started (a diagnostic). */
int completed_scans();

/** The notification thread: delivers the queued notifications, one per tick, oldest first;
    sleeps while there is none.
*/
void notification_thread();
