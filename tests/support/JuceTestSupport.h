#pragma once

// Support for tests that need JUCE: a message thread for the whole test program (the main
// thread, set up once before the first test), polling the message loop for a condition with a
// deadline, a scratch folder, and a capture of the framework's log lines.

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>

namespace calyra::testing
{

/** A float NaN: the input a curve or a graph must draw through without failing. */
inline constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

/** Runs the framework's GUI set-up on the main thread around all tests of the program. */
class JuceEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // A write to a peer that has gone (a child process's pipe, a simulated speaker's terminal,
        // a socket) fails with EPIPE, which the code reports, instead of ending the whole test
        // program with SIGPIPE and no word of which test or why.
        std::signal (SIGPIPE, SIG_IGN);
        initialiser = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    }
    void TearDown() override   { initialiser = nullptr; }

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> initialiser;
};

// Including this header gives the test program its message thread.
inline ::testing::Environment* const juceEnvironment = ::testing::AddGlobalTestEnvironment (new JuceEnvironment);

/** Runs the message loop until the condition holds or the deadline passes; returns the condition. */
inline bool PumpMessagesUntil (const std::function<bool()>& condition, int timeoutMs = 10000)
{
    const auto deadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMs);

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return condition();

        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }

    return true;
}

/** Gives the component the keyboard focus and runs the message loop until it holds it; returns
    whether it does. On a shared X server another program's window may take the X focus at any
    time, even between the framework's request for it and its check, which then leaves the
    component without it: so it asks again until the focus holds. Code that runs no messages
    after this keeps the focus where it is. */
inline bool HoldKeyboardFocus (juce::Component& component, int timeoutMs = 10000)
{
    return PumpMessagesUntil ([&component]
    {
        if (! component.hasKeyboardFocus (false))
            component.grabKeyboardFocus();

        return component.hasKeyboardFocus (false);
    }, timeoutMs);
}

/** Polls the condition without running the message loop (so posted calls stay queued); returns
    the condition once it holds or the deadline passes.
*/
inline bool WaitWithoutMessageLoop (const std::function<bool()>& condition, int timeoutMs = 10000)
{
    const auto deadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMs);

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return condition();

        juce::Thread::sleep (1);
    }

    return true;
}

/** Runs the message loop until every message posted before this call has been delivered. */
inline bool DrainMessages (int timeoutMs = 10000)
{
    auto delivered = std::make_shared<std::atomic<bool>> (false);
    juce::MessageManager::callAsync ([delivered] { *delivered = true; });
    return PumpMessagesUntil ([delivered] { return delivered->load(); }, timeoutMs);
}

/** A mouse event on the component from the main mouse source, for calling a component's mouse
    callbacks directly. */
inline juce::MouseEvent MakeMouseEvent (juce::Component& component, juce::Point<float> position,
                                        juce::ModifierKeys modifiers, bool wasDragged = false,
                                        int clicks = 1, juce::Point<float> downPosition = { -1.0f, -1.0f })
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, modifiers,
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                             &component, &component, now,
                             downPosition.x < 0.0f ? position : downPosition, now, clicks, wasDragged);
}

/** A mouse event of a gesture that was pressed at one point and is now at another, for calling a
    component's drag and release callbacks directly. */
inline juce::MouseEvent MakeGestureEvent (juce::Component& component, juce::Point<float> pressedAt,
                                          juce::Point<float> position, juce::ModifierKeys modifiers, bool wasDragged)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, modifiers,
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                             &component, &component, now, pressedAt, now, 1, wasDragged);
}

/** A time for input sent through a peer: a second after the previous one, so separate clicks
    never count as double clicks. */
inline juce::int64 NextPeerTime()
{
    static juce::int64 time = juce::Time::currentTimeMillis();
    time += 1000;
    return time;
}

/** Holds keyboard modifiers down while it lives: the framework takes the keys of a mouse event
    from its global modifier state, not from what the peer is given. */
class HeldKeys
{
public:
    explicit HeldKeys (juce::ModifierKeys keys)
        : previous (juce::ModifierKeys::currentModifiers)
    {
        juce::ModifierKeys::currentModifiers = keys.withoutMouseButtons();
    }

    ~HeldKeys()   { juce::ModifierKeys::currentModifiers = previous; }

private:
    juce::ModifierKeys previous;
};

/** Moves the mouse to the position (in the peer's coordinates), presses the buttons and releases
    them, through the peer as the window system would: the framework picks the component under the
    mouse itself. Keyboard modifiers given with the buttons (Ctrl) come with the press. */
inline void ClickThroughPeer (juce::ComponentPeer& peer, juce::Point<float> position,
                              juce::ModifierKeys buttons = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier))
{
    const auto time = NextPeerTime();
    const auto mouse = juce::MouseInputSource::InputSourceType::mouse;
    const auto pressure = juce::MouseInputSource::defaultPressure;
    const auto keys = buttons.withoutMouseButtons();
    const HeldKeys held (keys);

    peer.handleMouseEvent (mouse, position, keys, pressure, 0.0f, time);
    // The window system's layer keeps the global state in step with the buttons, as here.
    juce::ModifierKeys::currentModifiers = buttons;
    peer.handleMouseEvent (mouse, position, buttons, pressure, 0.0f, time + 1);
    juce::ModifierKeys::currentModifiers = keys;
    peer.handleMouseEvent (mouse, position, keys, pressure, 0.0f, time + 2);
}

/** Puts the real pointer at the position (in the peer's coordinates) and delivers the move through
    the peer as the window system would: Xvfb without a window manager does not always report a
    warped pointer to the window, and the framework only learns what is under the mouse from events. */
inline void MovePointerThroughPeer (juce::ComponentPeer& peer, juce::Point<float> position)
{
    juce::Desktop::setMousePosition (peer.localToGlobal (position).roundToInt());
    peer.handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, {},
                           juce::MouseInputSource::defaultPressure, 0.0f, NextPeerTime());
}

/** Writes the image as a PNG file (replacing one that is there), for a person to look at. */
inline bool WritePng (const juce::Image& image, const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream out (file);
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out);
}

#ifdef CALYRA_TEST_OUTPUT_DIR
/** Writes the image under the name (".png" included) into the suite's output folder. */
inline void SaveOutputPng (const juce::Image& image, const juce::String& name)
{
    EXPECT_TRUE (WritePng (image, juce::File (CALYRA_TEST_OUTPUT_DIR).getChildFile (name))) << name;
}
#endif

/** Two clicks 100 ms apart at the same place: a double click. */
inline void DoubleClickThroughPeer (juce::ComponentPeer& peer, juce::Point<float> position)
{
    const auto time = NextPeerTime();
    const auto mouse = juce::MouseInputSource::InputSourceType::mouse;
    const auto pressure = juce::MouseInputSource::defaultPressure;
    const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);

    peer.handleMouseEvent (mouse, position, {}, pressure, 0.0f, time);

    for (int click = 0; click < 2; ++click)
    {
        peer.handleMouseEvent (mouse, position, left, pressure, 0.0f, time + 100 * click + 1);
        peer.handleMouseEvent (mouse, position, {}, pressure, 0.0f, time + 100 * click + 2);
    }
}

/** Presses at `from`, moves in `steps` even steps to `to` with the buttons held, and releases
    there (unless `release` is false, to look at a pressed state). */
inline void DragThroughPeer (juce::ComponentPeer& peer, juce::Point<float> from, juce::Point<float> to,
                             juce::ModifierKeys buttons = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                             int steps = 10, bool release = true)
{
    const auto time = NextPeerTime();
    const auto mouse = juce::MouseInputSource::InputSourceType::mouse;
    const auto pressure = juce::MouseInputSource::defaultPressure;
    const auto keys = buttons.withoutMouseButtons();
    const HeldKeys held (keys);

    peer.handleMouseEvent (mouse, from, keys, pressure, 0.0f, time);
    juce::ModifierKeys::currentModifiers = buttons;
    peer.handleMouseEvent (mouse, from, buttons, pressure, 0.0f, time + 1);

    for (int i = 1; i <= steps; ++i)
        peer.handleMouseEvent (mouse, from + (to - from) * ((float) i / (float) steps), buttons, pressure, 0.0f,
                               time + 1 + i);

    if (release)
    {
        juce::ModifierKeys::currentModifiers = keys;
        peer.handleMouseEvent (mouse, to, keys, pressure, 0.0f, time + steps + 2);
    }
}

/** Moves the mouse (no buttons) to the position. */
inline void MoveThroughPeer (juce::ComponentPeer& peer, juce::Point<float> position)
{
    peer.handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, {},
                           juce::MouseInputSource::defaultPressure, 0.0f, NextPeerTime());
}

/** Turns the wheel over the position by `deltaY` (positive is away from the user). */
inline void WheelThroughPeer (juce::ComponentPeer& peer, juce::Point<float> position, float deltaY)
{
    const auto time = NextPeerTime();
    MoveThroughPeer (peer, position);

    juce::MouseWheelDetails wheel;
    wheel.deltaX = 0.0f;
    wheel.deltaY = deltaY;
    wheel.isReversed = false;
    wheel.isSmooth = false;
    wheel.isInertial = false;
    peer.handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, position, time + 1, wheel);
}

/** Sends a key to the component with the keyboard focus, as the window system would. */
inline bool KeyThroughPeer (juce::ComponentPeer& peer, const juce::KeyPress& key)
{
    return peer.handleKeyPress (key);
}

/** Types the text one character at a time. */
inline void TypeThroughPeer (juce::ComponentPeer& peer, const juce::String& text)
{
    for (auto c : text)
        peer.handleKeyPress (juce::KeyPress ((int) c, juce::ModifierKeys(), c));
}

/** A window on the (virtual) desktop holding test components; shown once constructed. Xvfb has
    no window manager: ask for the focus and wait with PumpMessagesUntil. */
class DesktopHost : public juce::Component
{
public:
    explicit DesktopHost (int width = 400, int height = 300)
    {
        setOpaque (true);
        setBounds (0, 0, width, height);
        addToDesktop (juce::ComponentPeer::windowIsTemporary);
        setVisible (true);
        PumpMessagesUntil ([this] { return isShowing() && getPeer() != nullptr; });
    }

    ~DesktopHost() override
    {
        // Children belong to the tests; they only leave the window here.
        removeAllChildren();
        removeFromDesktop();
    }

    void paint (juce::Graphics& g) override   { g.fillAll (juce::Colour (0xff202020)); }

    juce::ComponentPeer& Peer()   { return *getPeer(); }

    /** What the window shows now, also saved to the file when one is given. */
    juce::Image Snapshot (const juce::File& file = {})
    {
        auto image = createComponentSnapshot (getLocalBounds());

        if (file != juce::File())
        {
            EXPECT_TRUE (WritePng (image, file)) << file.getFullPathName();
        }

        return image;
    }
};

/** What a command-line tool run as a child process gave. */
struct ToolRun
{
    int exitCode = -1;
    juce::String output;   // standard output and error
};

/** Runs the tool with the arguments and waits for it (30 s at most). */
inline ToolRun RunTool (const juce::String& tool, const juce::StringArray& arguments)
{
    juce::StringArray command { tool };
    command.addArray (arguments);

    juce::ChildProcess process;
    ToolRun run;

    if (! process.start (command))
        return run;

    run.output = process.readAllProcessOutput();
    EXPECT_TRUE (process.waitForProcessToFinish (30000));
    run.exitCode = static_cast<int> (process.getExitCode());
    return run;
}

/** A fresh folder below the system's temporary folder, deleted with everything in it. */
class ScratchFolder
{
public:
    ScratchFolder()
        // A random name: test processes run in parallel, and a check-then-create name could be
        // picked by two of them at once.
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getChildFile ("calyra-test-" + juce::Uuid().toString()))
    {
        folder.createDirectory();
    }

    ~ScratchFolder()   { folder.deleteRecursively(); }

    const juce::File& Get() const noexcept   { return folder; }

    /** Writes the bytes to the relative path, creating folders on the way. */
    juce::File Write (const juce::String& relativePath, const void* data, size_t size) const
    {
        const auto file = folder.getChildFile (relativePath);
        file.getParentDirectory().createDirectory();

        // replaceWithData deletes the file for no bytes.
        if (size == 0)
            EXPECT_TRUE (file.deleteFile() && file.create().wasOk()) << relativePath;
        else
            EXPECT_TRUE (file.replaceWithData (data, size)) << relativePath;

        return file;
    }

    juce::File Write (const juce::String& relativePath, const juce::String& text) const
    {
        return Write (relativePath, text.toRawUTF8(), text.getNumBytesAsUTF8());
    }

    juce::File Write (const juce::String& relativePath, const juce::MemoryBlock& data) const
    {
        return Write (relativePath, data.getData(), data.getSize());
    }

private:
    juce::File folder;
};

/** Collects the lines written to the framework's logger while it lives (from any thread). */
class LogCapture : public juce::Logger
{
public:
    LogCapture()
        : previous (juce::Logger::getCurrentLogger())
    {
        juce::Logger::setCurrentLogger (this);
    }

    ~LogCapture() override   { juce::Logger::setCurrentLogger (previous); }

    juce::StringArray GetLines() const
    {
        const std::lock_guard<std::mutex> guard (lock);
        return lines;
    }

protected:
    void logMessage (const juce::String& message) override
    {
        const std::lock_guard<std::mutex> guard (lock);
        lines.add (message);
    }

private:
    juce::Logger* previous;
    mutable std::mutex lock;
    juce::StringArray lines;
};

/** The object a test goes on with: a null pointer ends the test as failed (the test framework
    reports the exception) instead of reading through it. */
template <typename T>
T& Require (T* pointer, const char* what)
{
    if (pointer == nullptr)
        throw std::runtime_error (std::string ("missing: ") + what);

    return *pointer;
}

} // namespace calyra::testing
