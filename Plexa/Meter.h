#pragma once

#include "NonlinearRange.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Corvane::Plexa
{

/** The abstract value meter: reading and setting its value and installing its value range. */
class Meter : public juce::Component
{
public:
    ~Meter() override = default;

    virtual float GetValue() const = 0;
    virtual void SetValue (float value) = 0;

    /** The meter keeps its own copy. The base ignores the range. */
    virtual void SetRange (NonlinearRange) {}
};

} // namespace Corvane::Plexa
