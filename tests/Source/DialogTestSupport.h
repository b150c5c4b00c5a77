#pragma once

// The dialogs' tests: shared data on the application's pack (with a developer folder in front for
// panels a test changes), the application's layout factory, a host that shows windows, PNG
// snapshots, and a stand-in for the device command proxy on the hub whose firmware requests wait
// on a latch.

#include "ShellTestSupport.h"
#include "SnapshotSupport.h"

#include <Calyra_DeviceManagerBase.h>
#include <Calyra_FirmwarePages.h>
#include <Calyra_LayoutFactory.h>
#include <Calyra_LookAndFeel.h>
#include <Interface/CustomFactory.h>
#include <ModalWindowCollector.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace calyra::testing
{

/** Shared data on the application's pack, the layout factory installed, and a 1000 x 700 host. */
struct DialogFixture : ::testing::Test
{
    void SetUp() override
    {
        Corvane::PlexaLayout::Interface::SetCustomFactory (std::make_unique<Corvane::Products::Calyra::LookAndFeel::LayoutFactory>());
        env.SetResPath (juce::File (CALYRA_TEST_PACK));
        DeveloperFolder().getChildFile ("Panels").createDirectory();
        env.SetDeveloperFolder (DeveloperFolder());
        ASSERT_NE (env.Start(), nullptr);
        ASSERT_TRUE (env.Start()->IsInitialised());
        // The main view makes the application's look the default one; the dialogs rely on it.
        juce::LookAndFeel::setDefaultLookAndFeel (Corvane::Products::Calyra::LookAndFeel::CalyraLookAndFeel::getInstance());
        host.setSize (1000, 700);
    }

    void TearDown() override
    {
        host.RemoveAllModalWindows();
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        Corvane::PlexaLayout::Interface::SetCustomFactory (nullptr);
    }

    /** A folder searched before the pack: a panel written here replaces the pack's. */
    juce::File DeveloperFolder() const   { return env.Folder ("developer"); }

    void WritePanel (const juce::String& name, const juce::String& xml) const
    {
        auto file = DeveloperFolder().getChildFile ("Panels/" + name);
        file.getParentDirectory().createDirectory();
        file.replaceWithText (xml);
    }

    void Snapshot (const juce::String& name)
    {
        SavePng (juce::File (CALYRA_TEST_OUTPUT_DIR).getChildFile ("dialogs"), name, PaintComponent (host));
    }

    bool LogHas (const juce::String& line) const
    {
        return PumpMessagesUntil ([&] { return env.LogLines().contains (line); }, 5000);
    }

    int LogCount (const juce::String& line) const
    {
        int count = 0;
        for (const auto& l : env.LogLines())
            count += l == line ? 1 : 0;
        return count;
    }

    ShellEnvironment env;
    Corvane::Plexa::ModalHolder host;
};

/** One run a firmware page should paint: its text, font and colour. */
struct ExpectedRun
{
    juce::String text;
    juce::Font font;
    juce::uint32 colour;
};

inline juce::String DescribeFont (const juce::Font& font)
{
    return font.getTypefaceName() + " " + font.getTypefaceStyle() + " " + juce::String (font.getHeightInPoints(), 2) + " pt";
}

/** The runs a firmware page's painter was given, compared with the expected ones run by run. */
inline void ExpectPaintedText (const Corvane::Products::Calyra::Windows::FirmwarePages::PageText& painted,
                               const std::vector<ExpectedRun>& expected, float lineSpacing)
{
    EXPECT_EQ (painted.lineSpacing, lineSpacing);
    ASSERT_EQ (painted.runs.size(), expected.size());

    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE ("run " + std::to_string (i + 1));
        EXPECT_EQ (painted.runs[i].text, expected[i].text);
        EXPECT_TRUE (painted.runs[i].font == expected[i].font)
            << DescribeFont (painted.runs[i].font) << " instead of " << DescribeFont (expected[i].font);
        EXPECT_EQ (juce::Colour (painted.runs[i].colour), juce::Colour (expected[i].colour));
    }
}

/** The pages' fonts as the window's look gives them: the shared font cache's Roboto at points. */
inline juce::Font PageFont (const char* file, float points)
{
    return Corvane::Products::Calyra::Windows::DialogWindows::SharedFont (juce::String ("Fonts/") + file, points);
}

/** Stands in for the device command proxy, the hub's first listener: records the requests; an
    upgrade or recovery reports a progress and then waits until the test releases it with a result. */
struct ProxyStandIn : Corvane::Products::Calyra::DeviceManagerBase::DeviceManagerBaseListener
{
    explicit ProxyStandIn (Corvane::Products::Calyra::DeviceManagerBase& hubToUse) : hub (hubToUse) {}

    int RequestFirmwareUpgrade (Corvane::HW::DeviceInfo device) override
    {
        upgradedSerial = device.serialNumber;
        return Wait();
    }

    bool RequestFirmwareRecovery() override   { return Wait() == 0; }
    void RequestGetNumDevicesDFU() override   { ++countRequests; }

    /** Lets the waiting request return the result (0 success). */
    void Release (int result)
    {
        const std::lock_guard<std::mutex> guard (lock);
        answer = result;
        released = true;
        wake.notify_all();
    }

    std::atomic<bool> waiting { false };
    std::atomic<int> countRequests { 0 };
    std::string upgradedSerial;
    float reportedProgress = 0.25f;

private:
    int Wait()
    {
        hub.NotifyFirmwareProgress (reportedProgress);
        std::unique_lock<std::mutex> guard (lock);
        waiting = true;
        wake.wait (guard, [this] { return released; });
        waiting = false;
        released = false;
        return answer;
    }

    Corvane::Products::Calyra::DeviceManagerBase& hub;
    std::mutex lock;
    std::condition_variable wake;
    bool released = false;
    int answer = 1;
};

} // namespace calyra::testing
