/*
 * Holds a pool of 32 voicing filter banks and maps each family's voice index to one of them.
 * FindVoiceTableIndex first checks the voice against GetVoiceCount and then resolves it. Cadrin
 * voices resolve by arithmetic, with voice 3 chosen by the model code; Gavet and Dolvek voices go
 * through lookup arrays. GetVoiceTable turns the result into a pointer into the pool, and a -1
 * from the lookup gives nullptr there.
 */
#include "Calyra_VoiceTables.h"

#include <iterator>

namespace Corvane::Products::Calyra
{

namespace
{
// Shorthands for the rows below: type, gain dB, Q or shelf slope, frequency Hz.
constexpr FilterSection Pass {};
// Each helper fills the four fields in order: type, gain, Q (or slope for Hs), frequency. For
// example, Pk (2.3f, 0.45f, 900.0f) is a 2.3 dB peak of Q 0.45 at 900 Hz.
constexpr FilterSection Hp (float gain, float q, float f)     { return { kSectionHighPass, gain, q, f }; }
constexpr FilterSection Lp (float gain, float q, float f)     { return { kSectionLowPass, gain, q, f }; }
constexpr FilterSection Pk (float gain, float q, float f)     { return { kSectionPeaking, gain, q, f }; }
constexpr FilterSection Hs (float gain, float s, float f)     { return { kSectionHighShelf, gain, s, f }; }
// A gain section carries only a level; its Q and frequency are 0.
constexpr FilterSection Gain (float gain)                     { return { kSectionGain, gain, 0.0f, 0.0f }; }

// Tables 0, 1, 6 and 8 are the speakers' own. Every other table is STAND-IN VOICING: plausible
// placeholders of the same shape (a high-pass, peaking sections, sometimes a low-pass or a high
// shelf at the end), used until the speakers' voicing data is available. Missing entries are
// pass-through sections.
const VoiceTable kVoiceTables[kVoiceTableCount] = {
    /* 0 flat */ {},
    /* 1 */ { Pass, Pass, Pass, Pass, Pk (1.4f, 0.7f, 80.0f), Pk (2.3f, 0.45f, 900.0f), Pk (-1.6f, 1.24f, 3900.0f),
              Pk (1.6f, 0.98f, 11000.0f), Gain (-1.0f) },
    /* 2 stand-in */ { Pass, Pass, Pass, Pass, Pk (-1.2f, 0.8f, 120.0f), Pk (1.0f, 1.1f, 2500.0f), Gain (-0.5f) },
    /* 3 stand-in */ { Pass, Pass, Pass, Pass, Pk (2.0f, 0.9f, 60.0f), Pk (-1.5f, 1.4f, 300.0f), Pk (1.2f, 1.0f, 4200.0f),
                       Hs (-1.5f, 0.7f, 12000.0f) },
    /* 4 stand-in */ { Pass, Pass, Pass, Pass, Pk (1.8f, 0.9f, 55.0f), Pk (-1.2f, 1.3f, 280.0f), Pk (1.0f, 1.0f, 4000.0f),
                       Hs (-1.0f, 0.7f, 11000.0f), Gain (-0.5f) },
    /* 5 stand-in */ { Pass, Pass, Pass, Pass, Pk (1.5f, 0.9f, 50.0f), Pk (-1.0f, 1.2f, 260.0f), Pk (0.8f, 1.0f, 3800.0f),
                       Hs (-0.8f, 0.7f, 10000.0f), Gain (-1.0f) },
    /* 6 */ { Hp (-4.0f, 1.306f, 48.0f), Hp (0.0f, 0.541f, 48.0f), Pk (3.1f, 2.0f, 106.5f), Pk (2.0f, 2.0f, 166.0f),
              Pk (3.2f, 1.0f, 339.0f), Pk (5.0f, 1.621f, 807.0f), Pk (1.8f, 1.442f, 2331.0f), Pk (3.3f, 2.542f, 3778.0f),
              Pk (4.7f, 2.795f, 5169.0f), Pk (3.3f, 4.999f, 8742.0f), Pk (1.6f, 4.972f, 11128.0f), Pk (10.0f, 1.0f, 22000.0f) },
    /* 7 stand-in */ { Hp (-3.0f, 1.306f, 45.0f), Hp (0.0f, 0.541f, 45.0f), Pk (2.5f, 2.0f, 110.0f), Pk (1.5f, 1.5f, 350.0f),
                       Pk (3.0f, 1.6f, 820.0f), Pk (2.0f, 1.4f, 2400.0f), Pk (3.0f, 2.5f, 3800.0f), Pk (2.5f, 3.0f, 8500.0f) },
    /* 8 */ { Hp (-2.3f, 0.707f, 40.0f), Pk (2.3f, 2.2f, 72.8f), Pk (1.5f, 2.0f, 136.5f), Pass, Pk (1.5f, 1.034f, 223.0f),
              Pk (1.9f, 1.0f, 658.0f), Pk (1.4f, 1.571f, 1297.0f), Pk (3.7f, 1.398f, 3543.0f), Pk (2.2f, 1.0f, 9620.0f),
              Pk (2.3f, 1.138f, 15445.0f), Lp (0.0f, 0.707f, 22000.0f) },
    /* 9 stand-in */ { Hp (-2.0f, 0.707f, 42.0f), Pk (2.0f, 2.0f, 75.0f), Pk (1.2f, 2.0f, 140.0f), Pk (1.4f, 1.0f, 230.0f),
                       Pk (1.6f, 1.0f, 650.0f), Pk (3.2f, 1.4f, 3500.0f), Pk (2.0f, 1.0f, 9500.0f), Lp (0.0f, 0.707f, 22000.0f) },
    /* 10 stand-in */ { Hp (-2.5f, 0.707f, 38.0f), Pk (2.5f, 2.2f, 70.0f), Pk (1.0f, 1.5f, 150.0f), Pk (-1.0f, 1.2f, 450.0f),
                        Pk (2.0f, 1.2f, 1200.0f), Pk (3.0f, 1.4f, 3400.0f), Pk (1.5f, 1.1f, 14000.0f) },
    /* 11 stand-in */ { Hp (-3.5f, 1.306f, 50.0f), Hp (0.0f, 0.541f, 50.0f), Pk (2.8f, 2.0f, 100.0f), Pk (2.2f, 1.0f, 330.0f),
                        Pk (4.0f, 1.6f, 800.0f), Pk (2.5f, 2.5f, 3700.0f), Pk (3.5f, 2.8f, 5200.0f), Hs (-2.0f, 0.7f, 14000.0f) },
    /* 12 stand-in */ { Hp (-1.5f, 0.707f, 35.0f), Pk (1.5f, 1.8f, 65.0f), Pk (-1.0f, 1.4f, 200.0f), Pk (1.2f, 1.2f, 900.0f),
                        Pk (-0.8f, 1.5f, 3000.0f), Pk (1.0f, 1.0f, 10000.0f) },
    /* 13 stand-in */ { Hp (-2.0f, 0.8f, 35.0f), Hp (0.0f, 0.8f, 35.0f), Pk (2.0f, 1.5f, 60.0f), Pk (-1.5f, 1.2f, 250.0f),
                        Pk (1.5f, 1.0f, 1500.0f), Pk (1.0f, 1.2f, 6000.0f) },
    /* 14 stand-in */ { Hp (-2.2f, 0.707f, 40.0f), Pk (2.2f, 2.0f, 72.0f), Pk (1.4f, 2.0f, 135.0f), Pk (1.5f, 1.0f, 220.0f),
                        Pk (2.0f, 1.0f, 660.0f), Pk (3.5f, 1.4f, 3500.0f), Lp (0.0f, 0.707f, 20000.0f) },
    /* 15 stand-in */ { Hp (-3.0f, 1.306f, 40.0f), Hp (0.0f, 0.541f, 40.0f), Pk (1.8f, 1.5f, 80.0f), Pk (-1.2f, 1.5f, 400.0f),
                        Pk (1.5f, 1.2f, 2000.0f), Pk (-1.0f, 2.0f, 6500.0f), Hs (1.0f, 0.7f, 12000.0f) },
    /* 16 stand-in */ { Hp (-2.8f, 0.707f, 45.0f), Pk (2.4f, 2.0f, 90.0f), Pk (1.8f, 1.2f, 300.0f), Pk (3.0f, 1.5f, 800.0f),
                        Pk (2.0f, 2.0f, 3600.0f), Pk (1.5f, 3.0f, 9000.0f) },
    /* 17 stand-in */ { Hp (-1.8f, 0.707f, 32.0f), Pk (1.6f, 1.6f, 58.0f), Pk (-1.2f, 1.3f, 220.0f), Pk (1.0f, 1.0f, 1100.0f),
                        Pk (-1.0f, 1.6f, 3300.0f), Pk (0.8f, 1.0f, 11000.0f), Lp (0.0f, 0.707f, 22000.0f) },
    /* 18 stand-in */ { Hp (-2.5f, 1.306f, 36.0f), Hp (0.0f, 0.541f, 36.0f), Pk (2.0f, 1.6f, 62.0f), Pk (-1.5f, 1.2f, 240.0f),
                        Pk (1.2f, 1.1f, 1400.0f), Pk (1.2f, 1.2f, 5500.0f) },
    /* 19 stand-in */ { Hp (-2.0f, 0.707f, 38.0f), Pk (1.8f, 1.8f, 68.0f), Pk (-0.8f, 1.4f, 210.0f), Pk (1.5f, 1.0f, 950.0f),
                        Pk (-1.2f, 1.5f, 3100.0f), Pk (1.2f, 1.0f, 9800.0f), Hs (-1.0f, 0.7f, 15000.0f) },
    /* 20 stand-in */ { Hp (-1.5f, 0.707f, 30.0f), Pk (1.5f, 1.5f, 55.0f), Pk (-1.0f, 1.2f, 180.0f), Pk (1.0f, 0.9f, 1000.0f),
                        Pk (-0.5f, 1.4f, 2800.0f), Pk (1.0f, 1.0f, 12000.0f) },
    /* 21 stand-in */ { Hp (-3.0f, 0.707f, 50.0f), Pk (2.6f, 2.0f, 95.0f), Pk (2.0f, 1.0f, 320.0f), Pk (3.5f, 1.6f, 780.0f),
                        Pk (2.5f, 2.5f, 3700.0f), Lp (0.0f, 0.707f, 21000.0f) },
    /* 22 stand-in */ { Hp (-2.0f, 1.306f, 42.0f), Hp (0.0f, 0.541f, 42.0f), Pk (2.0f, 2.0f, 85.0f), Pk (-1.0f, 1.5f, 420.0f),
                        Pk (1.8f, 1.2f, 2200.0f), Pk (1.0f, 2.0f, 7000.0f) },
    /* 23 stand-in */ { Hp (-1.0f, 0.707f, 28.0f), Pk (1.2f, 1.5f, 50.0f), Pk (-1.5f, 1.0f, 160.0f), Pk (0.8f, 0.9f, 900.0f),
                        Pk (-0.8f, 1.5f, 3200.0f), Pk (0.8f, 1.0f, 13000.0f) },
    /* 24 stand-in */ { Hp (-1.2f, 0.8f, 30.0f), Hp (0.0f, 0.8f, 30.0f), Pk (1.4f, 1.5f, 52.0f), Pk (-1.2f, 1.1f, 170.0f),
                        Pk (1.0f, 1.0f, 1200.0f), Pk (-0.6f, 1.2f, 4500.0f) },
    /* 25 stand-in */ { Hp (-1.6f, 0.707f, 33.0f), Pk (1.6f, 1.6f, 57.0f), Pk (-1.1f, 1.2f, 190.0f), Pk (1.2f, 1.0f, 1050.0f),
                        Pk (-1.0f, 1.5f, 3000.0f), Hs (1.0f, 0.7f, 11000.0f) },
    /* 26 stand-in */ { Hp (-2.0f, 1.306f, 34.0f), Hp (0.0f, 0.541f, 34.0f), Pk (1.8f, 1.6f, 60.0f), Pk (-1.3f, 1.2f, 230.0f),
                        Pk (1.4f, 1.1f, 1300.0f), Pk (1.0f, 1.2f, 5200.0f), Lp (0.0f, 0.707f, 22000.0f) },
    /* 27 stand-in */ { Hp (-1.8f, 0.707f, 36.0f), Pk (1.7f, 1.7f, 64.0f), Pk (-0.9f, 1.3f, 205.0f), Pk (1.3f, 1.0f, 980.0f),
                        Pk (-1.1f, 1.5f, 3150.0f), Pk (1.1f, 1.0f, 10500.0f) },
    /* 28 stand-in */ { Hp (-2.4f, 0.707f, 44.0f), Pk (2.3f, 2.0f, 88.0f), Pk (1.6f, 1.1f, 310.0f), Pk (2.8f, 1.5f, 790.0f),
                        Pk (2.2f, 2.2f, 3650.0f), Pk (1.4f, 3.0f, 8800.0f) },
    /* 29 stand-in */ { Hp (-1.4f, 0.8f, 31.0f), Hp (0.0f, 0.8f, 31.0f), Pk (1.5f, 1.5f, 54.0f), Pk (-1.2f, 1.1f, 175.0f),
                        Pk (1.1f, 1.0f, 1150.0f), Pk (-0.7f, 1.3f, 4300.0f), Hs (-0.8f, 0.7f, 13000.0f) },
    /* 30 stand-in */ { Hp (-1.7f, 0.707f, 34.0f), Pk (1.6f, 1.6f, 59.0f), Pk (-1.0f, 1.2f, 195.0f), Pk (1.1f, 1.0f, 1020.0f),
                        Pk (-0.9f, 1.5f, 2950.0f), Pk (0.9f, 1.0f, 11500.0f), Lp (0.0f, 0.707f, 22000.0f) },
    /* 31 stand-in */ { Hp (-2.1f, 1.306f, 37.0f), Hp (0.0f, 0.541f, 37.0f), Pk (1.9f, 1.7f, 63.0f), Pk (-1.4f, 1.2f, 235.0f),
                        Pk (1.3f, 1.1f, 1350.0f), Pk (1.1f, 1.2f, 5400.0f) },
};

// Voice index to pool table, per family; Cadrin's voice 3 depends on the model (see below).
constexpr int kGavetVoices[] = { 0, 12, 13, 15, 17, 18, 19, 20, 23, 24, 25, 26, 27, 29, 30, 31, 6, 7, 8, 9, 10, 11 };
// The array index is the voice and the value is the pool table, as for Gavet. Dolvek has 17
// voices, so voice 12 uses table 6.
constexpr int kDolvekVoices[] = { 0, 12, 17, 20, 23, 24, 25, 26, 27, 29, 30, 31, 6, 7, 9, 10, 11 };
// Cadrin has no array; FindVoiceTableIndex maps voices 0 to 2 directly, voice 3 by model, and
// voices 4 to 29 onto tables 6 to 31.
constexpr int kCadrinVoiceCount = 30;

// The three Cadrin model codes share one voice count and one mapping, except for voice 3.
bool IsCadrin (int deviceCode) noexcept   { return deviceCode == 137 || deviceCode == 138 || deviceCode == 139; }
} // namespace

// Checks the index against the pool size, so -1 and any index of 32 or more give nullptr. The
// pointer refers to static storage and stays valid while the program runs.
const VoiceTable* GetVoiceTable (int tableIndex) noexcept
{
    if (tableIndex < 0 || tableIndex >= kVoiceTableCount)
        return nullptr;

    return &kVoiceTables[tableIndex];
}

// The Cadrin codes are tested first. Code 191 gives Gavet's 22 voices and 182 gives Dolvek's 17.
// Any other code gives 0, which makes every voice out of range in FindVoiceTableIndex.
int GetVoiceCount (int deviceCode) noexcept
{
    if (IsCadrin (deviceCode))
        return kCadrinVoiceCount;

    if (deviceCode == 191)
        return (int) std::size (kGavetVoices);

    if (deviceCode == 182)
        return (int) std::size (kDolvekVoices);

    return 0;
}

int FindVoiceTableIndex (int deviceCode, int voice) noexcept
{
    // The range check also rejects unknown devices, because their count is 0. Example: device 100
    // with voice 0 fails 0 >= 0 and returns -1.
    if (voice < 0 || voice >= GetVoiceCount (deviceCode))
        return -1;

    if (IsCadrin (deviceCode))
    {
        // Voices 0 to 2 use the pool table of the same number, so voice 0 is the flat table 0.
        if (voice < 3)
            return voice;

        // Tables 3, 4 and 5 are reached only through this branch, one per model, which is why the
        // later voices skip past them.
        if (voice == 3)
            return deviceCode - 134;   // 137 -> 3, 138 -> 4, 139 -> 5

        // Shifts past tables 3 to 5: voice 4 uses table 6, and voice 29, the last, uses table 31.
        return voice + 2;
    }

    // Only Gavet and Dolvek codes get here, because the count check has rejected every other code,
    // and the voice is already known to lie within the chosen array.
    return deviceCode == 191 ? kGavetVoices[voice] : kDolvekVoices[voice];
}

} // namespace Corvane::Products::Calyra
