/*
 * Designs second-order digital filter sections and evaluates their frequency responses. The
 * double-precision design functions serve the equalizer curves: each takes a linear amplitude, a
 * Q, a prewarped frequency and the rate, and returns coefficients divided by the leading
 * denominator term. DesignFilterBank builds single-precision sections from typed section
 * descriptions for the voice curve. Both kinds go through one templated cascade evaluator, which
 * forms z and z squared in double precision at each angular frequency and multiplies the sections'
 * responses.
 */
#include "Calyra_FilterDesign.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Corvane::Products::Calyra
{

float DbToAmplitude (float gainDb) noexcept
{
    // A gain of 0 dB gives an amplitude of exactly 1.
    return std::exp (gainDb * kDbToNeper);
}

float WarpFrequency (float frequency, float sampleRate) noexcept
{
    // The result is tan(pi f / fs) times fs / pi: a quarter of the rate maps to fs / pi, about
    // 0.318 fs. Near half the rate the tangent diverges.
    return std::tan (frequency * kPiF / sampleRate) / kPiF * sampleRate;
}

float ResponseToDb (std::complex<float> h) noexcept
{
    // A zero magnitude gives negative infinity, and NaN passes through unchanged.
    return std::log (std::hypot (h.real(), h.imag())) * kNeperToDb;
}

BiquadCoefficients DesignPeakingBiquad (double a, double q, double warpedFrequency, double sampleRate) noexcept
{
    // With a prewarped frequency, k equals tan(pi f / fs); a quarter of the rate gives k = 1.
    const double k = kPi * warpedFrequency / sampleRate;
    const double big = std::sqrt (a);
    // Dividing every coefficient by a0 makes the denominator monic, which is the form
    // SectionResponse assumes.
    const double a0 = k + 1.0 / (big * q) + 1.0 / k;

    BiquadCoefficients c;
    c.b0 = (k + big / q + 1.0 / k) / a0;
    c.b1 = 2.0 * (k - 1.0 / k) / a0;
    c.b2 = (k - big / q + 1.0 / k) / a0;
    // In a peaking section both z terms reduce to 2(k - 1/k), so a1 equals b1.
    c.a1 = c.b1;
    c.a2 = (k - 1.0 / (big * q) + 1.0 / k) / a0;
    return c;
}

BiquadCoefficients DesignLowShelfBiquad (double a, double q, double warpedFrequency, double sampleRate) noexcept
{
    const double k = kPi * warpedFrequency / sampleRate;
    const double big = std::sqrt (a);
    const double s = std::sqrt (big) / q;
    const double a0 = k + s + big / k;

    BiquadCoefficients c;
    // At DC (z = 1) the numerator and denominator sums reduce to big squared, which is a, so the
    // low shelf reaches the full gain at low frequencies.
    c.b0 = (big * big * k + s * big + big / k) / a0;
    c.b1 = 2.0 * (big * big * k - big / k) / a0;
    c.b2 = (big * big * k - s * big + big / k) / a0;
    c.a1 = 2.0 * (k - big / k) / a0;
    c.a2 = (k - s + big / k) / a0;
    return c;
}

BiquadCoefficients DesignHighShelfBiquad (double a, double q, double warpedFrequency, double sampleRate) noexcept
{
    const double k = kPi * warpedFrequency / sampleRate;
    const double big = std::sqrt (a);
    const double s = std::sqrt (big) / q;
    const double a0 = big * k + s + 1.0 / k;

    BiquadCoefficients c;
    // At half the rate (z = -1) the sums again reduce to big squared, giving the high shelf its
    // full gain at the top.
    c.b0 = (big * k + s * big + big * big / k) / a0;
    c.b1 = 2.0 * (big * k - big * big / k) / a0;
    c.b2 = (big * k - s * big + big * big / k) / a0;
    c.a1 = 2.0 * (big * k - 1.0 / k) / a0;
    c.a2 = (big * k - s + 1.0 / k) / a0;
    return c;
}

BiquadCoefficients DesignButterworthHighPassSection (int k, int order, double warpedFrequency, double sampleRate) noexcept
{
    const double kk = kPi * warpedFrequency / sampleRate;
    const bool odd = (order % 2) != 0;
    BiquadCoefficients c;

    // An odd order starts with one first-order section whose z-squared terms are zero; order 1
    // uses only this section.
    if (odd && k == 0)
    {
        const double e = std::sqrt (kk);
        const double g = 1.0 / (1.0 / e + e);
        c.b0 = g / e;
        c.b1 = -g / e;
        c.b2 = 0.0;
        c.a1 = (e - 1.0 / e) * g;
        c.a2 = 0.0;
        return c;
    }

    const int d = odd ? k : k + 1;
    // For order 2 and k = 0, d = 1 and the angle is 3pi/4, so the cosine is about -0.707 and a0 =
    // kk + 1.414 + 1/kk. Order 3 and k = 1 gives a cosine of -0.5.
    const double cosine = std::cos ((2.0 * d + order - 1.0) * kPi / (2.0 * order));
    const double a0 = kk - 2.0 * cosine + 1.0 / kk;

    // The numerator is proportional to 1, -2, 1, a double zero at z = 1, so DC is fully blocked.
    c.b0 = (1.0 / kk) / a0;
    c.b1 = -2.0 * (1.0 / kk) / a0;
    c.b2 = (1.0 / kk) / a0;
    c.a1 = 2.0 * (kk - 1.0 / kk) / a0;
    c.a2 = (kk + 2.0 * cosine + 1.0 / kk) / a0;
    return c;
}

namespace
{
BiquadCoefficientsF DesignBankSection (const FilterSection& section, float fs) noexcept
{
    BiquadCoefficientsF c;   // pass-through

    const float a = DbToAmplitude (section.gainDb);
    // As in the double-precision designs, k here is tan(pi f / fs).
    const float k = WarpFrequency (section.frequency, fs) * kPiF / fs;
    const float q = section.q;

    const auto shelfSlope = [&] (float big)
    {
        // In the bank, q sets the shelf slope through this expression; for example, q = 1 gives
        // inverseQ = sqrt(2).
        const float inverseQ = std::sqrt ((1.0f / q - 1.0f) * (1.0f / big + big) + 2.0f);
        return std::sqrt (big) * inverseQ;
    };

    switch (section.type)
    {
        case kSectionLowShelf:
        {
            const float big = std::sqrt (a);
            const float s = shelfSlope (big);
            const float a0 = k + s + big / k;
            c.b0 = (big * big * k + s * big + big / k) / a0;
            c.b1 = 2.0f * (big * big * k - big / k) / a0;
            c.b2 = (big * big * k - s * big + big / k) / a0;
            c.a1 = 2.0f * (k - big / k) / a0;
            c.a2 = (k - s + big / k) / a0;
            break;
        }
        case kSectionHighShelf:
        {
            const float big = std::sqrt (a);
            const float s = shelfSlope (big);
            const float a0 = big * k + s + 1.0f / k;
            c.b0 = (big * k + s * big + big * big / k) / a0;
            c.b1 = 2.0f * (big * k - big * big / k) / a0;
            c.b2 = (big * k - s * big + big * big / k) / a0;
            c.a1 = 2.0f * (big * k - 1.0f / k) / a0;
            c.a2 = (big * k - s + 1.0f / k) / a0;
            break;
        }
        case kSectionPeaking:
        {
            const float big = std::sqrt (a);
            const float a0 = k + 1.0f / (big * q) + 1.0f / k;
            c.b0 = (k + big / q + 1.0f / k) / a0;
            c.b1 = 2.0f * (k - 1.0f / k) / a0;
            c.b2 = (k - big / q + 1.0f / k) / a0;
            c.a1 = c.b1;
            c.a2 = (k - 1.0f / (big * q) + 1.0f / k) / a0;
            break;
        }
        case kSectionLowPass:
        {
            const float a0 = k + 1.0f / q + 1.0f / k;
            // At DC the gain works out to a, and the numerator's 1, 2, 1 shape puts a double zero
            // at half the rate.
            c.b0 = a * k / a0;
            c.b1 = 2.0f * a * k / a0;
            c.b2 = a * k / a0;
            c.a1 = 2.0f * (k - 1.0f / k) / a0;
            c.a2 = (k - 1.0f / q + 1.0f / k) / a0;
            break;
        }
        case kSectionHighPass:
        {
            const float a0 = k + 1.0f / q + 1.0f / k;
            // This is the mirror of the low-pass: the gain is a at half the rate, with a double
            // zero at DC.
            c.b0 = a / (k * a0);
            c.b1 = -2.0f * a / (k * a0);
            c.b2 = a / (k * a0);
            c.a1 = 2.0f * (k - 1.0f / k) / a0;
            c.a2 = (k - 1.0f / q + 1.0f / k) / a0;
            break;
        }
        case kSectionGain:
            // Only b0 changes from pass-through, giving a flat gain of a.
            c.b0 = a;
            break;
        default:
            break;
    }

    return c;
}

/** One section's N/D at z, by complex division scaled by the larger part of D; NaN when D is
    zero or not finite. The scaled form gives exactly 1 + 0j when N equals D. */
std::complex<double> SectionResponse (double b0, double b1, double b2, double a1, double a2,
                                      std::complex<double> z, std::complex<double> z2) noexcept
{
    const auto n = b0 * z2 + b1 * z + b2;
    const auto d = z2 + a1 * z + a2;
    // Scaling by the larger part of D keeps dr*dr + di*di from overflowing or underflowing.
    const double scale = std::max (std::abs (d.real()), std::abs (d.imag()));

    // The negated comparison also catches a NaN scale.
    if (! (scale > 0.0) || ! std::isfinite (scale))
    {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        return { nan, nan };
    }

    const double dr = d.real() / scale, di = d.imag() / scale;
    const double nr = n.real() / scale, ni = n.imag() / scale;
    const double denominator = dr * dr + di * di;
    // This multiplies N by the conjugate of D and divides by D's squared magnitude.
    return { (nr * dr + ni * di) / denominator, (ni * dr - nr * di) / denominator };
}

template <typename Section>
int EvaluateCascade (const Section* sections, int count, const std::vector<float>& omegas,
                     std::vector<std::complex<float>>& results)
{
    // A results vector shorter than omegas truncates the output rather than writing past its end.
    const int points = (int) std::min (omegas.size(), results.size());

    for (int i = 0; i < points; ++i)
    {
        const float cosine = std::cos (omegas[(size_t) i]);
        const float sine = std::sin (omegas[(size_t) i]);
        const double c = cosine, s = sine;
        const std::complex<double> z (c, s);
        // z is e to the j omega, and z squared comes from the double-angle identities instead of a
        // second cos and sin. N and D both carry this z-squared factor, so it cancels in their
        // ratio.
        const std::complex<double> z2 (c * c - s * s, 2.0 * s * c);

        std::complex<float> product (1.0f, 0.0f);

        for (int n = 0; n < count; ++n)
        {
            const auto& sec = sections[n];
            const auto h = SectionResponse (sec.b0, sec.b1, sec.b2, sec.a1, sec.a2, z, z2);
            // The product accumulates in float, so each section's double result is narrowed before
            // it is multiplied in.
            product *= std::complex<float> ((float) h.real(), (float) h.imag());
        }

        results[(size_t) i] = product;
    }

    return points;
}
} // namespace

int DesignFilterBank (const FilterSection* sections, int count, BiquadCoefficientsF* out, float sampleRate) noexcept
{
    // The caller must supply count entries in both arrays; nothing here checks their lengths.
    for (int i = 0; i < count; ++i)
        out[i] = DesignBankSection (sections[i], sampleRate);

    return count;
}

int EvaluateBiquadCascade (const BiquadCoefficients* sections, int count,
                           const std::vector<float>& omegas, std::vector<std::complex<float>>& results)
{
    return EvaluateCascade (sections, count, omegas, results);
}

int EvaluateBiquadCascade19 (const BiquadCoefficientsF* sections,
                             const std::vector<float>& omegas, std::vector<std::complex<float>>& results)
{
    // The count is fixed, so the caller's bank must hold kVoiceBankSections sections.
    return EvaluateCascade (sections, kVoiceBankSections, omegas, results);
}

} // namespace Corvane::Products::Calyra
