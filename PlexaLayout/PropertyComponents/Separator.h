#pragma once

#include "PropertyComponents/Base.h"

namespace Corvane::PlexaLayout::PropertyComponents
{

/** A horizontal line between groups of rows. */
class Separator : public Base
{
public:
    Separator (juce::ValueTree tree, const juce::Identifier& propertyName);

    void paint (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Separator)
};

} // namespace Corvane::PlexaLayout::PropertyComponents
