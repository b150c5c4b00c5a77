/*
 * Hosts an audio processor on an audio device. The constructor sends the player through a channel
 * remapper to this engine and registers the player with the device manager. Each audio block
 * drains the MIDI collector, may keep only one MIDI channel, and calls processBlock under the
 * processor's callback lock. Routing lists become remapper pairs through InputChannelMapping and
 * OutputChannelMapping. LoadSettings, the Enable/Disable calls and the timer attach the collector
 * to the inputs reached through MidiInputs, and the timer tells listeners when the input list
 * changes. midiChannel is atomic because the message thread writes it and the audio thread reads
 * it.
 */
#include "StandaloneEngine.h"

#include "WholeNumbers.h"

#include <algorithm>

namespace Corvane::Plexa
{

namespace
{
// SaveSettings and LoadSettings share these keys, so renaming one stops stored values from being
// found.
const juce::String midiIsAnyKey ("midiIsAny");
const juce::String midiChannelKey ("midiChannel");

/** The program's MIDI inputs, as the device manager sees them. */
class DeviceManagerMidiInputs : public StandaloneEngine::MidiInputs
{
public:
    // The default MidiInputs forwards each call to the device manager, except the device list,
    // which comes from the framework's static query.
    explicit DeviceManagerMidiInputs (juce::AudioDeviceManager& manager) : deviceManager (manager) {}

    juce::Array<juce::MidiDeviceInfo> GetAvailable() override   { return juce::MidiInput::getAvailableDevices(); }
    bool IsEnabled (const juce::String& id) override             { return deviceManager.isMidiInputDeviceEnabled (id); }
    void SetEnabled (const juce::String& id, bool enabled) override
    {
        deviceManager.setMidiInputDeviceEnabled (id, enabled);
    }
    void AddCallback (const juce::String& id, juce::MidiInputCallback* callback) override
    {
        deviceManager.addMidiInputDeviceCallback (id, callback);
    }
    void RemoveCallback (const juce::String& id, juce::MidiInputCallback* callback) override
    {
        deviceManager.removeMidiInputDeviceCallback (id, callback);
    }

private:
    juce::AudioDeviceManager& deviceManager;
};

// Builds the identity list 0 to count-1, e.g. 3 gives {0, 1, 2}; a negative count gives an empty
// list.
std::vector<int> OneToOne (int count)
{
    std::vector<int> list (static_cast<size_t> (std::max (0, count)));

    for (size_t i = 0; i < list.size(); ++i)
        list[i] = static_cast<int> (i);

    return list;
}
} // namespace

//==============================================================================
void FilterMidiByChannel (const juce::MidiBuffer& source, int channel, juce::MidiBuffer& destination)
{
    // The destination is cleared first, so it holds only this call's result.
    destination.clear();

    for (const auto metadata : source)
    {
        if (metadata.numBytes <= 0)
            continue;

        const auto status = static_cast<int> (metadata.data[0]);

        // Channel 0 passes everything; otherwise only channel messages (status below 0xf0) whose
        // low nibble plus one equals the channel pass, e.g. status 0x93 for channel 4.
        if (channel == 0 || (status < 0xf0 && (status & 0x0f) + 1 == channel))
            destination.addEvent (metadata.data, metadata.numBytes, metadata.samplePosition);
    }
}

std::vector<std::pair<int, int>> InputChannelMapping (const std::vector<int>& m, int k)
{
    const auto n = m.size();

    // With two channels only device channels 0 and 1 are used, chosen by the order of the first
    // two entries: {0,1} gives 0 from 0 and 1 from 1, {1,0} swaps them, {2,2} feeds both from 0. A
    // single entry above 0 swaps, and a single 0 feeds both from 0.
    if (k == 2)
    {
        if (n == 0)
            return { { 0, 0 }, { 1, 0 } };

        if (n == 1)
            return m[0] > 0 ? std::vector<std::pair<int, int>> { { 0, 1 }, { 1, 0 } }
                            : std::vector<std::pair<int, int>> { { 0, 0 }, { 1, m[0] != 0 ? 1 : 0 } };

        return m[1] < m[0] ? std::vector<std::pair<int, int>> { { 0, 1 }, { 1, 0 } }
                           : std::vector<std::pair<int, int>> { { 0, 0 }, { 1, m[1] != m[0] ? 1 : 0 } };
    }

    // For other counts, processor channel i takes entry i, or device channel 0 past the list's
    // end; extra entries are ignored.
    std::vector<std::pair<int, int>> mapping;

    for (int i = 0; i < k; ++i)
        mapping.emplace_back (i, static_cast<size_t> (i) < n ? m[static_cast<size_t> (i)] : 0);

    return mapping;
}

std::vector<std::pair<int, int>> OutputChannelMapping (const std::vector<int>& m, int k)
{
    const auto n = m.size();

    if (k == 2)
    {
        if (n == 0)
            return { { 0, 0 }, { 1, 0 } };

        // The choice matches InputChannelMapping, but a swap is listed with processor 1 first,
        // sending output 1 to device 0 and output 0 to device 1.
        if ((n == 1 && m[0] > 0) || (n >= 2 && m[1] < m[0]))
            return { { 1, 0 }, { 0, 1 } };

        // A single entry reaches this line only at 0 or below, and a negative one sends output 1
        // to device 1.
        const auto lastDiffers = n >= 2 ? m[1] != m[0] : m[0] != 0;
        return { { 0, 0 }, { 1, lastDiffers ? 1 : 0 } };
    }

    std::vector<std::pair<int, int>> mapping;

    for (int i = 0; i < k; ++i)
        mapping.emplace_back (i, static_cast<size_t> (i) < n ? m[static_cast<size_t> (i)] : 0);

    return mapping;
}

//==============================================================================
StandaloneEngine::StandaloneEngine (juce::AudioProcessor& processorToHost, std::unique_ptr<MidiInputs> midiInputs,
                                    int timerIntervalMs)
    : processor (processorToHost),
      inputs (midiInputs != nullptr ? std::move (midiInputs) : std::make_unique<DeviceManagerMidiInputs> (deviceManager)),
      outputChannelCount (processorToHost.getTotalNumOutputChannels()),
      inputChannelCount (processorToHost.getTotalNumInputChannels())
{
    // Producing the larger count gives the processor enough channels for both its inputs and its
    // outputs in one buffer.
    remapper.setNumberOfChannelsToProduce (std::max (inputChannelCount, outputChannelCount));

    // The lists are applied before the player is registered, so the first block already uses them.
    InputChannels = OneToOne (inputChannelCount);
    OutputChannels = OneToOne (outputChannelCount);
    ApplyInputChannelMapping();
    ApplyOutputChannelMapping();

    player.setSource (&remapper);
    deviceManager.addAudioCallback (&player);

    // The interval is at least 1 ms, so 0 or a negative value still starts the poll.
    startTimer (std::max (1, timerIntervalMs));
}

StandaloneEngine::~StandaloneEngine()
{
    // The timer stops first, so timerCallback cannot enable inputs or add the collector during
    // teardown.
    stopTimer();

    // setSource releases the old source's resources under the player's lock; removing the
    // callback tells the player the device stopped when it was running.
    player.setSource (nullptr);
    deviceManager.removeAudioCallback (&player);

    // The collector is detached from every listed input, whether or not that input is enabled.
    for (const auto& input : inputs->GetAvailable())
        inputs->RemoveCallback (input.identifier, &collector);

    deviceManager.closeAudioDevice();
}

void StandaloneEngine::AddListener (Listener* listener)
{
    // A listener is stored only once however often it is added, removal drops every copy, and
    // listeners are not owned.
    listeners.addIfNotAlreadyThere (listener);
}

void StandaloneEngine::RemoveListener (Listener* listener)
{
    listeners.removeAllInstancesOf (listener);
}

//==============================================================================
void StandaloneEngine::prepareToPlay (int samplesPerBlockExpected, double sampleRate)
{
    // The collector needs the sample rate before removeNextBlockOfMessages can place messages
    // within a block.
    collector.reset (sampleRate);

    // Room for a busy block's MIDI, so the audio thread does not allocate.
    incomingMidi.ensureSize (4096);
    filteredMidi.ensureSize (4096);

    // The rate and block size are set before prepareToPlay, so the processor can read them there.
    processor.setRateAndBufferSizeDetails (sampleRate, samplesPerBlockExpected);
    processor.prepareToPlay (sampleRate, samplesPerBlockExpected);
}

void StandaloneEngine::releaseResources()
{
    processor.releaseResources();
}

void StandaloneEngine::getNextAudioBlock (const juce::AudioSourceChannelInfo& info)
{
    // The wrapper refers to the device buffer's own channel data from info.startSample, so the
    // processor writes straight into the device block.
    juce::AudioBuffer<float> buffer (info.buffer->getArrayOfWritePointers(), info.buffer->getNumChannels(),
                                     info.startSample, info.numSamples);
    // Writes through the wrapper do not update the device buffer's clear flag, so it is marked by
    // hand; otherwise the output could be treated as silence.
    info.buffer->setNotClear();

    incomingMidi.clear();
    collector.removeNextBlockOfMessages (incomingMidi, info.numSamples);

    auto* midi = &incomingMidi;
    // The channel is read once, so the whole block is filtered with one value; 0 or any value
    // outside 1 to 16 leaves the MIDI unfiltered.
    const auto channel = midiChannel.load();

    if (channel >= 1 && channel <= 16)
    {
        FilterMidiByChannel (incomingMidi, channel, filteredMidi);
        midi = &filteredMidi;
    }

    // Holding the lock keeps processBlock from running while the message thread holds it to change
    // the processor.
    const juce::ScopedLock processing (processor.getCallbackLock());
    processor.processBlock (buffer, *midi);
}

//==============================================================================
void StandaloneEngine::ApplyOutputChannelMapping()
{
    // Pairs are set in the order returned, so in the stereo swap processor channel 1 is mapped
    // first.
    for (const auto& [processorChannel, deviceChannel] : OutputChannelMapping (OutputChannels, outputChannelCount))
        remapper.setOutputChannelMapping (processorChannel, deviceChannel);
}

void StandaloneEngine::ApplyInputChannelMapping()
{
    for (const auto& [processorChannel, deviceChannel] : InputChannelMapping (InputChannels, inputChannelCount))
        remapper.setInputChannelMapping (processorChannel, deviceChannel);
}

//==============================================================================
void StandaloneEngine::DisableMidiInput (const juce::String& identifier)
{
    inputs->SetEnabled (identifier, false);
    inputs->RemoveCallback (identifier, &collector);
}

void StandaloneEngine::EnableMidiInput (const juce::String& identifier)
{
    inputs->SetEnabled (identifier, true);
    inputs->AddCallback (identifier, &collector);
}

void StandaloneEngine::EnableEveryMidiInput()
{
    for (const auto& input : inputs->GetAvailable())
    {
        // An input that is already enabled is not enabled again, but every listed input gets the
        // collector added.
        if (! inputs->IsEnabled (input.identifier))
            inputs->SetEnabled (input.identifier, true);

        inputs->AddCallback (input.identifier, &collector);
    }
}

void StandaloneEngine::SaveSettings (juce::PropertySet& settings)
{
    settings.setValue (midiIsAnyKey, midiIsAny);
    settings.setValue (midiChannelKey, midiChannel.load());

    // A PropertiesFile with changes is also written to disk at once; other sets are left for their
    // owner to save.
    if (auto* file = dynamic_cast<juce::PropertiesFile*> (&settings); file != nullptr && file->needsToBeSaved())
        file->saveIfNeeded();
}

void StandaloneEngine::SaveSettings (juce::ApplicationProperties& properties)
{
    // Without a user settings object nothing is saved.
    if (auto* settings = properties.getUserSettings())
        SaveSettings (*settings);
}

void StandaloneEngine::LoadSettings (juce::PropertySet& settings, bool midiIsAnyDefault)
{
    // getValue asks the set's fallback set when the key is missing here.
    midiIsAny = ReadInt (settings.getValue (midiIsAnyKey, midiIsAnyDefault ? "1" : "0")) != 0;

    // With "any" set, every listed input is enabled and collected; otherwise only the first input
    // the manager already has enabled gets the collector, and none does if no input is enabled.
    if (midiIsAny)
    {
        EnableEveryMidiInput();
    }
    else
    {
        for (const auto& input : inputs->GetAvailable())
        {
            if (inputs->IsEnabled (input.identifier))
            {
                inputs->AddCallback (input.identifier, &collector);
                break;
            }
        }
    }

    auto channel = ReadInt (settings.getValue (midiChannelKey, "0"));

    // A stored channel outside 0 to 16, e.g. 17, is logged and replaced by 0, so every channel
    // passes.
    if (channel < 0 || channel > 16)
    {
        juce::Logger::writeToLog ("StandaloneEngine: stored midiChannel " + juce::String (channel)
                                  + " is not 0 to 16; every channel passes");
        channel = 0;
    }

    midiChannel = channel;
}

void StandaloneEngine::LoadSettings (juce::ApplicationProperties& properties, bool midiIsAnyDefault)
{
    if (auto* settings = properties.getUserSettings())
        LoadSettings (*settings, midiIsAnyDefault);
}

//==============================================================================
void StandaloneEngine::timerCallback()
{
    // The list is fetched once, so the enabling and the change check see the same inputs.
    const auto available = inputs->GetAvailable();

    // With "any" set, inputs that appeared or were disabled since the last tick are enabled and
    // collected; with it clear, new inputs stay off.
    if (midiIsAny)
    {
        for (const auto& input : available)
        {
            if (! inputs->IsEnabled (input.identifier))
            {
                inputs->SetEnabled (input.identifier, true);
                inputs->AddCallback (input.identifier, &collector);
            }
        }
    }

    // lastInputs starts empty, so the first tick that finds any input tells the listeners.
    if (available != lastInputs)
    {
        lastInputs = available;

        // From the last added to the first; a listener may remove itself while told.
        for (int i = listeners.size(); --i >= 0;)
            if (i < listeners.size())
                listeners.getUnchecked (i)->MidiInputsChanged (available);
    }
}

} // namespace Corvane::Plexa
