/*
 * Keeps the model's tree listener on whichever tree is current and forwards property changes of
 * that tree as ModelPropertyChanged, while SetState announces a whole new tree through
 * ModelChanged.
 */
#include "Calyra_ModelBase.h"

namespace Corvane::Products::Calyra::Models
{

Base::Base()
{
    state.addListener (this);
}

Base::~Base()
{
    state.removeListener (this);
}

void Base::AddListener (Listener* listener)
{
    if (listener != nullptr)
        listeners.Add (listener);
}

void Base::RemoveListener (Listener* listener)
{
    listeners.Remove (listener);
}

void Base::SetState (juce::ValueTree newState)
{
    // Listening moves from the old tree to the new one, so changes to the dropped tree go
    // unreported.
    state.removeListener (this);
    state = std::move (newState);
    state.addListener (this);
    listeners.Walk ([] (Listener& l) { l.ModelChanged(); });
}

void Base::SetProperty (const juce::Identifier& property, const juce::var& value)
{
    SetPropertyValue (juce::Identifier (property), juce::var (value));
}

// Property changes inside child trees also reach this callback; only the root tree's are
// forwarded.
void Base::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // A removed property is no change a controller acts on.
    if (tree != state || ! tree.hasProperty (property))
        return;

    // Read once and handed to every listener, so all of them see the same value.
    const auto value = tree[property];
    listeners.Walk ([&] (Listener& l) { l.ModelPropertyChanged (property, value); });
}

} // namespace Corvane::Products::Calyra::Models
