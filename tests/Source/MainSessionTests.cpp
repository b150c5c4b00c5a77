// The main controller's sessions against the requests the family managers receive: a pair of two
// families saved and loaded back, and the speaker-model check of each side. The file choosers are
// the controller's seam, naming a file in a scratch folder; the saved file also goes through the
// session-check tool.

#include "MainPartsTestSupport.h"

#include <Calyra_DeviceManager.h>
#include <Calyra_ModalAlertWindow.h>
#include <Calyra_SessionFile.h>
#include <CodecTestSupport.h>

using namespace calyra::testing::mainparts;
using namespace Corvane::Products::Calyra;
namespace cs = corvane::shared;

namespace
{
const DeviceInfo gavetRight = Speaker (191, "SN-G", "1.1.1");

class MainSession : public MainParts
{
protected:
    void SetUp() override
    {
        MainParts::SetUp();
        sessionFile = scratch.Get().getChildFile ("session.corses");
    }

    /** The controller bound with the speakers given (an invalid device empties its side), the
        session file chooser on the scratch file. Binding restores the delay locks from the user
        settings, so toggles are set after. */
    void Select (const DeviceInfo& l, const DeviceInfo& r)
    {
        // The controller and its sub-controllers leave the model before a new one binds it.
        if (main != nullptr)
            main->SetModel (nullptr);

        Stop();
        model.SetProperty (AppStateIds::CurrentDeviceL, l.IsValid() ? l.ToVar() : juce::var (""));
        model.SetProperty (AppStateIds::CurrentDeviceR, r.IsValid() ? r.ToVar() : juce::var (""));
        Start();
        main->chooseSessionFile = [this] (bool) { return sessionFile; };
        cadrin.Clear();
        gavet.Clear();
        dolvek.Clear();
    }

    void SetToggles (bool link, bool lockL, bool lockR)
    {
        model.SetProperty (AppStateIds::WantLinkButtonOn, link);
        model.SetProperty (AppStateIds::WantDelayLockL, lockL);
        model.SetProperty (AppStateIds::WantDelayLockR, lockR);
    }

    std::array<bool, 3> Toggles() const
    {
        return { static_cast<bool> (model.GetProperty (AppStateIds::WantLinkButtonOn, {})),
                 static_cast<bool> (model.GetProperty (AppStateIds::WantDelayLockL, {})),
                 static_cast<bool> (model.GetProperty (AppStateIds::WantDelayLockR, {})) };
    }

    /** The load error's text, with the window closed; empty when none is shown. */
    juce::String TakeLoadError()
    {
        auto* alert = FindAlert (*view);

        if (alert == nullptr)
            return {};

        EXPECT_EQ (alert->getName(), "Load Session Error");
        auto* builder = alert->GetContent().GetBuilder();
        auto* label = builder != nullptr ? builder->FindComponentAs<juce::Label> (Windows::ModalAlertComponent::descriptionId) : nullptr;
        const auto text = label != nullptr ? label->getText() : juce::String ("(no description)");
        view->RemoveAllModalWindows();
        return text;
    }

    static Windows::ModalAlertWindow* FindAlert (juce::Component& component)
    {
        for (auto* child : component.getChildren())
        {
            if (auto* alert = dynamic_cast<Windows::ModalAlertWindow*> (child))
                return alert;

            if (auto* alert = FindAlert (*child))
                return alert;
        }

        return nullptr;
    }

    calyra::testing::ScratchFolder scratch;
    juce::File sessionFile;
};

template <typename Settings>
bool SameFields (const Settings& a, const Settings& b)
{
    return cs::testing::Encode (a) == cs::testing::Encode (b);
}
} // namespace

TEST_F (MainSession, APairOfTwoFamiliesIsSavedSideBySideInItsOwnFamiliesAndLoadsBack)
{
    auto leftSettings = CadrinDefaults();
    leftSettings.active_voice = 7;
    leftSettings.desk_filter = { 250.0f, -4.0f, 0.5f };
    leftSettings.remote_function_button = { 1, 2, 3, 0 };
    leftSettings.remote_voice_button = { 3, 4, 5, 6 };
    auto rightSettings = Gavet::DeviceManager::DefaultSettings();
    rightSettings.active_voice = 15;
    rightSettings.desk_filter2 = { 2500.0f, 2.0f, 0.7f };
    rightSettings.remote_function_button = { 2, 0, 1, 0 };
    rightSettings.remote_voice_button = { 1, 2, 3, 4 };
    model.SetDeviceSettings (left, leftSettings);
    model.SetDeviceSettings (gavetRight, rightSettings);
    Select (left, gavetRight);
    SetToggles (false, true, false);

    main->SaveSession();
    ASSERT_TRUE (sessionFile.existsAsFile());
    EXPECT_EQ (TakeLoadError(), "") << "saved without complaint";

    // The program's own reader, as the session-check tool runs it, accepts what was saved.
    const auto checked = calyra::testing::RunTool (CALYRA_SESSION_CHECK_TOOL, { sessionFile.getFullPathName() });
    EXPECT_EQ (checked.exitCode, 0) << checked.output;
    EXPECT_TRUE (checked.output.startsWith ("accepted")) << checked.output;
    EXPECT_TRUE (checked.output.contains ("\"family\": \"Gavet\"")) << checked.output;
    EXPECT_TRUE (checked.output.contains ("\"desk_filter2.frequency\": 2500.0")) << checked.output;

    const auto saved = SessionFile::ReadFile (sessionFile);
    ASSERT_TRUE (saved.IsAccepted()) << saved.logLine;
    const auto* savedRight = std::get_if<cs::Gavet::Settings> (&saved.content.settingsR);
    ASSERT_NE (savedRight, nullptr);
    EXPECT_TRUE (SameFields (*savedRight, rightSettings));

    // Loaded onto another pair of the same two models: each speaker gets its own record, through
    // its own family's manager.
    const auto otherLeft = Speaker (137, "SN-C");
    const auto otherRight = Speaker (191, "SN-H", "1.1.1");
    Select (otherLeft, otherRight);
    SetToggles (true, false, true);
    main->LoadSession();

    EXPECT_EQ (TakeLoadError(), "");
    ASSERT_EQ (cadrin.settings.size(), 1u);
    EXPECT_EQ (cadrin.settings[0].first, otherLeft);
    EXPECT_TRUE (SameFields (cadrin.settings[0].second, leftSettings));
    ASSERT_EQ (gavet.settings.size(), 1u);
    EXPECT_EQ (gavet.settings[0].first, otherRight);
    EXPECT_TRUE (SameFields (gavet.settings[0].second, rightSettings));
    EXPECT_TRUE (dolvek.settings.empty());
    EXPECT_EQ (Toggles(), (std::array<bool, 3> { false, true, false }));

    const auto* held = model.GetDeviceSettings<Corvane::HW::GavetFamily> (otherRight);
    ASSERT_NE (held, nullptr);
    EXPECT_TRUE (SameFields (*held, rightSettings));
}

TEST_F (MainSession, TheModelCheckHoldsOnEachSideAlone)
{
    // Saved with the toggles link off, left lock on, right lock off; loaded with all three flipped.
    struct Case
    {
        const char* what;
        DeviceInfo savedL, savedR, loadL, loadR;
    };

    const Case cases[] = {
        { "a file saved with only a left speaker, loaded onto a pair", left, {}, Speaker (137, "SN-C"), Speaker (137, "SN-D") },
        { "a pair's file loaded with only the left speaker", left, right, Speaker (137, "SN-C"), {} },
        { "a file saved with only a right speaker, loaded onto a pair", {}, right, Speaker (137, "SN-C"), Speaker (137, "SN-D") },
        { "a pair's file loaded with only the right speaker", left, right, {}, Speaker (137, "SN-D") },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Select (c.savedL, c.savedR);
        SetToggles (false, true, false);
        main->SaveSession();
        ASSERT_TRUE (sessionFile.existsAsFile());

        for (const auto& device : { c.loadL, c.loadR })
            if (device.IsValid())
                model.SetDeviceSettings (device, CadrinDefaults());

        Select (c.loadL, c.loadR);
        SetToggles (true, false, true);
        const auto failedBefore = CountLog ("Session configuration check Failed");
        main->LoadSession();

        EXPECT_EQ (TakeLoadError(), "The session was saved with different speakers configuration and cannot be loaded");
        EXPECT_EQ (CountLog ("Session configuration check Failed"), failedBefore + 1);
        EXPECT_TRUE (cadrin.settings.empty()) << "nothing sent";
        EXPECT_TRUE (cadrin.muteDim.empty());
        EXPECT_EQ (Toggles(), (std::array<bool, 3> { true, false, true })) << "toggles unchanged";

        for (const auto& device : { c.loadL, c.loadR })
        {
            if (device.IsValid())
            {
                const auto* held = model.GetDeviceSettings<Corvane::HW::CadrinFamily> (device);
                ASSERT_NE (held, nullptr);
                EXPECT_TRUE (SameFields (*held, CadrinDefaults()));
            }
        }

        ASSERT_TRUE (sessionFile.deleteFile());
    }
}
