/*
 * Checks the biquad design and response helpers against levels known in closed form or taken from
 * the cookbook shelves. Sections are designed singly with the Design functions or through
 * DesignFilterBank, and their cascade is evaluated at angular frequencies for a 96 kHz rate.
 * Omegas turns hertz into those frequencies. CascadeDb picks the evaluator that fits the section
 * type and turns each complex response into dB. BankOf builds a full voice bank in which only the
 * first section is designed.
 */
#include "Calyra_FilterDesign.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Corvane::Products::Calyra;

namespace
{
// The rate used by every test here; its Nyquist frequency is 48 kHz, so 47999 Hz is the highest
// probe.
constexpr float kRate = 96000.0f;

// Converts each frequency f to kTwoPiF / rate * f, in the order given, so results line up index by
// index with the frequencies.
std::vector<float> Omegas (std::initializer_list<float> frequencies, float rate = kRate)
{
    std::vector<float> omegas;

    for (auto f : frequencies)
        omegas.push_back (kTwoPiF / rate * f);

    return omegas;
}

// if constexpr picks the evaluator at compile time. A vector of BiquadCoefficients goes to
// EvaluateBiquadCascade with its own count. Any other type goes to EvaluateBiquadCascade19, which
// takes no count, so that vector must hold a whole bank as BankOf builds it.
template <typename Section>
std::vector<float> CascadeDb (const std::vector<Section>& sections, const std::vector<float>& omegas)
{
    std::vector<std::complex<float>> responses (omegas.size());

    if constexpr (std::is_same_v<Section, BiquadCoefficients>)
        EvaluateBiquadCascade (sections.data(), (int) sections.size(), omegas, responses);
    else
        EvaluateBiquadCascade19 (sections.data(), omegas, responses);

    std::vector<float> db;

    for (auto h : responses)
        db.push_back (ResponseToDb (h));

    return db;
}

// Designs one section through DesignFilterBank and checks that it reports one section designed;
// the check is non-fatal, so out is returned either way.
BiquadCoefficientsF DesignOne (FilterSection section)
{
    BiquadCoefficientsF out;
    EXPECT_EQ (DesignFilterBank (&section, 1, &out, kRate), 1);
    return out;
}

// The remaining sections stay default-constructed, which the identity test shows evaluate to
// exactly 1, so the bank responds as section 0 alone.
std::vector<BiquadCoefficientsF> BankOf (FilterSection section)
{
    std::vector<BiquadCoefficientsF> bank (kVoiceBankSections);
    bank[0] = DesignOne (section);
    return bank;
}
} // namespace

TEST (FilterDesign, PassThroughTypesGiveTheExactIdentity)
{
    // Types 0, 7 and -3 all design to b0 = 1 with every other coefficient 0, whatever gain, Q and
    // frequency they carry.
    for (int type : { 0, 7, -3 })
    {
        const auto c = DesignOne ({ type, 5.0f, 0.7f, 1000.0f });
        EXPECT_EQ (c.b0, 1.0f) << type;
        EXPECT_EQ (c.b1, 0.0f);
        EXPECT_EQ (c.b2, 0.0f);
        EXPECT_EQ (c.a1, 0.0f);
        EXPECT_EQ (c.a2, 0.0f);
    }

    std::vector<BiquadCoefficientsF> identity (kVoiceBankSections);
    const auto omegas = Omegas ({ 20.0f, 1000.0f, 20000.0f, 47999.0f });
    std::vector<std::complex<float>> responses (omegas.size());
    // A bank of default sections responds with exactly 1 + 0j at every probe, up to just below
    // Nyquist.
    EvaluateBiquadCascade19 (identity.data(), omegas, responses);

    for (auto h : responses)
    {
        EXPECT_EQ (h.real(), 1.0f);
        EXPECT_EQ (h.imag(), 0.0f);
    }
}

TEST (FilterDesign, GainSectionIsFlatAtItsLevel)
{
    // -1 dB as an amplitude is 10^(-1/20) = 0.8912509; b1 and a2 stay 0, and the bank reads -1 dB
    // at 30 Hz, 3 kHz and 30 kHz.
    const auto c = DesignOne ({ kSectionGain, -1.0f, 0.0f, 0.0f });
    EXPECT_NEAR (c.b0, 0.8912509f, 1e-7f);
    EXPECT_EQ (c.b1, 0.0f);
    EXPECT_EQ (c.a2, 0.0f);

    for (auto db : CascadeDb (BankOf ({ kSectionGain, -1.0f, 0.0f, 0.0f }), Omegas ({ 30.0f, 3000.0f, 30000.0f })))
        EXPECT_NEAR (db, -1.0f, 1e-5f);
}

TEST (FilterDesign, ZeroDecibelPeakIsFlatForAnyQ)
{
    // An amplitude of 1 (0 dB) must leave the peak flat for every Q from 0.1 to 30, even at its
    // own 1000 Hz.
    for (double q : { 0.1, 0.7071, 4.0, 30.0 })
    {
        const auto c = DesignPeakingBiquad (1.0, q, WarpFrequency (1000.0f, kRate), kRate);

        for (auto db : CascadeDb (std::vector<BiquadCoefficients> { c }, Omegas ({ 30.0f, 999.0f, 1000.0f, 19000.0f })))
            EXPECT_NEAR (db, 0.0f, 1e-5f) << q;
    }
}

TEST (FilterDesign, PeakReachesItsGainAtItsFrequency)
{
    const auto c = DesignPeakingBiquad (DbToAmplitude (4.5f), 2.0, WarpFrequency (2500.0f, kRate), kRate);
    // The 4.5 dB at Q 2 must be met at 2500 Hz itself, and 30 Hz, far below, must be back near 0
    // dB.
    const auto db = CascadeDb (std::vector<BiquadCoefficients> { c }, Omegas ({ 2500.0f, 30.0f, 40000.0f }));
    EXPECT_NEAR (db[0], 4.5f, 1e-3f);
    EXPECT_NEAR (db[1], 0.0f, 1e-2f);
}

TEST (FilterDesign, ShelvesRiseToTheirGainOnTheirSide)
{
    const float warped = WarpFrequency (1000.0f, kRate);
    const auto low = DesignLowShelfBiquad (DbToAmplitude (6.0f), 0.7071, warped, kRate);
    const auto high = DesignHighShelfBiquad (DbToAmplitude (6.0f), 0.7071, warped, kRate);
    // 1 Hz and 47999 Hz lie far on either side of the 1000 Hz shelf, where each shelf reads either
    // its full gain or 0 dB.
    const auto omegas = Omegas ({ 1.0f, 47999.0f });

    const auto lowDb = CascadeDb (std::vector<BiquadCoefficients> { low }, omegas);
    EXPECT_NEAR (lowDb[0], 6.0f, 1e-3f);
    EXPECT_NEAR (lowDb[1], 0.0f, 1e-3f);

    const auto highDb = CascadeDb (std::vector<BiquadCoefficients> { high }, omegas);
    EXPECT_NEAR (highDb[0], 0.0f, 1e-3f);
    EXPECT_NEAR (highDb[1], 6.0f, 1e-3f);

    // The bank's shelves take a slope; slope 1 is the steepest shelf without overshoot.
    const auto bankLow = CascadeDb (BankOf ({ kSectionLowShelf, 6.0f, 1.0f, 1000.0f }), omegas);
    EXPECT_NEAR (bankLow[0], 6.0f, 1e-3f);
    EXPECT_NEAR (bankLow[1], 0.0f, 1e-3f);
    const auto bankHigh = CascadeDb (BankOf ({ kSectionHighShelf, -3.0f, 1.0f, 1000.0f }), omegas);
    EXPECT_NEAR (bankHigh[0], 0.0f, 1e-3f);
    EXPECT_NEAR (bankHigh[1], -3.0f, 1e-3f);
}

// The voice tables' shelves give a slope S, which the bank turns into the cookbook's
// alpha = sin(w0)/2 * sqrt((A + 1/A)(1/S - 1) + 2). Expected levels from the cookbook's shelves at
// 96 kHz (scipy.signal.freqz), at a quarter, half, one, two and four times the shelf frequency; a
// slope above 1 overshoots on both sides. Read as a Q, the same numbers are 0.03 to 1.4 dB away.
TEST (FilterDesign, BankShelvesTakeTheirThirdFieldAsASlope)
{
    // Each row holds type, gain in dB, slope, frequency and the expected dB at f/4, f/2, f, 2f and
    // 4f. At f every shelf reads half its gain (3, -2, -4 dB). Slope 1.5 overshoots to -8.22 dB,
    // past its -8 dB gain, and to +0.22 dB on the far side.
    const struct { int type; float gain, slope, frequency; float db[5]; } cases[] = {
        { kSectionLowShelf, 6.0f, 0.5f, 1000.0f, { 5.6238f, 4.7557f, 3.0f, 1.24275f, 0.37269f } },
        { kSectionHighShelf, -4.0f, 0.6f, 3000.0f, { -0.17186f, -0.66665f, -2.0f, -3.34241f, -3.84357f } },
        { kSectionLowShelf, -8.0f, 1.5f, 2000.0f, { -8.16246f, -8.21673f, -4.0f, 0.21942f, 0.15712f } },
    };

    for (const auto& c : cases)
    {
        const float f = c.frequency;
        const auto db = CascadeDb (BankOf ({ c.type, c.gain, c.slope, f }), Omegas ({ f / 4, f / 2, f, 2 * f, 4 * f }));

        for (size_t i = 0; i < 5; ++i)
            EXPECT_NEAR (db[i], c.db[i], 0.005f) << "type " << c.type << " slope " << c.slope << " point " << i;
    }
}

TEST (FilterDesign, ButterworthSectionsUseTheirPolesAngles)
{
    const double warped = WarpFrequency (100.0f, kRate);
    const double k = kPi * warped / kRate;

    // c recovered from each section: b0 = (1/K)/a0 and a0 = K - 2c + 1/K.
    const auto poleCosine = [k] (const BiquadCoefficients& s) { return (k + 1.0 / k - 1.0 / (k * s.b0)) / 2.0; };

    const double pi = 3.141592653589793;
    // Rows give order, section index and the expected pole cosine. Order 8's four sections run
    // from cos(9π/16) to cos(15π/16), and order 3's section 1 has cos(2π/3) = -0.5.
    const struct { int order, section; double c; } cases[] = {
        { 2, 0, std::cos (3 * pi / 4) }, { 3, 1, -0.5 },
        { 8, 0, std::cos (9 * pi / 16) }, { 8, 1, std::cos (11 * pi / 16) },
        { 8, 2, std::cos (13 * pi / 16) }, { 8, 3, std::cos (15 * pi / 16) },
    };

    for (const auto& c : cases)
    {
        const auto s = DesignButterworthHighPassSection (c.section, c.order, warped, kRate);
        EXPECT_NEAR (poleCosine (s), c.c, 1e-9) << c.order << "/" << c.section;
        EXPECT_DOUBLE_EQ (s.b1, -2.0 * s.b0);
    }

    // Order 1 is a single first-order section: b0 = 1/(1 + k), a1 = (k - 1)/(k + 1), and no z^-2
    // terms.
    const auto first = DesignButterworthHighPassSection (0, 1, warped, kRate);
    EXPECT_NEAR (first.b0, 1.0 / (1.0 + k), 1e-12);
    EXPECT_NEAR (first.a1, (k - 1.0) / (k + 1.0), 1e-12);
    EXPECT_EQ (first.b2, 0.0);
    EXPECT_EQ (first.a2, 0.0);
}

TEST (FilterDesign, EveryButterworthOrderIsThreeDecibelsDownAtItsCutoff)
{
    const float cutoff = 80.0f;
    const double warped = WarpFrequency (cutoff, kRate);

    for (int order = 1; order <= 8; ++order)
    {
        std::vector<BiquadCoefficients> sections;

        // An order takes (order + 1) / 2 sections: order 1 takes 1, order 5 takes 3 and order 8
        // takes 4.
        for (int k = 0; k < (order + 1) / 2; ++k)
            sections.push_back (DesignButterworthHighPassSection (k, order, warped, kRate));

        const auto db = CascadeDb (sections, Omegas ({ cutoff, 20000.0f }));
        // -3.0103 dB is 10 log10(0.5), half power, at the cutoff for every order; 20 kHz is far
        // enough above 80 Hz to read 0 dB.
        EXPECT_NEAR (db[0], -3.0103f, 1e-3f) << order;
        EXPECT_NEAR (db[1], 0.0f, 1e-3f) << order;
    }
}

TEST (FilterDesign, ResponseOfAZeroDenominatorIsNotANumber)
{
    // 1 - 2 z^-1 + z^-2 vanishes at 0 Hz.
    const BiquadCoefficients section { 1.0, 0.0, 0.0, -2.0, 1.0 };
    std::vector<float> omegas { 0.0f, 1.0f };
    std::vector<std::complex<float>> responses (2);

    // The return is the count of frequencies written, 2, even though the first response is NaN in
    // both parts; ResponseToDb then gives NaN as well.
    EXPECT_EQ (EvaluateBiquadCascade (&section, 1, omegas, responses), 2);
    EXPECT_TRUE (std::isnan (responses[0].real()) && std::isnan (responses[0].imag()));
    EXPECT_TRUE (std::isfinite (responses[1].real()));
    EXPECT_TRUE (std::isnan (ResponseToDb (responses[0])));
}

TEST (FilterDesign, NoFrequenciesWriteNothing)
{
    const BiquadCoefficients section;
    std::vector<float> omegas;
    std::vector<std::complex<float>> responses;
    // With no frequencies the evaluator returns 0 and leaves responses empty.
    EXPECT_EQ (EvaluateBiquadCascade (&section, 1, omegas, responses), 0);
    EXPECT_TRUE (responses.empty());
}
