// The main view with two simulated speakers, as the application builds it: the speakers chosen in
// their menus, the panel refreshed from them, the voice menu, calibration and contour requests
// checked on the wire, and the snapshots of the window.

#include "MainStackHarness.h"

#include <Calyra_EQGraph.h>
#include <Calyra_UserSettings.h>

#include <gtest/gtest.h>

using namespace Corvane::Products::Calyra;
using calyra::testing::MainStack;
using calyra::testing::PumpMessagesUntil;
namespace cs = corvane::shared;

namespace
{
using calyra::testing::outputFolder;

using CadrinGlobalSettings = cs::Cadrin::msg::device::GlobalSettings;

constexpr std::uint16_t globalSettingsId = 0x0101;
constexpr std::uint16_t calibrationCommandId = 0x0105;

juce::String PainterText (MainStack& stack, const juce::String& id)
{
    return stack.main->GetBuilder()->GetProperty (id, "LambdaButtonTextPainter")["Text"].toString();
}

int StoredVoice (const calyra::sim::SpeakerSim& speaker)
{
    const auto settings = speaker.state<CadrinGlobalSettings>();
    return settings != nullptr ? settings->settings.active_voice : -1;
}

class MainEndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (stack.Start());
        ASSERT_TRUE (stack.ConnectBoth()) << "the two speakers were not chosen and identified";
    }

    MainStack stack;
};
} // namespace

TEST_F (MainEndToEnd, BothSpeakersChosenInTheirMenusAreShownInThePanel)
{
    EXPECT_EQ (stack.Side (AppStateIds::CurrentDeviceL).serialNumber, "SN-L");
    EXPECT_EQ (stack.Side (AppStateIds::CurrentDeviceR).serialNumber, "SN-R");

    // The captions name the model; the tooltips add the serial number.
    EXPECT_TRUE (PainterText (stack, "ComboButtonL").startsWith ("Brisa "));
    EXPECT_TRUE (stack.Widget<juce::Button> ("ComboButtonR")->getTooltip().endsWith (", SN: SN-R"));

    for (const auto* id : { "ConnectedLabelL", "ConnectedLabelR" })
    {
        auto* label = stack.Widget<juce::Label> (id);
        ASSERT_NE (label, nullptr) << id;
        EXPECT_TRUE (label->isVisible()) << id;
        EXPECT_EQ (label->getText(), "Connected");
    }

    // With a pair the link can be switched; the voice button names the left speaker's voice.
    EXPECT_TRUE (stack.Widget<juce::Button> ("LinkButton")->isEnabled());
    EXPECT_TRUE (stack.Widget<juce::Component> ("DelaySliderR")->isEnabled());
    EXPECT_EQ (stack.Widget<juce::Slider> ("StandbySliderL")->getMaximum(), 120.0);

    // The speakers' calibration data came with the connection: the first shows its curves.
    ASSERT_TRUE (PumpMessagesUntil ([&] { return stack.Widget<juce::Button> ("BeforeButton2")->isEnabled(); }, 20000));
    EXPECT_TRUE (stack.Widget<juce::Button> ("BeforeButton1")->isEnabled());
    const auto leftShown = stack.Widget<juce::Button> ("BeforeButton1")->getToggleState();
    EXPECT_EQ (stack.Widget<juce::Button> ("AfterButton1")->getToggleState(), leftShown);
    EXPECT_EQ (stack.main->GetEQGraph()->GetCurve (1)->visible, leftShown);

    stack.Snapshot (outputFolder, "main-window");
}

TEST_F (MainEndToEnd, TheVoiceMenuChangesTheVoiceOfBothSpeakers)
{
    stack.left->clearReceived();
    stack.right->clearReceived();

    stack.PickMenuItemContaining ("Comfort");
    ASSERT_TRUE (stack.Click ("ComboButtonVoice"));

    // Voice 1 reaches both speakers, and each reports it back.
    ASSERT_TRUE (PumpMessagesUntil ([&] { return StoredVoice (*stack.left) == 1 && StoredVoice (*stack.right) == 1; }, 20000));
    EXPECT_FALSE (MainStack::Frames (*stack.left, globalSettingsId).empty());
    EXPECT_FALSE (MainStack::Frames (*stack.right, globalSettingsId).empty());

    // The speakers report their new settings by themselves, and the model keeps them.
    const auto cachedVoice = [&] (const juce::Identifier& side)
    {
        const auto* cached = stack.model->GetDeviceSettings<Corvane::HW::CadrinFamily> (stack.Side (side));
        return cached != nullptr ? cached->active_voice : -1;
    };

    EXPECT_TRUE (PumpMessagesUntil ([&] { return cachedVoice (AppStateIds::CurrentDeviceL) == 1
                                                  && cachedVoice (AppStateIds::CurrentDeviceR) == 1; }, 20000));
}

TEST_F (MainEndToEnd, EnteringCalibrationEndsTheOldRunFirst)
{
    stack.left->clearReceived();
    stack.main->RequestEnterCalibration (stack.Side (AppStateIds::CurrentDeviceL));

    ASSERT_TRUE (PumpMessagesUntil ([&] { return MainStack::Frames (*stack.left, calibrationCommandId).size() >= 2; }, 20000));
    // The body ends with the command byte and its second byte.
    const auto commands = MainStack::Frames (*stack.left, calibrationCommandId);
    const auto command = [&] (size_t i) { return commands[i].body.size() >= 2 ? commands[i].body[commands[i].body.size() - 2] : -1; };
    EXPECT_EQ (command (0), 2);   // END
    EXPECT_EQ (command (1), 0);   // BEGIN
    EXPECT_TRUE (MainStack::Frames (*stack.right, calibrationCommandId).empty());
}

TEST_F (MainEndToEnd, AHandleDragSendsTheSettingsAtStartTicksAndEndToBothLinkedSpeakers)
{
    auto* contour = stack.main->GetContourController();
    contour->SetDragTimerPeriod (60 * 60 * 1000);   // the test ticks the timer itself

    stack.main->ShowContourView (stack.Side (AppStateIds::CurrentDeviceL));
    ASSERT_TRUE (static_cast<bool> (stack.model->GetProperty (AppStateIds::ContourViewVisible, false)));
    ASSERT_TRUE (contour->GetView()->isVisible());
    stack.Snapshot (outputFolder, "main-window-contour");

    stack.left->clearReceived();
    stack.right->clearReceived();

    // Start, two ticks of a 1.2 s drag, end.
    contour->HandleDragStarted (Controllers::Contour::LowBand);
    contour->timerCallback();
    contour->timerCallback();
    contour->HandleDragEnded (Controllers::Contour::LowBand);

    const auto bothHaveFour = [&]
    {
        return MainStack::Frames (*stack.left, globalSettingsId).size() >= 4
               && MainStack::Frames (*stack.right, globalSettingsId).size() >= 4;
    };

    ASSERT_TRUE (PumpMessagesUntil (bothHaveFour, 20000));
    calyra::testing::DrainMessages (500);
    EXPECT_EQ (MainStack::Frames (*stack.left, globalSettingsId).size(), 4u);
    EXPECT_EQ (MainStack::Frames (*stack.right, globalSettingsId).size(), 4u);

    // A click on the background closes the contour view again.
    stack.main->HideContourView();
    EXPECT_FALSE (contour->GetView()->isVisible());
}

TEST_F (MainEndToEnd, TheCalibrationViewOpensForASpeakerAndClosesBackToItsFirstStep)
{
    stack.main->ShowCalibrationView (stack.Side (AppStateIds::CurrentDeviceR));
    auto* calibration = stack.main->GetCalibrationController();
    ASSERT_TRUE (calibration->GetView()->isVisible());
    EXPECT_EQ (calibration->GetDevice().serialNumber, "SN-R");
    stack.Snapshot (outputFolder, "main-window-calibration");

    stack.main->HideCalibrationView();
    EXPECT_FALSE (calibration->GetView()->isVisible());
    EXPECT_FALSE (calibration->GetDevice().IsValid());
    EXPECT_EQ (calibration->GetCurrentStep(), Controllers::Calibration::Welcome);
}

TEST_F (MainEndToEnd, ChoosingNoneForASideForgetsItsSpeaker)
{
    stack.PickMenuItemContaining ("None");
    ASSERT_TRUE (stack.Click ("ComboButtonL"));

    ASSERT_TRUE (PumpMessagesUntil ([&] { return ! stack.Side (AppStateIds::CurrentDeviceL).IsValid(); }, 20000));
    EXPECT_EQ (Models::GetUserSetting (AppStateIds::CurrentDeviceL, "unset"), "");
    EXPECT_EQ (PainterText (stack, "ComboButtonL"), "Select L speaker");
    EXPECT_FALSE (stack.Widget<juce::Button> ("LinkButton")->isEnabled());
}
