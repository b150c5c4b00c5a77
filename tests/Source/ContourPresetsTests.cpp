/*
 * Checks the contour preset tables of the three speaker families through their find and list
 * functions, using one table of function pointers so every check runs for every family. The tests
 * pin the fifteen row names and their order, the one-based lookup and its Custom fallback for
 * items outside 1 to 15, that row 1 equals what FamilySettings::SetDefaults writes into each
 * family's settings, and selected rows against exact float values. Lists carry a zero-based index
 * field while find takes the item number, so the row at position i is found as item i + 1.
 */
#include "Calyra_ContourPresets.h"
#include "Calyra_DeviceManager.h"

#include <gtest/gtest.h>

using namespace Corvane::Products::Calyra;

namespace
{
using Finder = ContourPreset (*) (int);
using Lister = std::vector<ContourPreset> (*)();

// One entry per family, pairing a label for failure messages with that family's find and list
// functions; a family added here goes through the name, lookup and fallback checks of
// EveryFamilyHasFifteenNamedRows.
const struct Family { const char* name; Finder find; Lister list; } kFamilies[] = {
    { "Cadrin", FindCadrinContourPreset, GetCadrinContourPresets },
    { "Gavet", FindGavetContourPreset, GetGavetContourPresets },
    { "Dolvek", FindDolvekContourPreset, GetDolvekContourPresets },
};

// Compares one preset filter with the matching filter of a settings struct, field by field; the
// preset calls its gain gain where the settings call it gain_db, and the comparisons are exact,
// with no tolerance.
template <typename Filter>
void ExpectFilter (const ContourPresetFilter& preset, const Filter& setting, const char* what)
{
    EXPECT_EQ (preset.frequency, setting.frequency) << what;
    EXPECT_EQ (preset.gain, setting.gain_db) << what;
    EXPECT_EQ (preset.q, setting.q) << what;
}
} // namespace

TEST (ContourPresets, EveryFamilyHasFifteenNamedRows)
{
    // The expected names in list order; all three families share this order.
    const juce::StringArray names { "Default", "80 Hz HPF", "Large Desk Corner", "Large Desk Free", "Large Format Console",
                                    "Large Desk Wall", "LF Gentle Lift", "Live Room", "Small Desk Corner", "Small Desk Free",
                                    "Small Desk Wall", "Warm LF", "Midrange Focus", "Damped Room", "Extra Bottom" };

    for (const auto& family : kFamilies)
    {
        const auto rows = family.list();
        ASSERT_EQ (rows.size(), 15u) << family.name;

        // The index field is the zero-based position while find takes the one-based item, so item
        // i + 1 must return the row at position i.
        for (int i = 0; i < 15; ++i)
        {
            EXPECT_EQ (rows[(size_t) i].index, i);
            EXPECT_EQ (rows[(size_t) i].name, names[i]) << family.name;
            EXPECT_EQ (family.find (i + 1).name, names[i]);
        }

        // Item 2 is the only row at 80 Hz.
        EXPECT_EQ (family.find (2).hpf, 80);

        // Zero, negative and above-15 items all fall back to a row with index -1 named Custom
        // whose hpf is 0 and whose filters are zeroed; low and desk2 are sampled for the zeroing.
        for (int item : { 0, -1, 16, 1000 })
        {
            const auto custom = family.find (item);
            EXPECT_EQ (custom.index, -1);
            EXPECT_EQ (custom.name, "Custom");
            EXPECT_EQ (custom.hpf, 0);
            EXPECT_EQ (custom.low.frequency, 0.0f);
            EXPECT_EQ (custom.desk2.q, 0.0f);
        }
    }
}

TEST (ContourPresets, DefaultRowsAreTheSpeakersDefaults)
{
    // Row 1, Default, must match the family defaults field for field; the row's hpf is an int, so
    // it is cast to float to compare with the settings' frequency.
    corvane::shared::Cadrin::Settings cadrin {};
    FamilySettings::SetDefaults (cadrin);
    const auto c = FindCadrinContourPreset (1);
    EXPECT_EQ ((float) c.hpf, cadrin.hpf_frequency);
    EXPECT_EQ (c.preset, (int) cadrin.active_preset);
    ExpectFilter (c.low, cadrin.low_filter, "low");
    ExpectFilter (c.mid, cadrin.mid_filter, "mid");
    ExpectFilter (c.high, cadrin.high_filter, "high");
    ExpectFilter (c.desk, cadrin.desk_filter, "desk");

    // The Gavet row's desk and desk2 filters map onto desk_filter1 and desk_filter2, and neither
    // its mid filter nor its preset number is compared here.
    corvane::shared::Gavet::Settings gavet {};
    FamilySettings::SetDefaults (gavet);
    const auto g = FindGavetContourPreset (1);
    EXPECT_EQ ((float) g.hpf, gavet.hpf_frequency);
    ExpectFilter (g.low, gavet.low_filter, "low");
    ExpectFilter (g.high, gavet.high_filter, "high");
    ExpectFilter (g.desk, gavet.desk_filter1, "desk1");
    ExpectFilter (g.desk2, gavet.desk_filter2, "desk2");

    corvane::shared::Dolvek::Settings dolvek {};
    FamilySettings::SetDefaults (dolvek);
    const auto d = FindDolvekContourPreset (1);
    // For Dolvek the row's hpf is compared with lf_ext_frequency, as its settings have no
    // hpf_frequency field.
    EXPECT_EQ ((float) d.hpf, dolvek.lf_ext_frequency);
    ExpectFilter (d.low, dolvek.low_filter, "low");
    ExpectFilter (d.mid, dolvek.mid_filter, "mid");
    ExpectFilter (d.high, dolvek.high_filter, "high");
    ExpectFilter (d.desk, dolvek.desk_filter1, "desk1");
    ExpectFilter (d.desk2, dolvek.desk_filter2, "desk2");
}

// Rows as the factory tables print them: the floats are those exact 32-bit values.
TEST (ContourPresets, RowsHoldTheirPrintedValues)
{
    // Each case names the lookup, the one-based item and the full expected row; an empty brace
    // expects a filter that is all zero, as the Cadrin rows' desk2 is.
    const struct { Finder find; int item; int preset, hpf; ContourPresetFilter low, mid, high, desk, desk2; } cases[] = {
        { FindCadrinContourPreset, 2, 0, 80, { 100.015f, 0, 0.7071f }, { 2000, 0, 0.7071f }, { 8000, 0, 0.7071f }, { 180, -6, 0.6f }, {} },
        { FindCadrinContourPreset, 3, 2, 5, { 120, -6, 0.7071f }, { 2677.38f, 0, 0.7071f }, { 8000, 0, 0.7071f }, { 180, -6, 0.6f }, {} },
        { FindCadrinContourPreset, 5, 2, 5, { 80.0428f, 1.5f, 0.7071f }, { 2000, 0, 0.7071f }, { 8000, 0, 0.7071f }, { 180, -3, 0.6f }, {} },
        { FindCadrinContourPreset, 8, 0, 5, { 120, 0, 0.7071f }, { 2677.38f, 0, 0.7071f }, { 5000, -2.5f, 0.7071f }, { 286.843f, -6, 0.6f }, {} },
        { FindCadrinContourPreset, 12, 0, 5, { 185, 1.5f, 0.7071f }, { 2677.38f, 0, 0.7071f }, { 8000, 0, 0.7071f }, { 400, -6, 0.6f }, {} },
        { FindGavetContourPreset, 5, 2, 40, { 80.0428f, 1, 0.7071f }, { 2000, 0, 0.7071f }, { 8000, 0, 0.7071f }, { 160, -2, 0.6f }, { 1800, 0.5f, 0.6f } },
        { FindGavetContourPreset, 14, 0, 40, { 100, 0, 0.7071f }, { 2000, 0, 0.7071f }, { 4000, 1, 0.7071f }, { 160, -4, 0.6f }, { 1800, 1, 0.6f } },
        { FindDolvekContourPreset, 11, 2, 50, { 120, -1.5f, 0.6f }, { 2677.38f, 0, 0.7071f }, { 8000, 0, 0.6f }, { 250, -1.5f, 0.4f }, { 1200, 2, 3 } },
        { FindDolvekContourPreset, 15, 0, 50, { 50, 2, 0.6f }, { 2000, 0, 0.7071f }, { 8000, 0, 0.6f }, { 250, -3, 0.4f }, { 1200, 4, 3 } },
    };

    for (const auto& c : cases)
    {
        const auto row = c.find (c.item);
        // Labels any failure in this iteration with the row's name, so a mismatch shows which row
        // it came from.
        SCOPED_TRACE (row.name.toStdString());
        EXPECT_EQ (row.preset, c.preset);
        EXPECT_EQ (row.hpf, c.hpf);

        // Pairs each filter of the row with its expected filter so one loop compares all five;
        // EXPECT_EQ on floats is exact, which is why the literals must be the tables' exact 32-bit
        // values.
        for (auto [actual, expected] : { std::pair (row.low, c.low), std::pair (row.mid, c.mid), std::pair (row.high, c.high),
                                         std::pair (row.desk, c.desk), std::pair (row.desk2, c.desk2) })
        {
            EXPECT_EQ (actual.frequency, expected.frequency);
            EXPECT_EQ (actual.gain, expected.gain);
            EXPECT_EQ (actual.q, expected.q);
        }
    }
}
