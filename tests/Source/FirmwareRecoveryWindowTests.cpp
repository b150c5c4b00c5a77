// The firmware recovery window driven through a stand-in for the proxy on the hub: the boot-mode
// counts, the recovery job, a count that arrives during a recovery, and the result pages.

#include "DialogTestSupport.h"

#include <Calyra_FirmwareRecoveryWindow.h>
#include <LambdaButton.h>
#include <LambdaComponent.h>

using namespace Corvane::Products::Calyra;
using calyra::testing::DrainMessages;
using calyra::testing::PumpMessagesUntil;
using Corvane::HW::DeviceInfo;
using Corvane::Plexa::LambdaButton;
using Corvane::Plexa::LambdaComponent;

namespace calyra::testing
{
using PageText = Corvane::Products::Calyra::Windows::FirmwarePages::PageText;
}

namespace
{
// The status text expected after a count of 0, and after a count above 1.
const char* const noUnitText = "No units in DFU mode detected. Please connect a single unit only (front LED lit steady blue) and retry.";
const char* const severalUnitsText = "More than a single unit in DFU mode detected. Please connect a single unit only (front LED lit steady blue) and retry.";

struct RecoveryWindow : calyra::testing::DialogFixture
{
    void SetUp() override
    {
        DialogFixture::SetUp();
        hub.AddListener (&proxy);
        window = new Windows::FirmwareRecoveryWindow (&holder, &hub);
        window->SetCloseCallback ([this] { ++closes; });
        window->SetResultCallback ([this] (bool success, juce::String text)
        {
            results.add ((success ? "Success " : "Failure ") + text);
            window->GetComponent().SetState (success ? 2 : 3);
            window->GetComponent().RefreshWindow();
        });
        host.AddModalWindow (window, &host);
        window->GetComponent().SetFinishPauseMs (50);
    }

    void TearDown() override
    {
        if (proxy.waiting)
            proxy.Release (1);

        holder.SetBackgroundJob (nullptr);
        DialogFixture::TearDown();
        hub.RemoveListener (&proxy);
    }

    template <typename T>
    T* Part (const char* id)
    {
        // A missing id records a failure that names it; the pointer is still returned as it is.
        auto* part = window->GetComponent().GetBuilder()->FindComponentAs<T> (id);
        EXPECT_NE (part, nullptr) << id;
        return part;
    }

    juce::String Status()   { return Part<juce::Label> ("UpdatingLabel")->getText(); }

    /** The count as the hub posts it after the proxy's scan. */
    void Count (int count)
    {
        // DrainMessages runs the hub's posted message, so the window has acted on the count before
        // the next check.
        hub.UpdateCurrentDFUDeviceNum (count);
        DrainMessages();
    }

    /** Starts a recovery through a count of 1 and waits until the proxy has it. */
    void StartRecovering()
    {
        window->GetComponent().StartRecovery();
        Count (1);
        ASSERT_TRUE (PumpMessagesUntil ([&] { return proxy.waiting.load(); }));
    }

    const calyra::testing::PageText& Painted()   { return window->GetComponent().GetPaintedText(); }

    /** The instructions of states 0, 4 and 5. */
    static std::vector<calyra::testing::ExpectedRun> InstructionRuns()
    {
        // Each run is text, font and colour. The three runs together are the full instruction text
        // expected on states 0, 4 and 5.
        const auto regular = calyra::testing::PageFont ("Roboto-Regular.ttf", 11.0f);
        return { { "This is a Firmware recovery procedure to be used in case your Brisa device is not working properly with the "
                   "front LED lit steady blue. Make sure to connect only that unit to the USB ports and click START RECOVERY.\n\n",
                   regular, 0xffb3b3b3 },
                 { "WARNING\n", calyra::testing::PageFont ("Roboto-Bold.ttf", 12.0f), 0xffffffff },
                 { "Disconnect any other Brisa device before starting the firmware recovery.", regular, 0xffb3b3b3 } };
    }

    DeviceManagerBase hub;
    calyra::testing::ProxyStandIn proxy { hub };
    BackgroundJobHolder holder;
    // A raw pointer, set in SetUp and handed to host as its modal window.
    Windows::FirmwareRecoveryWindow* window = nullptr;
    int closes = 0;
    juce::StringArray results;
};
} // namespace

TEST_F (RecoveryWindow, OpensOnTheInstructionsPage)
{
    auto& component = window->GetComponent();
    // A new window starts on state 0, with no devices, the status hidden, and the button reading
    // START RECOVERY.
    EXPECT_EQ (component.GetState(), 0);
    EXPECT_EQ (window->getName(), "FIRMWARE RECOVERY");
    EXPECT_EQ (window->getTitleBarHeight(), 50);
    EXPECT_TRUE (window->GetDevices().empty());
    EXPECT_FALSE (Part<juce::Label> ("UpdatingLabel")->isVisible());
    EXPECT_TRUE (Part<LambdaButton> ("StartButton")->isVisible());
    EXPECT_EQ (component.GetBuilder()->GetProperty ("StartButton", "LambdaButtonTextPainter")["Text"].toString(), "START RECOVERY");
    Snapshot ("recovery-page-0");
    calyra::testing::ExpectPaintedText (Painted(), InstructionRuns(), 0.0f);
}

// Counts 0, 2 and -1: a status line or nothing, and never a job; START RECOVERY stays.
TEST_F (RecoveryWindow, CountsOtherThanOneStartNoJob)
{
    struct Case { int count; int state; const char* status; bool statusVisible; const char* snapshot; };
    const Case cases[] = {
        { 0, 4, noUnitText, true, "recovery-page-4" },
        { 2, 5, severalUnitsText, true, "recovery-page-5" },
        { -1, 5, severalUnitsText, true, nullptr },   // a negative count changes nothing
        { 3, 5, severalUnitsText, true, nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.count);
        // Each round asks again, so every row is checked from a fresh request.
        window->GetComponent().StartRecovery();
        Count (c.count);
        EXPECT_EQ (window->GetComponent().GetState(), c.state);
        EXPECT_EQ (Status(), c.status);
        EXPECT_EQ (Part<juce::Label> ("UpdatingLabel")->isVisible(), c.statusVisible);
        EXPECT_TRUE (Part<LambdaButton> ("StartButton")->isEnabled());
        EXPECT_EQ (holder.GetBackgroundJob(), nullptr);

        if (c.snapshot != nullptr)
        {
            Snapshot (c.snapshot);
            calyra::testing::ExpectPaintedText (Painted(), InstructionRuns(), 0.0f);
        }
    }

    EXPECT_TRUE (LogHas ("DFU Scan done: No DFU devices found"));
    EXPECT_TRUE (LogHas ("DFU Scan done: Multiple Brisa device in DFU found 2"));
    EXPECT_TRUE (LogHas ("Too many DFU devices found, cancel and alert user"));
    EXPECT_TRUE (LogHas ("DFU Scan result, num devices: -1"));
}

// Each click asks for a count; without a holder nothing is asked.
TEST_F (RecoveryWindow, EveryClickAsksForACount)
{
    // Two clicks give two requests. No count comes back, so the state stays 0.
    auto* start = Part<LambdaButton> ("StartButton");
    start->triggerClick();
    start->triggerClick();
    ASSERT_TRUE (PumpMessagesUntil ([&] { return proxy.countRequests == 2; }));
    EXPECT_EQ (window->GetComponent().GetState(), 0);
    EXPECT_TRUE (LogHas ("Starting DFU scan for recovery window"));

    // With no holder, StartRecovery asks for nothing, and the request count stays at 2.
    Windows::FirmwareRecoveryWindow unheld (nullptr, &hub);
    unheld.GetComponent().StartRecovery();
    EXPECT_EQ (proxy.countRequests, 2);
}

// One unit: the job runs with the bar, sets the hub's flag from the result, and the success page
// names the first connected speaker once one is there.
TEST_F (RecoveryWindow, OneUnitIsRecoveredToTheSuccessPage)
{
    // The flag is cleared first, so setting it must come from the job.
    hub.SetRecoverySucceeded (false);
    StartRecovering();
    auto& component = window->GetComponent();

    // While recovering: state 1, a job named Firmware Recovery, the start button hidden, the close
    // button disabled, and quitting blocked.
    EXPECT_EQ (component.GetState(), 1);
    ASSERT_NE (holder.GetBackgroundJob(), nullptr);
    EXPECT_EQ (holder.GetBackgroundJob()->getThreadName(), "Firmware Recovery");
    EXPECT_EQ (Status(), "Recovering firmware...");
    EXPECT_TRUE (Part<juce::Label> ("UpdatingLabel")->isVisible());
    EXPECT_FALSE (Part<LambdaButton> ("StartButton")->isVisible());
    EXPECT_FALSE (window->getCloseButton()->isEnabled());
    EXPECT_TRUE (SharedData::getInstance()->IsQuitApplicationBlocked());

    auto* bar = Part<LambdaComponent> ("FirmwareProgressBar");
    auto* track = Part<LambdaComponent> ("FirmwareProgressBackground");
    // The bar is a quarter of the track's width when the log shows progress 0.25.
    ASSERT_TRUE (PumpMessagesUntil ([&] { return bar->getWidth() == track->getWidth() / 4; }));
    EXPECT_TRUE (LogHas ("Firmware recovery progress...0.25"));
    Snapshot ("recovery-page-1");
    const auto regular = calyra::testing::PageFont ("Roboto-Regular.ttf", 11.0f);
    calyra::testing::ExpectPaintedText (Painted(),
                                        { { "WARNING\n", calyra::testing::PageFont ("Roboto-Bold.ttf", 12.0f), 0xffffffff },
                                          { "Do not disconnect the device during the firmware recovery.", regular, 0xffb3b3b3 } },
                                        0.0f);

    // Releasing with 0 gives the success result; the test then checks that the flag is set,
    // quitting is unblocked and closing is possible again.
    proxy.Release (0);
    ASSERT_TRUE (PumpMessagesUntil ([&] { return ! results.isEmpty(); }));
    EXPECT_EQ (results, juce::StringArray ("Success Firmware Recovery Success."));
    EXPECT_TRUE (hub.HasRecoverySucceeded());
    EXPECT_FALSE (SharedData::getInstance()->IsQuitApplicationBlocked());
    EXPECT_TRUE (window->getCloseButton()->isEnabled());
    EXPECT_TRUE (LogHas ("Starting firmware upgrade "));
    EXPECT_TRUE (LogHas ("Finished firmware upgrade with exit status 1"));

    EXPECT_EQ (component.GetState(), 2);
    EXPECT_EQ (Part<juce::Label> ("Title")->getText(), "FIRMWARE RECOVERY SUCCESS!");
    EXPECT_TRUE (window->GetDevices().empty());
    Snapshot ("recovery-page-2-no-speaker");
    calyra::testing::ExpectPaintedText (
        Painted(), { { "\n\nRecovery was successful! \n Please power cycle the device to complete the process.", regular, 0xffb3b3b3 } },
        5.0f);

    // The speaker comes back (and another is connected after it): the first one is named.
    hub.DeviceConnected ({ DeviceInfo (138, "4242"), DeviceInfo (191, "77") });
    component.RefreshWindow();
    ASSERT_EQ (window->GetDevices().size(), 2u);
    EXPECT_EQ (window->GetDevices().front().serialNumber, "4242");
    Snapshot ("recovery-page-2");
    calyra::testing::ExpectPaintedText (Painted(),
                                        { { "\n\nBrisa Salvek - Serial Number 4242", regular, 0xffb3b3b3 },
                                          { "\nLatest Firmware Version 1.4.1", regular, 0xffffffff } },
                                        5.0f);

    // On the success page the start button closes the window. The closes counter reaches 1 and no
    // modal window is left.
    Part<LambdaButton> ("StartButton")->triggerClick();
    ASSERT_TRUE (PumpMessagesUntil ([&] { return host.GetNumModalWindows() == 0; }));
    EXPECT_EQ (closes, 1);
}

// A count that arrives during the recovery neither replaces the job nor changes the page.
TEST_F (RecoveryWindow, ACountDuringTheRecoveryDoesNotCutItOff)
{
    StartRecovering();
    auto* job = holder.GetBackgroundJob();

    // Counts of 1, 0 and 2 during a recovery keep the same running job and leave the start button
    // hidden and disabled.
    for (const int count : { 1, 0, 2 })
    {
        Count (count);
        EXPECT_EQ (holder.GetBackgroundJob(), job) << count;
        EXPECT_TRUE (job->isThreadRunning()) << count;
        EXPECT_EQ (window->GetComponent().GetState(), 1) << count;
        EXPECT_FALSE (Part<LambdaButton> ("StartButton")->isVisible()) << count;
        EXPECT_FALSE (Part<LambdaButton> ("StartButton")->isEnabled()) << count;
    }

    // Releasing with 1 ends the recovery as a failure.
    proxy.Release (1);
    ASSERT_TRUE (PumpMessagesUntil ([&] { return ! results.isEmpty(); }));
    EXPECT_EQ (results, juce::StringArray ("Failure Firmware Recovery Failure."));
}

TEST_F (RecoveryWindow, AFailedRecoveryEndsOnTheFailurePage)
{
    // The flag is set first, so a failure must clear it.
    hub.SetRecoverySucceeded (true);
    StartRecovering();
    proxy.Release (1);
    ASSERT_TRUE (PumpMessagesUntil ([&] { return ! results.isEmpty(); }));

    EXPECT_FALSE (hub.HasRecoverySucceeded());
    EXPECT_EQ (window->GetComponent().GetState(), 3);
    EXPECT_EQ (Part<juce::Label> ("Title")->getText(), "FIRMWARE RECOVERY FAILED");
    // The failure page changes both the title colour and the alert icon.
    EXPECT_EQ (Part<juce::Label> ("Title")->findColour (juce::Label::textColourId), juce::Colour (0xffff0000));
    EXPECT_EQ (window->GetComponent().GetBuilder()->GetProperty ("Alert", "LambdaButtonSVGPainter")["SVGPath"].toString(),
               "Icons/ProcessError.svg");
    Snapshot ("recovery-page-3");
    calyra::testing::ExpectPaintedText (
        Painted(),
        { { "\nFirmware recovery failed.\nPlease use only USB cable included with your Brisa unit and disconnect any other device that "
            "could affect the recovery process (e.g. other USB devices, hubs, cable extensions, etc.)\nTry turning the speaker off and "
            "on again, then retry the firmware recovery process.\nIf the problems perists, please contact technical support.",
            calyra::testing::PageFont ("Roboto-Regular.ttf", 11.0f), 0xffb3b3b3 } },
        5.0f);

    // The window's own close button also runs the close callback once and removes the modal
    // window.
    window->closeButtonPressed();
    EXPECT_EQ (closes, 1);
    EXPECT_EQ (host.GetNumModalWindows(), 0);
}

// Once a result page shows, a late count (a second click before the first count came back)
// changes nothing: no second recovery starts under the CLOSE button, and the result stays.
TEST_F (RecoveryWindow, ACountOnAResultPageChangesNothing)
{
    for (const int outcome : { 0, 1 })
    {
        SCOPED_TRACE (outcome == 0 ? "success page" : "failure page");
        // Clearing the results lets each round expect exactly one result of its own.
        results.clear();
        StartRecovering();
        proxy.Release (outcome);
        ASSERT_TRUE (PumpMessagesUntil ([&] { return ! results.isEmpty(); }));

        auto& component = window->GetComponent();
        const int resultState = outcome == 0 ? 2 : 3;
        const auto title = Part<juce::Label> ("Title")->getText();
        auto* finished = holder.GetBackgroundJob();
        ASSERT_EQ (component.GetState(), resultState);

        for (const int count : { 1, 0, 2 })
        {
            SCOPED_TRACE (count);
            Count (count);
            EXPECT_EQ (component.GetState(), resultState);
            EXPECT_EQ (holder.GetBackgroundJob(), finished) << "no job was started";
            EXPECT_FALSE (proxy.waiting.load());
            EXPECT_EQ (Part<juce::Label> ("Title")->getText(), title);
            EXPECT_FALSE (Part<juce::Label> ("UpdatingLabel")->isVisible());
            EXPECT_TRUE (Part<LambdaButton> ("StartButton")->isEnabled());
            EXPECT_TRUE (window->getCloseButton()->isEnabled());
            EXPECT_EQ (component.GetBuilder()->GetProperty ("StartButton", "LambdaButtonTextPainter")["Text"].toString(), "CLOSE");
        }

        EXPECT_EQ (results.size(), 1);

        // Back to the instructions for the next round, as a new window would start.
        component.SetState (0);
        component.RefreshWindow();
    }
}
