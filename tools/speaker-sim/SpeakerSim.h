#pragma once

// One simulated speaker: it owns the master side of a pseudo-terminal, plugs a fake USB entry
// (vendor, product, serial number, tty) into a device tree, answers the host's GET requests with
// its model's replies, takes its SET requests into its state, sends unsolicited messages on
// demand and records every frame it receives. Fault knobs make it misbehave the ways real
// hardware does. A test tool: the application never links it.

#include "BootModeDevice.h"
#include "FakeDeviceTree.h"
#include "FrameStream.h"
#include "PseudoTerminal.h"
#include "SpeakerModel.h"

#include "Encoding.h"
#include "Messages.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace calyra::sim
{

/** Ways to misbehave; all off by default. They apply to what the speaker sends from then on. */
struct SpeakerFaults
{
    bool wrongCrc = false;              // frames carry a wrong frame check sequence
    bool truncatedBody = false;         // the body loses its second half (the CRC fits the rest)
    bool garbageBetweenFrames = false;  // stray bytes before every frame
    bool splitFrames = false;           // every frame in two writes with a pause between
    bool noReply = false;               // GET requests go unanswered (SETs still apply)
    int replyDelayMs = 0;               // answers come this late
    bool wrongChannel = false;          // answers carry a channel that is not the host code
    bool stopReading = false;           // the host's bytes stay unread, so its writes back up
    bool keepSettings = false;          // a settings write is taken but the old settings stay
};

/** One frame from the host as the speaker understood it. */
struct ReceivedMessage
{
    Bytes frame;           // on the wire, flags included
    Bytes payload;         // header and body
    bool headerDecoded = false;
    std::uint16_t messageId = 0;
    std::uint32_t word = 0;
    std::uint8_t channel = 0;
    Bytes body;
};

struct CalibrationStep
{
    std::uint8_t point = 0;
    std::uint8_t state = 0;
};

/** How the speaker answers calibration commands. Scripted: any command plays the script.
    Procedure: a room calibration as the speaker runs it, one microphone point per MEASURE. */
enum class CalibrationMode
{
    Scripted,
    Procedure
};

/** The calibration states on the wire. */
namespace calibration
{
    inline constexpr std::uint8_t off = 0, steady = 1, ready = 2, measure = 3, compute = 4, error = 5, success = 6;
    inline constexpr std::uint8_t begin = 0, measureCommand = 1, end = 2;
    inline constexpr int points = 4;
    inline constexpr std::uint8_t responseAsset = 1, correctionAsset = 3;
} // namespace calibration

class SpeakerSim
{
public:
    /** Plays a speaker of the device code in the given tree (which must outlive it). */
    SpeakerSim (int deviceCode, std::string serialNumber, FakeDeviceTree& tree);

    /** The same in a tree of its own, removed with the speaker. */
    SpeakerSim (int deviceCode, std::string serialNumber);

    /** Stops its thread (signalled, then joined) and unplugs. */
    ~SpeakerSim();

    SpeakerSim (const SpeakerSim&) = delete;
    SpeakerSim& operator= (const SpeakerSim&) = delete;

    /** False when the device code is not a managed one or the terminal or the entry could not be
        made; error() says which.
    */
    bool isRunning() const noexcept { return running; }
    const std::string& error() const noexcept { return failure; }

    int deviceCode() const noexcept { return code; }
    const std::string& serialNumber() const noexcept { return serial; }
    const SpeakerModel* model() const noexcept { return speakerModel; }

    /** Where the host finds it: the tree's roots, the port name discovery reports, the pty slave.
        The slave is read on the speaker's thread, which makes a new terminal each time the speaker
        comes back from its boot loader. */
    platform_roots roots() const { return tree->roots(); }
    const std::string& treeRoot() const { return tree->root(); }
    const std::string& portName() const noexcept { return ttyName; }
    std::string slavePath();

    void setFaults (const SpeakerFaults& faults);
    SpeakerFaults faults() const;

    /** The states played after a calibration command, one per step, and the pause between steps. */
    void setCalibrationScript (std::vector<CalibrationStep> steps, int stepMs);

    /** Procedure mode: BEGIN gives STEADY with point 0; END gives OFF (also outside calibration);
        MEASURE in calibration with n points done gives READY, MEASURE and COMPUTE with point n,
        then STEADY with n + 1, or after the fourth point SUCCESS with point 4, when the response
        and correction assets (1 and 3) become the synthetic room's. Until then those assets hold
        no data. END cancels the states not yet sent. */
    void setCalibrationMode (CalibrationMode mode);
    CalibrationMode calibrationMode() const;

    /** The pause between two states of the procedure (default 1000 ms). */
    void setCalibrationPauseMs (int pauseMs);

    /** The measurement of point k (1 to 4) ends in ERROR with point k - 1, once; the next MEASURE
        retries. 0 fails none. */
    void setFailingPoint (int point);

    /** The calibration commands taken, in order (0 BEGIN, 1 MEASURE, 2 END). */
    std::vector<std::uint8_t> calibrationCommands() const;

    /** Whether the procedure is in calibration mode, and the points it has measured there. */
    bool isCalibrating() const;
    int pointsMeasured() const;

    //==========================================================================
    /** The encoded body a GET of this message id is answered with (empty when none). */
    Bytes stateBody (std::uint16_t messageId) const;
    void setStateBody (std::uint16_t messageId, Bytes body);

    /** The state as the model's structure T (decoded from its body); null when it does not decode. */
    template <typename T>
    std::unique_ptr<T> state() const;

    /** Replaces the state of T's message id. */
    template <typename T>
    void setState (const T& value);

    /** The DSP asset of an index as its encoded message body (the default asset if none was set). */
    Bytes dspAssetBody (std::uint8_t index) const;

    //==========================================================================
    std::vector<ReceivedMessage> received() const;
    std::size_t receivedCount() const;
    void clearReceived();

    /** Every frame written to the host, each as it went on the wire (garbage included). */
    std::vector<Bytes> sentFrames() const;

    std::size_t rejectedFrames() const;
    int identifyCount() const;
    int restartCount() const;

    //==========================================================================
    // Messages the speaker sends by itself (header_channel not the host code).

    void sendMuteDim (bool mute, bool dim);
    void sendCalibrationState (std::uint8_t point, std::uint8_t state);
    void sendSystemState();
    void sendSettings();

    /** Sends the state of any message id unsolicited. */
    void sendState (std::uint16_t messageId);

    /** Writes bytes to the host as they are (no framing). */
    void sendRaw (Bytes bytes);

    /** Closes the terminal's master: the host's next read fails as on a hang-up. */
    void hangUp();

    /** Removes the speaker's USB entry and its device node, and hangs up. */
    void unplug();

    /** Plugs the speaker in again after unplug() or a hang-up, on a new port. */
    void replug();

    //==========================================================================
    // Firmware. SET_RESTART with mode 1 unplugs the speaker and plugs in its board's processor in
    // ROM boot mode; when that processor is reset into a bootable flash, the speaker comes back.

    /** Restarts the speaker into its boot loader, as SET_RESTART with mode 1 does. */
    void enterBootLoader();

    /** The board in boot mode; null until the first restart into the boot loader. It keeps its
        flash and EEPROM from one restart to the next.
    */
    std::shared_ptr<BootModeDevice> bootDevice() const;

    /** The firmware version the speaker reports (its board identity). */
    void setFirmwareVersion (corvane::shared::msg::BoardVersion version);

    /** The version it reports once a firmware update has made it start again. */
    void setVersionAfterUpdate (corvane::shared::msg::BoardVersion version);

    /** The serial number in the board's EEPROM identity record (default 1234567). */
    void setEepromSerial (std::uint64_t serialNumber);

    /** The faults of the board in boot mode, now and whenever the speaker restarts into it. */
    void setBootFaults (const BootModeFaults& faults);

private:
    using Clock = std::chrono::steady_clock;

    struct Outgoing
    {
        Bytes wire;          // garbage and frame, as written
        bool split = false;
        std::uint16_t stateId = 0;  // a state this message makes current when it leaves
        Bytes stateBody;
        std::uint64_t procedureRun = 0;  // a state of this procedure run (0: none); dropped once the run ends
        bool calibrates = false;         // leaving, it stores the synthetic room as the assets
    };

    void start();
    void run();
    void handleFrame (ReceivedFrame frame);
    void handleSet (std::uint16_t messageId, const Bytes& body);
    void playCalibrationScript();
    void runProcedure (std::uint8_t command);
    void queueProcedureState (std::uint8_t point, std::uint8_t state, int delayMs, bool calibrates = false);
    void storeUncalibratedAssets();

    /** Frames a message with the faults of the moment and queues it. Callers hold stateLock. */
    void queueMessage (std::uint16_t messageId, const Bytes& body, bool answer, int delayMs,
                       std::uint16_t stateId = 0, Bytes stateBody = {}, std::uint64_t run = 0, bool calibrates = false);
    void queueWire (Outgoing outgoing, int delayMs);
    void writeDue();
    void wake();
    void runOnThread (std::function<void()> work);
    void post (std::function<void()> job);   // runs on the speaker's thread later; never blocks
    void enterBootMode();
    void startApplication();
    void plugIn();
    void setVersionLocked (corvane::shared::msg::BoardVersion version);

    int code;
    std::string serial;
    const SpeakerModel* speakerModel = nullptr;
    std::unique_ptr<FakeDeviceTree> ownTree;
    FakeDeviceTree* tree = nullptr;
    FakeUsbDevice usbEntry;
    int hubPort = 0;
    std::string ttyName;
    std::string failure;
    bool running = false;
    bool plugged = false;         // the speaker's thread, then the destructor after the join

    std::unique_ptr<PseudoTerminal> pty = std::make_unique<PseudoTerminal>(); // the speaker's thread only, once it runs
    FrameSplitter splitter;       // the same
    int wakeRead = -1, wakeWrite = -1;

    mutable std::mutex stateLock; // everything below
    SpeakerFaults currentFaults;
    std::map<std::uint16_t, Bytes> bodies;
    std::map<std::uint8_t, Bytes> dspAssets;
    std::vector<CalibrationStep> calibrationScript { { 0, 1 }, { 0, 2 }, { 0, 3 }, { 0, 4 }, { 0, 6 } };
    int calibrationStepMs = 100;
    CalibrationMode mode = CalibrationMode::Scripted;
    int procedurePauseMs = 1000;
    int failingPoint = 0;
    bool calibrating = false;
    int measured = 0;
    Clock::time_point measuringUntil {};
    std::uint64_t procedureRun = 1;
    std::vector<std::uint8_t> commands;
    std::vector<ReceivedMessage> receivedMessages;
    std::vector<Bytes> sent;
    std::multimap<Clock::time_point, Outgoing> outgoing;
    std::deque<std::function<void()>> work;
    int identifies = 0;
    int restarts = 0;
    std::shared_ptr<BootModeDevice> boot;
    BootModeFaults bootFaults;
    std::optional<corvane::shared::msg::BoardVersion> versionAfterUpdate;
    std::uint64_t eepromSerial = 1234567;

    std::atomic<bool> stopping { false };
    std::atomic<std::size_t> rejected { 0 };
    std::thread thread;
};

//==============================================================================
template <typename T>
std::unique_ptr<T> SpeakerSim::state() const
{
    const auto body = stateBody (T::id);
    auto value = corvane::shared::MakeMessage<T>();
    corvane::shared::Deserializer reader { body.data(), body.size(), 0 };

    if (body.empty() || ! reader.Read (*value).ok() || reader.index != body.size())
        return nullptr;

    return value;
}

template <typename T>
void SpeakerSim::setState (const T& value)
{
    Bytes body (corvane::shared::Encoding<T>::Size (value));
    corvane::shared::Serializer writer { body.data(), body.size(), 0 };

    if (writer.Write (value).ok())
        setStateBody (T::id, std::move (body));
}

} // namespace calyra::sim
