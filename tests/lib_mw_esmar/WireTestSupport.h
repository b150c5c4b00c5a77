#pragma once

// Helpers for the tests of the device link: a registered device whose serial port is the slave of
// a pseudo-terminal (the test holds the master), expected messages built with the codec, and
// frames read back from the master.

#include "MiddlewareTestSupport.h"

#include "DeviceMessages.h"
#include "FrameStream.h"
#include "PseudoTerminal.h"
#include "platform/SerialPort.h"
#include "threads.h"

#include <memory>
#include <string>
#include <vector>

namespace calyra::testing
{

namespace sim = ::calyra::sim;

/** The encoded message of a header and a body, as the host writes it before framing. */
template <typename Body>
Bytes EncodedMessage (std::uint16_t messageId, std::uint8_t channel, std::uint8_t host, const Body& body)
{
    namespace cs = corvane::shared;
    Bytes bodyBytes (cs::Encoding<Body>::Size (body));
    cs::Serializer bodyWriter { bodyBytes.data(), bodyBytes.size(), 0 };
    EXPECT_TRUE (bodyWriter.Write (body).ok());

    const cs::MessageHeader header (messageId, static_cast<std::uint32_t> (bodyBytes.size()), channel, host);
    Bytes message (cs::Encoding<cs::MessageHeader>::Size (header));
    cs::Serializer writer { message.data(), message.size(), 0 };
    EXPECT_TRUE (writer.Write (header).ok());
    message.insert (message.end(), bodyBytes.begin(), bodyBytes.end());
    return message;
}

/** The frame a speaker sends for a message of its own id. */
template <typename Body>
Bytes DeviceFrame (const Body& body, std::uint8_t channel, std::uint8_t host = 0x0B)
{
    return sim::frame_message (EncodedMessage (Body::id, channel, host, body));
}

/** The encoded value of one structure or scalar (a request row's or a SET row's value). */
template <typename T>
Bytes Encoded (const T& value)
{
    Bytes bytes (corvane::shared::Encoding<T>::Size (value));
    corvane::shared::Serializer writer { bytes.data(), bytes.size(), 0 };
    EXPECT_TRUE (writer.Write (value).ok());
    return bytes;
}

/** The payload (message without flags and check sequence) of a frame. */
inline Bytes FramePayload (const Bytes& frame)
{
    sim::FrameSplitter splitter;
    std::vector<sim::ReceivedFrame> frames;
    splitter.feed (frame.data(), frame.size(), frames);
    return frames.size() == 1 ? frames[0].payload : Bytes {};
}

//==============================================================================
/** A device registered in the running middleware's database, its port on a pseudo-terminal. */
class PtyDevice
{
public:
    PtyDevice (int deviceCode, std::string serialNumber, bool withThreadRow = true)
        : device (deviceCode), serial (std::move (serialNumber))
    {
        EXPECT_TRUE (pty.isOpen());
        EXPECT_TRUE (RegisterDevice (device, serial));

        if (withThreadRow)
        {
            EXPECT_TRUE (Exec ("INSERT INTO device_threads_terminated (device,serial_number,recv_thread,send_thread,parser_thread) VALUES ("
                               + std::to_string (device) + ",'" + serial + "',0,0,0);"));
        }

        port = std::make_shared<SerialPort> (pty.slavePath());
        EXPECT_TRUE (port->isOpen()) << port->lastError();
        insert_serial_port (serial, serial_port_entry { serial, pty.slavePath(), port, 0, 0 }, std::make_shared<std::mutex>());
    }

    ~PtyDevice() { erase_serial_port (serial); }

    /** Waits for count frames from the host; fewer when the deadline passes. */
    std::vector<sim::ReceivedFrame> ReadFrames (std::size_t count, std::chrono::milliseconds deadline = std::chrono::seconds (10))
    {
        WaitUntil (
            [&] {
                Bytes bytes;
                pty.readAvailable (bytes);

                if (! bytes.empty())
                    splitter.feed (bytes.data(), bytes.size(), pending);

                return pending.size() >= count;
            },
            deadline);

        const auto taken = std::min (count, pending.size());
        std::vector<sim::ReceivedFrame> frames (pending.begin(), pending.begin() + static_cast<long> (taken));
        pending.erase (pending.begin(), pending.begin() + static_cast<long> (taken));
        return frames;
    }

    /** True when nothing more than what was read arrives within the time. */
    bool NothingMoreWithin (std::chrono::milliseconds time) { return ReadFrames (1, time).empty(); }

    bool Send (const Bytes& bytes) { return pty.writeAll (bytes, 5000); }

    const int device;
    const std::string serial;
    sim::PseudoTerminal pty;
    std::shared_ptr<SerialPort> port;

private:
    sim::FrameSplitter splitter;
    std::vector<sim::ReceivedFrame> pending;
};

/** The running middleware with the devices played by the test (no scan, no notification delivery). */
class WireTest : public RunningMiddleware
{
protected:
    /** Starts a device thread and waits, at the end of the test, for it to end with its device. */
    void StartDeviceThread (void (*body) (int, std::string, std::string), int device, const std::string& serial)
    {
        ASSERT_TRUE (start_device_thread ([body, device, serial] { body (device, serial, "pty"); }));
    }

    void TearDown() override
    {
        Exec ("DELETE FROM devices;");
        EXPECT_TRUE (WaitUntil ([] { return device_thread_count() == 0; }));
        RunningMiddleware::TearDown();
    }

    long long NotificationCount (int code, const std::string& serial)
    {
        return QueryInt ("SELECT COUNT(*) FROM notifications WHERE notification_message=" + std::to_string (code)
                         + " AND notification_serial_number='" + serial + "';");
    }
};

} // namespace calyra::testing
