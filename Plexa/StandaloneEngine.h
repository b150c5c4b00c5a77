#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>
#include <vector>

namespace Corvane::Plexa
{

/**
    The channel routing of a stand-alone host: which device channel feeds each processor input and
    which device channel each processor output goes to. The host fills the lists and asks for them
    to be applied; the engine supplies the applying.
*/
class StandaloneChannelsMappingSource
{
public:
    virtual ~StandaloneChannelsMappingSource() = default;

    virtual void ApplyOutputChannelMapping() = 0;
    virtual void ApplyInputChannelMapping() = 0;

    std::vector<int> OutputChannels;
    std::vector<int> InputChannels;
};

/**
    The MIDI input settings of a stand-alone host, stored under "midiIsAny" and "midiChannel".
    The settings operations do nothing here; the engine gives them their meaning.
*/
class StandaloneMidiMappingSource
{
public:
    virtual ~StandaloneMidiMappingSource() = default;

    virtual void DisableMidiInput (const juce::String& identifier) = 0;
    virtual void EnableMidiInput (const juce::String& identifier) = 0;
    virtual void SaveSettings (juce::PropertySet&) {}
    virtual void SaveSettings (juce::ApplicationProperties&) {}
    virtual void LoadSettings (juce::PropertySet&, bool /*midiIsAnyDefault*/) {}
    virtual void LoadSettings (juce::ApplicationProperties&, bool /*midiIsAnyDefault*/) {}
};

/**
    Runs a juce::AudioProcessor as a stand-alone program: owns an audio device manager, plays
    through an audio source player, collects MIDI from the computer's MIDI inputs, filters it by
    channel and calls the processor block by block.

    The player plays a channel-remapping source over the engine; the engine produces as many
    channels as the processor's larger side (inputs or outputs), so processBlock never gets fewer
    channels than the processor uses, whatever the device has.

    The host opens a device through GetDeviceManager() (the engine is its audio callback from the
    start). Settings, MIDI input changes and the timer run on the message thread;
    getNextAudioBlock runs on the audio device's thread.
*/
class StandaloneEngine : public juce::AudioSource,
                         public StandaloneChannelsMappingSource,
                         public StandaloneMidiMappingSource,
                         private juce::Timer
{
public:
    /** Where the engine lists, enables and listens to MIDI inputs: the device manager in the
        program, a stand-in in tests (machines without a MIDI sequencer list none). */
    class MidiInputs
    {
    public:
        virtual ~MidiInputs() = default;

        virtual juce::Array<juce::MidiDeviceInfo> GetAvailable() = 0;
        virtual bool IsEnabled (const juce::String& identifier) = 0;
        virtual void SetEnabled (const juce::String& identifier, bool enabled) = 0;
        virtual void AddCallback (const juce::String& identifier, juce::MidiInputCallback*) = 0;
        virtual void RemoveCallback (const juce::String& identifier, juce::MidiInputCallback*) = 0;
    };

    /** Told on the message thread when the list of available MIDI inputs changed. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void MidiInputsChanged (const juce::Array<juce::MidiDeviceInfo>& inputs) = 0;
    };

    static constexpr int defaultTimerIntervalMs = 500;

    /** The processor is not owned and must outlive the engine. Without a MidiInputs, the device
        manager's own inputs are used. The channel lists start as one-to-one and are applied. */
    explicit StandaloneEngine (juce::AudioProcessor& processor,
                               std::unique_ptr<MidiInputs> midiInputs = nullptr,
                               int timerIntervalMs = defaultTimerIntervalMs);
    ~StandaloneEngine() override;

    juce::AudioDeviceManager& GetDeviceManager() noexcept                       { return deviceManager; }
    juce::MidiMessageCollector& GetMidiCollector() noexcept                     { return collector; }
    const juce::ChannelRemappingAudioSource& GetRemappingSource() const noexcept { return remapper; }

    void AddListener (Listener*);
    void RemoveListener (Listener*);

    bool IsMidiAny() const noexcept      { return midiIsAny; }
    int GetMidiChannel() const noexcept  { return midiChannel.load(); }

    // AudioSource
    void prepareToPlay (int samplesPerBlockExpected, double sampleRate) override;
    void releaseResources() override;
    void getNextAudioBlock (const juce::AudioSourceChannelInfo&) override;

    // StandaloneChannelsMappingSource
    void ApplyOutputChannelMapping() override;
    void ApplyInputChannelMapping() override;

    // StandaloneMidiMappingSource
    void DisableMidiInput (const juce::String& identifier) override;
    void EnableMidiInput (const juce::String& identifier) override;
    void SaveSettings (juce::PropertySet&) override;
    void SaveSettings (juce::ApplicationProperties&) override;
    void LoadSettings (juce::PropertySet&, bool midiIsAnyDefault) override;
    void LoadSettings (juce::ApplicationProperties&, bool midiIsAnyDefault) override;

    /** The periodic look at the MIDI inputs (public so that a host can run it at once). */
    void timerCallback() override;

private:
    void EnableEveryMidiInput();

    juce::AudioDeviceManager deviceManager;
    juce::AudioSourcePlayer player;
    juce::MidiMessageCollector collector;
    juce::AudioProcessor& processor;
    juce::ChannelRemappingAudioSource remapper { this, false };
    std::unique_ptr<MidiInputs> inputs;
    int outputChannelCount = 0;
    int inputChannelCount = 0;
    juce::MidiBuffer incomingMidi;
    juce::MidiBuffer filteredMidi;
    bool midiIsAny = false;
    std::atomic<int> midiChannel { 0 };
    juce::Array<juce::MidiDeviceInfo> lastInputs;
    juce::Array<Listener*> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StandaloneEngine)
};

/** Keeps of `source` what a host set to MIDI channel `channel` lets through: with 0 everything,
    with 1 to 16 the channel messages of that channel only (system messages are dropped). */
void FilterMidiByChannel (const juce::MidiBuffer& source, int channel, juce::MidiBuffer& destination);

/** The input routing for `inputCount` processor inputs from the list, as (processor channel,
    device channel) pairs in the order they are set. */
std::vector<std::pair<int, int>> InputChannelMapping (const std::vector<int>& list, int inputCount);

/** The output routing for `outputCount` processor outputs from the list, as (processor channel,
    device channel) pairs in the order they are set. */
std::vector<std::pair<int, int>> OutputChannelMapping (const std::vector<int>& list, int outputCount);

} // namespace Corvane::Plexa
