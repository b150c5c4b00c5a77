// The main controller on the real main panel without speakers: the model stands in for them.
// The view set-up, the refresh from the model, the speaker and voice menus and the model events.

#include "MainStackHarness.h"

#include <Calyra_DeviceManager.h>
#include <Calyra_EQGraph.h>
#include <Calyra_EqualizerCurves.h>
#include <Calyra_UserSettings.h>

#include <gtest/gtest.h>

using namespace Corvane::Products::Calyra;
using calyra::testing::MainStack;
using Corvane::HW::DeviceInfo;

namespace
{
using calyra::testing::outputFolder;

// Builds a DeviceInfo from the code and serial, then fills it from a "code|serial|firmware" string
// that also carries the firmware version. The firmware defaults to "1.4.1".
DeviceInfo Speaker (int code, const std::string& serial, const char* firmware = "1.4.1")
{
    DeviceInfo device (code, serial);
    device.FromString (juce::String (code) + "|" + juce::String (serial) + "|" + firmware);
    return device;
}

// The stack owns the controller and the model; the raw pointers taken in SetUp stay valid only
// while the stack lives, which covers each test.
class MainController : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (stack.Start());
        main = stack.main.get();
        model = stack.model.get();
    }

    /** A speaker on a side with cached settings, as the device side leaves it once connected. */
    template <typename Family>
    void Place (const juce::Identifier& side, const DeviceInfo& device, typename Family::Settings settings)
    {
        // The settings are cached first, so they are present when the side property is set and the
        // panel is refreshed from the model.
        model->SetDeviceSettings (device, settings);
        model->SetProperty (side, device.ToVar());
        main->RefreshView();
    }

    // Reads the caption the builder stores in the button's LambdaButtonTextPainter property, not
    // the button's own text.
    juce::String Text (const juce::String& id) const
    {
        return main->GetBuilder()->GetProperty (id, "LambdaButtonTextPainter")["Text"].toString();
    }

    // Dereferences without a check, so every id passed must exist in the panel.
    bool Enabled (const juce::String& id) const   { return stack.Widget<juce::Component> (id)->isEnabled(); }

    MainStack stack { 0 };
    Controllers::Main* main = nullptr;
    Models::AppState* model = nullptr;
};

// Each call returns fresh default settings for that family, so a test can change its copy freely.
const auto cadrinDefaults = [] { return Cadrin::DeviceManager::DefaultSettings(); };
const auto gavetDefaults = [] { return Gavet::DeviceManager::DefaultSettings(); };
} // namespace

TEST_F (MainController, TheViewSetUpGivesTheGraphSlidersAndHiddenWidgets)
{
    auto* graph = main->GetEQGraph();
    ASSERT_NE (graph, nullptr);
    // Fixed bounds of the graph within the panel.
    EXPECT_EQ (graph->getBounds(), juce::Rectangle<int> (0, 145, 1140, 335));

    // The voice curve shows; the four measured curves wait for their buttons and their data.
    EXPECT_TRUE (graph->GetCurve (0)->visible);
    // Curve 0 is the voice curve, visible from the start in grey.
    EXPECT_EQ (graph->GetCurve (0)->colour, juce::Colour (0xffb3b3b3));

    // Curve ids 1 to 4 with their colours; the loop checks each is hidden, disabled, of its colour
    // and 1.5 thick.
    const std::pair<int, juce::uint32> measured[] { { 1, 0xff5da75a }, { 2, 0xff9ecb3a }, { 3, 0xffff6523 }, { 4, 0xfffc9b00 } };

    for (const auto& [id, colour] : measured)
    {
        EXPECT_FALSE (graph->GetCurve (id)->visible) << id;
        EXPECT_FALSE (graph->GetCurve (id)->enabled) << id;
        EXPECT_EQ (graph->GetCurve (id)->colour, juce::Colour (colour)) << id;
        EXPECT_FLOAT_EQ (graph->GetCurve (id)->thickness, 1.5f);
    }

    // The buttons share their curves' colours: BeforeButton1 has curve 1's colour, AfterButton2
    // curve 4's.
    EXPECT_EQ (main->GetBuilder()->GetProperty ("BeforeButton1", "LambdaButtonTextPainter")["BackgroundOnColor"].toString(), "ff5da75a");
    EXPECT_EQ (main->GetBuilder()->GetProperty ("AfterButton2", "LambdaButtonTextPainter")["BackgroundOnColor"].toString(), "fffc9b00");

    // Sliders: standby in whole minutes starting at 60, delay continuous up to 10 ms.
    auto* standby = stack.Widget<juce::Slider> ("StandbySliderR");
    EXPECT_EQ (standby->getMinimum(), 0.0);
    EXPECT_EQ (standby->getMaximum(), 120.0);
    EXPECT_EQ (standby->getInterval(), 1.0);
    EXPECT_EQ (standby->getTextValueSuffix(), " min");
    auto* delay = stack.Widget<juce::Slider> ("DelaySliderL");
    EXPECT_EQ (delay->getMaximum(), 10.0);
    EXPECT_EQ (delay->getInterval(), 0.0);
    EXPECT_EQ (delay->getTextValueSuffix(), " ms");
    EXPECT_FALSE (delay->isScrollWheelEnabled());

    for (const auto* id : { "ResetSettingsL", "ResetSettingsR", "DebugButton", "SmoothingSlider", "MiniViewFrame",
                            "MiniViewTopBarTitle", "MiniViewExitButton" })
        EXPECT_FALSE (stack.Widget<juce::Component> (id)->isVisible()) << id;

    // The sub-views are there, hidden; the remote images come from the first remote button.
    EXPECT_FALSE (main->GetContourController()->GetView()->isVisible());
    EXPECT_FALSE (main->GetCalibrationController()->GetView()->isVisible());
    EXPECT_TRUE (main->GetRemoteImage (true).isValid());
    EXPECT_TRUE (main->GetRemoteImage (false).isValid());

    // No stored link wish means linked; no lock wishes mean unlocked.
    EXPECT_TRUE (static_cast<bool> (model->GetProperty (AppStateIds::WantLinkButtonOn, false)));
    EXPECT_FALSE (static_cast<bool> (model->GetProperty (AppStateIds::WantDelayLockL, true)));
}

TEST_F (MainController, RememberedSpeakersComeFromTheUserSettingsWhenValid)
{
    auto& remembered = main->GetDeviceManager()->GetCurrentDevices();
    // Cleared first so only what SetModel loads is counted.
    remembered.clear();

    Models::SetUserSetting (AppStateIds::CurrentDeviceL, "137|SN-X|1.4.1");
    Models::SetUserSetting (AppStateIds::CurrentDeviceR, "0|SN-Y|1.4.1");
    // SetModel reads the stored speakers again from the user settings.
    main->SetModel (model);

    ASSERT_EQ (remembered.count (2), 1u);
    EXPECT_EQ (remembered[2].serialNumber, "SN-X");
    // The left's speaker is stored under key 2; the right's would be under key 3.
    EXPECT_EQ (remembered.count (3), 0u);   // code 0 is no speaker
}

TEST_F (MainController, WithoutSpeakersThePanelOffersTheirChoiceOnly)
{
    main->RefreshView();

    EXPECT_EQ (Text ("ComboButtonL"), "Select L speaker");
    EXPECT_EQ (Text ("ComboButtonR"), "Select R speaker");
    EXPECT_EQ (stack.Widget<juce::Button> ("ComboButtonL")->getTooltip(), "");
    EXPECT_FALSE (Enabled ("LinkButton"));
    EXPECT_FALSE (stack.Widget<juce::Button> ("LinkButton")->getToggleState());
    EXPECT_FALSE (Enabled ("ComboButtonVoice"));   // disableOnNotSelectedLR
    EXPECT_FALSE (Enabled ("RemoteButton1"));
    // With no speaker the contour combo holds no presets.
    EXPECT_EQ (stack.Widget<juce::ComboBox> ("ContourComboL")->getNumItems(), 0);
    EXPECT_FALSE (stack.Widget<juce::Component> ("ConnectedLabelL")->isVisible());

    stack.Snapshot (outputFolder, "main-window-no-speakers");
}

TEST_F (MainController, ARightSpeakerAloneLeadsTheVoiceAndEnablesItsSide)
{
    auto settings = cadrinDefaults();
    settings.active_voice = 1;
    // Voice 1 on a right speaker alone enables the voice button and the right side's widgets only.
    Place<Corvane::HW::CadrinFamily> (AppStateIds::CurrentDeviceR, Speaker (137, "SN-R"), settings);

    EXPECT_TRUE (Enabled ("ComboButtonVoice"));
    EXPECT_FALSE (Enabled ("DelaySliderL"));
    EXPECT_TRUE (Enabled ("DelaySliderR"));
    EXPECT_FALSE (Enabled ("LinkButton"));   // a pair is needed to link
    EXPECT_TRUE (stack.Widget<juce::Component> ("ConnectedLabelR")->isVisible());
    EXPECT_FALSE (stack.Widget<juce::Component> ("ConnectedLabelL")->isVisible());
}

TEST_F (MainController, ACadrinAndAGavetSpeakerShareTheCadrinPresetTable)
{
    auto left = cadrinDefaults();
    left.auto_standby_enable = 0;
    Place<Corvane::HW::CadrinFamily> (AppStateIds::CurrentDeviceL, Speaker (137, "SN-L"), left);
    // Code 191 is placed with the Gavet family and firmware 1.1.1.
    Place<Corvane::HW::GavetFamily> (AppStateIds::CurrentDeviceR, Speaker (191, "SN-G", "1.1.1"), gavetDefaults());

    auto* comboL = stack.Widget<juce::ComboBox> ("ContourComboL");
    auto* comboR = stack.Widget<juce::ComboBox> ("ContourComboR");
    // The left combo lists every Cadrin preset row; the right shows no items and reads Custom in
    // both text and tooltip.
    EXPECT_EQ (comboL->getNumItems(), static_cast<int> (GetCadrinContourPresets().size()));
    EXPECT_EQ (comboR->getNumItems(), 0);
    EXPECT_EQ (comboR->getText(), "Custom");
    EXPECT_EQ (comboR->getTooltip(), "Custom");

    // The Gavet side has no auto standby: its slider goes grey; the Cadrin side's stays.
    EXPECT_FALSE (Enabled ("StandbySliderR"));
    EXPECT_TRUE (Enabled ("StandbySliderL"));

    // Auto standby off on the Cadrin side: slider at 0 with its OFF label.
    EXPECT_EQ (stack.Widget<juce::Slider> ("StandbySliderL")->getValue(), 0.0);
    // At 0 the slider shows its OFF label.
    EXPECT_TRUE (stack.Widget<juce::Component> ("StandbySliderLOFFLabel")->isVisible());
}

TEST_F (MainController, EachSidesStandbyLabelsFollowItsOwnSpeaker)
{
    // Checks the four labels of one side, expects them all enabled or all disabled, and returns
    // whether they are enabled.
    const auto labelsEnabled = [this] (const juce::String& side)
    {
        auto all = true, none = true;

        for (const auto& id : { "StandbyLabel" + side, "StandbyTimer" + side + "Lowerbound",
                                "StandbyTimer" + side + "Upperbound", "StandbySlider" + side + "OFFLabel" })
        {
            all = all && Enabled (id);
            none = none && ! Enabled (id);
        }

        EXPECT_TRUE (all || none) << "the labels of side " << side << " go together";
        return all;
    };

    // Codes other than 137 and 191 are placed as Dolvek with firmware 1.0.5; the steps use 182 for
    // that.
    const auto place = [this] (const juce::Identifier& side, int code, const std::string& serial)
    {
        if (code == 137)
            Place<Corvane::HW::CadrinFamily> (side, Speaker (code, serial), cadrinDefaults());
        else if (code == 191)
            Place<Corvane::HW::GavetFamily> (side, Speaker (code, serial, "1.1.1"), gavetDefaults());
        else
            Place<Corvane::HW::DolvekFamily> (side, Speaker (code, serial, "1.0.5"), Dolvek::DeviceManager::DefaultSettings());
    };

    // Speakers placed in turn, and whether each side's labels are enabled afterwards.
    struct Step
    {
        int left, right;
        bool labelsL, labelsR;
    };

    // Each row places both sides afresh. Only sides holding code 137 end with enabled labels, so a
    // side's labels come back when a Cadrin returns after another model.
    const Step steps[] = {
        { 137, 191, true, false },
        { 182, 191, false, false },
        { 137, 191, true, false },   // a Cadrin returns on the left
        { 137, 137, true, true },    // and on the right
        { 191, 137, false, true },
    };

    // Serials change each step, so every placement is a new speaker rather than a repeat of the
    // last.
    int n = 0;

    for (const auto& step : steps)
    {
        SCOPED_TRACE (juce::String (step.left) + "/" + juce::String (step.right));
        place (AppStateIds::CurrentDeviceL, step.left, "SN-L" + std::to_string (n));
        place (AppStateIds::CurrentDeviceR, step.right, "SN-R" + std::to_string (n++));
        EXPECT_EQ (labelsEnabled ("L"), step.labelsL);
        EXPECT_EQ (labelsEnabled ("R"), step.labelsR);
    }
}

TEST_F (MainController, ALinkWishShowsOnlyWhileThereIsAPair)
{
    // The wish is set before any speaker: with one side the button stays off, and with both it
    // turns on while the wish is kept.
    model->SetProperty (AppStateIds::WantLinkButtonOn, true);
    Place<Corvane::HW::CadrinFamily> (AppStateIds::CurrentDeviceL, Speaker (137, "SN-L"), cadrinDefaults());
    EXPECT_FALSE (stack.Widget<juce::Button> ("LinkButton")->getToggleState());

    Place<Corvane::HW::CadrinFamily> (AppStateIds::CurrentDeviceR, Speaker (137, "SN-R"), cadrinDefaults());
    EXPECT_TRUE (Enabled ("LinkButton"));
    EXPECT_TRUE (stack.Widget<juce::Button> ("LinkButton")->getToggleState());
    EXPECT_TRUE (static_cast<bool> (model->GetProperty (AppStateIds::WantLinkButtonOn, false)));
}

TEST_F (MainController, CalibrationDataTogglesTheCurvesOfItsSideOnceAndClampsItsCount)
{
    const auto left = Speaker (137, "SN-L");
    const auto right = Speaker (137, "SN-R");
    Place<Corvane::HW::CadrinFamily> (AppStateIds::CurrentDeviceL, left, cadrinDefaults());
    Place<Corvane::HW::CadrinFamily> (AppStateIds::CurrentDeviceR, right, cadrinDefaults());

    // A count far past the record's 8193 values: the curves read no further than the record.
    auto first = std::make_unique<Corvane::HW::CadrinFamily::DspAssetRecord>();
    auto second = std::make_unique<Corvane::HW::CadrinFamily::DspAssetRecord>();
    // value32 is set to its maximum, 0xFFFFFFFF; the response curve still ends up with 8193 bins.
    first->value32 = 0xFFFFFFFFu;
    first->values.fill (1.0f);
    // Data for the right side only; the first data shown turns on both of its buttons.
    model->SetCalibrationData (right, *first, *second);

    auto on = [&] (const char* id) { return stack.Widget<juce::Button> (id)->getToggleState(); };
    EXPECT_TRUE (on ("BeforeButton2") && on ("AfterButton2"));
    EXPECT_FALSE (on ("BeforeButton1") || on ("AfterButton1"));
    EXPECT_TRUE (main->GetEQGraph()->GetCurve (2)->visible);
    EXPECT_TRUE (main->GetEQGraph()->GetCurve (2)->enabled);
    // The curve read through GetResponseCurve(false) holds 8193 bins, the record's size, not the
    // count in value32.
    EXPECT_EQ (main->GetResponseCurve (false)->GetBinCount(), 8193);
    EXPECT_FALSE (Enabled ("BeforeButton1"));   // no data for the left side

    // With a curve already shown, the left side's data toggles nothing of its own.
    model->SetCalibrationData (left, *first, *second);
    EXPECT_FALSE (on ("BeforeButton1"));
    // The left's data enables its buttons even though it leaves them off.
    EXPECT_TRUE (Enabled ("BeforeButton1"));
}

TEST_F (MainController, TheSpeakerMenuListsWhatTheOtherSideAllows)
{
    // Menu entries keyed 2 to 4: a Cadrin with firmware 1.3.9, a Gavet, and the speaker that is
    // already on the right.
    auto& entries = main->GetDeviceManager()->GetSpeakerMenuItems();
    entries[2] = Speaker (137, "SN-OLD", "1.3.9");
    entries[3] = Speaker (191, "SN-G", "1.1.1");
    entries[4] = Speaker (137, "SN-R");
    Place<Corvane::HW::CadrinFamily> (AppStateIds::CurrentDeviceR, Speaker (137, "SN-R"), cadrinDefaults());

    PopupMenuRecord shown;
    // Records each top-level item's text, id, enabled and ticked state, then returns 0.
    main->pickMenuItem = [&] (juce::Component*, const PopupMenuRecord& root)
    {
        for (const auto& child : root.children)
        {
            auto& copy = shown.AddChild ({ child->text, child->itemId });
            copy.isEnabled = child->isEnabled;
            copy.isTicked = child->isTicked;
        }

        return 0;
    };
    stack.Click ("ComboButtonL");

    ASSERT_EQ (shown.children.size(), 3u);   // the right speaker is not offered
    EXPECT_EQ (shown.children[0]->text, "None");
    // Firmware 1.3.9 is marked as needing an update, yet the entry stays selectable.
    EXPECT_TRUE (shown.children[1]->text.endsWith (", SN: SN-OLD (FW update needed)")) << shown.children[1]->text;
    EXPECT_TRUE (shown.children[1]->isEnabled);
    EXPECT_TRUE (shown.children[2]->text.endsWith (", SN: SN-G"));
    EXPECT_FALSE (shown.children[2]->isEnabled);   // another model than the right speaker's
}

TEST_F (MainController, TheVoiceMenuTicksTheCurrentVoiceAndItsGroup)
{
    auto settings = cadrinDefaults();
    settings.active_voice = 12;   // "Coaxial 3-Way", a studio monitor
    Place<Corvane::HW::CadrinFamily> (AppStateIds::CurrentDeviceL, Speaker (137, "SN-L"), settings);

    bool studioTicked = false, itemTicked = false;
    int topLevelVoices = 0;
    // Walks the menu: notes the tick on the Studio Monitors submenu and on its Coaxial 3-Way item,
    // counts top-level entries with no submenu and a positive id, and picks Comfort.
    main->pickMenuItem = [&] (juce::Component*, const PopupMenuRecord& root)
    {
        for (const auto& child : root.children)
        {
            if (child->text == "Studio Monitors")
            {
                studioTicked = child->isTicked;

                for (const auto& voice : child->children)
                    if (voice->text == "Coaxial 3-Way")
                        itemTicked = voice->isTicked;
            }
            else if (child->children.empty() && child->itemId > 0)
            {
                ++topLevelVoices;
            }
        }

        return MainStack::FindItem (root, "Comfort");
    };

    stack.Click ("ComboButtonVoice");
    EXPECT_TRUE (studioTicked);
    EXPECT_TRUE (itemTicked);
    // Four voices sit directly at the top level of the menu.
    EXPECT_EQ (topLevelVoices, 4);
}

TEST_F (MainController, TheContourViewOpensOnlyForASpeakerAndItsHideResetsTheButtons)
{
    // An empty DeviceInfo opens nothing, so the visible flag stays false.
    main->ShowContourView (DeviceInfo());
    EXPECT_FALSE (static_cast<bool> (model->GetProperty (AppStateIds::ContourViewVisible, false)));

    auto* contourL = stack.Widget<juce::Button> ("ContourButtonL");
    // The left contour button is set on without notification, so only HideContourView can clear
    // it.
    contourL->setToggleState (true, juce::dontSendNotification);
    main->ShowContourView (Speaker (137, "SN-L"));
    EXPECT_TRUE (main->GetContourController()->GetView()->isVisible());

    main->HideContourView();
    EXPECT_FALSE (contourL->getToggleState());
    EXPECT_FALSE (main->GetContourController()->GetDevice().IsValid());
    EXPECT_FALSE (main->GetContourController()->GetView()->isVisible());
}

TEST_F (MainController, TheBeforeAfterCurvesFollowTheirButtons)
{
    stack.Widget<juce::Button> ("BeforeButton2")->setToggleState (true, juce::dontSendNotification);
    stack.Widget<juce::Button> ("AfterButton1")->setToggleState (true, juce::dontSendNotification);
    main->UpdateBeforeAfterCurves();

    // Indexed by curve id, with index 0 left out by the loop: curves 2 and 3 are the ones the two
    // buttons set above show, while 1 and 4 stay hidden.
    const bool expected[] { false, false, true, true, false };

    for (int id = 1; id <= 4; ++id)
        EXPECT_EQ (main->GetEQGraph()->GetCurve (id)->visible, expected[id]) << id;
}
