#pragma once

// One speaker's USB virtual serial port (cdc_acm or usb-serial tty), opened exclusively and set to
// 115200 8N1 raw without flow control. Reads never block; writes give up after one second. Every
// failure leaves its text for the caller to log.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

class SerialPort
{
public:
    /** Opens and configures the port named as discovery reports it (for example "ttyACM0", found
        under the device root; an absolute path is used as it is). Never throws for port errors:
        check isOpen() and, when it is false, lastError().
    */
    explicit SerialPort (const std::string& portName);

    /** The same with an explicit device root instead of the process's (tests, demonstrations). */
    SerialPort (const std::string& portName, const std::string& deviceRoot);

    /** Restores the settings found at open and closes the port. */
    ~SerialPort();

    SerialPort (const SerialPort&) = delete;
    SerialPort& operator= (const SerialPort&) = delete;

    /** Takes what the driver holds, up to size bytes, without waiting: the count, 0 when nothing
        is waiting (and when size is 0), or -1 on failure (a hang-up or an unplugged device).
    */
    int read (std::uint8_t* buffer, int size);

    /** Waits at most timeoutMs for bytes to read, a hang-up or interruptWait, so a reader can
        sleep in the port instead of polling it. False when the time passed or the port is not open.
    */
    bool waitReadable (int timeoutMs);

    /** Ends a waitReadable under way (or the next one) at once; any thread. */
    void interruptWait();

    /** Writes up to maxWriteChunk bytes within the write time-out: the count written, 0 when size
        is 0 or the time-out ran out ("Write timed out"), or -1 on failure.
    */
    int write (const std::uint8_t* buffer, std::uint32_t size);

    /** Discards what is queued in both directions; false when the port is not open or that fails. */
    bool flush();

    bool isOpen() const noexcept { return opened; }

    /** The system's text for why the port did not open (as strerror gives it); empty when the
        open itself succeeded.
    */
    std::string openErrorText() const;

    /** The text of the latest failure; a copy, so the receive thread may read it while the send
        path records a new one.
    */
    std::string lastError() const;

    /** The time one write may take, 1000 ms; tests shorten it. */
    static constexpr int defaultWriteTimeoutMs = 1000;
    void setWriteTimeoutMs (int milliseconds) noexcept { writeTimeoutMs.store (milliseconds); }

    /** The largest number of bytes one write call hands on. */
    static constexpr std::uint32_t maxWriteChunk = 0x1FF9000;

private:
    void open (const std::string& path);
    void configure();
    void setLastError (std::string text);

    /** The checks every read and write makes first: true, with the call's result, when the
        transfer must not run (port closed, nothing to move, no buffer).
    */
    bool refusesTransfer (const void* buffer, long long size, int& result);

    struct SavedSettings;

    mutable std::mutex lastErrorLock;
    std::string lastErrorText;
    int handle = -1;
    int wakeHandle = -1;
    int openErrno = 0;
    bool opened = false;
    std::unique_ptr<SavedSettings> savedSettings;
    std::atomic<int> writeTimeoutMs { defaultWriteTimeoutMs };
};
