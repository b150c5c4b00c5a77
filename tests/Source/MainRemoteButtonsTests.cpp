// The remote buttons of the main panel: their click, their right-click function menu and their
// labels, against the requests the family managers receive.

#include "MainPartsTestSupport.h"

using namespace calyra::testing::mainparts;
using namespace Corvane::Products::Calyra;
using Corvane::Products::Calyra::Controllers::Main;
using calyra::testing::MakeMouseEvent;

namespace
{
// Adds to the shared fixture the helpers that start a Cadrin pair with chosen button assignments
// and that answer the controller's right-click menu on a test's behalf.
class MainRemoteButtons : public MainParts
{
protected:
    /** Both speakers with the given function on every button. */
    void StartWith (const DeviceInfo& l, const DeviceInfo& r, int function)
    {
        // Every button gets the same function, so a test can click any of the four. The voices
        // differ per side, left 4 to 7 and right 8 to 11, so each request shows whose stored voice
        // went out: button 2 sends 5 to the left speaker and 9 to the right.
        auto settings = CadrinDefaults();
        settings.remote_function_button = { (std::uint8_t) function, (std::uint8_t) function, (std::uint8_t) function,
                                            (std::uint8_t) function };
        settings.remote_voice_button = { 4, 5, 6, 7 };
        auto rightSettings = settings;
        rightSettings.remote_voice_button = { 8, 9, 10, 11 };

        // The settings go into the model before Start so that binding finds them; a side whose
        // device is invalid gets no record.
        if (l.IsValid())
            model.SetDeviceSettings (l, settings);

        if (r.IsValid())
            model.SetDeviceSettings (r, rightSettings);

        Start (l, r);
        // Requests raised while the controller binds are dropped, so each test counts only what
        // its own clicks send.
        cadrin.Clear();
    }

    // Replaces the controller's menu seam, so no real popup opens. The seam records how many
    // top-level entries the menu had and whether the controller reported its menu as open. It then
    // returns chosenId as the user's pick, and 0 stands for a dismissed menu.
    void RightClick (const juce::String& id, int chosenId)
    {
        main->pickMenuItem = [this, chosenId] (juce::Component*, const PopupMenuRecord& root)
        {
            shownMenu = root.children.size();
            menuShowing = main->IsRemoteMenuShowing();
            return chosenId;
        };

        auto* button = Widget (id);
        ASSERT_NE (button, nullptr);
        // A right-button press at (5, 5) over the widget, delivered straight to the controller's
        // mouse handler.
        main->mouseDown (MakeMouseEvent (*button, { 5.0f, 5.0f }, juce::ModifierKeys::rightButtonModifier));
    }

    size_t shownMenu = 0;
    bool menuShowing = false;
};
} // namespace

// Function 2 is Mute. The right speaker starts unmuted and dimmed, so the one request flips mute
// and keeps dim as it was.
TEST_F (MainRemoteButtons, MuteClickWithOnlyTheRightSpeakerTogglesIt)
{
    StartWith ({}, right, 2);
    model.SetMuteDimState (right, false, true);
    Click (*Widget<juce::Button> ("RemoteButton1"));
    ASSERT_EQ (cadrin.muteDim.size(), 1u);
    EXPECT_EQ (cadrin.muteDim[0], std::make_tuple (right, true, true));
}

// Function 1 is Dim. The left speaker's state (muted, not dimmed) decides the result, and its dim
// flips to true; the right speaker is then sent that same pair even though its own state differed.
TEST_F (MainRemoteButtons, WithBothSpeakersTheLeftFunctionDecidesAndBothToggle)
{
    StartWith (left, right, 1);
    model.SetMuteDimState (left, true, false);
    model.SetMuteDimState (right, false, true);
    Click (*Widget<juce::Button> ("RemoteButton3"));
    ASSERT_EQ (cadrin.muteDim.size(), 2u);
    EXPECT_EQ (cadrin.muteDim[0], std::make_tuple (left, true, true));
    EXPECT_EQ (cadrin.muteDim[1], std::make_tuple (right, true, true)) << "both take the left speaker's state";
    EXPECT_TRUE (cadrin.settings.empty());
}

// Function 0 selects a voice. Button 2 is index 1, so the left speaker gets remote_voice_button[1]
// = 5 and the right gets 9.
TEST_F (MainRemoteButtons, VoiceButtonSelectsEachSpeakersOwnStoredVoice)
{
    StartWith (left, right, 0);
    Click (*Widget<juce::Button> ("RemoteButton2"));
    ASSERT_EQ (cadrin.settings.size(), 2u);
    EXPECT_EQ (cadrin.settings[0].first, left);
    EXPECT_EQ (cadrin.settings[0].second.active_voice, 5);
    EXPECT_EQ (cadrin.settings[1].first, right);
    EXPECT_EQ (cadrin.settings[1].second.active_voice, 9);
}

// Function 3 toggles TOVRA, which the controller sends as active_preset 1 to both speakers.
TEST_F (MainRemoteButtons, TovraToggleWithBothSpeakers)
{
    StartWith (left, right, 3);
    Click (*Widget<juce::Button> ("RemoteButton4"));
    ASSERT_EQ (cadrin.settings.size(), 2u);
    EXPECT_EQ (cadrin.settings[0].first, left);
    EXPECT_EQ (cadrin.settings[1].first, right);
    EXPECT_EQ (cadrin.settings[0].second.active_preset, 1);
    EXPECT_EQ (cadrin.settings[1].second.active_preset, 1);
}

// Menu ids map to functions: 3 gives Mute (2), 2 gives Dim (1), 1 gives TOVRA (3), and 1000 plus n
// gives voice n under function 0. The other ids are headers or a dismissal and send nothing.
TEST_F (MainRemoteButtons, FunctionMenuAssignsToBothSpeakers)
{
    StartWith (left, right, 3);

    struct Case
    {
        int chosenId;
        bool sends;
        int function, voice;
    };

    const Case cases[] = {
        { 3, true, 2, 9 },      // "Mute": the stored voice stays
        { 2, true, 1, 9 },      // "Dim"
        { 1, true, 3, 9 },      // "TOVRA Toggle"
        { 1005, true, 0, 5 },   // a Cadrin voice
        { 0, false, 0, 0 },     // dismissed
        { 50, false, 0, 0 },    // "Voices"
        { 100, false, 0, 0 },   // "Hi-Fi"
        { 301, false, 0, 0 },   // a "Models based on" header
    };

    for (const auto& c : cases)
    {
        cadrin.Clear();
        RightClick ("RemoteButton2", c.chosenId);
        EXPECT_TRUE (menuShowing) << "clicks are swallowed while the menu is open";
        // The menu has five top-level entries, whatever was picked.
        EXPECT_EQ (shownMenu, 5u);
        // The open-menu flag is cleared again once the pick returns.
        EXPECT_FALSE (main->IsRemoteMenuShowing());

        if (! c.sends)
        {
            EXPECT_TRUE (cadrin.settings.empty()) << c.chosenId;
            continue;
        }

        ASSERT_EQ (cadrin.settings.size(), 2u) << c.chosenId;
        EXPECT_EQ (cadrin.settings[0].first, left);
        EXPECT_EQ (cadrin.settings[1].first, right);

        for (const auto& [device, settings] : cadrin.settings)
        {
            EXPECT_EQ (settings.remote_function_button[1], c.function) << c.chosenId;
            // Only the right-clicked button's slot changes: slot 0 keeps the function 3 that
            // StartWith set.
            EXPECT_EQ (settings.remote_function_button[0], 3) << "other buttons unchanged";

            // For a voice pick (1005) both speakers get voice 5, although the right one had 9
            // before.
            if (c.function == 0)
            {
                EXPECT_EQ (settings.remote_voice_button[1], c.voice);
            }
        }
    }

    // Only the dismissed pick (id 0) logs a cancel; the header ids send nothing and log nothing.
    // The log text counts buttons from zero, so RemoteButton2 appears as button 1.
    EXPECT_EQ (CountLog ("Remote Functions popup menu canceled for button 1"), 1);
}

TEST_F (MainRemoteButtons, ClicksWhileTheMenuIsOpenAreSwallowedAndUnknownButtonsLogged)
{
    StartWith (left, right, 2);
    // While the menu is still open, a left click on another remote button must only set the
    // controller's ignore flag.
    main->pickMenuItem = [this] (juce::Component*, const PopupMenuRecord&)
    {
        // The user clicks another remote button while the menu is open.
        Click (*Widget<juce::Button> ("RemoteButton1"));
        EXPECT_TRUE (main->IsIgnoringNextBackgroundClick());
        return 0;
    };

    main->mouseDown (MakeMouseEvent (*Widget ("RemoteButton3"), { 5.0f, 5.0f }, juce::ModifierKeys::rightButtonModifier));
    // Button 1 carries function 2 (Mute), so had the click been handled it would have left a mute
    // request here.
    EXPECT_TRUE (cadrin.muteDim.empty()) << "the swallowed click toggled nothing";

    // A component whose id names a button past the fourth; the controller logs it under the
    // message text as it stands.
    juce::Label seventh;
    seventh.setComponentID ("RemoteButton7");
    main->mouseDown (MakeMouseEvent (seventh, { 1.0f, 1.0f }, juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ (CountLog ("unknwon button pressed"), 1);
}

TEST_F (MainRemoteButtons, LabelsAndLightsFollowTheSettings)
{
    StartWith (left, {}, 0);
    auto settings = CadrinDefaults();
    // Functions 3, 2, 1 and 0 give the labels TOVRA, Mute, Dim and a voice name; button 4's voice
    // is 1, so its label is the short name of voice 1.
    settings.remote_function_button = { 3, 2, 1, 0 };
    settings.remote_voice_button = { 0, 0, 0, 1 };
    settings.active_preset = 2;
    settings.active_voice = 1;
    model.SetMuteDimState (left, true, false);
    main->UpdateRemoteButtons (left, &settings);

    // The lights follow the live state. TOVRA is unlit because active_preset is 2. Mute is lit
    // because the model holds the speaker muted. Dim is unlit. Button 4 is lit because
    // active_voice 1 equals its assigned voice.
    const std::pair<const char*, bool> expected[] = { { "TOVRA", false }, { "Mute", true }, { "Dim", false }, { "Comfort", true } };
    const auto shortNames = Cadrin::DeviceManager::GetVoiceNames (true);

    for (int n = 1; n <= 4; ++n)
    {
        auto* label = Widget<juce::Label> ("RemoteFuncLabel" + juce::String (n));
        auto* button = Widget<juce::Button> ("RemoteButton" + juce::String (n));
        ASSERT_TRUE (label != nullptr && button != nullptr);
        const auto text = n == 4 ? shortNames[1].second : juce::String (expected[n - 1].first);
        EXPECT_EQ (label->getText(), text) << n;
        EXPECT_EQ (button->getToggleState(), expected[n - 1].second) << n;
    }

    // A function or voice the family does not know leaves the label as it is, unlit.
    settings.remote_function_button[0] = 9;
    // Function 9 and voice 200 are both outside what the family knows.
    settings.remote_voice_button[3] = 200;
    main->UpdateRemoteButtons (left, &settings);
    EXPECT_EQ (Widget<juce::Label> ("RemoteFuncLabel1")->getText(), "TOVRA");
    EXPECT_FALSE (Widget<juce::Button> ("RemoteButton1")->getToggleState());
    EXPECT_FALSE (Widget<juce::Button> ("RemoteButton4")->getToggleState());

    // No settings: nothing changes.
    main->UpdateRemoteButtons (left, static_cast<const Main::CadrinSettings*> (nullptr));
    // A null settings pointer returns early: button 2 still reads Mute from the first update.
    EXPECT_EQ (Widget<juce::Label> ("RemoteFuncLabel2")->getText(), "Mute");
}

TEST_F (MainRemoteButtons, APairOfTwoFamiliesKeepsEachSpeakersOwnAssignments)
{
    // A Gavet speaker on the left leads; a Cadrin one on the right (the pair's family would be
    // Cadrin). Each side's buttons are of its own record.
    const auto gavetLeft = Speaker (191, "SN-G", "1.1.1");
    // The Gavet record carries a desk_filter2 gain that the Cadrin record lacks; its surviving
    // every send shows that each speaker's whole record is copied and then edited.
    auto gavetSettings = Gavet::DeviceManager::DefaultSettings();
    gavetSettings.remote_function_button = { 2, 0, 0, 3 };
    gavetSettings.remote_voice_button = { 1, 7, 2, 3 };
    gavetSettings.desk_filter2.gain_db = 2.5f;
    auto cadrinSettings = CadrinDefaults();
    cadrinSettings.remote_function_button = { 1, 0, 2, 3 };
    cadrinSettings.remote_voice_button = { 4, 9, 6, 5 };
    model.SetDeviceSettings (gavetLeft, gavetSettings);
    model.SetDeviceSettings (right, cadrinSettings);
    Start (gavetLeft, right);
    cadrin.Clear();
    gavet.Clear();

    // Button 2 selects each speaker's own stored voice, sent in its own family's record.
    Click (*Widget<juce::Button> ("RemoteButton2"));
    ASSERT_EQ (gavet.settings.size(), 1u);
    EXPECT_EQ (gavet.settings[0].first, gavetLeft);
    EXPECT_EQ (gavet.settings[0].second.active_voice, 7);
    EXPECT_FLOAT_EQ (gavet.settings[0].second.desk_filter2.gain_db, 2.5f);
    ASSERT_EQ (cadrin.settings.size(), 1u);
    EXPECT_EQ (cadrin.settings[0].first, right);
    EXPECT_EQ (cadrin.settings[0].second.active_voice, 9);

    // The menu of button 1 ticks the leading speaker's own function, "Mute".
    struct Ticks
    {
        bool mute = false, voices = false;
    } ticks;

    // Sets the menu seam to pick chosenId and to note whether the entries for Mute (id 3) or
    // Voices (id 50) were ticked.
    const auto pickAndRecord = [&] (int chosenId)
    {
        main->pickMenuItem = [&ticks, chosenId] (juce::Component*, const PopupMenuRecord& root)
        {
            for (const auto& child : root.children)
            {
                ticks.mute = ticks.mute || (child->itemId == 3 && child->isTicked);
                ticks.voices = ticks.voices || (child->itemId == 50 && child->isTicked);
            }

            return chosenId;
        };
    };

    cadrin.Clear();
    gavet.Clear();
    // The left Gavet speaker leads, and its button 1 holds function 2, so the menu ticks Mute and
    // not Voices. Picking Dim then writes function 1 into slot 0 on both sides.
    pickAndRecord (2);   // "Dim"
    main->mouseDown (MakeMouseEvent (*Widget ("RemoteButton1"), { 5.0f, 5.0f }, juce::ModifierKeys::rightButtonModifier));
    EXPECT_TRUE (ticks.mute);
    EXPECT_FALSE (ticks.voices);

    // A function goes to both, each in its own record with its own other assignments.
    ASSERT_EQ (gavet.settings.size(), 1u);
    EXPECT_EQ (gavet.settings[0].second.remote_function_button, (std::array<std::uint8_t, 4> { 1, 0, 0, 3 }));
    EXPECT_EQ (gavet.settings[0].second.remote_voice_button, gavetSettings.remote_voice_button);
    EXPECT_FLOAT_EQ (gavet.settings[0].second.desk_filter2.gain_db, 2.5f);
    ASSERT_EQ (cadrin.settings.size(), 1u);
    EXPECT_EQ (cadrin.settings[0].first, right);
    // The Cadrin slot 0 already held 1, yet a request is still sent, and the rest of its
    // assignments stay its own.
    EXPECT_EQ (cadrin.settings[0].second.remote_function_button, (std::array<std::uint8_t, 4> { 1, 0, 2, 3 }));
    EXPECT_EQ (cadrin.settings[0].second.remote_voice_button, cadrinSettings.remote_voice_button);

    // A voice of the menu's (Gavet) list goes to the Gavet speaker only: on the Cadrin speaker the
    // same number is another voice.
    cadrin.Clear();
    gavet.Clear();
    // Voice 12 on button 3 (index 2) comes from the leading Gavet speaker's list. Only the Gavet
    // speaker is sent it, with slot 2 switched to function 0.
    pickAndRecord (1000 + 12);
    main->mouseDown (MakeMouseEvent (*Widget ("RemoteButton3"), { 5.0f, 5.0f }, juce::ModifierKeys::rightButtonModifier));
    ASSERT_EQ (gavet.settings.size(), 1u);
    EXPECT_EQ (gavet.settings[0].second.remote_function_button[2], 0);
    EXPECT_EQ (gavet.settings[0].second.remote_voice_button[2], 12);
    EXPECT_TRUE (cadrin.settings.empty());
}
