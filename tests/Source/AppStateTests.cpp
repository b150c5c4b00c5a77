/*
 * Tests for `Models::AppState` and the user-settings helpers. One part covers the generic property
 * model: listener order and duplicates, silence on unchanged values, listeners removing themselves
 * while being notified, and swapping the whole state tree. Another covers the per-device caches
 * for settings, calibration data and mute/dim, together with `AppStateListener` notifications and
 * what `RemoveCachedData` clears. The last test starts the shell environment and checks that a
 * user setting reaches the settings file straight away.
 */
#include "ShellTestSupport.h"

#include <Calyra_AppState.h>
#include <Calyra_AppStateIds.h>
#include <Calyra_UserSettings.h>

using namespace Corvane::Products::Calyra;
using Corvane::HW::DeviceInfo;
using calyra::testing::ShellEnvironment;

namespace
{
/** Records what it hears, and can run an action during a notification. */
struct RecordingListener : Models::Base::Listener
{
    RecordingListener (const char* nameToUse, std::vector<juce::String>& sharedLog) : name (nameToUse), log (sharedLog) {}

    // Logs `name: changed`, while property changes log `name: property=value` in one shared
    // vector. Several listeners' calls can then be compared in order.
    void ModelChanged() override
    {
        log.push_back (name + ": changed");
    }

    void ModelPropertyChanged (juce::Identifier property, juce::var value) override
    {
        log.push_back (name + ": " + property.toString() + "=" + value.toString());

        // The hook runs after logging, so a listener that removes others during a notification
        // still records its own call.
        if (onProperty)
            onProperty();
    }

    juce::String name;
    std::vector<juce::String>& log;
    std::function<void()> onProperty;
};

struct RecordingAppStateListener : Models::AppState::AppStateListener
{
    // Only Gavet's calibration is recorded; the other families keep the base's empty handlers.
    using Models::AppState::AppStateListener::CalibrationDataChanged;

    // Logs mute and dim as two digits run together: mute on, dim off gives `10`.
    void MuteDimStateChanged (const DeviceInfo& device, bool mute, bool dim) override
    {
        calls.push_back ("mute/dim " + juce::String (device.serialNumber) + " " + juce::String ((int) mute) + juce::String ((int) dim));
    }

    void DeviceSettingsChanged (const DeviceInfo& device, const Models::AppState::CadrinSettings& s) override
    {
        calls.push_back ("Cadrin settings " + juce::String (device.serialNumber) + " " + juce::String (s.input_delay_ms));
        // Keeps the address it was given, so the test can show listeners receive the model's
        // cached copy.
        cadrinSettings = &s;
    }

    void DeviceSettingsChanged (const DeviceInfo& device, const Models::AppState::GavetSettings&) override
    {
        calls.push_back ("Gavet settings " + juce::String (device.serialNumber));
    }

    void DeviceSettingsChanged (const DeviceInfo& device, const Models::AppState::DolvekSettings&) override
    {
        calls.push_back ("Dolvek settings " + juce::String (device.serialNumber));
    }

    void CalibrationDataChanged (const DeviceInfo& device, const Models::AppState::GavetAsset& first,
                                 const Models::AppState::GavetAsset& second) override
    {
        calls.push_back ("Gavet calibration " + juce::String (device.serialNumber) + " "
                         + juce::String ((int) first.value32) + "/" + juce::String ((int) second.value32));
    }

    std::vector<juce::String> calls;
    const Models::AppState::CadrinSettings* cadrinSettings = nullptr;
};
} // namespace

TEST (AppState, PropertyListenersFollowTheListRules)
{
    Models::AppState model;
    std::vector<juce::String> log;
    RecordingListener first ("first", log), second ("second", log), third ("third", log);

    // `first` and `second` are each expected to be stored only once, and the null pointer is
    // expected to be ignored.
    model.AddListener (&first);
    model.AddListener (&second);
    model.AddListener (&second);   // once only
    model.AddListener (nullptr);

    model.SetProperty (AppStateIds::WantLinkButtonOn, 1);
    // Listeners are expected to be called from the most recently added back to the first.
    EXPECT_EQ (log, (std::vector<juce::String> { "second: WantLinkButtonOn=1", "first: WantLinkButtonOn=1" }))
        << "last added first, each once";

    log.clear();
    model.SetProperty (AppStateIds::WantLinkButtonOn, 1);
    EXPECT_TRUE (log.empty()) << "the same value notifies nobody";

    // A listener removing itself and another during the walk: nobody else is skipped or repeated.
    model.AddListener (&third);
    third.onProperty = [&] { model.RemoveListener (&third); model.RemoveListener (&second); };
    log.clear();
    // `third`, added last, is called first and removes itself and `second`. Only `first` is still
    // called, and only once.
    model.SetProperty (AppStateIds::MiniViewModeEnabled, true);
    EXPECT_EQ (log, (std::vector<juce::String> { "third: MiniViewModeEnabled=1", "first: MiniViewModeEnabled=1" }));

    EXPECT_EQ (model.GetProperty (AppStateIds::MiniViewModeEnabled, false), juce::var (true));
    // The caller's fallback is returned as is, so the model supplies no default for unset
    // properties.
    EXPECT_EQ (model.GetProperty (AppStateIds::ContourViewVisible, "default"), juce::var ("default")) << "no defaults of its own";

    // Removing a property, or changing another tree, is not reported.
    log.clear();
    // `GetState` shares the model's tree, so the changes below happen on the tree the model
    // listens to.
    auto state = model.GetState();
    state.removeProperty (AppStateIds::MiniViewModeEnabled, nullptr);
    state.getOrCreateChildWithName ("Child", nullptr).setProperty ("x", 1, nullptr);
    EXPECT_TRUE (log.empty());

    // A new state tells every listener ModelChanged, and changes in the old tree are no longer heard.
    juce::ValueTree other ("Other");
    // Only `first` is still registered at this point, so it is the only one told of the new state.
    model.SetState (other);
    EXPECT_EQ (log, (std::vector<juce::String> { "first: changed" }));
    log.clear();
    // `Old` is set on the replaced tree and goes unreported, while `New` on the current tree is
    // reported.
    state.setProperty ("Old", 1, nullptr);
    other.setProperty ("New", 2, nullptr);
    EXPECT_EQ (log, (std::vector<juce::String> { "first: New=2" }));
}

TEST (AppState, CachesPerFamilyAndTheirRemoval)
{
    Models::AppState model;
    RecordingAppStateListener listener;
    model.AddAppStateListener (&listener);
    // Added twice, yet each event appears once in the calls below, so duplicate listeners are
    // ignored here too.
    model.AddAppStateListener (&listener);

    // Devices are told apart by the numeric code, which picks the family, and by serial number.
    // Code 12 is expected to match no family.
    const DeviceInfo cadrin (137, "SN-C"), gavet (191, "SN-G"), dolvek (182, "SN-D"), unknown (12, "SN-X");

    EXPECT_FALSE (model.GetMuteState (cadrin)) << "never reported";
    EXPECT_FALSE (model.GetDimState (cadrin));
    // Nothing cached yet, so the lookup gives null rather than a default object.
    EXPECT_EQ (model.GetDeviceSettings<Corvane::HW::CadrinFamily> (cadrin), nullptr);

    Models::AppState::CadrinSettings cadrinSettings;
    cadrinSettings.input_delay_ms = 2.5f;
    model.SetDeviceSettings (cadrin, cadrinSettings);
    model.SetDeviceSettings (gavet, Models::AppState::GavetSettings {});
    model.SetDeviceSettings (dolvek, Models::AppState::DolvekSettings {});

    // Built on the heap so that they are distinct from anything the model stores when cached.
    auto first = std::make_unique<Models::AppState::GavetAsset>();
    auto second = std::make_unique<Models::AppState::GavetAsset>();
    first->value32 = 11;
    second->value32 = 22;
    model.SetCalibrationData (gavet, *first, *second);
    model.SetMuteDimState (gavet, true, false);

    EXPECT_EQ (listener.calls, (std::vector<juce::String> { "Cadrin settings SN-C 2.5", "Gavet settings SN-G", "Dolvek settings SN-D",
                                                            "Gavet calibration SN-G 11/22", "mute/dim SN-G 10" }));

    // Listeners get the cached copy, not the caller's.
    EXPECT_EQ (listener.cadrinSettings, model.GetDeviceSettings<Corvane::HW::CadrinFamily> (cadrin));
    using calyra::testing::Require;
    EXPECT_EQ (Require (model.GetDeviceSettings<Corvane::HW::CadrinFamily> (cadrin), "Cadrin's settings").input_delay_ms, 2.5f);
    EXPECT_EQ (Require (model.GetCalibrationAsset1<Corvane::HW::GavetFamily> (gavet), "Gavet's first asset").value32, 11u);
    EXPECT_EQ (Require (model.GetCalibrationAsset2<Corvane::HW::GavetFamily> (gavet), "Gavet's second asset").value32, 22u);
    // Asking for the wrong family's settings gives null even for a device with cached settings.
    EXPECT_EQ (model.GetDeviceSettings<Corvane::HW::GavetFamily> (cadrin), nullptr) << "families do not mix";

    // A Gavet speaker that went away: settings and both data sets gone, mute and dim kept, nobody told.
    listener.calls.clear();
    model.RemoveCachedData (gavet);
    EXPECT_EQ (model.GetDeviceSettings<Corvane::HW::GavetFamily> (gavet), nullptr);
    EXPECT_EQ (model.GetCalibrationAsset1<Corvane::HW::GavetFamily> (gavet), nullptr);
    EXPECT_EQ (model.GetCalibrationAsset2<Corvane::HW::GavetFamily> (gavet), nullptr);
    // Mute and dim are expected to survive `RemoveCachedData`, unlike settings and calibration
    // data.
    EXPECT_TRUE (model.GetMuteState (gavet));
    EXPECT_FALSE (model.GetDimState (gavet));
    EXPECT_TRUE (listener.calls.empty());

    // Other families and unknown codes are untouched.
    model.RemoveCachedData (unknown);
    EXPECT_NE (model.GetDeviceSettings<Corvane::HW::CadrinFamily> (cadrin), nullptr);
    EXPECT_NE (model.GetDeviceSettings<Corvane::HW::DolvekFamily> (dolvek), nullptr);

    model.RemoveAppStateListener (&listener);
    // Removed, so this change is not recorded even though the state changes.
    model.SetMuteDimState (cadrin, false, true);
    EXPECT_TRUE (listener.calls.empty());
}

TEST (AppState, UserSettingsAreSavedAtOnce)
{
    ShellEnvironment env;
    // A resource folder is needed for `Start` to initialise, which the settings helpers rely on.
    env.SetResPath (env.MakeResourceFolder ("installed", true));
    ASSERT_TRUE (env.Start()->IsInitialised());

    EXPECT_EQ (Models::GetUserSetting (AppStateIds::LockDelayL, "0"), "0") << "never written: the default";

    // A single string holds the code, serial and a version separated by `|`. The test only checks
    // that it is returned and saved unchanged.
    Models::SetUserSetting (AppStateIds::CurrentDeviceL, "137|SN-L|1.4.1");
    EXPECT_EQ (Models::GetUserSetting (AppStateIds::CurrentDeviceL, {}), "137|SN-L|1.4.1");

    // On disk already, without the file's save delay.
    const auto saved = juce::parseXML (env.SettingsFile());
    ASSERT_NE (saved, nullptr);
    const auto* value = saved->getChildByAttribute ("name", "CurrentDeviceL");
    ASSERT_NE (value, nullptr);
    EXPECT_EQ (value->getStringAttribute ("val"), "137|SN-L|1.4.1");
}
