// The contour controller on the application's own panel: the graph it builds, the combo lists of
// each family, the refresh from the model, the throttled hand-over during handle drags (the drag
// timer driven by the test), clamping, the desk amounts and the view's snapshot.

#include "ShellTestSupport.h"

#include <Calyra_AppState.h>
#include <Calyra_AppStateIds.h>
#include <Calyra_ContourController.h>
#include <Calyra_ContourPresets.h>
#include <Calyra_DeviceManager.h>
#include <Calyra_EqualizerCurves.h>
#include <SnapshotSupport.h>

#include <algorithm>
#include <cmath>
#include <variant>

using namespace Corvane::Products::Calyra;
using Controllers::Contour;
using Corvane::HW::DeviceInfo;
using calyra::testing::ShellEnvironment;

namespace
{
// The three family codes the controller knows; other tests use code 200 as a device of none of
// them.
constexpr int cadrinCode = 138, gavetCode = 191, dolvekCode = 182;

// The default serial lets tests name only the code; every device runs firmware 1.4.1.
DeviceInfo Device (int code, const char* serial = "4242")
{
    DeviceInfo device (code, serial);
    device.fwVersion.Parse ("1.4.1");
    return device;
}

/** One hand-over as the listener saw it. */
struct Sent
{
    DeviceInfo device;
    // Holds whichever family's structure was handed over, so CadrinOf and its siblings throw
    // std::bad_variant_access if a hand-over carried another family.
    std::variant<Contour::CadrinSettings, Contour::GavetSettings, Contour::DolvekSettings> settings;
    juce::String name;
};

/** Records every hand-over, and its own name so the order of listeners shows. */
struct FakeListener : Contour::Listener
{
    FakeListener (std::vector<Sent>& sharedLog, const char* nameToUse = "main") : log (sharedLog), name (nameToUse) {}

    void ContourSettingsChanged (const DeviceInfo& d, const Contour::DolvekSettings& s) override  { log.push_back ({ d, s, name }); }
    void ContourSettingsChanged (const DeviceInfo& d, const Contour::GavetSettings& s) override   { log.push_back ({ d, s, name }); }
    void ContourSettingsChanged (const DeviceInfo& d, const Contour::CadrinSettings& s) override  { log.push_back ({ d, s, name }); }

    std::vector<Sent>& log;
    juce::String name;
};

// A family's settings after FamilySettings::SetDefaults, the base each test changes before storing
// it.
template <typename Settings>
Settings Defaults()
{
    Settings settings;
    FamilySettings::SetDefaults (settings);
    return settings;
}

/** The shared data on the application's pack, a model, a view and the controller bound to both,
    with a drag timer that never fires by itself: the tests tick it. */
struct ContourFixture : ::testing::Test
{
    // The drag timer period of an hour keeps the timer from firing on its own; tests call
    // timerCallback to stand in for its ticks. Listener and model are attached before SetView, and
    // the graph must exist once the view is set.
    void SetUp() override
    {
        env.SetResPath (juce::File (CALYRA_TEST_PACK));
        ASSERT_NE (env.Start(), nullptr);
        ASSERT_TRUE (env.Start()->IsInitialised());

        controller = std::make_unique<Contour>();
        controller->SetDragTimerPeriod (3600 * 1000);
        controller->AddListener (&listener);
        controller->SetModel (&model);
        controller->SetView (&view);
        ASSERT_NE (controller->GetGraph(), nullptr);
    }

    // Destroys the controller while the environment, model and view are still alive.
    void TearDown() override
    {
        controller = nullptr;
    }

    // Casts the panel's widget to the requested type; a missing widget or one of another type
    // fails the test and yields null.
    template <typename Widget>
    Widget* Find (const char* id)
    {
        auto* widget = dynamic_cast<Widget*> (controller->GetBuilder()->FindComponent (id));
        EXPECT_NE (widget, nullptr) << id;
        return widget;
    }

    // Lists the items as "id:text", for example "3:OFF", so both the ids and the captions are
    // compared; a missing combo gives an empty list.
    juce::StringArray ItemTexts (const char* comboId)
    {
        juce::StringArray texts;

        if (auto* combo = Find<juce::ComboBox> (comboId))
            for (int i = 0; i < combo->getNumItems(); ++i)
                texts.add (juce::String (combo->getItemId (i)) + ":" + combo->getItemText (i));

        return texts;
    }

    // Empty when no item is selected, as happens when a stored value matches none of the items.
    juce::String SelectedText (const char* comboId)
    {
        auto* combo = Find<juce::ComboBox> (comboId);
        return combo != nullptr ? combo->getText() : juce::String();
    }

    /** Chooses the item with this text as the user would, with notification (the selection is
        cleared first, so choosing the item already shown still reports it). */
    void Choose (const char* comboId, const juce::String& text)
    {
        auto* combo = Find<juce::ComboBox> (comboId);
        ASSERT_NE (combo, nullptr);
        combo->setSelectedId (0, juce::dontSendNotification);

        for (int i = 0; i < combo->getNumItems(); ++i)
        {
            if (combo->getItemText (i) == text)
            {
                // The synchronous notification makes the controller's hand-over happen before
                // Choose returns, so the caller can count sends at once.
                combo->setSelectedId (combo->getItemId (i), juce::sendNotificationSync);
                return;
            }
        }

        // Reached only when no item has that text.
        FAIL() << "no item " << text << " in " << comboId;
    }

    template <typename Settings>
    void ShowSpeaker (const DeviceInfo& device, const Settings& settings)
    {
        // The settings are stored before the device is selected, so the refresh that SetDevice
        // triggers finds them in the model.
        model.SetDeviceSettings (device, settings);
        controller->SetDevice (device);
    }

    Widgets::EQGraph& Graph()   { return *controller->GetGraph(); }

    /** The computed curve of that id; a missing one fails the test. */
    const Controllers::EqualizerCurve& Curve (int id)
    {
        // A missing curve, or one whose controller is not an EqualizerCurve, throws; gtest reports
        // the exception as a failure, and callers can use the reference directly.
        const auto* info = Graph().GetCurve (id);
        const auto* curve = info != nullptr ? dynamic_cast<const Controllers::EqualizerCurve*> (info->controller.get()) : nullptr;

        if (curve == nullptr)
            throw std::runtime_error ("no computed curve " + std::to_string (id));

        return *curve;
    }

    ShellEnvironment env;
    Models::AppState model;
    juce::Component view;
    std::vector<Sent> sent;
    // Writes into sent, declared just above, and is added to the controller in SetUp.
    FakeListener listener { sent };
    std::unique_ptr<Contour> controller;
};

const Contour::CadrinSettings& CadrinOf (const Sent& s)   { return std::get<Contour::CadrinSettings> (s.settings); }
const Contour::GavetSettings& GavetOf (const Sent& s)     { return std::get<Contour::GavetSettings> (s.settings); }
const Contour::DolvekSettings& DolvekOf (const Sent& s)   { return std::get<Contour::DolvekSettings> (s.settings); }
} // namespace

//==============================================================================
TEST_F (ContourFixture, InitViewBuildsTheGraphWithItsCurvesHandlesAndLimitLines)
{
    auto& graph = Graph();
    EXPECT_EQ (graph.getComponentID(), "EQGraph");
    EXPECT_EQ (graph.getParentComponent(), &view);
    // The graph spans the view's full 1140 width and is 305 high, starting 30 pixels down.
    EXPECT_EQ (graph.getBounds(), juce::Rectangle<int> (0, 30, view.getWidth(), 305));
    EXPECT_EQ (view.getWidth(), 1140);

    // Curves 0 to 5 are the filters, all filled in the same colour; 0 is a Butterworth high-pass
    // and 3 a biquad of two sections, disabled until a two-peak desk needs it.
    for (int id : { 0, 1, 2, 3, 4, 5 })
    {
        ASSERT_NE (graph.GetCurve (id), nullptr) << id;
        EXPECT_EQ (graph.GetCurve (id)->colour, juce::Colour (0xffe0ffff)) << id;
        EXPECT_TRUE (graph.GetCurve (id)->filled) << id;
    }

    EXPECT_NE (dynamic_cast<const Controllers::ButterHighPassCurve*> (&Curve (0)), nullptr);
    const auto* deskPair = dynamic_cast<const Controllers::BiquadFilterCurve*> (&Curve (3));
    ASSERT_NE (deskPair, nullptr);
    EXPECT_EQ (deskPair->GetSectionCount(), 2);
    EXPECT_FALSE (graph.GetCurve (3)->enabled);

    // Curve 6 is the total, drawn in its own colour, 2.5 thick and highlighted.
    const auto* total = graph.GetCurve (6);
    ASSERT_NE (total, nullptr);
    EXPECT_NE (dynamic_cast<const Controllers::ContourCurve*> (total->controller.get()), nullptr);
    EXPECT_EQ (total->colour, juce::Colour (0xff537ff7));
    EXPECT_FLOAT_EQ (total->thickness, 2.5f);
    EXPECT_TRUE (total->highlighted);

    // For bands 1, 2, 4 and 5 the curves 100 + band and 200 + band are the limit lines, grey,
    // dashed and unfilled.
    for (int band : { 1, 2, 4, 5 })
    {
        for (int id : { 100 + band, 200 + band })
        {
            const auto* line = graph.GetCurve (id);
            ASSERT_NE (line, nullptr) << id;
            EXPECT_EQ (line->colour, juce::Colour (0xff808080)) << id;
            EXPECT_FALSE (line->filled) << id;
            EXPECT_TRUE (line->dashed) << id;
        }
    }

    // The handles share the band ids and their labels; before any speaker is set, each sits at
    // frequency 0 and 4 dB.
    const std::map<int, juce::String> labels { { 1, "LF - " }, { 2, "DESK - " }, { 4, "MID - " }, { 5, "HF - " } };

    for (const auto& [id, label] : labels)
    {
        const auto* handle = graph.GetHandle (id);
        ASSERT_NE (handle, nullptr) << id;
        EXPECT_EQ (handle->label, label);
        EXPECT_EQ (graph.GetHandlePosition (id), juce::Point<float> (0.0f, 4.0f));
    }

    // No speaker yet: every list is empty, and the filters start hidden under a filled total.
    for (auto* id : { "LFEXTComboBox", "LFComboBox", "DESKComboBox", "MIDComboBox", "HFComboBox" })
        EXPECT_EQ (Find<juce::ComboBox> (id)->getNumItems(), 0) << id;

    // A toggle that starts off, so the filters begin hidden.
    auto* showFilters = Find<juce::TextButton> ("ShowFiltersButton");
    EXPECT_FALSE (showFilters->getToggleState());
    EXPECT_TRUE (showFilters->getClickingTogglesState());
    EXPECT_EQ (showFilters->findColour (juce::TextButton::buttonOnColourId), juce::Colour (0xffcd5c5c));
}

TEST_F (ContourFixture, ComboListsFollowTheFamily)
{
    struct Case
    {
        int code;
        const char* combo;
        juce::StringArray items;
    };

    // Each family has its own lists and item ids start at 1. Code 200 belongs to no family and is
    // expected to leave the combos empty.
    const Case cases[] = {
        { cadrinCode, "LFEXTComboBox", { "1:FULL", "2:35.00", "3:50.00", "4:65.00", "5:80.00" } },
        { cadrinCode, "LFComboBox", { "1:-10.00", "2:-8.00", "3:-6.00", "4:-4.00", "5:-2.50", "6:-1.50", "7:0.00", "8:1.50", "9:2.50", "10:4.00", "11:6.00" } },
        { cadrinCode, "DESKComboBox", { "1:100 %", "2:50 %", "3:OFF" } },
        { cadrinCode, "MIDComboBox", { "1:-4.00", "2:-2.50", "3:-1.50", "4:0.00", "5:1.50", "6:2.50", "7:4.00" } },
        { cadrinCode, "HFComboBox", { "1:-6.00", "2:-4.00", "3:-2.50", "4:-1.50", "5:0.00", "6:1.50", "7:2.50", "8:4.00", "9:6.00" } },
        { gavetCode, "LFEXTComboBox", { "1:40.00", "2:50.00", "3:60.00", "4:80.00" } },
        { gavetCode, "LFComboBox", { "1:-10.00", "2:-8.00", "3:-6.00", "4:-4.00", "5:-3.00", "6:-1.50", "7:0.00", "8:1.00", "9:2.00", "10:4.00", "11:6.00" } },
        { gavetCode, "HFComboBox", { "1:-6.00", "2:-4.00", "3:-2.00", "4:-1.00", "5:0.00", "6:1.00", "7:2.00", "8:4.00", "9:6.00" } },
        { dolvekCode, "LFEXTComboBox", { "1:50.00", "2:80.00" } },
        { dolvekCode, "DESKComboBox", { "1:100 %", "2:50 %", "3:OFF" } },
        { dolvekCode, "HFComboBox", { "1:-6.00", "2:-4.00", "3:-2.00", "4:-1.00", "5:0.00", "6:1.00", "7:2.00", "8:4.00", "9:6.00" } },
        { 200, "LFEXTComboBox", {} },
        { 200, "HFComboBox", {} },
    };

    for (const auto& c : cases)
    {
        controller->SetDevice (Device (c.code));
        EXPECT_EQ (ItemTexts (c.combo), c.items) << c.code << " " << c.combo;
    }

    // The empty device leaves the lists as they were.
    controller->SetDevice (Device (cadrinCode));
    // A default DeviceInfo is ignored rather than clearing the lists of the speaker before it.
    controller->SetDevice (DeviceInfo());
    EXPECT_EQ (ItemTexts ("DESKComboBox"), (juce::StringArray { "1:100 %", "2:50 %", "3:OFF" }));
}

TEST_F (ContourFixture, RefreshShowsTheCachedSettingsOnCombosHandlesAndCurves)
{
    // The expected selections come from matching stored values to item texts: low gain -2.5
    // selects "-2.50", MID gain 1.5 selects "1.50", HF gain 4 selects "4.00" and preset 2 selects
    // "50 %". A 5 Hz high-pass is expected to show "FULL".
    auto settings = Defaults<Contour::CadrinSettings>();
    settings.hpf_frequency = 5.0f;
    settings.low_filter = { 120.0f, -2.5f, 0.7f };
    settings.mid_filter = { 1500.0f, 1.5f, 1.0f };
    settings.high_filter = { 6000.0f, 4.0f, 0.7f };
    settings.desk_filter = { 180.0f, -3.0f, 1.2f };
    settings.active_preset = 2;
    ShowSpeaker (Device (cadrinCode), settings);

    EXPECT_EQ (SelectedText ("LFEXTComboBox"), "FULL");
    EXPECT_EQ (SelectedText ("LFComboBox"), "-2.50");
    EXPECT_EQ (SelectedText ("DESKComboBox"), "50 %");
    EXPECT_EQ (SelectedText ("MIDComboBox"), "1.50");
    EXPECT_EQ (SelectedText ("HFComboBox"), "4.00");
    EXPECT_TRUE (Find<juce::Label> ("DESKLabel")->isVisible());
    EXPECT_TRUE (sent.empty()) << "a refresh sends nothing";

    auto& graph = Graph();
    EXPECT_FLOAT_EQ (graph.GetHandle (1)->frequency, 120.0f);
    EXPECT_FLOAT_EQ (graph.GetHandle (4)->frequency, 1500.0f);
    EXPECT_FLOAT_EQ (graph.GetHandle (5)->frequency, 6000.0f);
    // For Cadrin the desk handle is hidden; curve 2, the single desk peak, is enabled while the
    // two-peak curve 3 is not.
    EXPECT_FALSE (graph.GetHandle (2)->visible);
    EXPECT_TRUE (graph.GetCurve (2)->enabled);
    EXPECT_FALSE (graph.GetCurve (3)->enabled);

    // The single desk peak at -3 dB dips the total curve near 180 Hz; the curves follow the copy.
    const auto& desk = Curve (2);
    ASSERT_TRUE (desk.IsValid());
    ASSERT_FALSE (desk.GetValues().empty());
    // The lowest value under -2.9 dB shows the desk curve was computed from the stored -3 dB peak.
    EXPECT_LT (*std::min_element (desk.GetValues().begin(), desk.GetValues().end()), -2.9f);

    // A value that equals no item selects none (the lists are rebuilt at every refresh); desk off
    // selects "OFF" and hides the label.
    settings.low_filter.gain_db = -2.4f;
    // -2.4 dB matches no LF item, and preset 0 turns the desk off.
    settings.active_preset = 0;
    ShowSpeaker (Device (cadrinCode), settings);
    EXPECT_EQ (SelectedText ("LFComboBox"), "");
    // All 11 items remain; only the selection is lost.
    EXPECT_EQ (Find<juce::ComboBox> ("LFComboBox")->getNumItems(), 11);
    EXPECT_EQ (SelectedText ("DESKComboBox"), "OFF");
    EXPECT_FALSE (Find<juce::Label> ("DESKLabel")->isVisible());

    // With the desk preset off the curves treat the stored desk gain as 0 dB.
    for (float v : Curve (2).GetValues())
        ASSERT_NEAR (v, 0.0f, 1.0e-4f);
}

// The filters' curves shown with "ShowFiltersButton" are the shares of the total drawn under them:
// in dB they add up to it at every grid point. The shelves' q is the same Q in both (a 120 Hz,
// +6 dB, q 0.7071 low shelf is 5.62 dB at 60 Hz in each, not 5.18 dB in its own curve).
TEST_F (ContourFixture, FilterCurvesAddUpToTheTotalCurve)
{
    const corvane::shared::Filter low { 120.0f, 6.0f, 0.7071f }, mid { 1500.0f, 1.5f, 1.0f },
                                  high { 8000.0f, -4.0f, 0.6f }, desk1 { 180.0f, -3.0f, 0.6f },
                                  desk2 { 1800.0f, 1.0f, 0.6f };

    // At every grid point the high-pass (0), LF (1), the family's desk curve, MID (4) and HF (5)
    // must add up to the total within 0.01 dB. Every curve must be valid and have as many points
    // as the total.
    const auto check = [this] (const char* family, int deskCurve)
    {
        const auto& total = Curve (6).GetValues();
        ASSERT_TRUE (Curve (6).IsValid()) << family;
        ASSERT_FALSE (total.empty()) << family;

        for (int id : { 0, 1, deskCurve, 4, 5 })
        {
            ASSERT_TRUE (Curve (id).IsValid()) << family << " curve " << id;
            ASSERT_EQ (Curve (id).GetValues().size(), total.size()) << family << " curve " << id;
        }

        float worst = 0.0f;

        for (size_t i = 0; i < total.size(); ++i)
        {
            float sum = 0.0f;

            for (int id : { 0, 1, deskCurve, 4, 5 })
                sum += Curve (id).GetValues()[i];

            // worst keeps the largest difference over the grid, so a single expectation reports
            // it.
            worst = std::max (worst, std::abs (sum - total[i]));
        }

        EXPECT_LT (worst, 0.01f) << family;
    };

    // Takes the settings by value as auto so one lambda serves both families. It sets the shared
    // bands, the given high-pass frequency and preset 2 so the desk curve counts.
    const auto withBands = [&] (auto settings, float highPass)
    {
        settings.hpf_frequency = highPass;
        settings.low_filter = low;
        settings.mid_filter = mid;
        settings.high_filter = high;
        settings.active_preset = 2;
        return settings;
    };

    auto cadrin = withBands (Defaults<Contour::CadrinSettings>(), 35.0f);
    cadrin.desk_filter = desk1;
    ShowSpeaker (Device (cadrinCode), cadrin);
    // Cadrin's single desk peak is curve 2, Gavet's two peaks are curve 3.
    check ("Cadrin", 2);

    auto gavet = withBands (Defaults<Contour::GavetSettings>(), 50.0f);
    gavet.desk_filter1 = desk1;
    gavet.desk_filter2 = desk2;
    ShowSpeaker (Device (gavetCode), gavet);
    check ("Gavet", 3);
}

TEST_F (ContourFixture, HighPassOrderFollowsFamilyAndFrequency)
{
    struct Case
    {
        int code;
        float frequency;
        int order;
    };

    // Expected orders: Cadrin 4 at both frequencies, Gavet 8 at 40 to 60 Hz but 4 at 80 Hz, Dolvek
    // 6 at both.
    const Case cases[] = {
        { cadrinCode, 35.0f, 4 }, { cadrinCode, 80.0f, 4 },
        { gavetCode, 80.0f, 4 }, { gavetCode, 40.0f, 8 }, { gavetCode, 50.0f, 8 }, { gavetCode, 60.0f, 8 },
        { dolvekCode, 50.0f, 6 }, { dolvekCode, 80.0f, 6 },
    };

    for (const auto& c : cases)
    {
        const auto device = Device (c.code);

        if (c.code == cadrinCode)
        {
            auto s = Defaults<Contour::CadrinSettings>();
            s.hpf_frequency = c.frequency;
            ShowSpeaker (device, s);
        }
        else if (c.code == gavetCode)
        {
            auto s = Defaults<Contour::GavetSettings>();
            s.hpf_frequency = c.frequency;
            ShowSpeaker (device, s);
        }
        else
        {
            auto s = Defaults<Contour::DolvekSettings>();
            // Dolvek's extension is set through lf_ext_frequency, not hpf_frequency.
            s.lf_ext_frequency = c.frequency;
            ShowSpeaker (device, s);
        }

        // A Butterworth high-pass of order N is N/2 second-order sections, -3 dB at its cutoff.
        const auto& highPass = Curve (0);
        ASSERT_TRUE (highPass.IsValid());
        EXPECT_EQ ((int) highPass.GetDesignedSections().size(), c.order / 2) << c.code << " at " << c.frequency;
    }
}

//==============================================================================
TEST_F (ContourFixture, AHandleDragOfOneSecondAndAHalfSendsFourTimesAtTheTimersPace)
{
    ShowSpeaker (Device (cadrinCode), Defaults<Contour::CadrinSettings>());
    ASSERT_TRUE (sent.empty());

    // A 1.2 s drag: a pointer move every 20 ms, the timer's 500 ms ticks driven by the same clock.
    controller->HandleDragStarted (1);
    EXPECT_TRUE (controller->IsDragging());
    EXPECT_EQ (controller->GetDraggedHandle(), 1);
    EXPECT_EQ (sent.size(), 1u);
    EXPECT_FLOAT_EQ (CadrinOf (sent[0]).low_filter.frequency, Defaults<Contour::CadrinSettings>().low_filter.frequency)
        << "the first hand-over carries the settings from before the drag";

    std::vector<size_t> sendsAtTick;

    // Sixty moves from 20 to 1200 ms propose 100 + ms / 10 Hz. The ticks at 500 and 1000 ms send
    // 150 and 200 Hz, and the end of the drag sends 220 Hz.
    for (int ms = 20; ms <= 1200; ms += 20)
    {
        // The proposed -3 dB gain is dropped; every send keeps the stored gain of 0.
        controller->HandleDragged (1, { 100.0f + (float) ms / 10.0f, -3.0f });

        if (ms % Contour::kDragTimerPeriodMs == 0)
        {
            controller->timerCallback();
            sendsAtTick.push_back (sent.size());
        }
    }

    EXPECT_EQ (sendsAtTick, (std::vector<size_t> { 2, 3 })) << "nothing goes out between ticks";
    // Ending the drag sends a fourth time with the last move, then clears the dragged handle to
    // -1.
    controller->HandleDragEnded (1);

    ASSERT_EQ (sent.size(), 4u);
    EXPECT_FALSE (controller->IsDragging());
    EXPECT_EQ (controller->GetDraggedHandle(), -1);
    EXPECT_FLOAT_EQ (CadrinOf (sent[1]).low_filter.frequency, 150.0f);
    EXPECT_FLOAT_EQ (CadrinOf (sent[2]).low_filter.frequency, 200.0f);
    EXPECT_FLOAT_EQ (CadrinOf (sent[3]).low_filter.frequency, 220.0f);

    for (const auto& s : sent)
    {
        EXPECT_EQ (s.device, Device (cadrinCode));
        EXPECT_FLOAT_EQ (CadrinOf (s).low_filter.gain_db, 0.0f) << "the proposed gain is never used";
    }

    // The handle follows the copy at the refresh each move triggers.
    EXPECT_FLOAT_EQ (Graph().GetHandle (1)->frequency, 220.0f);
    EXPECT_FLOAT_EQ (Graph().GetHandle (1)->gain, 4.0f);

    // A tick goes out even when nothing changed; a combo change outside a drag goes out at once, once.
    controller->HandleDragStarted (1);
    controller->timerCallback();
    controller->HandleDragEnded (1);
    EXPECT_EQ (sent.size(), 7u);
    EXPECT_EQ (CadrinOf (sent[5]).low_filter.frequency, CadrinOf (sent[4]).low_filter.frequency);

    // Outside a drag a combo choice sends at once, the eighth hand-over.
    Choose ("MIDComboBox", "2.50");
    ASSERT_EQ (sent.size(), 8u);
    EXPECT_FLOAT_EQ (CadrinOf (sent[7]).mid_filter.gain_db, 2.5f);
}

TEST_F (ContourFixture, DragsAreClampedToTheBandsLimits)
{
    struct Case
    {
        int code;
        int handle;
        float proposed;
        float stored;   // NaN: the family does not let that handle move anything
    };

    const float unchanged = std::numeric_limits<float>::quiet_NaN();
    // Cadrin's limits as the cases give them: LF 50 to 400 Hz, desk 100 to 500, MID 500 to 5000
    // and HF 2000 to 15000. For Gavet and Dolvek, handle 2 is expected to move nothing.
    const Case cases[] = {
        { cadrinCode, 1, 30.0f, 50.0f }, { cadrinCode, 1, 1000.0f, 400.0f }, { cadrinCode, 1, 250.0f, 250.0f },
        { cadrinCode, 2, 20.0f, 100.0f }, { cadrinCode, 2, 900.0f, 500.0f },
        { cadrinCode, 4, 100.0f, 500.0f }, { cadrinCode, 4, 9000.0f, 5000.0f },
        { cadrinCode, 5, 1000.0f, 2000.0f }, { cadrinCode, 5, 19000.0f, 15000.0f },
        { gavetCode, 1, 30.0f, 50.0f }, { gavetCode, 5, 19000.0f, 15000.0f }, { gavetCode, 2, 300.0f, unchanged },
        { dolvekCode, 4, 7000.0f, 5000.0f }, { dolvekCode, 2, 300.0f, unchanged },
        // A proposal that is not a number stores the lower limit, never a NaN.
        { cadrinCode, 1, std::numeric_limits<float>::quiet_NaN(), 50.0f },
    };

    for (const auto& c : cases)
    {
        const auto device = Device (c.code);
        sent.clear();
        // Defaults of all three families are stored for the device, so its own family finds
        // defaults whatever code the case uses.
        ShowSpeaker (device, Defaults<Contour::CadrinSettings>());
        ShowSpeaker (device, Defaults<Contour::GavetSettings>());
        ShowSpeaker (device, Defaults<Contour::DolvekSettings>());

        controller->HandleDragStarted (c.handle);
        controller->HandleDragged (c.handle, { c.proposed, 0.0f });
        controller->HandleDragEnded (c.handle);
        ASSERT_EQ (sent.size(), 2u) << "sent at start and end whatever the handle";

        const auto& last = sent.back();
        std::vector<float> frequencies, defaults;

        // Gathers LF, MID and HF frequencies, then the desk frequency, one for Cadrin and two for
        // the others. slot therefore maps handles 1, 4, 5 and 2 to indices 0 to 3.
        const auto collect = [] (const auto& s, std::vector<float>& out)
        {
            out = { s.low_filter.frequency, s.mid_filter.frequency, s.high_filter.frequency };

            if constexpr (std::is_same_v<std::decay_t<decltype (s)>, Contour::CadrinSettings>)
                out.push_back (s.desk_filter.frequency);
            else
                out.insert (out.end(), { s.desk_filter1.frequency, s.desk_filter2.frequency });
        };

        if (c.code == cadrinCode)      { collect (CadrinOf (last), frequencies); collect (Defaults<Contour::CadrinSettings>(), defaults); }
        else if (c.code == gavetCode)  { collect (GavetOf (last), frequencies);  collect (Defaults<Contour::GavetSettings>(), defaults); }
        else                           { collect (DolvekOf (last), frequencies); collect (Defaults<Contour::DolvekSettings>(), defaults); }

        auto expected = defaults;
        const std::map<int, size_t> slot { { 1, 0 }, { 4, 1 }, { 5, 2 }, { 2, 3 } };

        // Only the dragged handle's slot may differ from the defaults; every other frequency must
        // stay as it was.
        if (! std::isnan (c.stored))
            expected[slot.at (c.handle)] = c.stored;

        EXPECT_EQ (frequencies, expected) << c.code << " handle " << c.handle << " to " << c.proposed;

        if (! std::isnan (c.stored) && c.handle != 2)
        {
            EXPECT_FLOAT_EQ (Graph().GetHandle (c.handle)->frequency, c.stored);
        }
    }
}

// A refresh during a drag is expected to take the model's new MID gain while keeping the dragged
// 3000 Hz, both in the next tick's send and on the handle.
TEST_F (ContourFixture, ASpeakersReportDuringADragKeepsTheDraggedFrequency)
{
    auto settings = Defaults<Contour::CadrinSettings>();
    ShowSpeaker (Device (cadrinCode), settings);

    controller->HandleDragStarted (4);
    controller->HandleDragged (4, { 3000.0f, 0.0f });

    // The speaker reports its (older) settings with a new MID gain while the user still drags.
    settings.mid_filter.gain_db = -1.5f;
    model.SetDeviceSettings (Device (cadrinCode), settings);
    // Refresh then tick, in that order, so the tick's send carries the refreshed copy with the
    // dragged frequency kept.
    controller->RefreshView();
    controller->timerCallback();

    ASSERT_EQ (sent.size(), 2u);
    EXPECT_FLOAT_EQ (CadrinOf (sent[1]).mid_filter.frequency, 3000.0f);
    EXPECT_FLOAT_EQ (CadrinOf (sent[1]).mid_filter.gain_db, -1.5f);
    EXPECT_FLOAT_EQ (Graph().GetHandle (4)->frequency, 3000.0f);

    // After the drag the next refresh takes the speaker's record whole.
    controller->HandleDragEnded (4);
    controller->RefreshView();
    // After the drag the refresh takes the stored MID frequency, and the 3000 Hz that lived only
    // in the controller's copy is dropped.
    EXPECT_FLOAT_EQ (Graph().GetHandle (4)->frequency, settings.mid_filter.frequency);
}

//==============================================================================
TEST_F (ContourFixture, DeskAmountsSetThePresetAndTheFamilysGains)
{
    struct Case
    {
        int code;
        const char* choice;
        int preset;
        float desk1, desk2;
    };

    // "OFF" afterwards turns the preset off and keeps the gains just set.
    const Case cases[] = {
        { cadrinCode, "50 %", 2, -3.0f, 0.0f },
        { cadrinCode, "100 %", 2, -6.0f, 0.0f },
        { gavetCode, "50 %", 2, -2.0f, 0.5f },
        { gavetCode, "100 %", 2, -4.0f, 1.0f },
        { dolvekCode, "50 %", 2, -1.5f, 2.0f },
        { dolvekCode, "100 %", 2, -3.0f, 4.0f },
    };

    // At 50 % each family's desk gains are half those at 100 %: Cadrin -3 and -6 dB on its one
    // peak, Gavet -2 and -4 with 0.5 and 1, Dolvek -1.5 and -3 with 2 and 4 on its two.
    for (const auto& c : cases)
    {
        const auto device = Device (c.code);
        ShowSpeaker (device, Defaults<Contour::CadrinSettings>());
        ShowSpeaker (device, Defaults<Contour::GavetSettings>());
        ShowSpeaker (device, Defaults<Contour::DolvekSettings>());
        // Cleared after the speaker is shown, so only the two choices are counted.
        sent.clear();

        Choose ("DESKComboBox", c.choice);
        ASSERT_EQ (sent.size(), 1u) << c.code << " " << c.choice;
        Choose ("DESKComboBox", "OFF");
        ASSERT_EQ (sent.size(), 2u);

        // Gavet and Dolvek both hold desk_filter1 and desk_filter2, read through the accessor of
        // the case's family; for Cadrin only desk_filter is checked.
        const auto check = [&] (int preset, float desk1, float desk2, const Sent& s)
        {
            if (c.code == cadrinCode)
            {
                EXPECT_EQ (CadrinOf (s).active_preset, preset);
                EXPECT_FLOAT_EQ (CadrinOf (s).desk_filter.gain_db, desk1);
            }
            else
            {
                const auto& d1 = c.code == gavetCode ? GavetOf (s).desk_filter1 : DolvekOf (s).desk_filter1;
                const auto& d2 = c.code == gavetCode ? GavetOf (s).desk_filter2 : DolvekOf (s).desk_filter2;
                EXPECT_EQ (c.code == gavetCode ? GavetOf (s).active_preset : DolvekOf (s).active_preset, preset);
                EXPECT_FLOAT_EQ (d1.gain_db, desk1);
                EXPECT_FLOAT_EQ (d2.gain_db, desk2);
            }
        };

        check (c.preset, c.desk1, c.desk2, sent[0]);
        check (0, c.desk1, c.desk2, sent[1]);   // "OFF" keeps the gains
    }
}

TEST_F (ContourFixture, GainAndExtensionCombosEditTheCopyOfTheSpeakersFamily)
{
    ShowSpeaker (Device (dolvekCode), Defaults<Contour::DolvekSettings>());

    // Each choice sends once, three in all, each to the shown Dolvek device, and the extension
    // combo writes lf_ext_frequency.
    Choose ("LFEXTComboBox", "80.00");
    Choose ("LFComboBox", "-3.00");
    Choose ("HFComboBox", "-1.00");
    ASSERT_EQ (sent.size(), 3u);

    const auto& last = DolvekOf (sent.back());
    EXPECT_FLOAT_EQ (last.lf_ext_frequency, 80.0f);
    EXPECT_FLOAT_EQ (last.low_filter.gain_db, -3.0f);
    EXPECT_FLOAT_EQ (last.high_filter.gain_db, -1.0f);
    EXPECT_EQ (sent.back().device, Device (dolvekCode));

    // A combo change does not redraw: the curves follow at the next refresh.
    EXPECT_EQ ((int) Curve (0).GetDesignedSections().size(), 3);
}

TEST_F (ContourFixture, UnknownFamiliesAndTheEmptyDeviceSendNothing)
{
    // For a code of no family, drags, ticks and NotifySettingsChanged send nothing, and neither
    // does the default DeviceInfo.
    controller->SetDevice (Device (200));
    controller->HandleDragStarted (1);
    controller->HandleDragged (1, { 200.0f, 0.0f });
    controller->timerCallback();
    controller->HandleDragEnded (1);
    controller->NotifySettingsChanged (true);
    EXPECT_TRUE (sent.empty());

    controller->SetDevice (DeviceInfo());
    controller->NotifySettingsChanged (true);
    EXPECT_TRUE (sent.empty());
}

TEST_F (ContourFixture, ListenersAreToldLastAddedFirstAndOnce)
{
    // second is added twice, the fixture's listener again and null once. Two sends, second's
    // first, show that duplicates and null are ignored and that re-adding a listener does not move
    // it to the front.
    FakeListener second (sent, "second");
    controller->AddListener (&second);
    controller->AddListener (&second);
    controller->AddListener (&listener);
    controller->AddListener (nullptr);

    ShowSpeaker (Device (gavetCode), Defaults<Contour::GavetSettings>());
    controller->NotifySettingsChanged (false);

    ASSERT_EQ (sent.size(), 2u);
    EXPECT_EQ (sent[0].name, "second");
    EXPECT_EQ (sent[1].name, "main");
    EXPECT_TRUE (std::holds_alternative<Contour::GavetSettings> (sent[0].settings));
}

TEST_F (ContourFixture, ShowFiltersAndCloseButtons)
{
    ShowSpeaker (Device (gavetCode), Defaults<Contour::GavetSettings>());
    auto& graph = Graph();

    // Gives six characters of 1 or 0 for curves 0 to 5, for example "000000" while the filters are
    // hidden.
    const auto visibleFilters = [&graph]
    {
        juce::String shown;

        for (int id = 0; id <= 5; ++id)
            shown << (graph.GetCurve (id)->visible ? "1" : "0");

        return shown;
    };

    EXPECT_EQ (visibleFilters(), "000000");
    EXPECT_TRUE (graph.GetCurve (6)->filled);

    // The toggle's effect arrives through the message loop, so the test pumps until the total
    // curve's fill changes.
    Find<juce::TextButton> ("ShowFiltersButton")->triggerClick();
    ASSERT_TRUE (calyra::testing::PumpMessagesUntil ([&graph] { return ! graph.GetCurve (6)->filled; }));
    EXPECT_EQ (visibleFilters(), "111111");
    // Gavet draws its two desk peaks as curve 3; the single-peak curve 2 stays disabled.
    EXPECT_TRUE (graph.GetCurve (3)->enabled);
    EXPECT_FALSE (graph.GetCurve (2)->enabled);

    Find<juce::TextButton> ("ShowFiltersButton")->triggerClick();
    ASSERT_TRUE (calyra::testing::PumpMessagesUntil ([&graph] { return graph.GetCurve (6)->filled; }));
    EXPECT_EQ (visibleFilters(), "000000");

    // The property is set true first so the close button's effect of setting it false shows; the
    // default of true makes a missing property count as still visible.
    model.SetProperty (AppStateIds::ContourViewVisible, true);
    Find<juce::TextButton> ("CloseButton")->triggerClick();
    ASSERT_TRUE (calyra::testing::PumpMessagesUntil ([this]
    {
        return ! static_cast<bool> (model.GetProperty (AppStateIds::ContourViewVisible, true));
    }));
    // Neither the filters toggle nor closing hands any settings over.
    EXPECT_TRUE (sent.empty());
}

//==============================================================================
TEST (ContourPanel, APanelLackingWidgetsIsLoggedAndSkipped)
{
    ShellEnvironment env;
    // The panel is replaced by one holding only LFComboBox.
    const auto folder = env.MakeResourceFolder ("installed", true);
    folder.getChildFile ("Panels/ContourPanel.xml")
        .replaceWithText ("<Panel Width=\"1140\" Height=\"395\"><ComboBox Id=\"LFComboBox\" X=\"0\" Y=\"360\" Width=\"100\" Height=\"20\" Visible=\"1\"/></Panel>");
    env.SetResPath (folder);
    ASSERT_NE (env.Start(), nullptr);

    Models::AppState model;
    juce::Component view;
    std::vector<Sent> sent;
    FakeListener listener (sent);
    Contour controller;
    controller.SetDragTimerPeriod (3600 * 1000);
    controller.AddListener (&listener);
    controller.SetModel (&model);
    controller.SetView (&view);

    auto settings = Defaults<Contour::CadrinSettings>();
    settings.low_filter.gain_db = 4.0f;
    model.SetDeviceSettings (Device (cadrinCode), settings);
    controller.SetDevice (Device (cadrinCode));

    // What the panel has still works; the rest is skipped with a line naming what is missing.
    auto* lf = dynamic_cast<juce::ComboBox*> (controller.GetBuilder()->FindComponent ("LFComboBox"));
    ASSERT_NE (lf, nullptr);
    // The stored LF gain of 4 is shown as "4.00" even with most of the panel missing.
    EXPECT_EQ (lf->getText(), "4.00");
    ASSERT_NE (controller.GetGraph(), nullptr);
    EXPECT_FLOAT_EQ (controller.GetGraph()->GetHandle (1)->frequency, settings.low_filter.frequency);

    controller.HandleDragStarted (1);
    controller.HandleDragEnded (1);
    // Drag start and end still send twice without the rest of the panel.
    EXPECT_EQ (sent.size(), 2u);

    const auto log = env.LogLines().joinIntoString ("\n");

    for (auto* id : { "ShowFiltersButton", "DESKLabel", "LFEXTComboBox", "DESKComboBox", "MIDComboBox", "HFComboBox" })
        EXPECT_TRUE (log.contains (juce::String ("ERROR: ContourPanel.xml lacks ") + id)) << id;

    // One error line per missing widget, and none for the widget the panel has.
    EXPECT_FALSE (log.contains ("ERROR: ContourPanel.xml lacks LFComboBox"));
}

TEST (ContourPanel, WithoutSharedDataTheControllerStillHoldsItsGraph)
{
    Models::AppState model;
    juce::Component view;
    view.setSize (1140, 395);
    auto controller = std::make_unique<Contour>();
    controller->SetModel (&model);
    controller->SetView (&view);
    ASSERT_NE (controller->GetGraph(), nullptr);
    EXPECT_EQ (controller->GetGraph()->getWidth(), 1140);
    controller->SetDevice (Device (cadrinCode));
    controller = nullptr;
    EXPECT_EQ (view.getNumChildComponents(), 0);
}

//==============================================================================
namespace
{
// Matches the name exactly; a missing row throws, which gtest reports as a failure.
ContourPreset FindRow (const std::vector<ContourPreset>& rows, const char* name)
{
    for (const auto& row : rows)
        if (row.name == name)
            return row;

    throw std::runtime_error (std::string ("no preset row ") + name);
}

corvane::shared::Filter ToFilter (const ContourPresetFilter& f)   { return { f.frequency, f.gain, f.q }; }
} // namespace

TEST_F (ContourFixture, SnapshotOfTheContourViewForAPresetSpeaker)
{
    // A Cadrin speaker set to "Large Desk Corner": LF shelf -6 dB at 120 Hz, desk peak -6 dB at 180 Hz.
    const auto row = FindRow (GetCadrinContourPresets(), "Large Desk Corner");
    auto settings = Defaults<Contour::CadrinSettings>();
    // The row's values are copied field by field into the Cadrin settings, with hpf converted to
    // float and preset to the settings' byte.
    settings.hpf_frequency = (float) row.hpf;
    settings.low_filter = ToFilter (row.low);
    settings.mid_filter = ToFilter (row.mid);
    settings.high_filter = ToFilter (row.high);
    settings.desk_filter = ToFilter (row.desk);
    settings.active_preset = (std::uint8_t) row.preset;
    ShowSpeaker (Device (cadrinCode), settings);

    EXPECT_EQ (SelectedText ("LFEXTComboBox"), "FULL");
    EXPECT_EQ (SelectedText ("LFComboBox"), "-6.00");
    EXPECT_EQ (SelectedText ("DESKComboBox"), "100 %");

    const auto folder = juce::File (CALYRA_TEST_OUTPUT_DIR).getChildFile ("snapshots");
    const auto totalColour = juce::Colour (0xff537ff7);
    // The graph bounds checked in the first test.
    const auto graphArea = juce::Rectangle<int> (0, 30, 1140, 305);

    // The view is painted with the filters hidden and again with them shown, and both images are
    // saved as PNGs.
    auto hidden = calyra::testing::PaintComponent (view);
    calyra::testing::SavePng (folder, "contour_view_cadrin_large_desk_corner", hidden);

    Find<juce::TextButton> ("ShowFiltersButton")->triggerClick();
    ASSERT_TRUE (calyra::testing::PumpMessagesUntil ([this] { return Graph().GetCurve (0)->visible; }));
    auto shown = calyra::testing::PaintComponent (view);
    calyra::testing::SavePng (folder, "contour_view_cadrin_large_desk_corner_filters", shown);

    // The total curve's line is drawn either way; hidden filters leave it filled, shown ones
    // unfilled with their own light curves in its place.
    const auto columnOf = [] (float frequency) { return 30 + Widgets::EQGraph::FrequencyToX (frequency, 30.0f, 20000.0f, 0, 1140 - 61); };
    // Scans down the column of a frequency for the first pixel near the total's colour, within 40,
    // and returns its row, or -1 if none. columnOf spreads 30 Hz to 20 kHz over 1140 - 61 pixels,
    // starting 30 from the left.
    const auto lineRowAt = [&] (const juce::Image& image, float frequency)
    {
        for (int y = graphArea.getY(); y < graphArea.getBottom(); ++y)
            if (calyra::testing::PixelNear (image, columnOf (frequency), y, totalColour, 40))
                return y;

        return -1;
    };

    // 0 dB sits mid-graph; the sum is about -1 dB at 700 Hz (the high-pass, shelf and desk
    // tails), about 22 pixels per dB on this graph. (The probes avoid the grid's columns.)
    const int zeroDb = graphArea.getY() + 20 + (graphArea.getHeight() - 40) / 2;

    // zeroDb is 30 + 20 + (305 - 40) / 2 = 182. At 700 Hz the line must lie 10 to 50 rows below
    // it, roughly -0.5 to -2.3 dB at 22 pixels per dB, and at 10 kHz within 3 rows of it.
    for (const auto* image : { &hidden, &shown })
    {
        const int row700 = lineRowAt (*image, 700.0f);
        EXPECT_GT (row700, zeroDb + 10);
        EXPECT_LT (row700, zeroDb + 50);
        EXPECT_NEAR (lineRowAt (*image, 10000.0f), zeroDb, 3);
    }

    // The total's fill is a translucent blue; the filters' fills are a light grey-cyan.
    const auto countBluish = [&] (const juce::Image& image)
    {
        // Counts pixels whose blue exceeds red by more than 60 between the 60 and 150 Hz columns,
        // from 5 rows below 0 dB to 20 rows above the graph's bottom.
        int count = 0;

        for (int y = zeroDb + 5; y < graphArea.getBottom() - 20; ++y)
            for (int x = columnOf (60.0f); x < columnOf (150.0f); ++x)
                if (const auto p = image.getPixelAt (x, y); p.getBlue() > p.getRed() + 60)
                    ++count;

        return count;
    };

    EXPECT_GT (countBluish (hidden), 5000) << "filled total under 0 dB";
    EXPECT_LT (countBluish (shown), 500) << "unfilled with the filters shown";
}

TEST_F (ContourFixture, PointerDragsOnTheGraphReachTheControllerAndMoveOnlyTheFrequency)
{
    ShowSpeaker (Device (cadrinCode), Defaults<Contour::CadrinSettings>());
    auto& graph = Graph();
    auto* handles = graph.GetLayer ("Handles");
    ASSERT_NE (handles, nullptr);

    juce::Point<int> at;
    // The handle's pixel in the handles layer; the mouse events below go straight to that layer.
    ASSERT_TRUE (graph.GetHandlePixel (*graph.GetHandle (Contour::MidBand), at));
    const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    using calyra::testing::MakeMouseEvent;

    // Far to the right and down: the MID frequency stops at 5 kHz and the handle stays at +4 dB.
    handles->mouseDown (MakeMouseEvent (*handles, at.toFloat(), left));
    // A drag far right and down of the MID handle; the sends are expected to clamp the frequency
    // to 5000 Hz and keep the default gain.
    handles->mouseDrag (MakeMouseEvent (*handles, { 1100.0f, 280.0f }, left, true, 1, at.toFloat()));
    EXPECT_TRUE (controller->IsDragging());
    EXPECT_EQ (controller->GetDraggedHandle(), (int) Contour::MidBand);
    handles->mouseUp (MakeMouseEvent (*handles, { 1100.0f, 280.0f }, {}, true, 1, at.toFloat()));

    ASSERT_EQ (sent.size(), 2u);
    EXPECT_FLOAT_EQ (CadrinOf (sent[1]).mid_filter.frequency, 5000.0f);
    EXPECT_FLOAT_EQ (CadrinOf (sent[1]).mid_filter.gain_db, Defaults<Contour::CadrinSettings>().mid_filter.gain_db);
    EXPECT_FALSE (controller->IsDragging());
    // The handle ends at 5000 Hz and 4 dB, the clamped frequency and its unchanged position in
    // gain.
    EXPECT_EQ (graph.GetHandlePosition (Contour::MidBand), juce::Point<float> (5000.0f, 4.0f));

    // A press and release without moving is a click: nothing is sent.
    ASSERT_TRUE (graph.GetHandlePixel (*graph.GetHandle (Contour::LowBand), at));
    handles->mouseDown (MakeMouseEvent (*handles, at.toFloat(), left));
    // A release at the press point with no drag between is a click: nothing is sent, and a log
    // line names handle 1.
    handles->mouseUp (MakeMouseEvent (*handles, at.toFloat(), {}, false));
    EXPECT_EQ (sent.size(), 2u);
    EXPECT_TRUE (env.LogLines().joinIntoString ("\n").contains ("Handle 1 received mouse click Pos: "));
}
