// The contour-preset rules of the main controller: which preset a speaker's settings match.

#include <Calyra_DeviceManager.h>
#include <Calyra_MainController.h>

#include <gtest/gtest.h>

#include <limits>

using namespace Corvane::Products::Calyra;
using Corvane::Products::Calyra::Controllers::Main;
using Filter = corvane::shared::Filter;

TEST (MainContourPresets, FiltersCompareTruncatedToThreeDecimals)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();

    struct Case
    {
        Filter a, b;
        bool equal;
    };

    // Each row changes one field of the first filter and states whether the truncated values still
    // agree.
    const Case cases[] = {
        { { 100.0f, 1.5f, 0.7f }, { 100.0f, 1.5004f, 0.7f }, true },     // truncated, 1.500
        { { 100.0f, 1.5f, 0.7f }, { 100.0f, 1.4996f, 0.7f }, false },    // truncated, 1.499: not rounded up
        { { 100.0f, -2.0f, 0.7f }, { 100.0009f, -2.0f, 0.7f }, true },
        { { 100.0f, -2.0f, 0.7f }, { 100.0f, -2.0f, 0.701f }, false },
        { { nan, 0.0f, 0.7f }, { nan, 0.0f, 0.7f }, false },
        { { 100.0f, 0.0f, 0.7f }, { 100.0f, nan, 0.7f }, false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (Main::EqualTruncated3 (c.a, c.b), c.equal) << c.b.frequency << " " << c.b.gain_db << " " << c.b.q;
}

// The first preset row is copied field by field into default settings, so it must match. Single
// fields are then changed to see which ones break the match.
TEST (MainContourPresets, SettingsMatchARowByFiltersAndDeskPreset)
{
    const auto rows = GetCadrinContourPresets();
    ASSERT_FALSE (rows.empty());
    const auto& row = rows.front();

    auto settings = Cadrin::DeviceManager::DefaultSettings();
    settings.hpf_frequency = (float) row.hpf;
    settings.low_filter = { row.low.frequency, row.low.gain, row.low.q };
    settings.mid_filter = { row.mid.frequency, row.mid.gain, row.mid.q };
    settings.high_filter = { row.high.frequency, row.high.gain, row.high.q };
    settings.desk_filter = { row.desk.frequency, row.desk.gain, row.desk.q };
    settings.active_preset = (std::uint8_t) row.preset;
    EXPECT_TRUE (Main::PresetMatchesSettings (row, settings));

    // Calibrated settings match a row that is not the desk preset.
    if (row.preset != 2)
    {
        settings.active_preset = 1;
        EXPECT_TRUE (Main::PresetMatchesSettings (row, settings));
        settings.active_preset = 2;
        EXPECT_FALSE (Main::PresetMatchesSettings (row, settings)) << "only the desk value must agree on both sides";
        // Restored so the gain checks below run with the row's own preset.
        settings.active_preset = (std::uint8_t) row.preset;
    }

    // A row of 1.5 dB low gain: 1.5004 dB matches, 1.4996 dB does not.
    auto raised = row;
    // Raised to 1.5 dB so the truncation cases of the filter test apply to a whole row.
    raised.low.gain = 1.5f;
    settings.low_filter.gain_db = 1.5004f;
    EXPECT_TRUE (Main::PresetMatchesSettings (raised, settings));
    settings.low_filter.gain_db = 1.4996f;
    EXPECT_FALSE (Main::PresetMatchesSettings (raised, settings));
    // Gain restored so the last check changes only the high-pass frequency.
    settings.low_filter.gain_db = row.low.gain;

    // A shift of 1 Hz is enough to break the match.
    settings.hpf_frequency += 1.0f;
    EXPECT_FALSE (Main::PresetMatchesSettings (row, settings)) << "the frequency compares exactly";
}
