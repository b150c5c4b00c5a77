/*
 * Ties a modifier's lifetime to its node: it listens from construction until destruction, and it
 * writes defaults and replays attributes through NodeProperties.
 */
#include "Modifiers/Base.h"

#include "NodeProperties.h"

namespace Corvane::PlexaLayout::Modifiers
{

Base::Base (juce::ValueTree modifierNode, ResourceManager* resourceManagerToUse)
    : node (std::move (modifierNode)), resourceManager (resourceManagerToUse)
{
    node.addListener (this);
}

Base::~Base()
{
    node.removeListener (this);
    // Drops this object's reference to the shared tree data.
    node = {};
}

void Base::SetDefaultProperty (const juce::Identifier& attribute, const juce::var& value)
{
    NodeProperties::SetDefault (node, this, attribute, value);
}

void Base::ApplyAllProperties()
{
    NodeProperties::ReplayAll (node, *this);
}

} // namespace Corvane::PlexaLayout::Modifiers
