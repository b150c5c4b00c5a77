/*
 * Defines the resampler's kernels as plain functions of the distance t and lists them, with their
 * supports, in a table searched by name. Every kernel returns 0 beyond its support, and all but
 * Box take |t| first. Cubic, Quadratic and Lanczos are shared parameterised shapes, and Clean
 * flushes near-zero results.
 */
#include "ResampleFilters.h"

#include <cmath>
#include <cstring>

namespace Corvane::Plexa
{

namespace
{
constexpr double pi = 3.14159265358979323846;

double Sinc (double x)
{
    // The limit and the 1/6 are 32-bit float constants widened.
    const auto y = pi * x;

    // Near zero, sin(y)/y loses precision and is 0/0 at y = 0, so the series 1 - y²/6 + y⁴/120 is
    // used instead.
    if (y > (double) -0.01f && y < (double) 0.01f)
        return 1.0 + y * y * (y * y / 120.0 - (double) (1.0f / 6.0f));

    return std::sin (y) / y;
}

float Clean (double v)
{
    // Flushes magnitudes below the threshold to exactly 0, so the tails of the kernels add no tiny
    // weights.
    return std::fabs (v) < (double) 0.0000125f ? 0.0f : (float) v;
}

double BlackmanWindow (double x)
{
    return (double) 0.42659071f + (double) 0.49656063f * std::cos (pi * x)
         + (double) 0.07684867f * std::cos (2.0 * pi * x);
}

double BesselI0 (double x)
{
    const auto h = x * 0.5;
    double term = 1.0, sum = 1.0;
    int k = 0;

    // Sums (h^k / k!)² term by term, each term built from the last, and stops once a term falls
    // below 1e-16 of the sum. At x = 0 the first term is 0 and the result is 1.
    do
    {
        ++k;
        term = term * h / k;
        sum += term * term;
    }
    while (term * term > sum * 1.0e-16);

    return sum;
}

float Cubic (float a, float b, float c)
{
    // A two-parameter piecewise cubic in b and c that is zero from a = 2. With b = 0 and c = 0.5
    // (CatmullRom) it gives 6 / 6 = 1 at a = 0.
    if (a < 1.0f)
        return ((12.0f - 9.0f * b - 6.0f * c) * a * a * a + (-18.0f + 12.0f * b + 6.0f * c) * a * a + (6.0f - 2.0f * b)) / 6.0f;

    if (a < 2.0f)
        return ((-b - 6.0f * c) * a * a * a + (6.0f * b + 30.0f * c) * a * a + (-12.0f * b - 48.0f * c) * a + (8.0f * b + 24.0f * c)) / 6.0f;

    return 0.0f;
}

float Quadratic (float a, float r)
{
    if (a >= 1.5f)
        return 0.0f;

    // Three pieces that meet at 0.5 and reach 0 at 1.5. With r = 1 the outer piece gives 2.25 -
    // 3.75 + 1.5 = 0 at a = 1.5, and both pieces give 0.5 at a = 0.5.
    if (a <= 0.5f)
        return 0.5f * (r + 1.0f) - 2.0f * r * a * a;

    return r * a * a + (-2.0f * r - 0.5f) * a + 0.75f * (r + 1.0f);
}

float Lanczos (float a, float n)
{
    return a < n ? Clean (Sinc ((double) (a / n)) * Sinc ((double) a)) : 0.0f;
}

// Half-open, so a point exactly between two samples counts for one of them only.
float Box (float t)             { return (t >= -0.5f && t < 0.5f) ? 1.0f : 0.0f; }
float Tent (float t)            { const auto a = std::fabs (t); return a < 1.0f ? 1.0f - a : 0.0f; }

float Bell (float t)
{
    const auto a = std::fabs (t);

    if (a < 0.5f)
        return 0.75f - a * a;

    if (a < 1.5f)
        return 0.5f * (a - 1.5f) * (a - 1.5f);

    return 0.0f;
}

float BSpline (float t)
{
    const auto a = std::fabs (t);

    if (a < 1.0f)
        return 0.5f * a * a * a - a * a + 2.0f / 3.0f;

    if (a < 2.0f)
        return (2.0f - a) * (2.0f - a) * (2.0f - a) * (1.0f / 6.0f);

    return 0.0f;
}

float Mitchell (float t)        { return Cubic (std::fabs (t), 1.0f / 3.0f, 1.0f / 3.0f); }

float Lanczos3 (float t)
{
    const auto a = std::fabs (t);
    return a < 3.0f ? Clean (Sinc ((double) a) * Sinc ((double) (a / 3.0f))) : 0.0f;
}

float Blackman (float t)
{
    const auto a = std::fabs (t);
    return a < 3.0f ? Clean (Sinc ((double) a) * BlackmanWindow ((double) (a / 3.0f))) : 0.0f;
}

float Lanczos4 (float t)        { return Lanczos (std::fabs (t), 4.0f); }
float Lanczos6 (float t)        { return Lanczos (std::fabs (t), 6.0f); }
float Lanczos12 (float t)       { return Lanczos (std::fabs (t), 12.0f); }

float Kaiser (float t)
{
    const auto a = std::fabs (t);

    if (a >= 3.0f)
        return 0.0f;

    // Computed once, on the first call, and rounded through float like the other constants.
    static const double alpha = (double) (float) (std::pow (11.1225968, 0.4) + 1.5014944);
    const auto x = (double) a / 3.0;
    // Divided by I0(alpha) so the window is 1 at a = 0, where Sinc is also 1.
    return Clean (BesselI0 (alpha * std::sqrt (1.0 - x * x)) / BesselI0 (alpha) * Sinc ((double) a));
}

float Gaussian (float t)
{
    const auto a = std::fabs (t);

    if (a >= 1.25f)
        return 0.0f;

    return Clean (BlackmanWindow ((double) (a / 1.25f)) * (double) std::exp (-2.0f * a * a) * std::sqrt (2.0 / pi));
}

float CatmullRom (float t)      { return Cubic (std::fabs (t), 0.0f, 0.5f); }
float QuadraticInterp (float t) { return Quadratic (std::fabs (t), 1.0f); }
float QuadraticApprox (float t) { return Quadratic (std::fabs (t), 0.5f); }
float QuadraticMix (float t)    { return Quadratic (std::fabs (t), 0.8f); }
} // namespace

const ResampleFilter ResampleFilters[numResampleFilters] = {
    { "box",              Box,             0.5f },
    { "tent",             Tent,            1.0f },
    { "bell",             Bell,            1.5f },
    { "b-spline",         BSpline,         2.0f },
    { "mitchell",         Mitchell,        2.0f },
    { "lanczos3",         Lanczos3,        3.0f },
    { "blackman",         Blackman,        3.0f },
    { "lanczos4",         Lanczos4,        4.0f },
    { "lanczos6",         Lanczos6,        6.0f },
    { "lanczos12",        Lanczos12,       12.0f },
    { "kaiser",           Kaiser,          3.0f },
    { "gaussian",         Gaussian,        1.25f },
    { "catmullrom",       CatmullRom,      2.0f },
    { "quadratic_interp", QuadraticInterp, 1.5f },
    { "quadratic_approx", QuadraticApprox, 1.5f },
    { "quadratic_mix",    QuadraticMix,    1.5f },
};

const ResampleFilter* FindResampleFilter (const char* name) noexcept
{
    if (name == nullptr)
        return nullptr;

    for (const auto& filter : ResampleFilters)
        if (std::strcmp (filter.name, name) == 0)
            return &filter;

    return nullptr;
}

} // namespace Corvane::Plexa
