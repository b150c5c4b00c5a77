#pragma once

#include "NonlinearRange.h"

namespace Corvane::PlexaLayout::Wrappers::Plexa
{

/** The range a layout gives its meters: 0 to 1, breakpoints (0 -> 0) and (1 -> 1). */
inline ::Corvane::Plexa::NonlinearRange UnitMeterRange()
{
    ::Corvane::Plexa::NonlinearRange range (0.0, 1.0);
    range.AddPoint (0.0, 0.0);
    range.AddPoint (1.0, 1.0);
    return range;
}

} // namespace Corvane::PlexaLayout::Wrappers::Plexa
