/*
 * Checks the voice tables. FindVoiceTableIndex maps a family code and voice number to a pool
 * table, or to -1 when either is unknown. GetVoiceCount gives a family's voice count, and
 * GetVoiceTable returns a table's sections, or null when out of range. Each table is designed
 * through DesignFilterBank at 96 kHz to check that it is stable and finite, and voice 0 is checked
 * to be flat.
 */
#include "Calyra_VoiceTables.h"

#include <gtest/gtest.h>

using namespace Corvane::Products::Calyra;

TEST (VoiceTables, FamiliesMapTheirVoicesToPoolTables)
{
    // Families share pool tables: voice 4 of 137 and of 139 both use table 6, while their voice 3
    // differs (3 and 5). Voices past the end (191 voice 22, 182 voice 17, matching the counts
    // below), a negative voice and the codes 183 and 0 give -1.
    const struct { int code, voice, table; } cases[] = {
        { 137, 0, 0 }, { 137, 2, 2 }, { 137, 3, 3 }, { 138, 3, 4 }, { 139, 3, 5 },
        { 137, 4, 6 }, { 139, 4, 6 }, { 138, 29, 31 }, { 137, 30, -1 },
        { 191, 0, 0 }, { 191, 1, 12 }, { 191, 3, 15 }, { 191, 16, 6 }, { 191, 21, 11 }, { 191, 22, -1 },
        { 182, 0, 0 }, { 182, 1, 12 }, { 182, 2, 17 }, { 182, 13, 7 }, { 182, 16, 11 }, { 182, 17, -1 },
        { 137, -1, -1 }, { 183, 0, -1 }, { 0, 0, -1 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (FindVoiceTableIndex (c.code, c.voice), c.table) << c.code << " voice " << c.voice;

    EXPECT_EQ (GetVoiceCount (138), 30);
    EXPECT_EQ (GetVoiceCount (191), 22);
    EXPECT_EQ (GetVoiceCount (182), 17);
    EXPECT_EQ (GetVoiceCount (183), 0);
}

TEST (VoiceTables, TheSpeakersOwnTablesHoldTheirSections)
{
    // Indices -1 and 32 lie outside the pool and give null; table 31 is the one 138 voice 29 uses.
    ASSERT_EQ (GetVoiceTable (-1), nullptr);
    ASSERT_EQ (GetVoiceTable (32), nullptr);

    for (const auto& section : *GetVoiceTable (0))
        EXPECT_EQ (section.type, kSectionPassThrough);

    const struct { int table, index, type; float gain, q, frequency; } cases[] = {
        { 1, 3, 0, 0.0f, 0.0f, 0.0f }, { 1, 4, 3, 1.4f, 0.7f, 80.0f }, { 1, 8, 6, -1.0f, 0.0f, 0.0f }, { 1, 9, 0, 0, 0, 0 },
        { 6, 0, 5, -4.0f, 1.306f, 48.0f }, { 6, 1, 5, 0.0f, 0.541f, 48.0f }, { 6, 9, 3, 3.3f, 4.999f, 8742.0f },
        { 6, 11, 3, 10.0f, 1.0f, 22000.0f }, { 6, 12, 0, 0, 0, 0 },
        { 8, 0, 5, -2.3f, 0.707f, 40.0f }, { 8, 3, 0, 0, 0, 0 }, { 8, 9, 3, 2.3f, 1.138f, 15445.0f },
        { 8, 10, 4, 0.0f, 0.707f, 22000.0f }, { 8, 18, 0, 0, 0, 0 },
    };

    for (const auto& c : cases)
    {
        // Values compare exactly, so each entry must hold these literals; rows of type 0 carry all
        // zeros.
        const auto& s = (*GetVoiceTable (c.table))[(size_t) c.index];
        EXPECT_EQ (s.type, c.type) << c.table << ":" << c.index;
        EXPECT_EQ (s.gainDb, c.gain) << c.table << ":" << c.index;
        EXPECT_EQ (s.q, c.q) << c.table << ":" << c.index;
        EXPECT_EQ (s.frequency, c.frequency) << c.table << ":" << c.index;
    }
}

// Every table must design to finite coefficients at the curves' rate: a voice never draws NaN.
TEST (VoiceTables, EveryTableIsStableAndFiniteAtTheCurvesRate)
{
    for (int t = 0; t < kVoiceTableCount; ++t)
    {
        BiquadCoefficientsF bank[kVoiceBankSections];
        // Every section of each table is designed at 96 kHz, the rate the filter tests also use.
        DesignFilterBank (GetVoiceTable (t)->data(), kVoiceBankSections, bank, 96000.0f);

        for (const auto& c : bank)
        {
            EXPECT_TRUE (std::isfinite (c.b0) && std::isfinite (c.b1) && std::isfinite (c.b2)) << t;
            // Poles inside the unit circle: |a2| < 1 and |a1| < 1 + a2.
            EXPECT_LT (std::abs (c.a2), 1.0f) << t;
            EXPECT_LT (std::abs (c.a1), 1.0f + c.a2) << t;
        }
    }
}

TEST (VoiceTables, VoiceZeroIsExactlyFlat)
{
    BiquadCoefficientsF bank[kVoiceBankSections];
    // 191 voice 0 maps to table 0, whose sections are all pass-through, so the cascade must read
    // exactly 0 dB up to 3.0, just below π.
    DesignFilterBank (GetVoiceTable (FindVoiceTableIndex (191, 0))->data(), kVoiceBankSections, bank, 96000.0f);
    std::vector<float> omegas { 0.001f, 0.5f, 3.0f };
    std::vector<std::complex<float>> responses (omegas.size());
    EvaluateBiquadCascade19 (bank, omegas, responses);

    for (auto h : responses)
        EXPECT_EQ (ResponseToDb (h), 0.0f);
}
