/*
 * Runs the commands of the device proxies on one dispatch thread, taken from three lock-free
 * queues in a fixed priority order: high-priority, then blocking, then background. Failed jobs are
 * retried, and the listener is told how far a blocking sequence has got. The middleware's
 * context-free callbacks reach the live proxy through a global pointer guarded by a read-write
 * lock. Initialise runs CustomInitialise and starts the thread only if it succeeded. Deinitialise
 * stops the timers and the thread, discards the queued jobs, and only then calls
 * CustomDeinitialise. The firmware operations shut the dispatch thread down around their
 * middleware call.
 */
#include "Calyra_DeviceCommandProxyBase.h"

#include <DDBGLogger/DDBGLogger.h>

#include <Messages.h>
#include <common.h>

#include <algorithm>
#include <iterator>

namespace Corvane::HW
{

namespace
{

using corvane::shared::connected_device;

// The middleware's callbacks carry no context: they reach the proxy through this pointer. Each
// holds the read side of the lock while it is inside the proxy; a proxy that goes clears the
// pointer and then takes the write side once, which waits for the callbacks still inside. JUCE's
// lock lets a waiting writer in ahead of new readers, so a stream of late callbacks cannot hold
// the proxy's destruction up.
std::atomic<DeviceCommandProxyBase*> currentProxy { nullptr };

// A function-local static, built on first use, so a callback that arrives early still finds the
// lock constructed; every proxy in the process shares it.
juce::ReadWriteLock& CallbackLock()
{
    static juce::ReadWriteLock lock;
    return lock;
}

// Only these five codes count as managed; OnLibNotification drops the notifications of any other
// nonzero code.
bool IsManagedDevice (int deviceCode) noexcept
{
    switch (deviceCode)
    {
        case 137: case 138: case 139: case 191: case 182:
            return true;
        default:
            return false;
    }
}

// Exact string comparison; OnLibCallback turns records from these functions into firmware-upgrade
// progress.
bool IsFirmwareUpgradeFunction (const std::string& function)
{
    return function == "firmware_upgrade_cadrin" || function == "firmware_upgrade_gavet"
        || function == "firmware_upgrade_dolvek";
}

// The middleware reports progress in percent; a record outside 0-100 must not push a progress
// bar past its ends.
float ProgressFraction (int percent) noexcept
{
    // For example, 42 gives 0.42, 150 gives 1.0 and -5 gives 0.0.
    return juce::jlimit (0.0f, 1.0f, (float) percent / 100.0f);
}

juce::String ResultText (int result)
{
    // Turns a middleware result code into its name, for the logs only.
    return juce::String (result_name (result));
}

// The three log lines for one kind of job: on a failure, on a retry and on giving up.
struct QueueTexts
{
    const char* error;
    const char* retry;
    const char* giveUp;
};

// The first flag means the job was taken by run's outer loop, not inside DispatchPendingCommands.
// When highPriority is set, blocking is not looked at, but RunCommand never sets both. The
// background texts say the job is cancelled silently because callers ignore a background give-up,
// while a high-priority or blocking give-up leads to ReportFailedSequence.
QueueTexts TextsFor (bool highPriority, bool blocking, bool first)
{
    if (first)
    {
        if (highPriority)
            return { "DeviceCommandProxyBase: First HigPriority command error, retries left: ",
                     "DeviceCommandProxyBase: First HigPriority command Retrying...",
                     "DeviceCommandProxyBase: First HigPriority command: no more retries, report error" };
        if (blocking)
            return { "DeviceCommandProxyBase: First blocking command error, retries left: ",
                     "DeviceCommandProxyBase: First blocking command Retrying...",
                     "DeviceCommandProxyBase: First blocking command: no more retries, report error" };
        return { "DeviceCommandProxyBase: First BG command error, retries left: ",
                 "DeviceCommandProxyBase: First BG command Retrying...",
                 "DeviceCommandProxyBase: First BG command: no more retries, silently cancel this command" };
    }

    if (highPriority)
        return { "Next HigPriority command error, retries left: ",
                 "Next HigPriority command Retrying...",
                 "Next HigPriority command: no more retries, report error" };
    if (blocking)
        return { "Next blocking command error, retries left: ",
                 "Next blocking command Retrying...",
                 "Next blocking command: no more retries, report error" };
    return { "Next BG command error, retries left: ",
             "Next BG command Retrying...",
             "Next BG command: no more retries, silently cancel this command" };
}

} // namespace

//==============================================================================
DeviceCommandProxyBase::CommandQueue::CommandQueue()
    : tail (new Node()),
      head (tail.load())
{
}

// Drops the callables of every job still queued without calling their onDiscarded, unlike
// CancelPendingCommands. It then frees the empty node that head always points at.
DeviceCommandProxyBase::CommandQueue::~CommandQueue()
{
    Command discarded;

    while (TryPop (discarded))
        discarded.command = nullptr;

    delete head;
}

// Many producers may push at once: the exchange on tail claims the slot atomically, and the store
// then links it in. Between those two steps a consumer sees a null next and treats the queue as
// ending there, so the job shows up a moment later.
void DeviceCommandProxyBase::CommandQueue::Push (const Command& commandToQueue)
{
    auto* node = new Node();
    node->command = commandToQueue;

    auto* previous = tail.exchange (node, std::memory_order_acq_rel);
    previous->next.store (node, std::memory_order_release);
}

// head is a plain pointer, so pops must never overlap each other. In the shown code they run on
// the dispatch thread, after it has ended, or in the destructor.
bool DeviceCommandProxyBase::CommandQueue::TryPop (Command& result)
{
    auto* next = head->next.load (std::memory_order_acquire);

    if (next == nullptr)
        return false;

    // Moves the job out of the node that becomes the new empty head. Its callables are then
    // cleared so that node holds nothing while it waits to be freed.
    result.command = std::move (next->command.command);
    result.triesLeft = next->command.triesLeft;
    result.onDiscarded = std::move (next->command.onDiscarded);
    next->command.command = nullptr;
    next->command.onDiscarded = nullptr;

    delete head;
    head = next;
    return true;
}

//==============================================================================
DeviceCommandProxyBase::DeviceCommandProxyBase (ProxyBaseListener* listenerToUse)
    : juce::Thread ("DeviceCommandProxyBaseDispatchThread"),
      listener (listenerToUse),
      middleware (GetMiddlewareLink())
{
    // The last proxy constructed becomes the callback target; DetachFromMiddlewareCallbacks clears
    // the pointer only while it still names this proxy.
    currentProxy.store (this);
}

DeviceCommandProxyBase::~DeviceCommandProxyBase()
{
    DDBG ("Destroying DeviceCommandProxyBase");

    // The owner has normally stopped everything already; whatever still runs must not outlive
    // the queues and the lists it uses.
    stopTimer (fatalErrorWatchdogTimerId);
    stopTimer (connectionDebounceTimerId);

    {
        // Takes the control lock so that no start from another thread can run while the destructor
        // waits.
        const juce::ScopedLock control (threadControlLock);
        WaitForDispatchThreadToEnd();
    }

    // Detaches last, once the thread has ended; the write lock inside waits for callbacks still
    // running in this proxy.
    DetachFromMiddlewareCallbacks();
}

void DeviceCommandProxyBase::SetTiming (const Timing& newTiming)
{
    // run reads timing without a lock, so it may change only while the thread is stopped.
    jassert (! isThreadRunning());
    timing = newTiming;
}

//==============================================================================
void DeviceCommandProxyBase::Initialise()
{
    DDBG ("DeviceCommandProxyBase: Initialisation");

    // A second call after a success does nothing; after a failed CustomInitialise the flag stays
    // false, so Initialise can be tried again.
    if (initialised.load())
        return;

    // Hands the middleware the static callbacks, which find the proxy through currentProxy.
    initialised = CustomInitialise (LibNotificationCallback, LibLogCallback);

    if (initialised.load())
        StartDispatchThread();
}

void DeviceCommandProxyBase::Deinitialise()
{
    DDBG ("DeviceCommandProxyBase: Deinitialise");

    // Clearing the flag lets a later Initialise run again. The timers stop before the thread, so
    // the watchdog cannot fire during shutdown, and the middleware is torn down only after no job
    // can use it.
    initialised = false;
    stopTimer (fatalErrorWatchdogTimerId);
    stopTimer (connectionDebounceTimerId);
    ShutdownDispatchThread();
    CustomDeinitialise();
}

void DeviceCommandProxyBase::EnableLibLog()
{
    libLogEnabled = true;
}

//==============================================================================
void DeviceCommandProxyBase::EnqueueHighPriorityCommand (const Command& commandToQueue)
{
    // An empty job is only logged and dropped; nothing is queued and no onDiscarded runs. The same
    // holds for the other two queues.
    if (commandToQueue.command == nullptr)
    {
        DDBG ("DeviceCommandProxyBase: ERROR: empty HighPriority command not queued");
        return;
    }

    highPriorityCommands.Push (commandToQueue);
}

void DeviceCommandProxyBase::EnqueueBlockingCommand (const Command& commandToQueue)
{
    if (commandToQueue.command == nullptr)
    {
        DDBG ("DeviceCommandProxyBase: ERROR: empty Blocking command not queued");
        return;
    }

    // The total is raised before the push, so when the dispatch thread reports progress for this
    // job, its count is already included.
    blockingTotal.fetch_add (1);
    blockingCommands.Push (commandToQueue);
}

void DeviceCommandProxyBase::EnqueueBackgroundCommand (const Command& commandToQueue)
{
    if (commandToQueue.command == nullptr)
    {
        DDBG ("DeviceCommandProxyBase: ERROR: empty Background command not queued");
        return;
    }

    backgroundCommands.Push (commandToQueue);
}

//==============================================================================
void DeviceCommandProxyBase::StartDispatchThread()
{
    DDBG ("Starting CommandProxy dispatch thread");

    const juce::ScopedLock control (threadControlLock);
    // Waits for a run that is still ending from an earlier stop, so the new run starts a fresh
    // loop.
    WaitForDispatchThreadToEnd();

    // A failed start is only logged; initialised stays true and the queues keep their jobs.
    if (! startThread (juce::Thread::Priority::normal))
        DDBG ("DeviceCommandProxyBase: ERROR: cannot start the CommandProxy dispatch thread");
}

void DeviceCommandProxyBase::StopDispatchThread()
{
    DDBG ("DeviceCommandProxyBase: Stopping CommandProxy dispatch thread");

    const juce::ScopedLock control (threadControlLock);
    // Unlike ShutdownDispatchThread, this leaves the queued jobs in place for the next start.
    WaitForDispatchThreadToEnd();
}

void DeviceCommandProxyBase::ShutdownDispatchThread()
{
    DDBG ("DeviceCommandProxyBase: Shutting down dispath thread");

    // One lock across both steps: the queues are emptied only once the thread has really
    // ended, and no start from another thread slips in between.
    const juce::ScopedLock control (threadControlLock);
    // juce::CriticalSection is re-entrant, so StopDispatchThread taking the same lock again on
    // this thread does not block.
    StopDispatchThread();
    CancelPendingCommands();
}

bool DeviceCommandProxyBase::IsDispatchThreadRunning() const
{
    return isThreadRunning();
}

void DeviceCommandProxyBase::WaitForDispatchThreadToEnd()
{
    // Nothing to stop; the early return also keeps an already ended thread from being signalled.
    if (! isThreadRunning())
        return;

    // Sets the flag that run, DispatchPendingCommands and PauseDispatchThread check.
    signalThreadShouldExit();
    notify();   // cuts the idle wait and the blocking pause short

    // A thread cannot wait for itself; it ends when it comes back to its loop.
    if (juce::Thread::getCurrentThreadId() == getThreadId())
        return;

    // JUCE 7.0.5's stopThread with a time-out kills a thread that overruns it, possibly inside
    // the middleware holding a port lock: the running job is waited for, however long it takes.
    const auto sliceMs = juce::jmax (1, timing.stopWaitSliceMs);

    // Waits in slices and logs the time waited so far. With a 200 ms slice and a job that lasts
    // 650 ms, it logs at 200, 400 and 600 ms, then returns. jmax keeps a zero or negative slice
    // from looping without waiting.
    for (auto waitedMs = sliceMs; ! waitForThreadToExit (sliceMs); waitedMs += sliceMs)
        DDBG ("DeviceCommandProxyBase: CommandProxy dispatch thread still running after " + juce::String (waitedMs)
              + " ms, waiting for its command to end");
}

void DeviceCommandProxyBase::PauseDispatchThread (int milliseconds)
{
    // Skips the pause once exit has been requested; otherwise wait returns early when notify is
    // called.
    if (milliseconds > 0 && ! threadShouldExit())
        wait (milliseconds);
}

void DeviceCommandProxyBase::CancelPendingCommands()
{
    DDBG ("DeviceCommandProxyBase: Canceling all queued blocking and background commands");

    // Each queue is emptied in priority order, and each job's onDiscarded runs on the calling
    // thread. That is the dispatch thread when ReportFailedSequence calls this, and the caller's
    // thread after a shutdown.
    Command discarded;
    int highPriorityCount = 0, blockingCount = 0, backgroundCount = 0;

    const auto tellDiscarded = [&discarded]
    {
        if (discarded.onDiscarded != nullptr)
            discarded.onDiscarded();
    };

    while (highPriorityCommands.TryPop (discarded))
    {
        ++highPriorityCount;
        tellDiscarded();
    }

    while (blockingCommands.TryPop (discarded))
    {
        ++blockingCount;
        tellDiscarded();
    }

    while (backgroundCommands.TryPop (discarded))
    {
        ++backgroundCount;
        tellDiscarded();
    }

    // Each pop overwrote the callables of the job before it; this releases the last job's
    // callables now, before the log lines.
    discarded.command = nullptr;
    discarded.onDiscarded = nullptr;

    // Each discarded blocking job raised the total when it was queued; left there, the next
    // sequence would announce a wrong total and the next stop would report a failed sync.
    blockingTotal.fetch_sub (blockingCount);

    if (highPriorityCount + blockingCount + backgroundCount > 0)
        DDBG ("Trashed pending commands: " + juce::String (highPriorityCount) + " HighPriority, "
              + juce::String (blockingCount) + " Blocking, " + juce::String (backgroundCount) + " Background");
    else
        DDBG ("No pending Commands trashed");
}

//==============================================================================
void DeviceCommandProxyBase::NotifyDispatchCommandsStarted()
{
    DDBG ("DeviceCommandProxyBase: DispatchCommandsStarted sequence");

    // The listener is optional everywhere in this class: each call is skipped when it is null.
    if (listener != nullptr)
        listener->DispatchCommandsStarted();
}

void DeviceCommandProxyBase::NotifyDispatchCommandsEnded()
{
    DDBG ("DeviceCommandProxyBase: DispatchCommandsEnded sequence");

    if (listener != nullptr)
        listener->DispatchCommandsEnded();
}

void DeviceCommandProxyBase::StartingBlockingCommands()
{
    DDBG ("DeviceCommandProxyBase: StartingBlockingCommands sequence");

    // Marks a running blocking sequence; BlockingCommandsEnded tells the listener only while this
    // is set.
    blockingActive = true;

    // The total counts every blocking job queued so far, not only those already taken: three
    // queued jobs announce a total of 3.
    if (listener != nullptr)
        listener->BlockingCommandsStarted (blockingTotal.load());

    // Lets the listener show its progress before the first blocking job occupies the thread.
    PauseDispatchThread (timing.blockingStartPauseMs);
}

void DeviceCommandProxyBase::BlockingCommandsEnded()
{
    DDBG ("DeviceCommandProxyBase: BlockingCommandsEnded sequence");

    if (blockingActive.load() && listener != nullptr)
        listener->BlockingCommandsEnded();

    blockingActive = false;
    CloseBlockingCounters();
}

void DeviceCommandProxyBase::CloseBlockingCounters()
{
    // Takes back what the jobs of this sequence added; a job that a producer is queueing at
    // this moment keeps its count for the next sequence.
    blockingTotal.fetch_sub (blockingTaken.exchange (0));
    // The next sequence counts its finished jobs from zero.
    blockingDone = 0;
}

void DeviceCommandProxyBase::ReportFailedSequence()
{
    // Order matters: cancelling takes the discarded blocking jobs off the total and closing takes
    // off the ones taken. For example, with four queued and the second giving up, two are
    // discarded and two were taken, so the total drops from 4 to 0 before the listener hears of
    // the failure.
    CancelPendingCommands();
    CloseBlockingCounters();

    if (listener != nullptr)
        listener->BlockingCommandsFailed();
}

bool DeviceCommandProxyBase::PopForRun (CommandQueue& queue, QueueKind kind, Command& command)
{
    if (! queue.TryPop (command))
        return false;

    // Every blocking push adds one to blockingTotal and every pop adds one to blockingTaken, so
    // CloseBlockingCounters removes exactly what this sequence used.
    if (kind == QueueKind::blocking)
        blockingTaken.fetch_add (1);

    return true;
}

// Counts a try before running the job, so triesLeft 3 means at most three runs: after failures it
// becomes 2 and retries, then 1 and retries, then 0 and gives up. An exception counts as a
// failure. Only blocking jobs report progress.
DeviceCommandProxyBase::Outcome DeviceCommandProxyBase::RunCommand (Command& command, QueueKind kind, bool first)
{
    const auto texts = TextsFor (kind == QueueKind::highPriority, kind == QueueKind::blocking, first);

    --command.triesLeft;
    auto done = false;

    try
    {
        done = command.command();
    }
    catch (...)
    {
        DDBG ("DeviceCommandProxyBase: ERROR: command threw an exception");
        done = false;
    }

    if (done)
    {
        if (kind == QueueKind::blocking)
        {
            // Capped so progress never shows more jobs done than the total. A retried job adds to
            // the total when it is re-queued, but only successful runs add to blockingDone.
            if (blockingDone.load() < blockingTotal.load())
                blockingDone.fetch_add (1);

            if (listener != nullptr)
                listener->BlockingCommandProgress (blockingDone.load(), blockingTotal.load());
        }

        return Outcome::succeeded;
    }

    DDBG (texts.error + juce::String (command.triesLeft));

    if (command.triesLeft > 0)
    {
        DDBG (texts.retry);

        // A retry goes to the back of its own queue, behind anything queued since. A blocking
        // retry counts as a new push for the totals.
        switch (kind)
        {
            case QueueKind::highPriority:
                highPriorityCommands.Push (command);
                break;
            case QueueKind::blocking:
                blockingTotal.fetch_add (1);
                blockingCommands.Push (command);
                break;
            case QueueKind::background:
                backgroundCommands.Push (command);
                break;
        }

        return Outcome::retried;
    }

    DDBG (texts.giveUp);
    return Outcome::gaveUp;
}

// Each pass takes one job by priority and then drains the queues through DispatchPendingCommands.
// A high-priority or blocking give-up reports the failure and goes straight back to the loop.
// Enqueueing does not wake the thread, so a job queued during the idle pause waits up to
// idleWaitMs.
void DeviceCommandProxyBase::run()
{
    DDBG ("DeviceCommandProxyBase: CommandProxy dispatch thread started");

    while (! threadShouldExit())
    {
        Command command;

        if (PopForRun (highPriorityCommands, QueueKind::highPriority, command))
        {
            if (RunCommand (command, QueueKind::highPriority, true) == Outcome::gaveUp)
            {
                ReportFailedSequence();
                continue;
            }

            DispatchPendingCommands();
        }
        else if (PopForRun (blockingCommands, QueueKind::blocking, command))
        {
            // Only blocking and background starts announce DispatchCommandsStarted; a sequence
            // begun by a high-priority job still ends with DispatchCommandsEnded.
            NotifyDispatchCommandsStarted();
            StartingBlockingCommands();

            if (RunCommand (command, QueueKind::blocking, true) == Outcome::gaveUp)
            {
                ReportFailedSequence();
                continue;
            }

            DispatchPendingCommands();
        }
        else if (PopForRun (backgroundCommands, QueueKind::background, command))
        {
            NotifyDispatchCommandsStarted();
            RunCommand (command, QueueKind::background, true);
            DispatchPendingCommands();
        }
        else
        {
            OnDispatchThreadIdle();
            PauseDispatchThread (timing.idleWaitMs);
        }
    }

    // Exit has been requested, so this runs no jobs; it only settles the failure check and the end
    // notifications.
    DispatchPendingCommands();
    DDBG ("DeviceCommandProxyBase: CommandProxy dispatch thread stopped");
}

// Drains all three queues in priority order as one sequence. The blocking start is announced when
// the first blocking job appears, and a background job first ends an active blocking sequence. The
// final calls always close the blocking counters and announce the end, even when no blocking job
// ran.
void DeviceCommandProxyBase::DispatchPendingCommands()
{
    while (! threadShouldExit())
    {
        Command command;

        if (PopForRun (highPriorityCommands, QueueKind::highPriority, command))
        {
            if (RunCommand (command, QueueKind::highPriority, false) == Outcome::gaveUp)
                ReportFailedSequence();
        }
        else if (PopForRun (blockingCommands, QueueKind::blocking, command))
        {
            if (! blockingActive.load())
                StartingBlockingCommands();

            if (RunCommand (command, QueueKind::blocking, false) == Outcome::gaveUp)
                ReportFailedSequence();
        }
        else if (PopForRun (backgroundCommands, QueueKind::background, command))
        {
            if (blockingActive.load())
                BlockingCommandsEnded();

            RunCommand (command, QueueKind::background, false);
        }
        else
        {
            break;
        }
    }

    // A stop that leaves blocking jobs unfinished reports a failed sequence, unless
    // fatalRecoveryRunning is set.
    if (threadShouldExit() && blockingDone.load() < blockingTotal.load() && ! fatalRecoveryRunning.load())
    {
        DDBG ("DeviceCommandProxyBase: Thread stopped during sync blocking operations, report error");
        ReportFailedSequence();
    }

    BlockingCommandsEnded();
    NotifyDispatchCommandsEnded();
}

//==============================================================================
void DeviceCommandProxyBase::LibNotificationCallback (lib_notification notification)
{
    // The read side is held for the whole handling, so a detaching proxy waits until this call has
    // left it.
    const juce::ScopedReadLock inside (CallbackLock());

    // Null after the proxy detached; the notification is then dropped.
    if (auto* proxy = currentProxy.load())
    {
        // An exception must not unwind into the middleware's C-style threads.
        try
        {
            proxy->OnLibNotification (notification);
        }
        catch (...)
        {
            DDBG ("DeviceCommandProxyBase: ERROR: exception while handling a middleware notification");
        }
    }
}

void DeviceCommandProxyBase::LibLogCallback (lib_callback callback)
{
    const juce::ScopedReadLock inside (CallbackLock());

    if (auto* proxy = currentProxy.load())
    {
        try
        {
            // Same guard and exception barrier as the notification callback.
            proxy->OnLibCallback (callback);
        }
        catch (...)
        {
            DDBG ("DeviceCommandProxyBase: ERROR: exception while handling a middleware log record");
        }
    }
}

DeviceCommandProxyBase* DeviceCommandProxyBase::GetCurrentProxy() noexcept
{
    return currentProxy.load();
}

void DeviceCommandProxyBase::DetachFromMiddlewareCallbacks()
{
    auto* expected = this;
    // The pointer is cleared only while it still names this proxy, so a newer proxy stays
    // attached.
    currentProxy.compare_exchange_strong (expected, nullptr);

    // A callback that read the pointer before it was cleared may still be inside; one that
    // starts now finds it null. A callback on this very thread is not waited for.
    const juce::ScopedWriteLock noCallbackInside (CallbackLock());
}

void DeviceCommandProxyBase::OnLibNotification (lib_notification notification)
{
    const auto text = "\nLibNotification:" "\ndevice: " + juce::String (GetProductName (notification.device))
                    + "\nserial_number:" + juce::String (notification.serial_number)
                    + "\nmessage:" + juce::String (notification_name (notification.message)) + "\n";

    // A notification with device 0 skips the managed check and is handled.
    if (notification.device != 0 && ! IsManagedDevice (notification.device))
    {
        DDBG ("DeviceCommandProxyBase: Discarding notification from not managed device:");
        DDBG (text);
        return;
    }

    DDBG (text);

    switch (notification.message)
    {
        case NOTIFICATION_GET_CONNECTED:
        {
            DDBG ("DeviceCommandProxyBase: NOTIFICATION_GET_CONNECTED");
            DDBG ("DeviceCommandProxyBase: Stopping FatalErrorWatchdog timer");
            // A device list arriving cancels a fatal-error countdown started by a port error.
            stopTimer (fatalErrorWatchdogTimerId);

            if (notification.data == nullptr)
            {
                DDBG ("DeviceCommandProxyBase: ERROR: connected device notification without its device list, ignored");
                break;
            }

            // The cast assumes that, for this message, data points at a std::vector of
            // connected_device.
            OnConnectedList (*static_cast<const std::vector<connected_device>*> (notification.data));
            break;
        }

        // Both port errors start the watchdog. Starting a running JUCE multi-timer restarts it, so
        // each new error restarts the countdown; only a connected list stops it here.
        case NOTIFICATION_SP_BLOCKING_READ_ERROR:
        case NOTIFICATION_SP_BLOCKING_WRITE_ERROR:
            DDBG ("DeviceCommandProxyBase: NOTIFICATION_SP_BLOCKING_READ_ERROR");
            DDBG ("DeviceCommandProxyBase: Waiting " + juce::String (timing.fatalErrorWatchdogMs)
                  + "ms before triggering fatal error...");
            startTimer (fatalErrorWatchdogTimerId, timing.fatalErrorWatchdogMs);
            break;

        default:
            break;
    }

    // The subclass sees every notification that passed the managed check, after the base handling
    // and including the messages the base ignores.
    CustomLibNotification (notification);
}

void DeviceCommandProxyBase::OnLibCallback (lib_callback callback)
{
    // While logging is off, progress is not forwarded either, so the progress bars move only after
    // EnableLibLog.
    if (! libLogEnabled.load())
        return;

    DDBG ("\nLibCallback:" "\nclock: " + juce::String (callback.clock) + "\nline:" + juce::String (callback.line)
          + "\nfile:" + juce::String (callback.file) + "\nfunction:" + juce::String (callback.function)
          + "\ninfo:" + juce::String (callback.info) + "\nprogress:" + juce::String (callback.progress) + "\n");

    if (listener != nullptr)
    {
        if (IsFirmwareUpgradeFunction (callback.function))
            listener->FirmwareUpgradeProgress (ProgressFraction (callback.progress));

        // set_data progress goes to the listener independently of firmware progress.
        if (callback.function == "set_data")
            listener->SetDataProgress (ProgressFraction (callback.progress));
    }

    CustomLibCallback (callback);
}

//==============================================================================
FWVersion DeviceCommandProxyBase::GetFirmwareVersion (DeviceInfo device)
{
    // Calls the middleware on the caller's thread without stopping the dispatch thread. A default
    // FWVersion is returned on failure.
    DDBG ("DeviceCommandProxyBase: Asking FW version for " + device.ToString());

    corvane::shared::msg::BoardIdentity identity;
    identity.message_id = 2;
    int result = RESULTLIST_ERROR;

    {
        const DDBGLogger::ScopedStopwatchLog stopwatch ("get_board_identity for " + device.ToString());
        result = middleware.getBoardIdentity (device.deviceCode, device.serialNumber, &identity);
    }

    DDBG ("get_board_identity() Result: " + ResultText (result));

    if (result != RESULTLIST_OK)
        return {};

    const auto& version = identity.firmware_version;
    // For example, version 1, 4, 12 gives "1.4.12".
    const auto text = std::to_string (version.major) + "." + std::to_string (version.minor) + "."
                    + std::to_string (version.patch);
    return FWVersion (text);
}

int DeviceCommandProxyBase::FirmwareUpgrade (DeviceInfo device, juce::String firmwareFolder)
{
    // Called on the dispatch thread, the shutdown below could not wait for itself.
    jassert (juce::Thread::getCurrentThreadId() != getThreadId());

    DDBG ("DeviceCommandProxyBase: Starting firmware upgrade on device " + juce::String (GetProductName (device.deviceCode))
          + " SN: " + juce::String (device.serialNumber));

    // firmwareLock keeps the three firmware operations from overlapping. The shutdown discards the
    // queued jobs, calling their onDiscarded, and isUpdating stays set for the whole middleware
    // call.
    const juce::ScopedLock firmware (firmwareLock);

    ShutdownDispatchThread();
    isUpdating = true;
    int result = RESULTLIST_ERROR;

    {
        const DDBGLogger::ScopedStopwatchLog stopwatch ("firmware_upgrade for " + device.ToString());
        UpgradeFlags flags;
        result = middleware.firmwareUpgrade (device.deviceCode, device.serialNumber, firmwareFolder.toRawUTF8(), &flags);
    }

    DDBG ("firmware_upgrade() Result: " + ResultText (result));
    isUpdating = false;
    // The thread is restarted whether or not it was running before.
    StartDispatchThread();

    if (result == RESULTLIST_OK)
        return 0;

    // 0 on success, 2 when the VID/PID check fails, 1 for any other error.
    return result == RESULTLIST_ERROR_CHECK_VID_PID ? 2 : 1;
}

int DeviceCommandProxyBase::FirmwareRecovery (juce::String firmwareFolder)
{
    jassert (juce::Thread::getCurrentThreadId() != getThreadId());

    DDBG ("DeviceCommandProxyBase: Starting firmware recovery on DFU device");

    const juce::ScopedLock firmware (firmwareLock);

    ShutdownDispatchThread();
    isUpdating = true;
    int result = RESULTLIST_ERROR;

    {
        const DDBGLogger::ScopedStopwatchLog stopwatch ("firmware_upgrade (recovery)");
        UpgradeFlags flags;
        // Device code 0 and an empty serial number are passed here, for the device in DFU mode
        // rather than a known speaker.
        result = middleware.firmwareUpgrade (0, std::string(), firmwareFolder.toRawUTF8(), &flags);
    }

    DDBG ("recovery firmware_upgrade() Result: " + ResultText (result));
    isUpdating = false;
    StartDispatchThread();

    // 1 on success and 0 on failure, the reverse of FirmwareUpgrade's result codes.
    return result == RESULTLIST_OK ? 1 : 0;
}

int DeviceCommandProxyBase::GetNumDevicesDFU()
{
    jassert (juce::Thread::getCurrentThreadId() != getThreadId());

    DDBG ("DeviceCommandProxyBase: Getting number of DFU connected devices");

    const juce::ScopedLock firmware (firmwareLock);

    // Unlike the upgrade paths, the thread is restarted only if it was running before.
    const auto wasRunning = IsDispatchThreadRunning();
    ShutdownDispatchThread();

    int count = 0;
    int result = RESULTLIST_ERROR;

    {
        const DDBGLogger::ScopedStopwatchLog stopwatch ("get_dfu_connected");
        result = middleware.getDfuConnected (&count);
    }

    DDBG ("get_dfu_connected() Result: " + ResultText (result) + ", Num DFU Devices found: " + juce::String (count));

    if (wasRunning)
        StartDispatchThread();

    // count starts at 0 and is returned whatever the result; a failure is only logged.
    return count;
}

bool DeviceCommandProxyBase::IsUpdating()
{
    // True only while an upgrade or recovery is inside its middleware call.
    return isUpdating.load();
}

} // namespace Corvane::HW
