/*
 * Simulates one managed speaker behind a pseudo-terminal. start() publishes a fake USB entry that
 * points at the slave tty and launches a worker thread. Its run loop empties a job queue, reads
 * and splits the host's frames, answers or applies them through the speaker model, and writes
 * queued frames once they are due. Methods called from tests take stateLock and queue messages or
 * jobs; anything that replaces the terminal or edits the device tree runs on the worker through
 * post or runOnThread. Outgoing frames wait in a time-ordered multimap and can carry a state
 * update applied as they leave, plus a procedure run number that drops them once calibration
 * restarts or ends. A restart into mode 1 removes the port and hands over to a BootModeDevice,
 * whose application-start callback plugs a fresh terminal back in.
 */
#include "SpeakerSim.h"

#include "SyntheticRoom.h"

#include "MessageHeader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <future>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace calyra::sim
{

namespace
{
namespace cs = corvane::shared;

// The bound for each writeAll in writeDue; writeDue does not look at the result.
constexpr int writeTimeoutMs = 1000;
constexpr int splitPauseMs = 20;
// Put before a frame while the garbageBetweenFrames fault is on, so the host's splitter has to
// skip bytes that are not a frame.
const Bytes garbage { 0x00, 0x55, 0xAA, 0x13 };

bool pathExists (const std::string& path)
{
    // lstat does not follow links, so a tty entry that is a symlink to a slave that has since gone
    // still counts as taken.
    struct stat status {};
    return ::lstat (path.c_str(), &status) == 0;
}
} // namespace

// Shares a tree the caller owns, so several speakers appear under one set of roots. If start
// fails, failure holds the reason and no thread runs.
SpeakerSim::SpeakerSim (int deviceCode, std::string serialNumber, FakeDeviceTree& sharedTree)
    : code (deviceCode), serial (std::move (serialNumber)), tree (&sharedTree)
{
    start();
}

SpeakerSim::SpeakerSim (int deviceCode, std::string serialNumber)
    : code (deviceCode), serial (std::move (serialNumber)), ownTree (std::make_unique<FakeDeviceTree>()), tree (ownTree.get())
{
    start();
}

SpeakerSim::~SpeakerSim()
{
    // The board must not call back into a speaker that is going.
    std::shared_ptr<BootModeDevice> device;

    {
        // Copied under the lock and called outside it, keeping the rule that the board's lock is
        // never taken under the speaker's.
        std::lock_guard<std::mutex> lock (stateLock);
        device = boot;
    }

    if (device != nullptr)
        device->setOnApplicationStart (nullptr);

    // The thread exists only if start got as far as launching it; after a failed start, only the
    // USB entry, if any, and the pipe are released.
    if (thread.joinable())
    {
        stopping.store (true);
        wake();
        thread.join();
    }

    if (plugged)
        tree->removeUsbDevice (hubPort, usbEntry);

    // The pipe is closed only after the join, so the worker can no longer write to it or poll it.
    if (wakeRead >= 0)
        ::close (wakeRead);

    if (wakeWrite >= 0)
        ::close (wakeWrite);
}

void SpeakerSim::start()
{
    speakerModel = find_speaker_model (code);

    if (speakerModel == nullptr)
    {
        failure = "device code " + std::to_string (code) + " is not a managed speaker (137, 138, 139, 182, 191)";
        return;
    }

    if (! tree->isValid())
    {
        failure = "the fake device tree could not be made";
        return;
    }

    if (! pty->isOpen())
    {
        failure = std::string ("no pseudo-terminal: ") + std::strerror (errno);
        return;
    }

    bodies = speakerModel->defaultBodies();

    // The first free hub port and tty name, so several speakers can share one tree.
    const auto sys = tree->roots().sysfs_root;
    const auto dev = tree->roots().dev_root;

    // Takes the first port n from 1 with no sysfs entry "1-n". When 1-1 and 1-2 exist, hubPort
    // becomes 3.
    for (hubPort = 1; hubPort < 128 && pathExists (sys + "/bus/usb/devices/1-" + std::to_string (hubPort)); ++hubPort) {}

    for (int n = 0; n < 256; ++n)
    {
        ttyName = "ttyACM" + std::to_string (n);

        if (! pathExists (dev + "/" + ttyName))
            break;
    }

    usbEntry.vid = 0x2A7C;
    usbEntry.pid = speakerModel->productId;
    usbEntry.revision = 0x0100;
    usbEntry.serial = serial;
    usbEntry.ttyName = ttyName;
    usbEntry.ttyTarget = pty->slavePath();

    // A partial entry is removed again before returning, so a failed start leaves no half-made
    // device in a shared tree.
    if (! tree->addUsbDevice (hubPort, usbEntry))
    {
        failure = "the USB entry could not be made under " + tree->root();
        tree->removeUsbDevice (hubPort, usbEntry);
        return;
    }

    plugged = true;
    int ends[2] = { -1, -1 };

    // Both ends are non-blocking: the drain loop in run stops on an empty pipe, and wake never
    // blocks when the pipe is full.
    if (::pipe2 (ends, O_NONBLOCK | O_CLOEXEC) != 0)
    {
        failure = std::string ("no wake-up pipe: ") + std::strerror (errno);
        return;
    }

    wakeRead = ends[0];
    wakeWrite = ends[1];
    // Set before the thread exists; from here on runOnThread queues its jobs instead of running
    // them on the caller.
    running = true;
    thread = std::thread ([this] {
        pthread_setname_np (pthread_self(), "speaker_sim");
        run();
    });
}

//==============================================================================
void SpeakerSim::run()
{
    Bytes incoming;

    while (! stopping.load())
    {
        // The loop wakes at least every 100 ms to check stopping. Pending work means no wait at
        // all, and otherwise it wakes just after the earliest queued frame is due. A frame due in
        // 37.6 ms truncates to 37, +1 gives 38; an overdue frame gives a negative value that
        // clamps to 0.
        int timeout = 100;
        bool readPaused = false;

        {
            std::lock_guard<std::mutex> lock (stateLock);
            readPaused = currentFaults.stopReading;

            if (! work.empty())
                timeout = 0;
            else if (! outgoing.empty())
                timeout = static_cast<int> (std::clamp<long long> (
                    std::chrono::duration_cast<std::chrono::milliseconds> (outgoing.begin()->first - Clock::now()).count() + 1, 0, 100));
        }

        // poll ignores an entry with a negative descriptor, so while stopReading is on only the
        // wake pipe is watched and host bytes stay in the terminal.
        pollfd waiting[2] = { { readPaused ? -1 : pty->masterHandle(), POLLIN, 0 }, { wakeRead, POLLIN, 0 } };
        ::poll (waiting, 2, timeout);

        char drain[64];
        while (::read (wakeRead, drain, sizeof (drain)) > 0) {}

        std::deque<std::function<void()>> jobs;

        {
            std::lock_guard<std::mutex> lock (stateLock);
            // The jobs run after the lock is released, because jobs such as enterBootMode and the
            // unplug job take stateLock themselves, and std::mutex cannot be locked twice.
            jobs.swap (work);
        }

        for (auto& job : jobs)
            job();

        if (! readPaused && pty->isOpen())
        {
            incoming.clear();

            // Bytes that end mid-frame stay inside the splitter until the next read completes
            // them.
            if (pty->readAvailable (incoming) > 0)
            {
                std::vector<ReceivedFrame> frames;
                splitter.feed (incoming.data(), incoming.size(), frames);
                rejected.store (splitter.rejectedCount());

                for (auto& frame : frames)
                    handleFrame (std::move (frame));
            }
        }

        writeDue();
    }
}

void SpeakerSim::handleFrame (ReceivedFrame frame)
{
    ReceivedMessage message;
    message.frame = std::move (frame.raw);
    message.payload = std::move (frame.payload);

    cs::MessageHeader header;
    cs::Deserializer reader { message.payload.data(), message.payload.size(), 0 };

    // A frame whose header does not decode is still recorded, with headerDecoded false, but gets
    // no answer.
    if (reader.Read (header).ok())
    {
        message.headerDecoded = true;
        message.messageId = header.GetMessageId();
        message.word = header.GetWord();
        message.channel = header.GetChannel();
        message.body.assign (message.payload.begin() + static_cast<std::ptrdiff_t> (reader.index), message.payload.end());
    }

    // Held to the end, so handleSet and queueMessage below run under stateLock.
    std::lock_guard<std::mutex> lock (stateLock);
    receivedMessages.push_back (message);

    if (! message.headerDecoded)
        return;

    const auto& body = message.body;
    const auto& m = *speakerModel;

    // A plain GET names the reply it wants in its body.
    if (message.messageId == 0)
    {
        cs::msg::Request request;
        cs::Deserializer requestReader { body.data(), body.size(), 0 };

        // Only a body that decodes whole as a Request counts as a plain GET. Any other body with
        // id 0 falls through to the SET rules.
        if (requestReader.Read (request).ok() && requestReader.index == body.size())
        {
            const auto known = std::find (m.answers.begin(), m.answers.end(), request.reply_id) != m.answers.end();
            const auto stored = bodies.find (request.reply_id);

            // The reply id must be both in the model's answer list and present in bodies. A Dolvek
            // GET for 0x010A gets no reply because that id is not in its list.
            if (known && stored != bodies.end() && ! currentFaults.noReply)
                queueMessage (request.reply_id, stored->second, true, 0);

            return;
        }
    }

    std::uint8_t host = 0, index = 0;

    if (message.messageId == m.dspAssetRequestId && m.parseDspAssetRequest (body, host, index))
    {
        if (! currentFaults.noReply)
        {
            const auto stored = dspAssets.find (index);
            // An asset the host uploaded, or the procedure stored, wins over the generated default
            // for that index.
            queueMessage (m.dspAssetReplyId, stored != dspAssets.end() ? stored->second : m.dspAssetBody (index), true, 0);
        }

        return;
    }

    handleSet (message.messageId, body);
}

void SpeakerSim::handleSet (std::uint16_t messageId, const Bytes& body)
{
    // A message that matches no rule, or whose body no matching rule accepts, is recorded and
    // otherwise ignored.
    for (const auto& rule : speakerModel->sets)
    {
        if (rule.requestId != messageId || ! rule.accepts (body))
            continue;

        std::uint8_t index = 0;

        switch (rule.effect)
        {
            case SetEffect::Store:
                // Under keepSettings, a settings write is dropped, but the unasked settings
                // message below still goes out, carrying the old settings.
                if (rule.stateId != ids::globalSettings || ! currentFaults.keepSettings)
                    bodies[rule.stateId] = body;

                // As the speakers do, a settings write is followed by the settings as they now
                // stand, sent unasked (the host's settings notification).
                if (rule.stateId == ids::globalSettings)
                    queueMessage (ids::globalSettings, bodies[ids::globalSettings], false, 0);
                break;
            case SetEffect::StoreDspAsset:
                // Filed by the index inside the body, not by rule.stateId; an upload for index 3
                // replaces only asset 3.
                if (speakerModel->dspAssetIndex (body, index))
                    dspAssets[index] = body;
                break;
            case SetEffect::Calibrate:
            {
                // The body is stored whatever its command; in Procedure mode a body that does not
                // parse passes command 0 to runProcedure.
                bodies[rule.stateId] = body;
                std::uint8_t command = 0, second = 0;

                if (speakerModel->parseCalibrationCommand (body, command, second))
                    commands.push_back (command);

                if (mode == CalibrationMode::Procedure)
                    runProcedure (command);
                else
                    playCalibrationScript();
                break;
            }
            case SetEffect::Identify:
                ++identifies;
                break;
            case SetEffect::Restart:
            {
                ++restarts;
                auto restart = cs::MakeMessage<cs::msg::Restart>();
                cs::Deserializer reader { body.data(), body.size(), 0 };

                // Restart into the boot loader: the serial port goes, the processor's ROM shows up.
                if (reader.Read (*restart).ok() && restart->mode == 1)
                    work.push_back ([this] { enterBootMode(); });
                break;
            }
        }

        return;
    }
}

void SpeakerSim::playCalibrationScript()
{
    // Step i goes out (i + 1) * calibrationStepMs after the command, and each step updates the
    // calibration-state body only when it is sent.
    for (std::size_t i = 0; i < calibrationScript.size(); ++i)
    {
        const auto body = speakerModel->calibrationStateBody (calibrationScript[i].point, calibrationScript[i].state);
        queueMessage (ids::calibrationState, body, false, static_cast<int> (i + 1) * calibrationStepMs, ids::calibrationState, body);
    }
}

void SpeakerSim::runProcedure (std::uint8_t command)
{
    namespace cal = calibration;

    // Raising procedureRun makes writeDue drop every message still queued from the earlier run.
    if (command == cal::end)
    {
        // Leaving calibration drops what the speaker had still to say about it.
        ++procedureRun;
        calibrating = false;
        measured = 0;
        measuringUntil = {};
        queueProcedureState (0, cal::off, 0);
        return;
    }

    if (command == cal::begin)
    {
        ++procedureRun;
        calibrating = true;
        measured = 0;
        measuringUntil = {};
        queueProcedureState (0, cal::steady, 0);
        return;
    }

    // A MEASURE outside calibration, or while a point is being measured, is not taken.
    if (command != cal::measureCommand || ! calibrating || Clock::now() < measuringUntil)
        return;

    // With a 100 ms pause: ready at 100, measure at 200, compute at 300, and steady for the next
    // point at 400, the time when MEASURE is taken again.
    const auto point = static_cast<std::uint8_t> (measured);
    const int pause = procedurePauseMs;
    measuringUntil = Clock::now() + std::chrono::milliseconds (4 * pause);

    queueProcedureState (point, cal::ready, pause);
    queueProcedureState (point, cal::measure, 2 * pause);

    // failingPoint counts from 1, while measured counts from 0. The error replaces compute at 3 *
    // pause, and measured does not advance, so the next MEASURE repeats the same point.
    // failingPoint is cleared, so the repeat succeeds.
    if (failingPoint == measured + 1)
    {
        failingPoint = 0;
        measuringUntil = Clock::now() + std::chrono::milliseconds (3 * pause);
        queueProcedureState (point, cal::error, 3 * pause);
        return;
    }

    queueProcedureState (point, cal::compute, 3 * pause);
    ++measured;

    if (measured < cal::points)
    {
        queueProcedureState (static_cast<std::uint8_t> (measured), cal::steady, 4 * pause);
        return;
    }

    calibrating = false;
    // The success state names point cal::points and is flagged to calibrate, so the synthetic
    // room's assets are stored when it is sent, not now.
    queueProcedureState (static_cast<std::uint8_t> (cal::points), cal::success, 4 * pause, true);
}

void SpeakerSim::queueProcedureState (std::uint8_t point, std::uint8_t state, int delayMs, bool calibrates)
{
    const auto body = speakerModel->calibrationStateBody (point, state);
    // Carries the current procedureRun, so begin, end or unplug cancels this message if it has not
    // gone out yet.
    queueMessage (ids::calibrationState, body, false, delayMs, ids::calibrationState, body, procedureRun, calibrates);
}

void SpeakerSim::storeUncalibratedAssets()
{
    using namespace calibration;
    // Empty value lists give both assets a count of 0, the state of a speaker that has not been
    // calibrated.
    dspAssets[responseAsset] = speakerModel->dspAssetBodyWith (responseAsset, {});
    dspAssets[correctionAsset] = speakerModel->dspAssetBodyWith (correctionAsset, {});
}

void SpeakerSim::setCalibrationMode (CalibrationMode newMode)
{
    std::lock_guard<std::mutex> lock (stateLock);

    // A repeated set of the same mode returns here, so it does not wipe assets stored since.
    if (speakerModel == nullptr || newMode == mode)
        return;

    mode = newMode;

    // A speaker that runs the procedure starts uncalibrated; the scripted speaker keeps the
    // model's made-up assets the older tests read.
    if (mode == CalibrationMode::Procedure)
        storeUncalibratedAssets();
    else
        dspAssets.clear();
}

CalibrationMode SpeakerSim::calibrationMode() const
{
    std::lock_guard<std::mutex> lock (stateLock);
    return mode;
}

void SpeakerSim::setCalibrationPauseMs (int pauseMs)
{
    std::lock_guard<std::mutex> lock (stateLock);
    // A negative pause becomes 0, which puts all of a point's messages due at once, still in their
    // queued order.
    procedurePauseMs = std::max (pauseMs, 0);
}

void SpeakerSim::setFailingPoint (int point)
{
    std::lock_guard<std::mutex> lock (stateLock);
    // Any point outside 1..calibration::points turns the failure off, since 0 never equals
    // measured + 1.
    failingPoint = point >= 1 && point <= calibration::points ? point : 0;
}

std::vector<std::uint8_t> SpeakerSim::calibrationCommands() const
{
    std::lock_guard<std::mutex> lock (stateLock);
    return commands;
}

bool SpeakerSim::isCalibrating() const
{
    std::lock_guard<std::mutex> lock (stateLock);
    return calibrating;
}

int SpeakerSim::pointsMeasured() const
{
    std::lock_guard<std::mutex> lock (stateLock);
    return measured;
}

//==============================================================================
void SpeakerSim::queueMessage (std::uint16_t messageId, const Bytes& body, bool answer, int delayMs,
                               std::uint16_t stateId, Bytes stateBodyWhenSent, std::uint64_t run, bool calibrates)
{
    // The caller holds stateLock: this reads the faults and, through queueWire, adds to outgoing.
    const auto& m = *speakerModel;
    const auto& f = currentFaults;

    // Answers carry the model's host code as their channel; what the speaker says by itself does not.
    auto channel = answer ? m.hostCode : m.unsolicitedChannel;

    if (answer && f.wrongChannel)
        channel = static_cast<std::uint8_t> (m.hostCode + 1);

    // The header states the full body length even when the truncatedBody fault cuts the payload
    // below.
    const cs::MessageHeader header (messageId, static_cast<std::uint32_t> (body.size()), channel, m.hostCode);
    Bytes payload (cs::Encoding<cs::MessageHeader>::Size (header) + body.size());
    cs::Serializer writer { payload.data(), payload.size(), 0 };

    if (! writer.Write (header).ok())
        return;

    writer.PutBytes (body.data(), body.size());

    // Keeps the header and half the body. A 10-byte body leaves 5 bytes, while the header still
    // announces 10.
    if (f.truncatedBody)
        payload.resize (payload.size() - body.size() + body.size() / 2);

    Outgoing item;
    item.wire = f.garbageBetweenFrames ? garbage : Bytes();

    const auto frame = f.wrongCrc ? frame_message_with_wrong_fcs (payload) : frame_message (payload);
    item.wire.insert (item.wire.end(), frame.begin(), frame.end());
    item.split = f.splitFrames;
    item.stateId = stateId;
    item.stateBody = std::move (stateBodyWhenSent);
    item.procedureRun = run;
    item.calibrates = calibrates;

    // The reply delay applies only to answers, and a negative fault value counts as none.
    queueWire (std::move (item), delayMs + (answer ? std::max (f.replyDelayMs, 0) : 0));
}

void SpeakerSim::queueWire (Outgoing item, int delayMs)
{
    // Equal times keep their order: a multimap inserts after the equal keys already there.
    outgoing.emplace (Clock::now() + std::chrono::milliseconds (delayMs), std::move (item));
    // Wakes the loop so it recalculates its poll timeout against the new earliest frame.
    wake();
}

void SpeakerSim::writeDue()
{
    for (;;)
    {
        Outgoing item;

        {
            std::lock_guard<std::mutex> lock (stateLock);

            // Frames leave in time order, and only frames whose time has come; anything due later
            // waits for a later pass.
            if (outgoing.empty() || outgoing.begin()->first > Clock::now())
                return;

            item = std::move (outgoing.begin()->second);
            outgoing.erase (outgoing.begin());

            // Items with run 0 always go out. Procedure items go out only while their run is still
            // the current one.
            if (item.procedureRun != 0 && item.procedureRun != procedureRun)
                continue;

            if (item.calibrates)
            {
                const auto room = MakeSyntheticRoom();
                dspAssets[calibration::responseAsset] = speakerModel->dspAssetBodyWith (calibration::responseAsset, room.response);
                dspAssets[calibration::correctionAsset] = speakerModel->dspAssetBodyWith (calibration::correctionAsset, room.correction);
            }

            // The state changes as the message leaves, so a GET after it sees the new value.
            if (item.stateId != 0)
                bodies[item.stateId] = item.stateBody;

            sent.push_back (item.wire);
        }

        // A frame made while the master is closed is still recorded in sent but is never written.
        if (! pty->isOpen())
            continue;

        // A 30-byte frame goes out as 15 bytes, a 20 ms pause, then 15 bytes, making the host's
        // reader join two reads.
        if (item.split && item.wire.size() > 1)
        {
            const auto half = item.wire.size() / 2;
            pty->writeAll (item.wire.data(), half, writeTimeoutMs);
            std::this_thread::sleep_for (std::chrono::milliseconds (splitPauseMs));
            pty->writeAll (item.wire.data() + half, item.wire.size() - half, writeTimeoutMs);
        }
        else
        {
            pty->writeAll (item.wire, writeTimeoutMs);
        }
    }
}

void SpeakerSim::wake()
{
    if (wakeWrite >= 0)
    {
        const char byte = 1;
        // A failed write means the pipe is full, and then a wake-up is already pending, so the
        // result does not matter.
        [[maybe_unused]] const auto ignored = ::write (wakeWrite, &byte, 1);
    }
}

std::string SpeakerSim::slavePath()
{
    std::string path;
    // Read on the worker, because plugIn replaces pty there.
    runOnThread ([this, &path] { path = pty->slavePath(); });
    return path;
}

void SpeakerSim::runOnThread (std::function<void()> job)
{
    // Without a running thread, after a failed start, the job runs on the caller at once.
    if (! running)
    {
        job();
        return;
    }

    auto done = std::make_shared<std::promise<void>>();
    auto finished = done->get_future();

    {
        std::lock_guard<std::mutex> lock (stateLock);
        work.push_back ([job = std::move (job), done] { job(); done->set_value(); });
    }

    wake();
    // Blocks until the worker has run the job, so the caller sees its effects when this returns.
    finished.wait();
}

//==============================================================================
void SpeakerSim::setFaults (const SpeakerFaults& faults)
{
    std::lock_guard<std::mutex> lock (stateLock);
    currentFaults = faults;
    // Wakes the loop so a change to stopReading takes effect in the very next poll.
    wake();
}

SpeakerFaults SpeakerSim::faults() const
{
    std::lock_guard<std::mutex> lock (stateLock);
    return currentFaults;
}

void SpeakerSim::setCalibrationScript (std::vector<CalibrationStep> steps, int stepMs)
{
    std::lock_guard<std::mutex> lock (stateLock);
    calibrationScript = std::move (steps);
    calibrationStepMs = std::max (stepMs, 0);
}

Bytes SpeakerSim::stateBody (std::uint16_t messageId) const
{
    std::lock_guard<std::mutex> lock (stateLock);
    const auto found = bodies.find (messageId);
    return found != bodies.end() ? found->second : Bytes();
}

void SpeakerSim::setStateBody (std::uint16_t messageId, Bytes body)
{
    std::lock_guard<std::mutex> lock (stateLock);
    bodies[messageId] = std::move (body);
}

Bytes SpeakerSim::dspAssetBody (std::uint8_t index) const
{
    std::lock_guard<std::mutex> lock (stateLock);

    if (speakerModel == nullptr)
        return {};

    const auto found = dspAssets.find (index);
    // Before a model is known this gives an empty body; an index never stored gives the generated
    // default.
    return found != dspAssets.end() ? found->second : speakerModel->dspAssetBody (index);
}

std::vector<ReceivedMessage> SpeakerSim::received() const
{
    std::lock_guard<std::mutex> lock (stateLock);
    return receivedMessages;
}

std::size_t SpeakerSim::receivedCount() const
{
    std::lock_guard<std::mutex> lock (stateLock);
    return receivedMessages.size();
}

void SpeakerSim::clearReceived()
{
    std::lock_guard<std::mutex> lock (stateLock);
    receivedMessages.clear();
}

std::vector<Bytes> SpeakerSim::sentFrames() const
{
    std::lock_guard<std::mutex> lock (stateLock);
    return sent;
}

std::size_t SpeakerSim::rejectedFrames() const
{
    // An atomic that run updates after each feed, so it needs no lock.
    return rejected.load();
}

int SpeakerSim::identifyCount() const
{
    std::lock_guard<std::mutex> lock (stateLock);
    return identifies;
}

int SpeakerSim::restartCount() const
{
    std::lock_guard<std::mutex> lock (stateLock);
    return restarts;
}

//==============================================================================
void SpeakerSim::sendMuteDim (bool mute, bool dim)
{
    std::lock_guard<std::mutex> lock (stateLock);

    if (speakerModel == nullptr)
        return;

    // The body is stored first, so a later GET of the mute/dim id matches what was announced.
    bodies[speakerModel->muteDimId] = speakerModel->muteDimBody (mute, dim);
    queueMessage (speakerModel->muteDimId, bodies[speakerModel->muteDimId], false, 0);
}

void SpeakerSim::sendCalibrationState (std::uint8_t point, std::uint8_t state)
{
    std::lock_guard<std::mutex> lock (stateLock);

    if (speakerModel == nullptr)
        return;

    bodies[ids::calibrationState] = speakerModel->calibrationStateBody (point, state);
    queueMessage (ids::calibrationState, bodies[ids::calibrationState], false, 0);
}

void SpeakerSim::sendSystemState() { sendState (ids::systemState); }

void SpeakerSim::sendSettings() { sendState (ids::globalSettings); }

void SpeakerSim::sendState (std::uint16_t messageId)
{
    std::lock_guard<std::mutex> lock (stateLock);
    const auto found = bodies.find (messageId);

    if (speakerModel != nullptr && found != bodies.end())
        queueMessage (messageId, found->second, false, 0);
}

void SpeakerSim::sendRaw (Bytes bytes)
{
    std::lock_guard<std::mutex> lock (stateLock);
    Outgoing item;
    // Raw bytes skip framing and every fault, and go out in their queued order.
    item.wire = std::move (bytes);
    queueWire (std::move (item), 0);
}

void SpeakerSim::enterBootMode()
{
    // Runs on the worker, from the work queue or post, because it closes the terminal and edits
    // the tree.
    if (plugged)
        tree->removeUsbDevice (hubPort, usbEntry);

    plugged = false;
    pty->closeMaster();

    std::shared_ptr<BootModeDevice> device;

    {
        std::lock_guard<std::mutex> lock (stateLock);
        device = boot;
    }

    if (device != nullptr)
    {
        // A board made earlier is reused: it keeps its flash and faults and only enters boot mode
        // again.
        device->enterBootMode();
        return;
    }

    device = std::make_shared<BootModeDevice> (*tree, code, eepromSerial);

    // The board's lock is never taken under the speaker's: the board calls back into the
    // speaker (post) while it holds its own.
    BootModeFaults faults;

    {
        std::lock_guard<std::mutex> lock (stateLock);
        faults = bootFaults;
    }

    device->setFaults (faults);

    // The speaker was running, so its flash holds a boot header and a tag.
    device->setFlash (0x60000000, Bytes (4096, 0x5A));
    device->setFlash (BootModeDevice::tagAddress (code), Bytes (64, 0x5A));
    // The callback only posts, so startApplication runs on the speaker's worker and not inside the
    // board's locked call.
    device->setOnApplicationStart ([this] { post ([this] { startApplication(); }); });

    std::lock_guard<std::mutex> lock (stateLock);
    boot = device;
}

void SpeakerSim::startApplication()
{
    {
        std::lock_guard<std::mutex> lock (stateLock);

        // A version set for after an update replaces the firmware version in BoardIdentity before
        // the port returns, so the host reads the new version.
        if (versionAfterUpdate.has_value())
            setVersionLocked (*versionAfterUpdate);
    }

    plugIn();
}

void SpeakerSim::plugIn()
{
    if (plugged)
        return;

    pty = std::make_unique<PseudoTerminal>();
    // A fresh splitter drops any half frame left from the old terminal.
    splitter = FrameSplitter();
    usbEntry.ttyTarget = pty->slavePath();
    // The USB entry now points at the new slave path; plugged stays false if the entry cannot be
    // added.
    plugged = tree->addUsbDevice (hubPort, usbEntry);
}

void SpeakerSim::enterBootLoader()
{
    post ([this] { enterBootMode(); });
}

void SpeakerSim::replug()
{
    // Unlike enterBootLoader, this waits until the new terminal and entry exist.
    runOnThread ([this] { plugIn(); });
}

void SpeakerSim::setBootFaults (const BootModeFaults& faults)
{
    std::shared_ptr<BootModeDevice> device;

    {
        std::lock_guard<std::mutex> lock (stateLock);
        bootFaults = faults;
        device = boot;
    }

    // Applied outside stateLock, for the same lock order as in enterBootMode.
    if (device != nullptr)
        device->setFaults (faults);
}

std::shared_ptr<BootModeDevice> SpeakerSim::bootDevice() const
{
    std::lock_guard<std::mutex> lock (stateLock);
    return boot;
}

void SpeakerSim::setFirmwareVersion (cs::msg::BoardVersion version)
{
    std::lock_guard<std::mutex> lock (stateLock);
    setVersionLocked (version);
}

void SpeakerSim::setVersionAfterUpdate (cs::msg::BoardVersion version)
{
    std::lock_guard<std::mutex> lock (stateLock);
    versionAfterUpdate = version;
}

void SpeakerSim::setEepromSerial (std::uint64_t serialNumber)
{
    std::lock_guard<std::mutex> lock (stateLock);
    eepromSerial = serialNumber;
}

void SpeakerSim::setVersionLocked (cs::msg::BoardVersion version)
{
    auto identity = cs::MakeMessage<cs::msg::BoardIdentity>();
    // The caller holds stateLock. When the identity body is missing or does not decode, the body
    // stays as it was.
    const auto& body = bodies[cs::msg::BoardIdentity::id];
    cs::Deserializer reader { body.data(), body.size(), 0 };

    if (body.empty() || ! reader.Read (*identity).ok())
        return;

    identity->firmware_version = version;
    Bytes encoded (cs::Encoding<cs::msg::BoardIdentity>::Size (*identity));
    cs::Serializer writer { encoded.data(), encoded.size(), 0 };

    // Re-encoded from the decoded structure, so only firmware_version changes and every other
    // field keeps its stored value.
    if (writer.Write (*identity).ok())
        bodies[cs::msg::BoardIdentity::id] = std::move (encoded);
}

// Unlike runOnThread, this returns at once and does not wait for the job.
void SpeakerSim::post (std::function<void()> job)
{
    {
        std::lock_guard<std::mutex> lock (stateLock);
        work.push_back (std::move (job));
    }

    wake();
}

void SpeakerSim::hangUp()
{
    // Only the master closes; the USB entry stays, as for a port that stops answering.
    runOnThread ([this] { pty->closeMaster(); });
}

void SpeakerSim::unplug()
{
    // Removes the entry and closes the port, then, under the lock, ends the procedure as an end
    // command would, but without sending the off state.
    runOnThread ([this] {
        if (plugged)
            tree->removeUsbDevice (hubPort, usbEntry);

        plugged = false;
        pty->closeMaster();

        // Without power the speaker forgets a calibration in progress.
        std::lock_guard<std::mutex> lock (stateLock);
        ++procedureRun;
        calibrating = false;
        measured = 0;
        measuringUntil = {};
    });
}

} // namespace calyra::sim
