/*
 * Checks the standalone engine's MIDI channel filter, its channel-mapping tables, how it loads and
 * saves settings, how it tracks MIDI inputs, and how it processes blocks on a real device.
 * RecordingProcessor takes the plugin's place and logs each processBlock call's block size,
 * channel count and MIDI status bytes under a mutex, so the test thread can read what the audio
 * thread saw. FakeMidiInputs replaces MIDI hardware with string lists that the tests inspect. The
 * device tests open the default output through the engine's device manager, or else the threaded
 * test device, and pump messages until enough blocks are recorded before checking them.
 */
#include "StandaloneEngine.h"
#include "JuceTestSupport.h"
#include "TestAudioDevice.h"

#include <gtest/gtest.h>

#include <mutex>
#include <optional>

using Corvane::Plexa::FilterMidiByChannel;
using Corvane::Plexa::InputChannelMapping;
using Corvane::Plexa::OutputChannelMapping;
using Corvane::Plexa::StandaloneEngine;
using calyra::testing::LogCapture;
using calyra::testing::PumpMessagesUntil;
using calyra::testing::ScratchFolder;

namespace
{
using Mapping = std::vector<std::pair<int, int>>;

/** A processor that records what each processBlock call got. */
class RecordingProcessor : public juce::AudioProcessor
{
public:
    // MakeBuses builds the layout before the base class is constructed. A count of zero leaves
    // that bus out entirely.
    RecordingProcessor (int inputs, int outputs)
        : juce::AudioProcessor (MakeBuses (inputs, outputs))
    {
    }

    const juce::String getName() const override   { return "Recording"; }
    void prepareToPlay (double, int) override      { ++prepared; }
    void releaseResources() override               { ++released; }

    // In the device tests this runs on the device's audio thread, so each record is taken under
    // the lock that the accessors below also take.
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
    {
        const std::lock_guard<std::mutex> guard (lock);
        blockSizes.push_back (buffer.getNumSamples());
        channelCounts.push_back (buffer.getNumChannels());

        // Keeps the first byte of each event, its status byte, in buffer order.
        for (const auto metadata : midi)
            midiStatus.push_back (metadata.data[0]);
    }

    double getTailLengthSeconds() const override   { return 0.0; }
    bool acceptsMidi() const override              { return true; }
    bool producesMidi() const override             { return false; }
    juce::AudioProcessorEditor* createEditor() override   { return nullptr; }
    bool hasEditor() const override                { return false; }
    int getNumPrograms() override                  { return 1; }
    int getCurrentProgram() override               { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override   { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    // Each accessor returns a copy made under the lock, so a test can iterate it while the audio
    // thread keeps appending.
    size_t BlockCount()
    {
        const std::lock_guard<std::mutex> guard (lock);
        return blockSizes.size();
    }

    std::vector<int> BlockSizes()
    {
        const std::lock_guard<std::mutex> guard (lock);
        return blockSizes;
    }

    std::vector<int> ChannelCounts()
    {
        const std::lock_guard<std::mutex> guard (lock);
        return channelCounts;
    }

    std::vector<int> MidiStatus()
    {
        const std::lock_guard<std::mutex> guard (lock);
        return midiStatus;
    }

    // These are atomic because the test thread reads them while the engine may call prepare or
    // release from the device's thread.
    std::atomic<int> prepared { 0 }, released { 0 };

private:
    // withInput and withOutput return a new properties value, hence the reassignment. Each bus is
    // enabled and has the given number of discrete channels.
    static BusesProperties MakeBuses (int inputs, int outputs)
    {
        BusesProperties buses;

        if (inputs > 0)
            buses = buses.withInput ("In", juce::AudioChannelSet::discreteChannels (inputs), true);

        if (outputs > 0)
            buses = buses.withOutput ("Out", juce::AudioChannelSet::discreteChannels (outputs), true);

        return buses;
    }

    std::mutex lock;
    // blockSizes and channelCounts grow by one entry per block, and midiStatus grows by one entry
    // per MIDI event.
    std::vector<int> blockSizes, channelCounts, midiStatus;
};

/** MIDI inputs the test plugs in and out. */
class FakeMidiInputs : public StandaloneEngine::MidiInputs
{
public:
    // Returns a copy of the plugged devices. The engine only sees a change when it asks again
    // after a Plug.
    juce::Array<juce::MidiDeviceInfo> GetAvailable() override   { return available; }
    bool IsEnabled (const juce::String& id) override             { return enabled.contains (id); }
    // Enabling an id twice, or disabling one that is not enabled, leaves the list as it was.
    void SetEnabled (const juce::String& id, bool on) override
    {
        if (on)
            enabled.addIfNotAlreadyThere (id);
        else
            enabled.removeString (id);
    }
    // Tracks callbacks by id only and ignores the pointer, so attached shows which inputs the
    // engine is listening to.
    void AddCallback (const juce::String& id, juce::MidiInputCallback*) override     { attached.addIfNotAlreadyThere (id); }
    void RemoveCallback (const juce::String& id, juce::MidiInputCallback*) override  { attached.removeString (id); }

    // Adds a device named "Keys <id>" with the identifier id. Nothing tells the engine, so the
    // tests call timerCallback to let it notice.
    void Plug (const juce::String& id)   { available.add ({ "Keys " + id, id }); }

    juce::Array<juce::MidiDeviceInfo> available;
    juce::StringArray enabled, attached;
};

// Appends its name to a vector shared by several listeners, so one vector shows the order in which
// they were told. It also keeps the size of the last input list.
struct RecordingListener : StandaloneEngine::Listener
{
    RecordingListener (std::vector<juce::String>& order, juce::String nameToUse) : calls (order), name (nameToUse) {}
    void MidiInputsChanged (const juce::Array<juce::MidiDeviceInfo>& inputs) override
    {
        calls.push_back (name);
        lastCount = inputs.size();
    }

    std::vector<juce::String>& calls;
    juce::String name;
    // -1 means this listener has never been notified.
    int lastCount = -1;
};

// Puts the messages at sample positions 0, 1, 2 and so on, so the buffer keeps the order given.
juce::MidiBuffer Messages (std::initializer_list<juce::MidiMessage> messages)
{
    juce::MidiBuffer buffer;
    int position = 0;

    for (const auto& message : messages)
        buffer.addEvent (message, position++);

    return buffer;
}

std::vector<int> StatusBytes (const juce::MidiBuffer& buffer)
{
    std::vector<int> status;

    for (const auto metadata : buffer)
        status.push_back (metadata.data[0]);

    return status;
}

/** A property set with the keys given (a missing value leaves its key out). */
std::unique_ptr<juce::PropertySet> Stored (std::optional<int> midiIsAny, std::optional<int> midiChannel)
{
    auto set = std::make_unique<juce::PropertySet>();

    // LoadSettings treats the stored midiIsAny as a boolean, so any nonzero number stored here
    // counts as on.
    if (midiIsAny)
        set->setValue ("midiIsAny", *midiIsAny);

    if (midiChannel)
        set->setValue ("midiChannel", *midiChannel);

    return set;
}

// These are shared inputs for the MIDI tests: two note ons on different channels and one system
// message that has no channel.
const auto noteOn3 = juce::MidiMessage::noteOn (3, 60, 0.5f);   // status 0x92
const auto noteOn4 = juce::MidiMessage::noteOn (4, 60, 0.5f);   // status 0x93
const auto midiClock = juce::MidiMessage::midiClock();              // 0xf8
} // namespace

//==============================================================================
TEST (StandaloneEngineMidi, FilterKeepsTheChosenChannelOnly)
{
    struct Case
    {
        int channel;
        std::vector<int> expected;
    };

    // Channel 16 matches no source message, which shows that a channel with no matches gives an
    // empty buffer rather than the unfiltered source.
    const Case cases[] = {
        { 3, { 0x92 } },                 // a note on 3 passes; on 4 and the clock do not
        { 4, { 0x93 } },
        { 16, {} },
        { 0, { 0x92, 0x93, 0xf8 } },     // every channel, system messages included
    };

    const auto source = Messages ({ noteOn3, noteOn4, midiClock });

    for (const auto& c : cases)
    {
        juce::MidiBuffer filtered;
        filtered.addEvent (juce::MidiMessage::noteOff (1, 1), 0);   // stale content goes
        FilterMidiByChannel (source, c.channel, filtered);
        // The channel is streamed into the failure message to identify which case failed.
        EXPECT_EQ (StatusBytes (filtered), c.expected) << "channel " << c.channel;
    }
}

TEST (StandaloneEngineMidi, BlocksCarryTheCollectedMessagesFilteredByTheStoredChannel)
{
    struct Case
    {
        const char* what;
        std::optional<int> channel;
        std::vector<int> expected;
    };

    // With no midiChannel key the loaded channel is 0, as the settings test shows, so that case
    // must behave like channel 0.
    const Case cases[] = {
        { "channel 3", 3, { 0x92 } },
        { "channel 0", 0, { 0x92, 0x93, 0xf8 } },
        { "no channel stored", std::nullopt, { 0x92, 0x93, 0xf8 } },
    };

    for (const auto& c : cases)
    {
        RecordingProcessor processor (2, 2);
        StandaloneEngine engine (processor, std::make_unique<FakeMidiInputs>());

        // The second argument is the value used when midiIsAny is missing. It is off here, so only
        // the channel decides.
        engine.LoadSettings (*Stored ({}, c.channel), false);

        engine.prepareToPlay (512, 48000.0);
        // The time stamps are in seconds on the high-resolution millisecond counter that
        // juce::MidiMessageCollector uses, so the messages count as arriving now and land in the
        // next block.
        const auto now = juce::Time::getMillisecondCounterHiRes() * 0.001;

        for (auto message : { noteOn3, noteOn4, midiClock })
        {
            message.setTimeStamp (now);
            engine.GetMidiCollector().addMessageToQueue (message);
        }

        juce::AudioBuffer<float> buffer (2, 512);
        // A single block pulls the collected messages, filters them by the stored channel and
        // passes them to the processor.
        engine.getNextAudioBlock (juce::AudioSourceChannelInfo (buffer));
        EXPECT_EQ (processor.MidiStatus(), c.expected) << c.what;
        // The count is exactly one because the engine's prepareToPlay prepared the processor and
        // nothing else did.
        EXPECT_EQ (processor.prepared.load(), 1) << c.what;
    }
}

//==============================================================================
TEST (StandaloneEngineMapping, InputMappingTable)
{
    struct Case
    {
        std::vector<int> list;
        int count;
        Mapping expected;   // (processor channel, device channel)
    };

    // Each row gives a stored list, the processor channel count and the expected pairs. For
    // example, { 3, 2 } with 4 channels sends processor channels 0 and 1 to device channels 3 and
    // 2 and the two left over to device 0. A count of 0 gives no pairs whatever the list holds.
    const Case cases[] = {
        { {}, 2, { { 0, 0 }, { 1, 0 } } },
        { { 1 }, 2, { { 0, 1 }, { 1, 0 } } },
        { { 0 }, 2, { { 0, 0 }, { 1, 0 } } },
        { { -1 }, 2, { { 0, 0 }, { 1, 1 } } },
        { { 0, 1 }, 2, { { 0, 0 }, { 1, 1 } } },
        { { 1, 0 }, 2, { { 0, 1 }, { 1, 0 } } },    // swapped
        { { 3, 3 }, 2, { { 0, 0 }, { 1, 0 } } },
        { { 2, 5, 7 }, 2, { { 0, 0 }, { 1, 1 } } },
        { { 5, 2, 0 }, 2, { { 0, 1 }, { 1, 0 } } },
        { { 3, 2 }, 4, { { 0, 3 }, { 1, 2 }, { 2, 0 }, { 3, 0 } } },
        { {}, 1, { { 0, 0 } } },
        { { 4, 5 }, 1, { { 0, 4 } } },
        { { 1 }, 0, {} },
    };

    // The cases have no names, so the count and the list length identify a failing row.
    for (const auto& c : cases)
        EXPECT_EQ (InputChannelMapping (c.list, c.count), c.expected)
            << "k " << c.count << ", " << c.list.size() << " entries";
}

TEST (StandaloneEngineMapping, OutputMappingTable)
{
    struct Case
    {
        std::vector<int> list;
        int count;
        Mapping expected;   // (processor channel, device channel) in the order they are set
    };

    // { 5 } with 3 channels routes processor channel 0 to device channel 5 and the rest to device
    // 0. The swapped rows list processor channel 1 first because the expected order is the order
    // in which the pairs are set.
    const Case cases[] = {
        { {}, 2, { { 0, 0 }, { 1, 0 } } },
        { { 1 }, 2, { { 1, 0 }, { 0, 1 } } },       // swapped
        { { 0 }, 2, { { 0, 0 }, { 1, 0 } } },
        { { -2 }, 2, { { 0, 0 }, { 1, 1 } } },
        { { 0, 1 }, 2, { { 0, 0 }, { 1, 1 } } },
        { { 1, 0 }, 2, { { 1, 0 }, { 0, 1 } } },    // swapped
        { { 3, 3 }, 2, { { 0, 0 }, { 1, 0 } } },
        { { 6, 2, 9 }, 2, { { 1, 0 }, { 0, 1 } } },
        { { 0, 1, 2 }, 3, { { 0, 0 }, { 1, 1 }, { 2, 2 } } },
        { { 5 }, 3, { { 0, 5 }, { 1, 0 }, { 2, 0 } } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (OutputChannelMapping (c.list, c.count), c.expected)
            << "k " << c.count << ", " << c.list.size() << " entries";
}

TEST (StandaloneEngineMapping, AppliedToTheRemappingSource)
{
    RecordingProcessor processor (2, 2);
    StandaloneEngine engine (processor, std::make_unique<FakeMidiInputs>());
    // A reference to the engine's own remapping source, so the later Apply calls show through it.
    const auto& remapper = engine.GetRemappingSource();

    // One to one from the start.
    EXPECT_EQ (remapper.getRemappedInputChannel (0), 0);
    EXPECT_EQ (remapper.getRemappedInputChannel (1), 1);
    EXPECT_EQ (remapper.getRemappedOutputChannel (0), 0);
    EXPECT_EQ (remapper.getRemappedOutputChannel (1), 1);

    // The two Apply calls that follow push these public lists into the remapping source.
    engine.InputChannels = { 1, 0 };
    engine.OutputChannels = { 1 };
    engine.ApplyInputChannelMapping();
    engine.ApplyOutputChannelMapping();
    EXPECT_EQ (remapper.getRemappedInputChannel (0), 1);
    EXPECT_EQ (remapper.getRemappedInputChannel (1), 0);
    // A one-entry output list still swaps both channels, which matches the { 1 } row of the output
    // table.
    EXPECT_EQ (remapper.getRemappedOutputChannel (0), 1);
    EXPECT_EQ (remapper.getRemappedOutputChannel (1), 0);

    // No inputs and four outputs. The list covers two channels and the other two go to device 0,
    // as in the { 3, 2 } row of the input table.
    RecordingProcessor quad (0, 4);
    StandaloneEngine quadEngine (quad, std::make_unique<FakeMidiInputs>());
    quadEngine.OutputChannels = { 3, 2 };
    quadEngine.ApplyOutputChannelMapping();
    const auto& quadRemapper = quadEngine.GetRemappingSource();
    EXPECT_EQ (quadRemapper.getRemappedOutputChannel (0), 3);
    EXPECT_EQ (quadRemapper.getRemappedOutputChannel (1), 2);
    EXPECT_EQ (quadRemapper.getRemappedOutputChannel (2), 0);
    EXPECT_EQ (quadRemapper.getRemappedOutputChannel (3), 0);
}

//==============================================================================
TEST (StandaloneEngineSettings, SaveAndLoadThroughPropertySets)
{
    RecordingProcessor processor (2, 2);
    StandaloneEngine engine (processor, std::make_unique<FakeMidiInputs>());

    engine.LoadSettings (*Stored (1, 7), false);
    EXPECT_TRUE (engine.IsMidiAny());
    EXPECT_EQ (engine.GetMidiChannel(), 7);

    juce::PropertySet saved;
    // SaveSettings writes both keys in forms that read back as a bool and an int.
    engine.SaveSettings (saved);
    EXPECT_TRUE (saved.getBoolValue ("midiIsAny"));
    EXPECT_EQ (saved.getIntValue ("midiChannel"), 7);

    // A missing "midiIsAny" is asked of the fallback set, and without one is the default.
    juce::PropertySet fallback;
    fallback.setValue ("midiIsAny", 1);
    juce::PropertySet withFallback;
    withFallback.setFallbackPropertySet (&fallback);
    // The second argument, false, has no effect here because the fallback set supplies midiIsAny.
    engine.LoadSettings (withFallback, false);
    EXPECT_TRUE (engine.IsMidiAny());
    EXPECT_EQ (engine.GetMidiChannel(), 0) << "no channel stored";

    engine.LoadSettings (*Stored ({}, {}), false);
    EXPECT_FALSE (engine.IsMidiAny());
    // When the key is missing from every set, the second argument decides, so the same empty set
    // loads as off and then as on.
    engine.LoadSettings (*Stored ({}, {}), true);
    EXPECT_TRUE (engine.IsMidiAny());

    engine.LoadSettings (*Stored (2, {}), false);
    EXPECT_TRUE (engine.IsMidiAny()) << "any number but 0 is on";
}

TEST (StandaloneEngineSettings, ChannelOutsideTheRangeCountsAsEveryChannel)
{
    RecordingProcessor processor (2, 2);
    StandaloneEngine engine (processor, std::make_unique<FakeMidiInputs>());

    // Values above 16 and below 0 are replaced by 0 and logged together with the key and the
    // stored value.
    for (const auto stored : { 17, -1, 1000 })
    {
        // A fresh capture for each value, so each value's log line is checked on its own.
        LogCapture log;
        engine.LoadSettings (*Stored ({}, stored), false);
        EXPECT_EQ (engine.GetMidiChannel(), 0) << stored;
        EXPECT_TRUE (log.GetLines().joinIntoString ("\n").contains ("midiChannel " + juce::String (stored))) << stored;
    }

    // 16 is the top of the valid range, so it is kept as it is and nothing is logged.
    LogCapture quiet;
    engine.LoadSettings (*Stored ({}, 16), false);
    EXPECT_EQ (engine.GetMidiChannel(), 16);
    EXPECT_TRUE (quiet.GetLines().isEmpty());
}

TEST (StandaloneEngineSettings, SavedAtOnceToPropertiesFilesAndApplicationProperties)
{
    ScratchFolder scratch;
    RecordingProcessor processor (2, 2);
    StandaloneEngine engine (processor, std::make_unique<FakeMidiInputs>());

    engine.LoadSettings (*Stored (1, 9), false);

    // A long save delay: the file appears only because saving writes at once.
    juce::PropertiesFile::Options options;
    options.millisecondsBeforeSaving = 60000;
    const auto file = scratch.Get().getChildFile ("engine.settings");
    {
        juce::PropertiesFile settings (file, options);
        engine.SaveSettings (settings);
        // false shows that SaveSettings wrote the file itself rather than leaving the write to the
        // delayed save.
        EXPECT_FALSE (settings.needsToBeSaved());
        ASSERT_TRUE (file.existsAsFile());
    }

    juce::PropertiesFile reread (file, options);
    EXPECT_TRUE (reread.getBoolValue ("midiIsAny"));
    EXPECT_EQ (reread.getIntValue ("midiChannel"), 9);

    // The application-properties forms open the user settings file themselves.
    juce::ApplicationProperties properties;
    juce::PropertiesFile::Options appOptions;
    appOptions.applicationName = "EngineTest";
    appOptions.filenameSuffix = ".settings";
    // A full path as folderName puts the file at app/EngineTest.settings under the scratch folder,
    // which the check below expects.
    appOptions.folderName = scratch.Get().getChildFile ("app").getFullPathName();
    appOptions.millisecondsBeforeSaving = 60000;
    properties.setStorageParameters (appOptions);
    engine.SaveSettings (properties);
    EXPECT_TRUE (scratch.Get().getChildFile ("app").getChildFile ("EngineTest.settings").existsAsFile());

    // A second engine with its own processor loads from the same ApplicationProperties, so the
    // values come from the stored settings and not from the first engine.
    RecordingProcessor other (2, 2);
    StandaloneEngine loaded (other, std::make_unique<FakeMidiInputs>());
    loaded.LoadSettings (properties, false);
    EXPECT_TRUE (loaded.IsMidiAny());
    EXPECT_EQ (loaded.GetMidiChannel(), 9);
}

//==============================================================================
TEST (StandaloneEngineInputs, InputPluggedInWhileAnyIsOnIsEnabledAtTheNextTick)
{
    // Keeps a reference before ownership passes to the engine, so the test can still plug devices
    // and read the lists.
    auto fakeOwner = std::make_unique<FakeMidiInputs>();
    auto& inputs = *fakeOwner;
    inputs.Plug ("a");

    RecordingProcessor processor (2, 2);
    // The third argument is set very large, and the test drives every tick itself by calling
    // timerCallback.
    StandaloneEngine engine (processor, std::move (fakeOwner), 3600000);

    std::vector<juce::String> calls;
    RecordingListener first (calls, "first"), second (calls, "second");
    engine.AddListener (&first);
    engine.AddListener (&second);

    engine.LoadSettings (*Stored (1, {}), false);
    EXPECT_EQ (inputs.enabled, juce::StringArray ("a")) << "loading with any on enables every input";
    EXPECT_EQ (inputs.attached, juce::StringArray ("a"));

    engine.timerCallback();
    EXPECT_EQ (calls, (std::vector<juce::String> { "second", "first" })) << "the first look sees a new list; last added first";
    calls.clear();

    inputs.Plug ("b");
    // Plugging in alone changes nothing on the engine's side until the next tick.
    EXPECT_FALSE (inputs.enabled.contains ("b"));
    engine.timerCallback();
    EXPECT_TRUE (inputs.enabled.contains ("b"));
    EXPECT_TRUE (inputs.attached.contains ("b"));
    EXPECT_EQ (calls, (std::vector<juce::String> { "second", "first" })) << "told once";
    // lastCount shows that the listener received the full list of two inputs.
    EXPECT_EQ (first.lastCount, 2);

    engine.timerCallback();
    EXPECT_EQ (calls.size(), 2u) << "an unchanged list tells nobody";

    // Removed explicitly because the listeners, declared after the engine, are destroyed before
    // it.
    engine.RemoveListener (&first);
    engine.RemoveListener (&second);
}

TEST (StandaloneEngineInputs, WithAnyOffOnlyTheFirstEnabledInputIsAttached)
{
    auto fakeOwner = std::make_unique<FakeMidiInputs>();
    auto& inputs = *fakeOwner;
    inputs.Plug ("a");
    inputs.Plug ("b");
    inputs.Plug ("c");
    // b and c start out enabled, while a is plugged in but not enabled.
    inputs.enabled = { "b", "c" };

    RecordingProcessor processor (2, 2);
    StandaloneEngine engine (processor, std::move (fakeOwner), 3600000);

    // With any off, only the first enabled input in available order gets a callback, so c stays
    // enabled but unattached.
    engine.LoadSettings (*Stored ({}, {}), false);
    EXPECT_EQ (inputs.attached, juce::StringArray ("b"));

    inputs.Plug ("d");
    engine.timerCallback();
    EXPECT_FALSE (inputs.enabled.contains ("d")) << "not with any off";

    // EnableMidiInput and DisableMidiInput each change both the enabled list and the attached list
    // for that one id.
    engine.EnableMidiInput ("a");
    EXPECT_TRUE (inputs.enabled.contains ("a"));
    EXPECT_TRUE (inputs.attached.contains ("a"));
    engine.DisableMidiInput ("a");
    EXPECT_FALSE (inputs.enabled.contains ("a"));
    EXPECT_FALSE (inputs.attached.contains ("a"));
}

//==============================================================================
namespace
{
/** Opens the default output (ALSA's null device through the framework's ALSA backend) or, when
    that fails or is not wanted, the threaded test device; returns the device's description. */
juce::String OpenDevice (StandaloneEngine& engine, int outputs, bool testDevice = false)
{
    auto& manager = engine.GetDeviceManager();

    if (! testDevice)
    {
        // Asks for no inputs, the given number of outputs and no saved state, with true so that
        // the default device is selected if the request fails.
        const auto error = manager.initialise (0, outputs, nullptr, true);

        // Both checks are needed, because an empty error with no open device also counts as a
        // failure.
        if (error.isEmpty() && manager.getCurrentAudioDevice() != nullptr)
            return manager.getCurrentAudioDeviceType() + ": " + manager.getCurrentAudioDevice()->getName();

        std::cout << "[ INFO     ] the default device did not open (" << error << "); using the test device" << std::endl;
    }

    // The test type is added to the manager, chosen by its name as the selected type, and then
    // initialised again.
    manager.addAudioDeviceType (std::make_unique<calyra::testing::ThreadedTestDeviceType>());
    manager.setCurrentAudioDeviceType ("Calyra Test", true);
    EXPECT_EQ (manager.initialise (0, outputs, nullptr, true), "");
    // Returns "none" instead of dereferencing a null device if even the test device did not open.
    return manager.getCurrentAudioDevice() != nullptr ? "Calyra Test: " + manager.getCurrentAudioDevice()->getName() : "none";
}
} // namespace

TEST (StandaloneEngineDevice, ProcessBlockGetsTheDevicesBlockSize)
{
    // The default device first; the stand-in too, so that it is known to work when needed.
    for (const auto testDevice : { false, true })
    {
        RecordingProcessor processor (0, 2);
        StandaloneEngine engine (processor, std::make_unique<FakeMidiInputs>());
        const auto device = OpenDevice (engine, 2, testDevice);
        std::cout << "[ INFO     ] device: " << device << std::endl;

        auto* current = engine.GetDeviceManager().getCurrentAudioDevice();
        ASSERT_NE (current, nullptr);
        // The buffer size is read from the opened device, so the expectation fits whichever device
        // opened, for example 256 for the test device.
        const auto blockSize = current->getCurrentBufferSizeSamples();

        // Blocks arrive on the device's thread. This waits, up to the given limit, until at least
        // 20 of them are recorded.
        ASSERT_TRUE (PumpMessagesUntil ([&] { return processor.BlockCount() >= 20; }, 20000)) << device;
        // The device is closed before the records are read, so no block is added during the
        // checks.
        engine.GetDeviceManager().closeAudioDevice();

        EXPECT_GE (processor.prepared.load(), 1) << device;

        for (const auto size : processor.BlockSizes())
            ASSERT_EQ (size, blockSize) << device;

        for (const auto channels : processor.ChannelCounts())
            ASSERT_EQ (channels, 2) << device;
    }
}

TEST (StandaloneEngineDevice, FourOutputsOnATwoChannelDeviceGetFourChannels)
{
    RecordingProcessor processor (0, 4);
    StandaloneEngine engine (processor, std::make_unique<FakeMidiInputs>());
    const auto device = OpenDevice (engine, 2);
    std::cout << "[ INFO     ] device: " << device << std::endl;

    ASSERT_NE (engine.GetDeviceManager().getCurrentAudioDevice(), nullptr);
    // The device opens with two outputs, so at most two are active. The loop below checks that the
    // processor still gets a four-channel buffer in every block.
    EXPECT_LE (engine.GetDeviceManager().getCurrentAudioDevice()->getActiveOutputChannels().countNumberOfSetBits(), 2);

    ASSERT_TRUE (PumpMessagesUntil ([&] { return processor.BlockCount() >= 5; }, 20000)) << device;
    engine.GetDeviceManager().closeAudioDevice();

    for (const auto channels : processor.ChannelCounts())
        ASSERT_EQ (channels, 4) << device;
}

TEST (StandaloneEngineDevice, DestructionStopsTheProcessorCleanly)
{
    // The processor outlives the engine, so its counter can still be read after the engine is
    // gone.
    RecordingProcessor processor (0, 2);
    {
        // The engine exists only in this scope, so its destructor runs while the device is still
        // streaming.
        StandaloneEngine engine (processor, std::make_unique<FakeMidiInputs>());
        OpenDevice (engine, 2);
        ASSERT_TRUE (PumpMessagesUntil ([&] { return processor.BlockCount() >= 2; }, 20000));
    }

    EXPECT_GE (processor.released.load(), 1) << "the processor's resources are released";
}
