#pragma once

// What widget wrappers and modifiers both do with the layout node they listen to.

#include <juce_data_structures/juce_data_structures.h>

namespace Corvane::PlexaLayout::NodeProperties
{

/** Writes a default only where the node has no value of its own, without telling the listener
    that keeps the node (it applies its defaults itself).
*/
inline void SetDefault (juce::ValueTree& node, juce::ValueTree::Listener* listener, const juce::Identifier& attribute,
                        const juce::var& value)
{
    if (! node.isValid() || node.hasProperty (attribute))
        return;

    node.setPropertyExcludingListener (listener, attribute, value, nullptr);
}

/** Replays every attribute of the node to its listener as if it had just changed. The names are
    taken first: a handler may add attributes while the list is walked.
*/
inline void ReplayAll (juce::ValueTree& node, juce::ValueTree::Listener& listener)
{
    juce::Array<juce::Identifier> names;

    for (int i = 0; i < node.getNumProperties(); ++i)
        names.add (node.getPropertyName (i));

    for (const auto& name : names)
        listener.valueTreePropertyChanged (node, name);
}

} // namespace Corvane::PlexaLayout::NodeProperties
