#pragma once

namespace Corvane::Plexa
{

/** One windowed kernel of the resampler: its name, k(t) and its half-width at scale 1. */
struct ResampleFilter
{
    char name[32];
    float (*kernel) (float t);
    float support;
};

constexpr int numResampleFilters = 16;

/** The kernel table, in its fixed order: "box", "tent", "bell", "b-spline", "mitchell",
    "lanczos3", "blackman", "lanczos4", "lanczos6", "lanczos12", "kaiser", "gaussian",
    "catmullrom", "quadratic_interp", "quadratic_approx", "quadratic_mix". */
extern const ResampleFilter ResampleFilters[numResampleFilters];

/** The row whose name matches exactly (letter case included), or null. */
const ResampleFilter* FindResampleFilter (const char* name) noexcept;

} // namespace Corvane::Plexa
