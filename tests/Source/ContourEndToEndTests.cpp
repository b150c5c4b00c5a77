// A contour handle dragged with the pointer on the contour view, from the graph through the
// contour and main controllers, the device side and the real middleware to a simulated speaker.

#include <MainStackHarness.h>

#include <Calyra_ContourController.h>
#include <Calyra_EQGraph.h>

using namespace Corvane::Products::Calyra;
using calyra::testing::MainStack;
using calyra::testing::MakeMouseEvent;
using calyra::testing::PumpMessagesUntil;
using Controllers::Contour;
namespace cs = corvane::shared;

namespace
{
using GlobalSettings = cs::Cadrin::msg::device::GlobalSettings;

std::vector<cs::Cadrin::Settings> SettingsWritten (const calyra::sim::SpeakerSim& speaker)
{
    return MainStack::SettingsWritten<GlobalSettings> (speaker);
}

class ContourEndToEnd : public ::testing::Test
{
protected:
    /** Both speakers connected and the left one's contour view opened (the main panel's contour
        button does this), with the low band's handle found; the left wire cleared once quiet. */
    void OpenLeftContour()
    {
        ASSERT_TRUE (stack.Start());
        ASSERT_TRUE (stack.ConnectBoth());

        left = stack.Side (AppStateIds::CurrentDeviceL);
        stack.main->ShowContourView (left);
        contour = stack.main->GetContourController();
        ASSERT_TRUE (static_cast<bool> (stack.model->GetProperty (AppStateIds::ContourViewVisible, false)));
        ASSERT_EQ (contour->GetDevice(), left);

        graph = contour->GetGraph();
        ASSERT_NE (graph, nullptr);
        handles = graph->GetLayer ("Handles");
        ASSERT_TRUE (handles != nullptr && graph->GetHandlePixel (*graph->GetHandle (Contour::LowBand), at));

        ASSERT_TRUE (calyra::testing::DrainMessages());
        stack.left->clearReceived();
    }

    MainStack stack;
    Corvane::HW::DeviceInfo left;
    Contour* contour = nullptr;
    Widgets::EQGraph* graph = nullptr;
    juce::Component* handles = nullptr;
    juce::Point<int> at;
};
} // namespace

TEST_F (ContourEndToEnd, ALowBandDragOfOneSecondAndAHalfReachesTheSpeakerFourTimesClamped)
{
    ASSERT_NO_FATAL_FAILURE (OpenLeftContour());
    contour->SetDragTimerPeriod (3600 * 1000);   // the test ticks the drag timer on its own clock

    const auto* cached = stack.model->GetDeviceSettings<Corvane::HW::CadrinFamily> (left);
    ASSERT_NE (cached, nullptr);
    const float before = cached->low_filter.frequency;

    // 1.2 s of dragging the LF handle: to the far left (below 50 Hz) until 0.5 s, then to the far
    // right (above 400 Hz); a pointer move every 20 ms and the timer's ticks at 0.5 s and 1.0 s.
    const auto button = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    handles->mouseDown (MakeMouseEvent (*handles, at.toFloat(), button));
    juce::Point<float> pointer;

    for (int ms = 20; ms <= 1200; ms += 20)
    {
        pointer = { ms <= 500 ? 2.0f : (float) handles->getWidth() - 2.0f, (float) at.y };
        handles->mouseDrag (MakeMouseEvent (*handles, pointer, button, true, 1, at.toFloat()));

        if (ms % Contour::kDragTimerPeriodMs == 0)
            contour->timerCallback();

        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }

    handles->mouseUp (MakeMouseEvent (*handles, pointer, {}, true, 1, at.toFloat()));

    ASSERT_TRUE (PumpMessagesUntil ([&] { return SettingsWritten (*stack.left).size() >= 4; }, 20000));
    PumpMessagesUntil ([] { return false; }, 300);   // nothing more follows

    const auto written = SettingsWritten (*stack.left);
    ASSERT_EQ (written.size(), 4u);
    EXPECT_FLOAT_EQ (written[0].low_filter.frequency, before) << "the settings from before the drag";
    EXPECT_FLOAT_EQ (written[1].low_filter.frequency, 50.0f);
    EXPECT_FLOAT_EQ (written[2].low_filter.frequency, 400.0f);
    EXPECT_FLOAT_EQ (written[3].low_filter.frequency, 400.0f);

    for (const auto& s : written)
        EXPECT_FLOAT_EQ (s.low_filter.gain_db, written[0].low_filter.gain_db) << "the pointer's height is never sent";

    const auto state = stack.left->state<GlobalSettings>();
    ASSERT_NE (state, nullptr);
    EXPECT_FLOAT_EQ (state->settings.low_filter.frequency, 400.0f);

    // The speaker's report comes back through the model: the handle stays at the clamped end.
    ASSERT_TRUE (PumpMessagesUntil ([&]
    {
        const auto* now = stack.model->GetDeviceSettings<Corvane::HW::CadrinFamily> (left);
        return now != nullptr && now->low_filter.frequency == 400.0f;
    }, 20000));
    contour->RefreshView();
    EXPECT_FLOAT_EQ (graph->GetHandle (Contour::LowBand)->frequency, 400.0f);
}

TEST_F (ContourEndToEnd, AHeldHandleSendsEveryHalfSecondOnTheControllersOwnTimer)
{
    // The contour controller as the application made it: its drag timer keeps its own period.
    ASSERT_NO_FATAL_FAILURE (OpenLeftContour());

    const auto button = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    handles->mouseDown (MakeMouseEvent (*handles, at.toFloat(), button));

    // Moved once and held: the timer's own tick sends the moved handle while the button is down.
    const juce::Point<float> pointer { 2.0f, (float) at.y };
    handles->mouseDrag (MakeMouseEvent (*handles, pointer, button, true, 1, at.toFloat()));
    ASSERT_TRUE (contour->IsDragging());
    EXPECT_EQ (contour->getTimerInterval(), 500);
    ASSERT_TRUE (PumpMessagesUntil ([&] { return SettingsWritten (*stack.left).size() >= 2; }, 20000));
    EXPECT_TRUE (contour->IsDragging());
    EXPECT_FLOAT_EQ (SettingsWritten (*stack.left)[1].low_filter.frequency, 50.0f);

    handles->mouseUp (MakeMouseEvent (*handles, pointer, {}, true, 1, at.toFloat()));
    EXPECT_FALSE (contour->IsDragging());
}
