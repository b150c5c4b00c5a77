/*
 * Defines the device type and device that the engine tests select by type name when no real output
 * opens. The type creates a new device on every request. open only records which outputs were
 * requested. start calls audioDeviceAboutToStart on the caller's thread and then launches the
 * thread. stop joins that thread before calling audioDeviceStopped, and close stops first, which
 * the destructor also calls, so the loop thread is joined before the device is destroyed.
 */
#pragma once

// A stand-in audio device for machines where not even ALSA's null device opens: a device type
// with one two-channel output device whose thread calls the callback with blocks of 256 samples
// as fast as it can, like the null device does.

#include <juce_audio_devices/juce_audio_devices.h>

#include <atomic>
#include <thread>

namespace calyra::testing
{

class ThreadedTestDevice : public juce::AudioIODevice
{
public:
    static constexpr int blockSize = 256;
    static constexpr double sampleRate = 48000.0;

    ThreadedTestDevice() : juce::AudioIODevice ("Calyra Test Output", "Calyra Test") {}
    ~ThreadedTestDevice() override   { close(); }

    juce::StringArray getOutputChannelNames() override    { return { "Left", "Right" }; }
    juce::StringArray getInputChannelNames() override     { return {}; }
    juce::Array<double> getAvailableSampleRates() override { return { sampleRate }; }
    juce::Array<int> getAvailableBufferSizes() override    { return { blockSize }; }
    int getDefaultBufferSize() override                    { return blockSize; }

    // Keeps only outputs 0 and 1 of the request: setRange clears every bit from 2 up to the
    // highest set bit. For example, outputs 0 to 3 leave 0 and 1. Rate and buffer size are ignored
    // because only one of each is offered.
    juce::String open (const juce::BigInteger&, const juce::BigInteger& outputs, double, int) override
    {
        activeOutputs = outputs;
        activeOutputs.setRange (2, activeOutputs.getHighestBit() + 1, false);
        opened = true;
        return {};
    }

    void close() override
    {
        stop();
        opened = false;
    }

    bool isOpen() override   { return opened; }

    void start (juce::AudioIODeviceCallback* newCallback) override
    {
        // A second start while running is ignored, so the callback and the thread are never
        // replaced under a running loop.
        if (newCallback == nullptr || running)
            return;

        callback = newCallback;
        callback->audioDeviceAboutToStart (this);
        // running is set before the thread launches, so Run does not exit at once.
        running = true;
        thread = std::thread ([this] { Run(); });
    }

    void stop() override
    {
        if (! running)
            return;

        // Clearing the flag ends Run's loop after its current callback. Joining before
        // audioDeviceStopped means no callback runs after the stop notice.
        running = false;
        thread.join();
        callback->audioDeviceStopped();
        callback = nullptr;
    }

    bool isPlaying() override                       { return running; }
    juce::String getLastError() override            { return {}; }
    int getCurrentBufferSizeSamples() override      { return blockSize; }
    double getCurrentSampleRate() override          { return sampleRate; }
    int getCurrentBitDepth() override               { return 32; }
    juce::BigInteger getActiveOutputChannels() const override   { return activeOutputs; }
    juce::BigInteger getActiveInputChannels() const override    { return {}; }
    int getOutputLatencyInSamples() override        { return 0; }
    int getInputLatencyInSamples() override         { return 0; }

private:
    void Run()
    {
        // One two-channel buffer is reused. The channel count passed is the number of active
        // outputs, at most two, so it never exceeds the buffer.
        juce::AudioBuffer<float> buffer (2, blockSize);

        while (running)
        {
            const juce::AudioIODeviceCallbackContext context;
            callback->audioDeviceIOCallbackWithContext (nullptr, 0, buffer.getArrayOfWritePointers(),
                                                        activeOutputs.countNumberOfSetBits(), blockSize, context);
            // Nothing paces the loop, so yielding gives other threads a turn between blocks.
            std::this_thread::yield();
        }
    }

    juce::BigInteger activeOutputs;
    bool opened = false;
    // Atomic because stop writes it on one thread while Run reads it on the device's thread.
    std::atomic<bool> running { false };
    juce::AudioIODeviceCallback* callback = nullptr;
    std::thread thread;
};

class ThreadedTestDeviceType : public juce::AudioIODeviceType
{
public:
    ThreadedTestDeviceType() : juce::AudioIODeviceType ("Calyra Test") {}

    void scanForDevices() override {}
    juce::StringArray getDeviceNames (bool wantInputNames) const override
    {
        return wantInputNames ? juce::StringArray() : juce::StringArray ("Calyra Test Output");
    }
    int getDefaultDeviceIndex (bool) const override                      { return 0; }
    // The type has a single device, so any non-null device asked about as an output is index 0. As
    // an input it is -1.
    int getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const override
    {
        return device != nullptr && ! asInput ? 0 : -1;
    }
    bool hasSeparateInputsAndOutputs() const override                    { return false; }
    juce::AudioIODevice* createDevice (const juce::String&, const juce::String&) override
    {
        return new ThreadedTestDevice();
    }
};

} // namespace calyra::testing
