// The firmware update window driven through a stand-in for the proxy on the hub: its pages, the
// background job, the progress bar, the result pages and closing.

#include "DialogTestSupport.h"

#include <Calyra_FirmwarePages.h>
#include <Calyra_FirmwareUpdateWindow.h>
#include <LambdaButton.h>
#include <LambdaComponent.h>

using namespace Corvane::Products::Calyra;
using calyra::testing::PumpMessagesUntil;
using calyra::testing::WaitWithoutMessageLoop;
using calyra::testing::DrainMessages;
using Corvane::HW::DeviceInfo;
using Corvane::Plexa::LambdaButton;
using Corvane::Plexa::LambdaComponent;

namespace
{
DeviceInfo Speaker (int code, const char* serial, const char* version)
{
    DeviceInfo device (code, serial);
    device.fwVersion.Parse (version);
    return device;
}

struct UpdateWindow : calyra::testing::DialogFixture
{
    void SetUp() override
    {
        DialogFixture::SetUp();
        hub.AddListener (&proxy);
    }

    void TearDown() override
    {
        // The job's work ends before the window it works for goes.
        if (proxy.waiting)
            proxy.Release (1);

        holder.SetBackgroundJob (nullptr);
        DialogFixture::TearDown();
        hub.RemoveListener (&proxy);
    }

    /** Opens the window as the main controller does: callbacks, then the collector over the view. */
    Windows::FirmwareUpdateWindow* Open (std::vector<DeviceInfo> devices)
    {
        auto* window = new Windows::FirmwareUpdateWindow (&holder, &hub, std::move (devices));
        window->SetCloseCallback ([this] { ++closes; });
        window->SetResultCallback ([this, window] (bool success, juce::String text)
        {
            results.add ((success ? "Success " : "Failure ") + text);
            window->GetComponent().SetState (success ? 2 : 3);
            window->GetComponent().RefreshWindow();
        });
        host.AddModalWindow (window, &host);
        return window;
    }

    template <typename T>
    static T* Part (Windows::FirmwareUpdateWindow& window, const char* id)
    {
        auto* part = window.GetComponent().GetBuilder()->FindComponentAs<T> (id);
        EXPECT_NE (part, nullptr) << id;
        return part;
    }

    static juce::String ModifierText (Windows::FirmwareUpdateWindow& window, const char* id, const char* type, const char* property)
    {
        return window.GetComponent().GetBuilder()->GetProperty (id, type)[property].toString();
    }

    static void ClickStart (Windows::FirmwareUpdateWindow& window)
    {
        Part<LambdaButton> (window, "StartButton")->triggerClick();
    }

    /** The instructions and running pages of speaker 137 "12345" at 1.3.0: nine runs, the sixth
        the page's notice, without line spacing. */
    static std::vector<calyra::testing::ExpectedRun> InstructionRuns (const char* notice)
    {
        using calyra::testing::PageFont;
        const auto regular = PageFont ("Roboto-Regular.ttf", 11.0f);
        const auto regular10 = PageFont ("Roboto-Regular.ttf", 10.0f);
        auto bold = PageFont ("Roboto-Bold.ttf", 12.0f);
        bold.setBold (true);

        return { { "In order to use this device with ", regular, 0xffb3b3b3 },
                 { "CALYRA", bold, 0xffffffff },
                 { juce::String (juce::CharPointer_UTF8 ("\xe2\x84\xa2")), juce::Font (12.0f), 0xffffffff },
                 { "  software\na firmware update is needed.\n\n", regular, 0xffb3b3b3 },
                 { "WARNING\n", bold, 0xffffffff },
                 { notice, regular, 0xffb3b3b3 },
                 { "\n\n\nDEVICE\nBrisa Rulvan - Serial Number 12345\n", regular10, 0xffb3b3b3 },
                 { "Firmware Version 1.3.0\n", regular10, 0xffb3b3b3 },
                 { "Latest Version 1.4.1", regular10, 0xffffffff } };
    }

    Corvane::Products::Calyra::DeviceManagerBase hub;
    calyra::testing::ProxyStandIn proxy { hub };
    BackgroundJobHolder holder;
    int closes = 0;
    juce::StringArray results;
};
} // namespace

TEST (FirmwarePages, LatestVersionsAndFamilyPrefix)
{
    using namespace Windows::FirmwarePages;
    const std::pair<int, const char*> versions[] = { { 137, "1.4.1" }, { 138, "1.4.1" }, { 139, "1.4.1" },
                                                     { 191, "1.1.1" }, { 182, "1.0.5" }, { 183, "" }, { 0, "" } };

    for (const auto& [code, version] : versions)
        EXPECT_EQ (Windows::FirmwareUpdateComponent::GetLatestVersion (code), version) << code;

    EXPECT_EQ (FamilyPrefixOfName ("Rulvan"), "Brisa ");
    EXPECT_EQ (FamilyPrefixOfName ("Brisa Rulvan"), "");
    EXPECT_EQ (FamilyPrefixOfName ("The Brisa 8"), "");
    EXPECT_EQ (FamilyPrefixOfName ("Brisa"), "Brisa ");   // the family word needs its space
    EXPECT_EQ (Windows::FirmwareUpdateComponent::GetFamilyPrefix (DeviceInfo (137, "1")), "Brisa ");
    EXPECT_EQ (Windows::FirmwareUpdateComponent::JobName (DeviceInfo (137, "12345")), "Firmware Upgrade12345");
}

// Page 0: instructions and START; the window is 50 px of title bar over the panel.
TEST_F (UpdateWindow, OpensOnTheInstructionsPage)
{
    auto* window = Open ({ Speaker (137, "12345", "1.3.0") });
    auto& component = window->GetComponent();

    EXPECT_EQ (component.GetState(), 0);
    EXPECT_EQ (window->getName(), "FIRMWARE UPDATE");
    EXPECT_EQ (window->getTitleBarHeight(), 50);
    EXPECT_EQ (component.getWidth(), 600);
    EXPECT_TRUE (Part<LambdaButton> (*window, "StartButton")->isVisible());
    EXPECT_TRUE (Part<LambdaButton> (*window, "StartButton")->isEnabled());
    EXPECT_FALSE (Part<LambdaComponent> (*window, "FirmwareProgressBar")->isVisible());
    EXPECT_FALSE (Part<LambdaComponent> (*window, "FirmwareProgressBackground")->isVisible());
    EXPECT_FALSE (Part<juce::Label> (*window, "UpdatingLabel")->isVisible());
    EXPECT_TRUE ((bool) Part<LambdaComponent> (*window, "Instructions")->PaintFunction);
    EXPECT_EQ (ModifierText (*window, "StartButton", "LambdaButtonTextPainter", "Text"), "START");
    Snapshot ("update-page-0");
    calyra::testing::ExpectPaintedText (component.GetPaintedText(),
                                        InstructionRuns ("Disconnect any other Brisa Device before starting the firmware update."), 0.0f);
}

// START to the success page: the job, the quit block, the progress drawn by the timer only, the
// close button held disabled, the result text, and the page once the opener sets state 2.
TEST_F (UpdateWindow, StartRunsTheJobAndEndsOnTheSuccessPage)
{
    auto* window = Open ({ Speaker (137, "12345", "1.3.0") });
    auto& component = window->GetComponent();
    component.SetFinishPauseMs (300);
    auto* bar = Part<LambdaComponent> (*window, "FirmwareProgressBar");
    auto* track = Part<LambdaComponent> (*window, "FirmwareProgressBackground");
    ASSERT_NE (bar, nullptr);
    ASSERT_NE (track, nullptr);

    ClickStart (*window);
    ASSERT_TRUE (PumpMessagesUntil ([&] { return proxy.waiting.load(); }));

    EXPECT_EQ (component.GetState(), 1);
    EXPECT_EQ (proxy.upgradedSerial, "12345");
    ASSERT_NE (holder.GetBackgroundJob(), nullptr);
    EXPECT_EQ (holder.GetBackgroundJob()->getThreadName(), "Firmware Upgrade12345");
    EXPECT_TRUE (SharedData::getInstance()->IsQuitApplicationBlocked());
    EXPECT_FALSE (window->getCloseButton()->isEnabled());
    EXPECT_FALSE (Part<LambdaButton> (*window, "StartButton")->isVisible());
    EXPECT_FALSE (Part<LambdaButton> (*window, "StartButton")->isEnabled());
    EXPECT_TRUE (bar->isVisible());
    EXPECT_TRUE (Part<juce::Label> (*window, "UpdatingLabel")->isVisible());

    // The proxy's report is stored at once; the bar follows on the 40 ms timer.
    EXPECT_FLOAT_EQ (component.GetProgress(), 0.25f);
    ASSERT_TRUE (PumpMessagesUntil ([&] { return bar->getWidth() == track->getWidth() / 4; }));

    // A report stores only: the bar waits for the timer.
    component.FirmwareProgressChanged (0.6f);
    EXPECT_EQ (bar->getWidth(), track->getWidth() / 4);
    ASSERT_TRUE (PumpMessagesUntil ([&] { return bar->getWidth() == (int) (track->getWidth() * 0.6f); }));

    // A refresh meanwhile (a speaker came or went) keeps the page and the bar.
    component.RefreshWindow();
    EXPECT_EQ (component.GetState(), 1);
    EXPECT_TRUE (bar->isVisible());
    EXPECT_EQ (bar->getWidth(), (int) (track->getWidth() * 0.6f));
    Snapshot ("update-page-1");
    calyra::testing::ExpectPaintedText (component.GetPaintedText(),
                                        InstructionRuns ("Do not disconnect the device during the firmware update."), 0.0f);

    // The title-bar close is refused while the job runs.
    window->closeButtonPressed();
    EXPECT_TRUE (host.Holds (window));
    EXPECT_EQ (closes, 0);

    // The quit block is lifted before the pause, while the completion has not yet run.
    proxy.Release (0);
    EXPECT_TRUE (WaitWithoutMessageLoop ([] { return ! SharedData::getInstance()->IsQuitApplicationBlocked(); }));
    EXPECT_TRUE (results.isEmpty());

    ASSERT_TRUE (PumpMessagesUntil ([&] { return ! results.isEmpty(); }));
    EXPECT_EQ (results, juce::StringArray ("Success Firmware Upgrade Success."));
    EXPECT_FLOAT_EQ (component.GetProgress(), 1.0f);
    EXPECT_TRUE (window->getCloseButton()->isEnabled());
    EXPECT_TRUE (LogHas ("Starting firmware upgrade 12345"));
    EXPECT_TRUE (LogHas ("Full Path Name: " + SharedData::getInstance()->GetFirmwareFolder().getFullPathName()));
    EXPECT_TRUE (LogHas ("Finished firmware upgrade with exit status 1"));

    EXPECT_EQ (component.GetState(), 2);
    EXPECT_EQ (Part<juce::Label> (*window, "Title")->getText(), "FIRMWARE IS UP TO DATE");
    EXPECT_EQ (Part<juce::Label> (*window, "Title")->findColour (juce::Label::textColourId), juce::Colour (0xff88b75f));
    EXPECT_EQ (ModifierText (*window, "Alert", "LambdaButtonSVGPainter", "SVGPath"), "Icons/ProcessDone.svg");
    EXPECT_EQ (ModifierText (*window, "Alert", "LambdaButtonSVGPainter", "SVGOffColor"), "ff88b75f");
    EXPECT_EQ (ModifierText (*window, "StartButton", "LambdaButtonTextPainter", "Text"), "CLOSE");
    EXPECT_TRUE (Part<LambdaButton> (*window, "StartButton")->isVisible());
    EXPECT_FALSE (bar->isVisible());
    EXPECT_FALSE (Part<juce::Label> (*window, "UpdatingLabel")->isVisible());

    // The success page shows the version the speaker came back with, read at paint time.
    hub.DeviceConnected ({ Speaker (137, "12345", "1.4.1") });
    window->GetComponent().repaint();
    Snapshot ("update-page-2");
    EXPECT_EQ (window->GetDevices().front().fwVersion.text, "1.4.1");
    const auto regular = calyra::testing::PageFont ("Roboto-Regular.ttf", 11.0f);
    calyra::testing::ExpectPaintedText (component.GetPaintedText(),
                                        { { "\nDEVICE\nBrisa Rulvan - Serial Number 12345\n", regular, 0xffb3b3b3 },
                                          { "Firmware Version 1.4.1\n", regular, 0xff88b75f },
                                          { "Latest Version 1.4.1", regular, 0xffffffff } },
                                        5.0f);

    // CLOSE closes the window through the close callback.
    ClickStart (*window);
    ASSERT_TRUE (PumpMessagesUntil ([&] { return host.GetNumModalWindows() == 0; }));
    EXPECT_EQ (closes, 1);
}

TEST_F (UpdateWindow, AFailedUpgradeEndsOnTheFailurePage)
{
    auto* window = Open ({ Speaker (182, "777", "1.0.1") });
    window->GetComponent().SetFinishPauseMs (0);

    ClickStart (*window);
    ASSERT_TRUE (PumpMessagesUntil ([&] { return proxy.waiting.load(); }));
    proxy.Release (2);
    ASSERT_TRUE (PumpMessagesUntil ([&] { return ! results.isEmpty(); }));

    EXPECT_EQ (results, juce::StringArray ("Failure Firmware Upgrade Failure."));
    EXPECT_TRUE (LogHas ("Finished firmware upgrade with exit status 0"));
    EXPECT_EQ (window->GetComponent().GetState(), 3);
    EXPECT_EQ (Part<juce::Label> (*window, "Title")->getText(), "FIRMWARE UPDATE FAILED");
    EXPECT_EQ (Part<juce::Label> (*window, "Title")->findColour (juce::Label::textColourId), juce::Colour (0xffff0000));
    EXPECT_EQ (ModifierText (*window, "Alert", "LambdaButtonSVGPainter", "SVGPath"), "Icons/ProcessError.svg");
    EXPECT_EQ (ModifierText (*window, "Alert", "LambdaButtonSVGPainter", "SVGOffColor"), "ffff0000");
    EXPECT_TRUE (window->getCloseButton()->isEnabled());
    Snapshot ("update-page-3");

    // No family word on the failure page, the version in red.
    const auto regular = calyra::testing::PageFont ("Roboto-Regular.ttf", 11.0f);
    calyra::testing::ExpectPaintedText (window->GetComponent().GetPaintedText(),
                                        { { "\nDEVICE\nKrendal - Serial Number 777\n", regular, 0xffb3b3b3 },
                                          { "Firmware Version 1.0.1\n", regular, 0xffff0000 },
                                          { "Latest Version 1.0.5", regular, 0xffffffff } },
                                        5.0f);

    // The title-bar close button: the callback once, and the window is gone.
    window->closeButtonPressed();
    EXPECT_EQ (closes, 1);
    EXPECT_EQ (host.GetNumModalWindows(), 0);
}

TEST_F (UpdateWindow, TheTitleBarCloseOnTheFirstPageCallsBackOnceAndDeletesTheWindow)
{
    auto* window = Open ({ Speaker (191, "55", "1.0.0") });
    juce::Component::SafePointer<juce::Component> watch (window);
    window->closeButtonPressed();
    EXPECT_EQ (closes, 1);
    EXPECT_EQ (watch.getComponent(), nullptr);
    EXPECT_FALSE (holder.GetBackgroundJob() != nullptr);
}

// An unsupported model is logged at every refresh and can still be started.
TEST_F (UpdateWindow, AnUnsupportedModelIsLoggedAtEveryRefresh)
{
    auto* window = Open ({ Speaker (183, "99", "2.0.0") });
    window->GetComponent().RefreshWindow();
    ASSERT_TRUE (LogHas ("Device Not Supported!"));
    EXPECT_EQ (LogCount ("Device Not Supported!"), 2);

    ClickStart (*window);
    EXPECT_TRUE (PumpMessagesUntil ([&] { return proxy.waiting.load(); }));
}

// Without a speaker the page shows empty texts and START does nothing; without a holder too.
TEST_F (UpdateWindow, StartDoesNothingWithoutASpeakerOrAHolder)
{
    auto* empty = Open ({});
    empty->GetComponent().RefreshWindow();
    ClickStart (*empty);
    DrainMessages();
    EXPECT_EQ (empty->GetComponent().GetState(), 0);
    EXPECT_EQ (holder.GetBackgroundJob(), nullptr);
    calyra::testing::PaintComponent (host);   // the painters cope with no speaker

    auto* unheld = new Windows::FirmwareUpdateWindow (nullptr, &hub, { Speaker (137, "1", "1.0.0") });
    host.AddModalWindow (unheld, &host);
    ClickStart (*unheld);
    DrainMessages();
    EXPECT_EQ (unheld->GetComponent().GetState(), 0);
    EXPECT_FALSE (proxy.waiting.load());
}

// Refreshes copy the hub's record of the first speaker by serial number.
TEST_F (UpdateWindow, RefreshTakesTheFirstSpeakerFromTheHub)
{
    auto* window = Open ({ Speaker (137, "12345", "1.3.0"), Speaker (138, "2", "1.0.0") });
    hub.DeviceConnected ({ Speaker (138, "123", "9.9.9"), Speaker (137, "12345", "1.4.0") });
    window->GetComponent().RefreshWindow();
    EXPECT_EQ (window->GetDevices().front().fwVersion.text, "1.4.0");
    EXPECT_EQ (window->GetDevices().at (1).fwVersion.text, "1.0.0");
}

// A panel without the progress parts still opens, runs and closes; the missing parts are logged.
TEST_F (UpdateWindow, APanelWithoutItsPartsStillOpensRunsAndCloses)
{
    WritePanel ("FirmwareUpdate.xml",
                "<Panel Width=\"300\" Height=\"200\">"
                "<PlexaLambdaButton Id=\"StartButton\" X=\"10\" Y=\"10\" Width=\"100\" Height=\"30\" Visible=\"1\"/>"
                "</Panel>");
    auto* window = Open ({ Speaker (137, "1", "1.0.0") });
    window->GetComponent().SetFinishPauseMs (0);
    EXPECT_TRUE (LogHas ("FirmwareUpdateComponent: ERROR: the panel has no part FirmwareProgressBar"));

    ClickStart (*window);
    ASSERT_TRUE (PumpMessagesUntil ([&] { return proxy.waiting.load(); }));
    proxy.Release (0);
    ASSERT_TRUE (PumpMessagesUntil ([&] { return results.size() == 1; }));
    window->closeButtonPressed();
    EXPECT_EQ (host.GetNumModalWindows(), 0);

    // No panel at all: an empty window that still closes.
    WritePanel ("FirmwareUpdate.xml", "not a layout");
    auto* bare = Open ({ Speaker (137, "1", "1.0.0") });
    EXPECT_EQ (bare->GetComponent().GetBuilder(), nullptr);
    bare->GetComponent().RefreshWindow();
    bare->closeButtonPressed();
    EXPECT_EQ (host.GetNumModalWindows(), 0);
}
