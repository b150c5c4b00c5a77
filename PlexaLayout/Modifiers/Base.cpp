#include "Modifiers/Base.h"

namespace Corvane::PlexaLayout::Modifiers
{

Base::Base (juce::ValueTree modifierNode, Interface::Builder* builderToUse)
    : node (std::move (modifierNode)), builder (builderToUse)
{
    node.addListener (this);
}

Base::~Base()
{
    node.removeListener (this);
    node = {};
}

void Base::SetDefaultProperty (const juce::Identifier& attribute, const juce::var& value)
{
    if (! node.isValid() || node.hasProperty (attribute))
        return;

    node.setPropertyExcludingListener (this, attribute, value, nullptr);
}

void Base::ApplyAllProperties()
{
    juce::Array<juce::Identifier> names;

    for (int i = 0; i < node.getNumProperties(); ++i)
        names.add (node.getPropertyName (i));

    for (const auto& name : names)
        valueTreePropertyChanged (node, name);
}

} // namespace Corvane::PlexaLayout::Modifiers
