#pragma once

#include "Calyra_DeviceInfo.h"
#include "Calyra_MiddlewareLink.h"
#include "QueueAsyncUpdater.h"

#include <lib_records.h>

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

namespace corvane::shared
{
struct connected_device;
}

namespace Corvane::HW
{

//==============================================================================
/**
    The application's one gateway to the device middleware.

    Every device request is a job that runs on the dispatch thread, taken from three lock-free
    queues in strict order of priority (high-priority, blocking, background) with retries. The
    middleware's notifications and log records arrive through two plain callbacks, which find
    the proxy through a process-wide pointer, and are filtered and routed here; the firmware
    operations stop the dispatch thread while the middleware's firmware call runs.

    A product subclass starts and stops the middleware (CustomInitialise, CustomDeinitialise) and
    routes the notifications of its speakers (CustomLibNotification). Its destructor calls
    Deinitialise, then DetachFromMiddlewareCallbacks, before it frees anything a callback uses.
*/
class DeviceCommandProxyBase : public Plexa::QueueAsyncUpdater,
                               public juce::Thread,
                               public juce::MultiTimer
{
public:
    //==============================================================================
    /** What the proxy reports. Every operation has an empty default. */
    class ProxyBaseListener
    {
    public:
        virtual ~ProxyBaseListener() = default;

        /** Posted to the message thread: speakers now connected, with their firmware versions. */
        virtual void DevicesConnected (std::vector<DeviceInfo>) {}
        /** Posted to the message thread: speakers gone. */
        virtual void DevicesDisconnected (std::vector<DeviceInfo>) {}

        // Called on the dispatch thread.
        virtual void BlockingCommandsStarted (int /*total*/) {}
        virtual void BlockingCommandProgress (int /*done*/, int /*total*/) {}
        virtual void BlockingCommandsEnded() {}
        virtual void BlockingCommandsFailed() {}
        virtual void DispatchCommandsStarted() {}
        virtual void DispatchCommandsEnded() {}

        /** On the message thread, while the middleware is stopped after a serial-port error. */
        virtual void FatalError() {}

        // Called on the middleware thread that delivers the log record: post before touching the UI.
        virtual void FirmwareUpgradeProgress (float /*progress0to1*/) {}
        virtual void SetDataProgress (float /*progress0to1*/) {}
    };

    //==============================================================================
    /** One queued device job: returns true when done, false to ask for another try. */
    struct Command
    {
        std::function<bool()> command;
        std::int32_t triesLeft = 3;

        /** Runs when the command is discarded unrun from a queue (CancelPendingCommands). */
        std::function<void()> onDiscarded;
    };

    /** An unbounded queue of commands that any thread may push to without a lock, and that
        one consumer pops from (an intrusive linked list with a dummy node).
    */
    class CommandQueue
    {
    public:
        CommandQueue();
        ~CommandQueue();

        /** Appends a copy of the command; never blocks. Any thread. */
        void Push (const Command& commandToQueue);

        /** Moves the oldest command out; false when the queue is (or looks) empty. Consumer only. */
        bool TryPop (Command& result);

    private:
        struct Node
        {
            std::atomic<Node*> next { nullptr };
            Command command;
        };

        std::atomic<Node*> tail;
        Node* head;

        JUCE_DECLARE_NON_COPYABLE (CommandQueue)
    };

    //==============================================================================
    /** The waits of the proxy. The defaults are the product's; tests shorten them. */
    struct Timing
    {
        int idleWaitMs = 50;                 ///< the dispatch thread's sleep while all queues are empty
        int blockingStartPauseMs = 500;      ///< the pause after a blocking sequence is announced
        int stopWaitSliceMs = 10000;         ///< a stop logs after each slice the thread still runs
        int fatalErrorWatchdogMs = 1500;     ///< a serial error without a new connected list
        int connectionDebounceMs = 4000;     ///< connected lists held back after a disconnection
        int recoveryRestartWaitMs = 4000;    ///< the pause between stopping and restarting the middleware
    };

    /** Timer ids; each equals the product's interval in milliseconds. */
    static constexpr int fatalErrorWatchdogTimerId = 1500;
    static constexpr int connectionDebounceTimerId = 4000;

    //==============================================================================
    /** Binds the proxy to the middleware table installed now (GetMiddlewareLink) and makes it
        the process-wide target of the middleware's callbacks. Starts nothing.
    */
    explicit DeviceCommandProxyBase (ProxyBaseListener* listenerToUse);
    ~DeviceCommandProxyBase() override;

    /** Replaces the waits; before Initialise, while nothing runs yet. */
    void SetTiming (const Timing& newTiming);
    const Timing& GetTiming() const noexcept   { return timing; }

    //==============================================================================
    /** Starts the middleware through CustomInitialise and, when it is up, the dispatch thread.
        Does nothing more while already initialised. Message thread.
    */
    void Initialise();

    /** Stops the timers, the dispatch thread (discarding its pending jobs) and the middleware,
        whatever the state. Message thread.
    */
    void Deinitialise();

    /** Lets the middleware's log records through; off after construction. */
    void EnableLibLog();

    bool IsInitialised() const noexcept   { return initialised.load(); }

    //==============================================================================
    // The job queues; any thread, never blocking.
    void EnqueueHighPriorityCommand (const Command& commandToQueue);
    void EnqueueBlockingCommand (const Command& commandToQueue);
    void EnqueueBackgroundCommand (const Command& commandToQueue);

    //==============================================================================
    // The dispatch thread. Stopping never ends it by force: the running job is waited for.
    void StartDispatchThread();
    void StopDispatchThread();
    void ShutdownDispatchThread();
    bool IsDispatchThreadRunning() const;

    /** Discards every queued job of the three queues and logs how many. Only while the
        dispatch thread is stopped, or on the dispatch thread itself.
    */
    void CancelPendingCommands();

    //==============================================================================
    // The middleware's callbacks: plain functions that pass a copy of the record to the proxy.
    static void LibNotificationCallback (lib_notification notification);
    static void LibLogCallback (lib_callback callback);

    /** The proxy the callbacks reach, or null. */
    static DeviceCommandProxyBase* GetCurrentProxy() noexcept;

    void OnLibNotification (lib_notification notification);
    void OnLibCallback (lib_callback callback);

    //==============================================================================
    // Firmware operations. Each stops the dispatch thread while it works, so none may be called
    // on the dispatch thread itself.

    /** Reads the speaker's firmware version through its board identity; the default (empty,
        not valid) version when the read fails.
    */
    virtual FWVersion GetFirmwareVersion (DeviceInfo device);

    /** Upgrades a connected speaker; 0 success, 2 when the speaker never showed up in boot mode
        (result 45), 1 for every other failure. Blocks for the whole upgrade.
    */
    virtual int FirmwareUpgrade (DeviceInfo device, juce::String firmwareFolder);

    /** Recovers the speaker that waits in ROM boot mode; 1 success, 0 failure. */
    virtual int FirmwareRecovery (juce::String firmwareFolder);

    /** The number of speakers in ROM boot mode that the middleware found. */
    virtual int GetNumDevicesDFU();

    /** True while an upgrade or recovery is inside the middleware's firmware call. */
    virtual bool IsUpdating();

    //==============================================================================
    // Connection tracking.
    virtual void TryConnect (const std::vector<DeviceInfo>& devices);
    virtual void DisconnectDevices (const std::vector<DeviceInfo>& devices);

    /** Called by the dispatch thread each time it finds all three queues empty. */
    virtual void OnDispatchThreadIdle() {}

    /** Processes a connected list now, as the newest one. */
    void UpdateConnectedDevices (std::vector<corvane::shared::connected_device> devices);
    void GetAsyncFirmwareVersion (DeviceInfo device, std::function<void (FWVersion)> successTask);
    void OnFirmwareVersionFound (const DeviceInfo& device, const FWVersion& version);

    /** The middleware's last connected list. */
    std::vector<DeviceInfo> GetConnectedDevices() const;

    void timerCallback (int timerID) override;

    /** Stops the middleware after a serial error that no disconnection followed, tells the
        listener, waits and starts it again. Skipped while a firmware operation runs.
    */
    void HandleSpBlockingFatalError();

protected:
    //==============================================================================
    /** Starts the middleware with the two callbacks; true when it runs and answers. */
    virtual bool CustomInitialise (lib_notification_callback notificationCallback, lib_log_callback logCallback) = 0;

    /** Stops the middleware. */
    virtual void CustomDeinitialise() = 0;

    /** The product's routing of a notification of a managed speaker (or of device code 0). */
    virtual void CustomLibNotification (lib_notification notification) = 0;

    /** The product's handling of a middleware log record; nothing by default. */
    virtual void CustomLibCallback (lib_callback) {}

    /** Makes the callbacks drop everything from now on and waits until none is still inside
        this proxy. The owner calls it after Deinitialise and before it frees what the callbacks
        use: the middleware's threads may outlive its stop.
    */
    void DetachFromMiddlewareCallbacks();

    /** The middleware entry points this proxy calls. */
    const MiddlewareLink& GetMiddleware() const noexcept   { return middleware; }

    void run() override;

private:
    //==============================================================================
    enum class QueueKind
    {
        highPriority,
        blocking,
        background
    };

    enum class Outcome
    {
        succeeded,
        retried,
        gaveUp
    };

    Outcome RunCommand (Command& command, QueueKind kind, bool first);
    void DispatchPendingCommands();
    bool PopForRun (CommandQueue& queue, QueueKind kind, Command& command);
    void ReportFailedSequence();

    void NotifyDispatchCommandsStarted();
    void NotifyDispatchCommandsEnded();
    void StartingBlockingCommands();
    void BlockingCommandsEnded();
    void CloseBlockingCounters();

    void WaitForDispatchThreadToEnd();
    void PauseDispatchThread (int milliseconds);
    void RemoveDevices (const std::vector<DeviceInfo>& devices);

    void OnConnectedList (const std::vector<corvane::shared::connected_device>& devices);
    void UpdateConnectedDevices (const std::vector<corvane::shared::connected_device>& devices, std::uint64_t listSequence);
    std::uint64_t NextListSequence();
    void ForgetDevice (const DeviceInfo& device);

    //==============================================================================
    ProxyBaseListener* const listener;
    const MiddlewareLink middleware;
    Timing timing;

    std::atomic<bool> libLogEnabled { false };
    std::atomic<bool> isUpdating { false };

    mutable juce::CriticalSection connectedDevicesLock;
    std::vector<DeviceInfo> connectedDevices;
    mutable juce::CriticalSection lastDeviceListLock;
    std::vector<DeviceInfo> lastDeviceList;

    std::atomic<bool> initialised { false };

    CommandQueue highPriorityCommands;
    CommandQueue blockingCommands;
    CommandQueue backgroundCommands;

    // One lock over the held list and the debounce timer: a list is held exactly while the
    // timer runs, and the expiry takes what is held in the same step as it stops the timer.
    juce::CriticalSection pendingDeviceListLock;
    bool hasPendingDeviceList = false;
    std::vector<corvane::shared::connected_device> pendingDeviceList;
    std::uint64_t pendingListSequence = 0;
    std::uint64_t lastListSequence = 0;

    // Serialises the diffs of the notification thread and the message thread, and the entry of
    // a speaker whose version was found, so that an unplug's diff and a late version read do
    // not cross. Taken before lastDeviceListLock or connectedDevicesLock, never inside them.
    juce::CriticalSection connectionDiffLock;
    std::uint64_t appliedListSequence = 0;

    std::atomic<std::int32_t> blockingTotal { 0 };
    std::atomic<std::int32_t> blockingDone { 0 };
    std::atomic<bool> blockingActive { false };
    std::atomic<bool> fatalRecoveryRunning { false };

    // Blocking jobs taken for running since the current sequence began: each one raised
    // blockingTotal when it was queued, so closing the sequence takes exactly these back and
    // leaves the jobs that producers queue meanwhile counted.
    std::atomic<std::int32_t> blockingTaken { 0 };

    // Serialises starting and stopping the dispatch thread, so that a stop and the discarding
    // of the queues that follows it are never interleaved with a start on another thread.
    juce::CriticalSection threadControlLock;

    // Held by a firmware operation from the stop of the dispatch thread until its restart, and
    // by the fatal-error recovery from the stop of the middleware until its restart: the
    // middleware is never stopped or started under a running firmware call.
    juce::CriticalSection firmwareLock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DeviceCommandProxyBase)
};

} // namespace Corvane::HW
