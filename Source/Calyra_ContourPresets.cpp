/*
 * Holds each speaker family's factory contour presets as positional tables and turns them into
 * ContourPreset rows. BuildTable numbers the rows by their table position, and FindIn maps a combo
 * box item id back to the row at position id minus one, falling back to a "Custom" row. The public
 * getters build a fresh table on every call, so nothing is cached or shared between calls, and
 * each Find function rebuilds its family's table before the lookup.
 */
#include "Calyra_ContourPresets.h"

namespace Corvane::Products::Calyra
{

namespace
{
// One row as the tables below write it: name, preset, hpf, then frequency, gain, q per filter.
struct Row
{
    // Points at a string literal in the tables; BuildTable copies the text into the preset's
    // juce::String.
    const char* name;
    int preset, hpf;
    // Fifteen floats in the order low, mid, high, desk, desk2, each as frequency, gain, q. A table
    // row must list them in exactly this order, because aggregate initialisation fills members by
    // position; a row with fewer values leaves the remaining fields zero.
    float lowF, lowG, lowQ, midF, midG, midQ, highF, highG, highQ, deskF, deskG, deskQ, desk2F, desk2G, desk2Q;
};

// Converts the rows in the order given; an empty list yields an empty table.
std::vector<ContourPreset> BuildTable (std::initializer_list<Row> rows)
{
    std::vector<ContourPreset> table;
    // Position counter: the first row gets index 0, which FindIn answers for item id 1.
    int index = 0;

    for (const auto& r : rows)
    {
        ContourPreset p;
        p.index = index++;
        p.preset = r.preset;
        p.hpf = r.hpf;
        // Each filter is regrouped from three flat fields into a ContourPresetFilter, following
        // its frequency, gain, q member order.
        p.low = { r.lowF, r.lowG, r.lowQ };
        p.mid = { r.midF, r.midG, r.midQ };
        p.high = { r.highF, r.highG, r.highQ };
        p.desk = { r.deskF, r.deskG, r.deskQ };
        p.desk2 = { r.desk2F, r.desk2G, r.desk2Q };
        p.name = r.name;
        table.push_back (p);
    }

    return table;
}

// Linear search in which the first row whose index + 1 equals itemId wins; BuildTable gives every
// row a distinct index, so at most one can match. Example: itemId 3 matches index 2, "Large Desk
// Corner"; itemId 0, a negative id or 16 with a 15-row table matches nothing.
ContourPreset FindIn (const std::vector<ContourPreset>& table, int itemId)
{
    for (const auto& row : table)
        if (row.index + 1 == itemId)
            return row;

    // No match: a default ContourPreset, so index stays -1 and every preset, hpf and filter value
    // stays zero; only the name is set.
    ContourPreset custom;
    custom.name = "Custom";
    return custom;
}
} // namespace

// Column order per Row: name, preset, hpf, then frequency, gain and q of low, mid, high, desk and
// desk2. The Cadrin rows write desk2 as 0, 0, 0.
std::vector<ContourPreset> GetCadrinContourPresets()
{
    // Row order is the item order: moving a row changes which combo box item id selects it. All
    // three families list the same 15 names in the same order.
    return BuildTable ({
        { "Default",              0, 5, 100.0f,   0.0f,  0.7071f, 2000.0f,    0.0f, 0.7071f, 8000.0f,  0.0f, 0.7071f, 180.0f,     -6.0f, 0.6f, 0, 0, 0 },
        { "80 Hz HPF",            0, 80, 100.015f, 0.0f, 0.7071f, 2000.0f,    0.0f, 0.7071f, 8000.0f,  0.0f, 0.7071f, 180.0f,     -6.0f, 0.6f, 0, 0, 0 },
        { "Large Desk Corner",    2, 5, 120.0f,   -6.0f, 0.7071f, 2677.38f,   0.0f, 0.7071f, 8000.0f,  0.0f, 0.7071f, 180.0f,     -6.0f, 0.6f, 0, 0, 0 },
        { "Large Desk Free",      2, 5, 120.0f,   0.0f,  0.7071f, 2677.38f,   0.0f, 0.7071f, 8000.0f,  0.0f, 0.7071f, 180.0f,     -6.0f, 0.6f, 0, 0, 0 },
        { "Large Format Console", 2, 5, 80.0428f, 1.5f,  0.7071f, 2000.0f,    0.0f, 0.7071f, 8000.0f,  0.0f, 0.7071f, 180.0f,     -3.0f, 0.6f, 0, 0, 0 },
        { "Large Desk Wall",      2, 5, 120.0f,   -2.5f, 0.7071f, 2677.38f,   0.0f, 0.7071f, 8000.0f,  0.0f, 0.7071f, 180.0f,     -6.0f, 0.6f, 0, 0, 0 },
        { "LF Gentle Lift",       0, 5, 100.015f, 1.5f,  0.7071f, 2000.0f,    0.0f, 0.7071f, 8000.0f,  0.0f, 0.7071f, 180.0f,     -6.0f, 0.6f, 0, 0, 0 },
        { "Live Room",            0, 5, 120.0f,   0.0f,  0.7071f, 2677.38f,   0.0f, 0.7071f, 5000.0f, -2.5f, 0.7071f, 286.843f,   -6.0f, 0.6f, 0, 0, 0 },
        { "Small Desk Corner",    2, 5, 120.0f,   -6.0f, 0.7071f, 2677.38f,   0.0f, 0.7071f, 8000.0f,  0.0f, 0.7071f, 180.0f,     -3.0f, 0.6f, 0, 0, 0 },
        { "Small Desk Free",      2, 5, 120.0f,   0.0f,  0.7071f, 2677.38f,   0.0f, 0.7071f, 8000.0f,  0.0f, 0.7071f, 180.0f,     -3.0f, 0.6f, 0, 0, 0 },
        { "Small Desk Wall",      2, 5, 120.0f,   -2.5f, 0.7071f, 2677.38f,   0.0f, 0.7071f, 8000.0f,  0.0f, 0.7071f, 180.0f,     -3.0f, 0.6f, 0, 0, 0 },
        { "Warm LF",              0, 5, 185.0f,   1.5f,  0.7071f, 2677.38f,   0.0f, 0.7071f, 8000.0f,  0.0f, 0.7071f, 400.0f,     -6.0f, 0.6f, 0, 0, 0 },
        { "Midrange Focus",       0, 5, 100.0f,   0.0f,  0.7071f, 1500.0f,    1.5f, 0.7071f, 8000.0f,  0.0f, 0.7071f, 180.0f,     -6.0f, 0.6f, 0, 0, 0 },
        { "Damped Room",          0, 5, 100.0f,   0.0f,  0.7071f, 2000.0f,    0.0f, 0.7071f, 4000.0f,  1.5f, 0.7071f, 180.0f,     -6.0f, 0.6f, 0, 0, 0 },
        { "Extra Bottom",         0, 5, 50.0f,    2.5f,  0.7071f, 2000.0f,    0.0f, 0.7071f, 8000.0f,  0.0f, 0.7071f, 180.0f,     -6.0f, 0.6f, 0, 0, 0 },
    });
}

std::vector<ContourPreset> GetGavetContourPresets()
{
    // Unlike the Cadrin table, every Gavet row fills desk2 (1800 Hz in all rows), and hpf is 50
    // for Default, 80 for 80 Hz HPF and 40 for the rest.
    return BuildTable ({
        { "Default",              0, 50, 100.0f,   0.0f,  0.7071f, 2000.0f,  0.0f, 0.7071f, 8000.0f,  0.0f, 0.7071f, 160.0f, -4.0f, 0.6f, 1800.0f, 1.0f, 0.6f },
        { "80 Hz HPF",            0, 80, 100.015f, 0.0f,  0.7071f, 2000.0f,  0.0f, 0.7071f, 8000.0f,  0.0f, 0.7071f, 160.0f, -4.0f, 0.6f, 1800.0f, 1.0f, 0.6f },
        { "Large Desk Corner",    2, 40, 120.0f,   -6.0f, 0.7071f, 2677.38f, 0.0f, 0.7071f, 8000.0f,  0.0f, 0.7071f, 160.0f, -4.0f, 0.6f, 1800.0f, 1.0f, 0.6f },
        { "Large Desk Free",      2, 40, 120.0f,   0.0f,  0.7071f, 2677.38f, 0.0f, 0.7071f, 8000.0f,  0.0f, 0.7071f, 160.0f, -4.0f, 0.6f, 1800.0f, 1.0f, 0.6f },
        { "Large Format Console", 2, 40, 80.0428f, 1.0f,  0.7071f, 2000.0f,  0.0f, 0.7071f, 8000.0f,  0.0f, 0.7071f, 160.0f, -2.0f, 0.6f, 1800.0f, 0.5f, 0.6f },
        { "Large Desk Wall",      2, 40, 120.0f,   -3.0f, 0.7071f, 2677.38f, 0.0f, 0.7071f, 8000.0f,  0.0f, 0.7071f, 160.0f, -4.0f, 0.6f, 1800.0f, 1.0f, 0.6f },
        { "LF Gentle Lift",       0, 40, 100.015f, 1.0f,  0.7071f, 2000.0f,  0.0f, 0.7071f, 8000.0f,  0.0f, 0.7071f, 160.0f, -4.0f, 0.6f, 1800.0f, 1.0f, 0.6f },
        { "Live Room",            0, 40, 120.0f,   0.0f,  0.7071f, 2677.38f, 0.0f, 0.7071f, 5000.0f, -2.0f, 0.7071f, 160.0f, -4.0f, 0.6f, 1800.0f, 1.0f, 0.6f },
        { "Small Desk Corner",    2, 40, 120.0f,   -6.0f, 0.7071f, 2677.38f, 0.0f, 0.7071f, 8000.0f,  0.0f, 0.7071f, 160.0f, -2.0f, 0.6f, 1800.0f, 0.5f, 0.6f },
        { "Small Desk Free",      2, 40, 120.0f,   0.0f,  0.7071f, 2677.38f, 0.0f, 0.7071f, 8000.0f,  0.0f, 0.7071f, 160.0f, -2.0f, 0.6f, 1800.0f, 0.5f, 0.6f },
        { "Small Desk Wall",      2, 40, 120.0f,   -3.0f, 0.7071f, 2677.38f, 0.0f, 0.7071f, 8000.0f,  0.0f, 0.7071f, 160.0f, -2.0f, 0.6f, 1800.0f, 0.5f, 0.6f },
        { "Warm LF",              0, 40, 185.0f,   1.0f,  0.7071f, 2677.38f, 0.0f, 0.7071f, 8000.0f,  0.0f, 0.7071f, 160.0f, -4.0f, 0.6f, 1800.0f, 1.0f, 0.6f },
        { "Midrange Focus",       0, 40, 100.0f,   0.0f,  0.7071f, 1500.0f,  1.5f, 0.7071f, 8000.0f,  0.0f, 0.7071f, 160.0f, -4.0f, 0.6f, 1800.0f, 1.0f, 0.6f },
        { "Damped Room",          0, 40, 100.0f,   0.0f,  0.7071f, 2000.0f,  0.0f, 0.7071f, 4000.0f,  1.0f, 0.7071f, 160.0f, -4.0f, 0.6f, 1800.0f, 1.0f, 0.6f },
        { "Extra Bottom",         0, 40, 50.0f,    2.0f,  0.7071f, 2000.0f,  0.0f, 0.7071f, 8000.0f,  0.0f, 0.7071f, 160.0f, -4.0f, 0.6f, 1800.0f, 1.0f, 0.6f },
    });
}

std::vector<ContourPreset> GetDolvekContourPresets()
{
    // Dolvek rows use q 0.6 for the low and high filters where the other tables use 0.7071, and
    // every row keeps hpf 50 except 80 Hz HPF.
    return BuildTable ({
        { "Default",              0, 50, 100.0f,   0.0f,  0.6f, 2000.0f,  0.0f, 0.7071f, 8000.0f,  0.0f, 0.6f, 250.0f, -3.0f, 0.4f, 1200.0f, 4.0f, 3.0f },
        { "80 Hz HPF",            0, 80, 100.015f, 0.0f,  0.6f, 2000.0f,  0.0f, 0.7071f, 8000.0f,  0.0f, 0.6f, 250.0f, -3.0f, 0.4f, 1200.0f, 4.0f, 3.0f },
        { "Large Desk Corner",    2, 50, 120.0f,   -6.0f, 0.6f, 2677.38f, 0.0f, 0.7071f, 8000.0f,  0.0f, 0.6f, 250.0f, -3.0f, 0.4f, 1200.0f, 4.0f, 3.0f },
        { "Large Desk Free",      2, 50, 120.0f,   0.0f,  0.6f, 2677.38f, 0.0f, 0.7071f, 8000.0f,  0.0f, 0.6f, 250.0f, -3.0f, 0.4f, 1200.0f, 4.0f, 3.0f },
        { "Large Format Console", 2, 50, 80.0428f, 1.0f,  0.6f, 2000.0f,  0.0f, 0.7071f, 8000.0f,  0.0f, 0.6f, 250.0f, -1.5f, 0.4f, 1200.0f, 2.0f, 3.0f },
        { "Large Desk Wall",      2, 50, 120.0f,   -1.5f, 0.6f, 2677.38f, 0.0f, 0.7071f, 8000.0f,  0.0f, 0.6f, 250.0f, -3.0f, 0.4f, 1200.0f, 4.0f, 3.0f },
        { "LF Gentle Lift",       0, 50, 100.015f, 2.0f,  0.6f, 2000.0f,  0.0f, 0.7071f, 8000.0f,  0.0f, 0.6f, 250.0f, -3.0f, 0.4f, 1200.0f, 4.0f, 3.0f },
        { "Live Room",            0, 50, 120.0f,   0.0f,  0.6f, 2677.38f, 0.0f, 0.7071f, 5000.0f, -2.0f, 0.6f, 250.0f, -3.0f, 0.4f, 1200.0f, 4.0f, 3.0f },
        { "Small Desk Corner",    2, 50, 120.0f,   -6.0f, 0.6f, 2677.38f, 0.0f, 0.7071f, 8000.0f,  0.0f, 0.6f, 250.0f, -1.5f, 0.4f, 1200.0f, 2.0f, 3.0f },
        { "Small Desk Free",      2, 50, 120.0f,   0.0f,  0.6f, 2677.38f, 0.0f, 0.7071f, 8000.0f,  0.0f, 0.6f, 250.0f, -1.5f, 0.4f, 1200.0f, 2.0f, 3.0f },
        { "Small Desk Wall",      2, 50, 120.0f,   -1.5f, 0.6f, 2677.38f, 0.0f, 0.7071f, 8000.0f,  0.0f, 0.6f, 250.0f, -1.5f, 0.4f, 1200.0f, 2.0f, 3.0f },
        { "Warm LF",              0, 50, 185.0f,   1.0f,  0.6f, 2677.38f, 0.0f, 0.7071f, 8000.0f,  0.0f, 0.6f, 250.0f, -3.0f, 0.4f, 1200.0f, 4.0f, 3.0f },
        { "Midrange Focus",       0, 50, 100.0f,   0.0f,  0.6f, 1500.0f,  1.5f, 0.7071f, 8000.0f,  0.0f, 0.6f, 250.0f, -3.0f, 0.4f, 1200.0f, 4.0f, 3.0f },
        { "Damped Room",          0, 50, 100.0f,   0.0f,  0.6f, 2000.0f,  0.0f, 0.7071f, 4000.0f,  1.0f, 0.6f, 250.0f, -3.0f, 0.4f, 1200.0f, 4.0f, 3.0f },
        { "Extra Bottom",         0, 50, 50.0f,    2.0f,  0.6f, 2000.0f,  0.0f, 0.7071f, 8000.0f,  0.0f, 0.6f, 250.0f, -3.0f, 0.4f, 1200.0f, 4.0f, 3.0f },
    });
}

// Each lookup builds the whole family table and returns a copy of the matching row, so callers may
// keep or change the result.
ContourPreset FindCadrinContourPreset (int itemId)   { return FindIn (GetCadrinContourPresets(), itemId); }
ContourPreset FindGavetContourPreset (int itemId)    { return FindIn (GetGavetContourPresets(), itemId); }
ContourPreset FindDolvekContourPreset (int itemId)   { return FindIn (GetDolvekContourPresets(), itemId); }

} // namespace Corvane::Products::Calyra
