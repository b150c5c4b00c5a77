/*
 * Drives a simulated speaker through the real discovery code and SerialPort, the same way the host
 * does. Host finds the speaker's port with list_serial_ports, frames outgoing payloads with
 * frame_message, and rebuilds incoming frames with FrameSplitter before the shared codec splits
 * each one into a header and a body. The tests cover GET answers for several model codes, SETs
 * that change the stored state, DSP asset reads, unsolicited messages, fault knobs, back-pressure,
 * unplugging and shared device trees. A second part steps the calibration procedure through its
 * points and states, and then finds the synthetic room in the assets.
 */
#include "PlatformTestSupport.h"
#include "SpeakerSim.h"
#include "SyntheticRoom.h"
#include "platform/SerialPort.h"
#include "platform/usb_discovery.h"

#include "DeviceMessages.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

using calyra::sim::Bytes;
using calyra::sim::FrameSplitter;
using calyra::sim::ReceivedFrame;
using calyra::sim::SpeakerFaults;
using calyra::sim::SpeakerSim;
using calyra::testing::MillisecondsSince;
using calyra::testing::WaitUntil;

namespace cs = corvane::shared;

namespace
{
/** One decoded message from the speaker. */
struct Reply
{
    cs::MessageHeader header;
    // The payload after the header. raw holds the whole frame as received, so it can be compared
    // with what the speaker recorded as sent.
    Bytes body;
    Bytes raw;
};

template <typename T>
Bytes Encode (const T& value)
{
    // The buffer is sized from Encoding<T>::Size, so the write fills it exactly. A failing write
    // is reported as a test failure, but the bytes are still returned.
    Bytes bytes (cs::Encoding<T>::Size (value));
    cs::Serializer writer { bytes.data(), bytes.size(), 0 };
    EXPECT_TRUE (writer.Write (value).ok());
    return bytes;
}

template <typename T>
std::unique_ptr<T> Decode (const Bytes& body)
{
    auto value = cs::MakeMessage<T>();
    cs::Deserializer reader { body.data(), body.size(), 0 };
    // Returns null unless the read succeeds and uses every byte. A body with extra bytes, or one
    // shaped for another structure, is therefore refused; the Dolvek check further down relies on
    // this.
    return reader.Read (*value).ok() && reader.index == body.size() ? std::move (value) : nullptr;
}

/** A message as the host's send path builds it: header (id, body size, channel, host) and body. */
Bytes Message (std::uint16_t id, std::uint8_t channel, std::uint8_t host, const Bytes& body)
{
    // The header holds the body's size, so the body must be complete before the header is encoded.
    auto bytes = Encode (cs::MessageHeader (id, static_cast<std::uint32_t> (body.size()), channel, host));
    bytes.insert (bytes.end(), body.begin(), body.end());
    return bytes;
}

Bytes PlainGet (std::uint16_t replyId, std::uint8_t channel, std::uint8_t host)
{
    // A GET is message id 0 whose body is a Request naming the wanted reply id and the host.
    return Message (0, channel, host, Encode (cs::msg::Request (replyId, host)));
}

/** The host's end: the real serial port found by discovery, and a frame splitter over it. */
class Host
{
public:
    // Discovery is limited to this speaker's device code, and the first port found is opened under
    // the tree's device root. If nothing is found, port stays null and isOpen is false. Send and
    // Next dereference port, so callers check isOpen first.
    explicit Host (const SpeakerSim& speaker)
    {
        std::vector<serial_port_info> found;
        EXPECT_TRUE (list_serial_ports (speaker.roots(), build_watch_list ({ speaker.deviceCode() }), &found, nullptr));

        if (! found.empty())
        {
            port = std::make_unique<SerialPort> (found[0].port_name, speaker.roots().dev_root);
            EXPECT_EQ (found[0].serial_number, speaker.serialNumber());
        }
    }

    bool isOpen() const { return port != nullptr && port->isOpen(); }
    SerialPort& serialPort() { return *port; }

    Bytes Send (const Bytes& payload)
    {
        // Returns the framed bytes, so tests can compare them with the frame the speaker recorded.
        const auto frame = calyra::sim::frame_message (payload);
        EXPECT_EQ (port->write (frame.data(), static_cast<std::uint32_t> (frame.size())), static_cast<int> (frame.size()));
        return frame;
    }

    /** Waits for the next message from the speaker (null after the deadline). */
    std::unique_ptr<Reply> Next (std::chrono::milliseconds deadline = std::chrono::seconds (10))
    {
        // Every byte read is kept in raw and fed to the splitter. One read can complete several
        // frames; the extras stay in frames for later calls, so replies come out in arrival order.
        // A read error also ends the wait.
        WaitUntil ([&] {
            std::uint8_t buffer[4096];
            const int count = port->read (buffer, sizeof (buffer));

            if (count > 0)
            {
                raw.insert (raw.end(), buffer, buffer + count);
                splitter.feed (buffer, static_cast<std::size_t> (count), frames);
            }

            return ! frames.empty() || count < 0;
        }, deadline);

        if (frames.empty())
            return nullptr;

        auto frame = std::move (frames.front());
        frames.erase (frames.begin());

        auto reply = std::make_unique<Reply>();
        cs::Deserializer reader { frame.payload.data(), frame.payload.size(), 0 };
        // The header is read from the start of the payload, and reader.index then marks where the
        // body begins.
        EXPECT_TRUE (reader.Read (reply->header).ok());
        reply->body.assign (frame.payload.begin() + static_cast<std::ptrdiff_t> (reader.index), frame.payload.end());
        reply->raw = std::move (frame.raw);
        return reply;
    }

    // Public, so tests can read rejectedCount and clear or inspect raw.
    FrameSplitter splitter;
    Bytes raw;

private:
    std::unique_ptr<SerialPort> port;
    std::vector<ReceivedFrame> frames;
};

// speaker is declared before host, so it is built first. Host's constructor needs a running
// speaker to discover.
class Cadrin : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (speaker.isRunning()) << speaker.error();
        ASSERT_TRUE (host.isOpen());
    }

    SpeakerSim speaker { 137, "SN-L" };
    Host host { speaker };
};
} // namespace

TEST_F (Cadrin, IsFoundByDiscoveryAndAnswersAGetThroughASerialPort)
{
    std::vector<serial_port_info> found;
    ASSERT_TRUE (list_serial_ports (speaker.roots(), build_watch_list ({ 137, 138, 139 }), &found, nullptr));
    ASSERT_EQ (found.size(), 3u);
    // Compares the first entry found with this speaker's serial number, its port name and the two
    // listed numbers.
    EXPECT_EQ (found[0], (serial_port_info { "SN-L", speaker.portName(), 0x2A7C, 0x70 }));

    // The plain GET of the system state, byte for byte as the host sends it.
    const Bytes request { 0xB9, 0x03, 0x00, 0x82, 0x06, 0x00, 0x80, 0x0B, 0x03, 0xB9, 0x02, 0x81, 0x00, 0x01, 0x0B };
    // Ties the hand-written bytes to the codec: PlainGet must encode exactly these bytes.
    EXPECT_EQ (PlainGet (0x0100, 3, 0x0B), request) << "the codec as the host uses it";
    const auto sentFrame = host.Send (request);

    const auto reply = host.Next();
    ASSERT_NE (reply, nullptr);

    // Reply id 0x0100, a body of 70 bytes, the host code in the word and as the channel: an answer.
    const Bytes expectedHeader { 0xB9, 0x03, 0x81, 0x00, 0x01, 0x82, 0x46, 0x00, 0x80, 0x0B, 0x0B };
    const auto headerBytes = Encode (reply->header);
    EXPECT_EQ (headerBytes, expectedHeader);

    // The body must decode as the Cadrin system state and match the speaker's own stored body for
    // that id.
    const auto state = Decode<cs::Cadrin::msg::device::SystemState> (reply->body);
    ASSERT_NE (state, nullptr);
    EXPECT_EQ (reply->body, speaker.stateBody (0x0100));
    EXPECT_EQ (reply->raw, speaker.sentFrames().at (0));

    // The speaker records each request it took: the frame byte for byte, the message id and the
    // channel.
    const auto received = speaker.received();
    ASSERT_EQ (received.size(), 1u);
    EXPECT_EQ (received[0].frame, sentFrame);
    EXPECT_EQ (received[0].messageId, 0);
    EXPECT_EQ (received[0].channel, 3);
}

TEST (SpeakerModels, EveryPlainGetOfTheCommandTablesIsAnsweredWithTheModelsReply)
{
    const struct
    {
        int code;
        std::uint8_t host;
        std::vector<std::pair<std::uint16_t, std::uint8_t>> gets;  // reply id, channel
    } models[] = {
        { 138, 0x0B, { { 0x0002, 1 }, { 0x0001, 1 }, { 0x0101, 3 }, { 0x0100, 3 }, { 0x0106, 3 }, { 0x010A, 3 }, { 0x0107, 7 }, { 0x010F, 3 } } },
        { 191, 0x0B, { { 0x0002, 1 }, { 0x0001, 1 }, { 0x0101, 3 }, { 0x0100, 3 }, { 0x0106, 3 }, { 0x010A, 3 }, { 0x010B, 5 }, { 0x0107, 7 }, { 0x0110, 3 } } },
        { 182, 0x0F, { { 0x0002, 1 }, { 0x0001, 1 }, { 0x0101, 9 }, { 0x0100, 9 }, { 0x0106, 9 }, { 0x0107, 3 }, { 0x010F, 9 } } },
    };

    // For each model code, every listed GET must be answered with the same reply id, the model's
    // host code as the channel, and the model's stored body.
    for (const auto& model : models)
    {
        SpeakerSim speaker (model.code, "SN-" + std::to_string (model.code));
        ASSERT_TRUE (speaker.isRunning()) << speaker.error();
        Host host (speaker);
        ASSERT_TRUE (host.isOpen());

        for (const auto& [replyId, channel] : model.gets)
        {
            host.Send (PlainGet (replyId, channel, model.host));
            const auto reply = host.Next();
            ASSERT_NE (reply, nullptr) << model.code << " " << replyId;
            EXPECT_EQ (reply->header.GetMessageId(), replyId) << model.code;
            EXPECT_EQ (reply->header.GetChannel(), model.host) << model.code;
            EXPECT_EQ (reply->body, speaker.stateBody (replyId)) << model.code << " " << replyId;
        }

        // What the model does not serve goes unanswered: the next answer is for the next request.
        host.Send (PlainGet (0x0204, 0, 0));
        host.Send (PlainGet (model.code == 182 ? 0x010A : 0x0003, 3, model.host));
        host.Send (PlainGet (0x0002, 1, model.host));
        const auto reply = host.Next();
        ASSERT_NE (reply, nullptr);
        EXPECT_EQ (reply->header.GetMessageId(), 0x0002) << model.code;
    }

    // Each model's structures decode its answers.
    SpeakerSim dolvek (182, "D");
    // state<T> decodes the stored state as T and gives null when the bytes do not fit it exactly.
    EXPECT_NE (dolvek.state<cs::Dolvek::msg::device::SystemState>(), nullptr);
    EXPECT_NE (dolvek.state<cs::Dolvek::msg::device::GlobalSettings>(), nullptr);
    EXPECT_EQ (dolvek.state<cs::Cadrin::msg::device::SystemState>(), nullptr) << "3 members, not 4";
    SpeakerSim gavet (191, "G");
    EXPECT_NE (gavet.state<cs::Gavet::msg::audio::AudioMuteDim>(), nullptr);
    EXPECT_NE (gavet.state<cs::Gavet::msg::audio::DspTweak>(), nullptr);
}

TEST (SpeakerModels, ADspAssetRequestGetsTheAssetOfItsIndexInOneLargeFrame)
{
    const struct
    {
        int code;
        std::uint16_t requestId, replyId;
        std::uint8_t channel;
    } cases[] = { { 137, 0x010D, 0x010C, 5 }, { 191, 0x010E, 0x010D, 5 }, { 182, 0x010D, 0x010C, 7 } };

    for (const auto& c : cases)
    {
        SpeakerSim speaker (c.code, "A");
        Host host (speaker);
        ASSERT_TRUE (host.isOpen());
        const auto hostCode = speaker.model()->hostCode;

        // The request body carries the host code and asset index 3. The reply must be that asset,
        // encoded in one frame.
        host.Send (Message (c.requestId, c.channel, hostCode, Bytes { 0xB9, 0x02, hostCode, 0x03 }));
        const auto reply = host.Next();
        ASSERT_NE (reply, nullptr) << c.code;
        EXPECT_EQ (reply->header.GetMessageId(), c.replyId);
        EXPECT_EQ (reply->body.size(), 40979u - 2) << "the body: the message without its id";

        const auto asset = Decode<cs::Cadrin::msg::audio::DspAsset> (reply->body);
        ASSERT_NE (asset, nullptr);
        EXPECT_EQ (asset->asset.index, 3);
        EXPECT_EQ (reply->body, speaker.dspAssetBody (3));
    }
}

TEST_F (Cadrin, SetsChangeTheStateThatLaterGetsReport)
{
    auto settings = cs::MakeMessage<cs::Cadrin::msg::device::GlobalSettings>();
    settings->settings.dim_attenuation_db = -12.0f;
    settings->settings.active_voice = 2;
    settings->settings.remote_function_button = { 3, 2, 1, 0 };
    const auto body = Encode (*settings);

    // A SET is sent under the reply id 0x0101 itself, with a full GlobalSettings body.
    const auto frame = host.Send (Message (0x0101, 3, 0x0B, body));
    // The speaker takes the request while the test runs on, so the test polls until the stored
    // body has changed.
    ASSERT_TRUE (WaitUntil ([&] { return speaker.stateBody (0x0101) == body; }));

    const auto stored = speaker.state<cs::Cadrin::msg::device::GlobalSettings>();
    ASSERT_NE (stored, nullptr);
    EXPECT_EQ (stored->settings.dim_attenuation_db, -12.0f);
    EXPECT_EQ (speaker.received().at (0).frame, frame) << "recorded byte for byte";

    host.Send (PlainGet (0x0101, 3, 0x0B));
    const auto reply = host.Next();
    ASSERT_NE (reply, nullptr);
    EXPECT_EQ (reply->body, body);

    // A body that is not the model's structure is recorded but changes nothing.
    host.Send (Message (0x0101, 3, 0x0B, Bytes { 0xB9, 0x0C }));
    host.Send (Message (0x010F, 3, 0x0B, Encode (*cs::MakeMessage<cs::Cadrin::msg::audio::AudioMuteDim>())));
    // Four requests so far: the SET, the GET and these two. Waiting for all four makes sure the
    // bad ones were processed before the state is checked.
    ASSERT_TRUE (WaitUntil ([&] { return speaker.receivedCount() == 4; }));
    EXPECT_EQ (speaker.stateBody (0x0101), body);

    // Identify is the header alone with the word 0; restart carries its mode.
    host.Send (Encode (cs::MessageHeader::Bare (0x010E, 3)));
    host.Send (Message (0x0001, 1, 0x0B, Bytes { 0xB9, 0x01, 0x01 }));
    // Both counters change only after the speaker has handled the requests, so the test polls for
    // them.
    EXPECT_TRUE (WaitUntil ([&] { return speaker.identifyCount() == 1 && speaker.restartCount() == 1; }));
}

TEST_F (Cadrin, ACalibrationCommandPlaysTheScriptAsUnsolicitedStates)
{
    // Four (point, state) pairs, played back in order after the calibration command.
    speaker.setCalibrationScript ({ { 1, 1 }, { 1, 2 }, { 1, 3 }, { 1, 6 } }, 5);

    host.Send (Message (0x0105, 3, 0x0B, Bytes { 0xB9, 0x02, 0x00, 0x00 }));

    for (const std::uint8_t state : { 1, 2, 3, 6 })
    {
        const auto message = host.Next();
        ASSERT_NE (message, nullptr);
        EXPECT_EQ (message->header.GetMessageId(), 0x0106);
        // The channel is 3 rather than the host code 0x0B, which is how an unsolicited message
        // differs from an answer.
        EXPECT_EQ (message->header.GetChannel(), 3) << "not the host code: sent by itself";
        EXPECT_EQ (message->body, (Bytes { 0xB9, 0x02, 0x01, state }));
    }

    EXPECT_EQ (speaker.stateBody (0x0106), (Bytes { 0xB9, 0x02, 0x01, 0x06 })) << "a GET now reports the last state";
}

TEST (SpeakerModels, UnsolicitedMessagesOnDemand)
{
    const struct
    {
        int code;
        std::uint16_t muteDimId;
        std::uint8_t channel;
    } cases[] = { { 139, 0x010F, 3 }, { 191, 0x0110, 3 }, { 182, 0x010F, 9 } };

    for (const auto& c : cases)
    {
        SpeakerSim speaker (c.code, "U");
        Host host (speaker);
        ASSERT_TRUE (host.isOpen());

        // Four unsolicited messages are queued. The host must receive them in call order, each on
        // the model's own channel.
        speaker.sendMuteDim (true, false);
        speaker.sendCalibrationState (2, 4);
        speaker.sendSystemState();
        speaker.sendSettings();

        const struct
        {
            std::uint16_t id;
            Bytes body;
        } expected[] = {
            { c.muteDimId, { 0xB9, 0x02, 0x01, 0x00 } },
            { 0x0106, { 0xB9, 0x02, 0x02, 0x04 } },
            { 0x0100, speaker.stateBody (0x0100) },
            { 0x0101, speaker.stateBody (0x0101) },
        };

        for (const auto& e : expected)
        {
            const auto message = host.Next();
            ASSERT_NE (message, nullptr) << c.code;
            EXPECT_EQ (message->header.GetMessageId(), e.id) << c.code;
            EXPECT_EQ (message->header.GetChannel(), c.channel) << c.code;
            EXPECT_EQ (message->body, e.body) << c.code << " " << e.id;
        }
    }
}

TEST_F (Cadrin, FaultKnobsSpoilTheAnswersTheWaysTheyName)
{
    const Bytes get = PlainGet (0x010F, 3, 0x0B);
    const Bytes answer { 0xB9, 0x02, 0x00, 0x00 };

    // A wrong check sequence: the host rejects the frame.
    speaker.setFaults ([] { SpeakerFaults f; f.wrongCrc = true; return f; }());
    // With the CRC spoiled, the host's splitter drops the frame. The test waits until the speaker
    // has sent it, then clears the fault and asks again, so the next reply is the good second one.
    host.Send (get);
    ASSERT_TRUE (WaitUntil ([&] { return speaker.sentFrames().size() == 1; }));
    speaker.setFaults ({});
    host.Send (get);
    auto reply = host.Next();
    ASSERT_NE (reply, nullptr);
    EXPECT_EQ (reply->body, answer);
    // Exactly one frame was rejected: the spoiled one.
    EXPECT_EQ (host.splitter.rejectedCount(), 1u);

    // A truncated body: the frame is sound, the body ends early.
    speaker.setFaults ([] { SpeakerFaults f; f.truncatedBody = true; return f; }());
    host.Send (get);
    reply = host.Next();
    ASSERT_NE (reply, nullptr);
    EXPECT_EQ (reply->body, (Bytes { 0xB9, 0x02 }));

    // Garbage before the frame and a frame in two writes: the frame still arrives whole.
    speaker.setFaults ([] { SpeakerFaults f; f.garbageBetweenFrames = true; f.splitFrames = true; return f; }());
    // raw is cleared so that its first bytes are the garbage sent ahead of the frame.
    host.raw.clear();
    host.Send (get);
    reply = host.Next();
    ASSERT_NE (reply, nullptr);
    EXPECT_EQ (reply->body, answer);
    EXPECT_EQ (Bytes (host.raw.begin(), host.raw.begin() + 4), (Bytes { 0x00, 0x55, 0xAA, 0x13 }));

    // The wrong channel.
    speaker.setFaults ([] { SpeakerFaults f; f.wrongChannel = true; return f; }());
    host.Send (get);
    reply = host.Next();
    ASSERT_NE (reply, nullptr);
    EXPECT_NE (reply->header.GetChannel(), 0x0B);

    // No reply: the request is taken but nothing comes back.
    speaker.setFaults ([] { SpeakerFaults f; f.noReply = true; return f; }());
    const auto sentBefore = speaker.sentFrames().size();
    host.Send (get);
    // Six requests have been sent in this test, and this one is the sixth. Waiting for it shows
    // the speaker took the request and chose not to answer.
    ASSERT_TRUE (WaitUntil ([&] { return speaker.receivedCount() == 6; }));
    speaker.sendSystemState();
    reply = host.Next();
    ASSERT_NE (reply, nullptr);
    EXPECT_EQ (reply->header.GetMessageId(), 0x0100) << "the unanswered GET left nothing before it";
    // Only the system state was sent, so the GET added no frame.
    EXPECT_EQ (speaker.sentFrames().size(), sentBefore + 1);

    // A late reply.
    speaker.setFaults ([] { SpeakerFaults f; f.replyDelayMs = 200; return f; }());
    const auto start = std::chrono::steady_clock::now();
    host.Send (get);
    reply = host.Next();
    ASSERT_NE (reply, nullptr);
    // The 200 ms delay is checked with a 10 ms margin for timer slack.
    EXPECT_GE (MillisecondsSince (start), 190);
}

TEST_F (Cadrin, ASpeakerThatStopsReadingBacksTheHostsWritesUp)
{
    // The speaker stops draining its side, so the host's writes back up.
    speaker.setFaults ([] { SpeakerFaults f; f.stopReading = true; return f; }());
    // A 100 ms timeout keeps the test short. A timed-out write returns 0, not -1, and sets its own
    // text.
    host.serialPort().setWriteTimeoutMs (100);

    const Bytes large (1 << 20, 0x41);
    EXPECT_EQ (host.serialPort().write (large.data(), static_cast<std::uint32_t> (large.size())), 0);
    EXPECT_EQ (host.serialPort().lastError(), "Write timed out");
}

TEST_F (Cadrin, HangUpAndUnplugEndTheHostsReads)
{
    // Unplugging both ends the host's reads and removes the port, so discovery for code 137
    // returns false.
    speaker.unplug();

    std::uint8_t buffer[16];
    EXPECT_EQ (host.serialPort().read (buffer, sizeof (buffer)), -1);
    EXPECT_EQ (host.serialPort().lastError(), "ReadFile() error");

    std::vector<serial_port_info> found;
    EXPECT_FALSE (list_serial_ports (speaker.roots(), build_watch_list ({ 137 }), &found, nullptr));

    SpeakerSim other (191, "G-2");
    Host otherHost (other);
    ASSERT_TRUE (otherHost.isOpen());
    // A hang-up without unplugging also makes the host's read fail.
    other.hangUp();
    EXPECT_EQ (otherHost.serialPort().read (buffer, sizeof (buffer)), -1);
}

TEST (SpeakerModels, SpeakersShareOneTreeAndUnknownCodesAreRefused)
{
    calyra::sim::FakeDeviceTree tree;
    // Two speakers with the same code on one tree. Each gets its own port, and discovery lists
    // them in the order SN-L, SN-R.
    SpeakerSim left (137, "SN-L", tree);
    SpeakerSim right (137, "SN-R", tree);
    ASSERT_TRUE (left.isRunning() && right.isRunning());
    EXPECT_NE (left.portName(), right.portName());

    std::vector<serial_port_info> found;
    ASSERT_TRUE (list_serial_ports (tree.roots(), build_watch_list ({ 137 }), &found, nullptr));
    ASSERT_EQ (found.size(), 2u);
    EXPECT_EQ (found[0].serial_number, "SN-L");
    EXPECT_EQ (found[1].serial_number, "SN-R");

    SpeakerSim unknown (183, "E", tree);
    // Code 183 is not a known model. The speaker does not start, and its error names the code.
    EXPECT_FALSE (unknown.isRunning());
    EXPECT_NE (unknown.error().find ("183"), std::string::npos);
}

//==============================================================================
// The calibration procedure: what a speaker says while it measures a room.

namespace
{
using calyra::sim::CalibrationMode;

// The defaults of -1 mark "no valid state"; NextState returns them when a message is missing or
// malformed. operator<< lets gtest print a mismatch.
struct StateOnWire
{
    int point = -1;
    int state = -1;

    bool operator== (const StateOnWire& other) const   { return point == other.point && state == other.state; }
};

std::ostream& operator<< (std::ostream& out, const StateOnWire& s)
{
    return out << "(point " << s.point << ", state " << s.state << ")";
}

class Procedure : public Cadrin
{
protected:
    // Procedure mode with a 20 ms pause between steps keeps the scripted runs short.
    void SetUp() override
    {
        Cadrin::SetUp();
        speaker.setCalibrationMode (CalibrationMode::Procedure);
        speaker.setCalibrationPauseMs (20);
    }

    void Command (std::uint8_t command)
    {
        // A calibration command: id 0x0105, with the command in the body's third byte.
        host.Send (Message (0x0105, 3, 0x0B, Bytes { 0xB9, 0x02, command, 0x00 }));
    }

    /** The next calibration state the speaker sends by itself. */
    StateOnWire NextState()
    {
        const auto message = host.Next();

        // Only a 0x0106 message with a four-byte body counts. Its third byte is the point and its
        // fourth is the state.
        if (message == nullptr || message->header.GetMessageId() != 0x0106 || message->body.size() != 4)
            return {};

        return { message->body[2], message->body[3] };
    }

    /** The asset's count and values as the speaker would answer a read of it. */
    std::unique_ptr<cs::Cadrin::msg::audio::DspAsset> Asset (std::uint8_t index)
    {
        return Decode<cs::Cadrin::msg::audio::DspAsset> (speaker.dspAssetBody (index));
    }

    // The command bytes that Command sends. calibrationCommands records them in the order
    // received.
    static constexpr std::uint8_t begin = 0, measure = 1, end = 2;
};

void ExpectSameValues (const cs::Cadrin::msg::audio::DspAsset& asset, const std::vector<float>& values)
{
    // value32 holds the number of bins, 8193. ASSERT in a void helper returns only from the
    // helper, and the failure is still recorded.
    ASSERT_EQ (asset.asset.value32, 8193u);
    ASSERT_EQ (values.size(), 8193u);

    for (std::size_t i = 0; i < values.size(); ++i)
        ASSERT_EQ (asset.asset.values[i], values[i]) << "bin " << i;
}
} // namespace

TEST_F (Procedure, FourPointsFromBeginToSuccessThenTheRoomIsInTheAssets)
{
    for (const std::uint8_t index : { 1, 3 })
    {
        const auto asset = Asset (index);
        ASSERT_NE (asset, nullptr);
        EXPECT_EQ (asset->asset.value32, 0u) << "uncalibrated: no data in asset " << int (index);
    }

    // BEGIN answers point 0 with state 1.
    Command (begin);
    EXPECT_EQ (NextState(), (StateOnWire { 0, 1 }));

    for (int n = 0; n < 4; ++n)
    {
        Command (measure);

        // Each MEASURE reports states 2, 3 and 4 for the current point, and then either state 1
        // for the next point or, after the fourth, point 4 with state 6. For n = 3: (3,2), (3,3),
        // (3,4), (4,6).
        for (const int state : { 2, 3, 4 })
            EXPECT_EQ (NextState(), (StateOnWire { n, state })) << "point " << n + 1;

        EXPECT_EQ (NextState(), (n < 3 ? StateOnWire { n + 1, 1 } : StateOnWire { 4, 6 }));
    }

    EXPECT_FALSE (speaker.isCalibrating());
    EXPECT_EQ (speaker.pointsMeasured(), 4);
    EXPECT_EQ (speaker.calibrationCommands(), (std::vector<std::uint8_t> { 0, 1, 1, 1, 1 }));

    // A successful run leaves the room's response in asset 1 and its correction in asset 3.
    const auto room = calyra::sim::MakeSyntheticRoom();
    const auto response = Asset (1);
    const auto correction = Asset (3);
    ASSERT_NE (response, nullptr);
    ASSERT_NE (correction, nullptr);
    ExpectSameValues (*response, room.response);
    ExpectSameValues (*correction, room.correction);
    EXPECT_EQ (response->asset.index, 1);
    EXPECT_EQ (correction->asset.index, 3);
}

TEST_F (Procedure, EndAnswersOffAlsoOutsideCalibrationAndAMeasureThereIsNotTaken)
{
    // The OFF is the first thing said: the MEASURE before it produced nothing.
    Command (measure);
    Command (end);
    // Outside calibration, END still answers point 0 with state 0, while the MEASURE before it
    // produced nothing. Both commands are still recorded.
    EXPECT_EQ (NextState(), (StateOnWire { 0, 0 }));
    EXPECT_EQ (speaker.calibrationCommands(), (std::vector<std::uint8_t> { 1, 2 }));
}

TEST_F (Procedure, AFailingPointEndsInErrorOnceAndTheNextMeasureRetriesIt)
{
    // Point 2 fails once. The second MEASURE ends in state 5 at point 1, and the third MEASURE
    // repeats point 1 and succeeds, so two points are measured and calibration goes on.
    speaker.setFailingPoint (2);
    Command (begin);
    EXPECT_EQ (NextState(), (StateOnWire { 0, 1 }));

    Command (measure);
    for (const StateOnWire expected : { StateOnWire { 0, 2 }, { 0, 3 }, { 0, 4 }, { 1, 1 } })
        EXPECT_EQ (NextState(), expected);

    Command (measure);
    for (const StateOnWire expected : { StateOnWire { 1, 2 }, { 1, 3 }, { 1, 5 } })
        EXPECT_EQ (NextState(), expected) << "point 2 fails: ERROR with point 1";

    Command (measure);
    for (const StateOnWire expected : { StateOnWire { 1, 2 }, { 1, 3 }, { 1, 4 }, { 2, 1 } })
        EXPECT_EQ (NextState(), expected) << "the retry succeeds";

    EXPECT_TRUE (speaker.isCalibrating());
    EXPECT_EQ (speaker.pointsMeasured(), 2);
}

TEST_F (Procedure, EndDropsTheStatesNotYetSentAndAnUnplugForgetsTheRun)
{
    // A 200 ms pause keeps the measurement's states pending when END arrives, so END must drop
    // them.
    speaker.setCalibrationPauseMs (200);
    Command (begin);
    EXPECT_EQ (NextState(), (StateOnWire { 0, 1 }));

    Command (measure);
    Command (end);
    EXPECT_EQ (NextState(), (StateOnWire { 0, 0 })) << "END overtakes the measurement";

    // Nothing of the dropped run follows: the next state is the answer to the next END.
    Command (end);
    // A second END is answered the same way. None of the dropped states appear in between.
    EXPECT_EQ (NextState(), (StateOnWire { 0, 0 }));

    Command (begin);
    EXPECT_EQ (NextState(), (StateOnWire { 0, 1 }));
    EXPECT_TRUE (speaker.isCalibrating());
    // Unplugging ends the run: calibration stops and the measured points reset to 0.
    speaker.unplug();
    EXPECT_FALSE (speaker.isCalibrating());
    EXPECT_EQ (speaker.pointsMeasured(), 0);
}
