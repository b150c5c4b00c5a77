#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <functional>

namespace Corvane::Plexa
{

/**
    Keeps two values equal in both directions, optionally converting on the way. A change made
    on one side crosses over once and is not echoed back: the write to the other side sets a flag
    that swallows the notification the write itself causes.
*/
class ValueConnection : public juce::Value::Listener
{
public:
    using Converter = std::function<juce::var (const juce::var&)>;

    /** Connects the two values (each refers to the same source as the value given). Nothing is
        copied at construction: the first change on either side crosses over. */
    ValueConnection (const juce::Value& a, const juce::Value& b,
                     Converter aToB = {}, Converter bToA = {}, bool isEnabled = true);
    ~ValueConnection() override;

    /** While disabled, neither side is written. */
    void SetEnabled (bool shouldBeEnabled) noexcept   { enabled = shouldBeEnabled; }
    bool IsEnabled() const noexcept                    { return enabled; }

    void valueChanged (juce::Value& value) override;

private:
    void Cross (juce::Value& from, juce::Value& to, const Converter& convert, bool& ignoreNextFrom, bool& ignoreNextTo);

    juce::Value valueA, valueB;
    Converter converterAToB, converterBToA;
    bool ignoreNextA = false, ignoreNextB = false;
    bool enabled = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ValueConnection)
};

} // namespace Corvane::Plexa
