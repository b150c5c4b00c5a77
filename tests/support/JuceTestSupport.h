#pragma once

// Support for tests that need JUCE: a message thread for the whole test program (the main
// thread, set up once before the first test), polling the message loop for a condition with a
// deadline, a scratch folder, and a capture of the framework's log lines.

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace calyra::testing
{

/** Runs the framework's GUI set-up on the main thread around all tests of the program. */
class JuceEnvironment : public ::testing::Environment
{
public:
    void SetUp() override      { initialiser = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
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
                                        juce::ModifierKeys modifiers, bool wasDragged = false)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, modifiers,
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                             &component, &component, now, position, now, 1, wasDragged);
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

/** Moves the mouse to the position (in the peer's coordinates), presses the buttons and releases
    them, through the peer as the window system would: the framework picks the component under the
    mouse itself. */
inline void ClickThroughPeer (juce::ComponentPeer& peer, juce::Point<float> position,
                              juce::ModifierKeys buttons = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier))
{
    static juce::int64 time = juce::Time::currentTimeMillis();
    const auto mouse = juce::MouseInputSource::InputSourceType::mouse;
    const auto pressure = juce::MouseInputSource::defaultPressure;

    // Clicks a second apart never count as double clicks.
    time += 1000;
    peer.handleMouseEvent (mouse, position, {}, pressure, 0.0f, time);
    peer.handleMouseEvent (mouse, position, buttons, pressure, 0.0f, time + 1);
    peer.handleMouseEvent (mouse, position, {}, pressure, 0.0f, time + 2);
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

} // namespace calyra::testing
