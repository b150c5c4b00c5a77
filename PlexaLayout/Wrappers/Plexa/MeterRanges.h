#pragma once

#include "NonlinearRange.h"

#include <initializer_list>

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

inline bool IsOneOf (const juce::Identifier& attribute, std::initializer_list<juce::Identifier> names)
{
    for (const auto& name : names)
        if (attribute == name)
            return true;

    return false;
}

} // namespace Corvane::PlexaLayout::Wrappers::Plexa
