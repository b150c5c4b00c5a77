#pragma once

#include "Calyra_ListenerSet.h"

#include <QueueAsyncUpdater.h>

#include <juce_data_structures/juce_data_structures.h>

namespace Corvane::Products::Calyra::Models
{

/**
    A model whose state is a value tree: controllers change it through SetProperty and hear of
    every change of one of its properties through their Listener. Listeners are called from the
    last added to the first; one may remove itself or another during a call. Message thread only;
    every notification is synchronous.
*/
class Base : public Plexa::QueueAsyncUpdater,
             public juce::ValueTree::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;

        virtual void ModelChanged() {}
        virtual void ModelPropertyChanged (juce::Identifier /*property*/, juce::var /*value*/) {}
    };

    Base();
    ~Base() override;

    /** A null listener or one already in the list is not added. */
    virtual void AddListener (Listener* listener);
    virtual void RemoveListener (Listener* listener);

    virtual juce::var GetProperty (const juce::Identifier& property, const juce::var& defaultValue) const = 0;

    /** Listens to the new tree instead of the old one and tells every listener ModelChanged. */
    virtual void SetState (juce::ValueTree newState);

    virtual void SetPropertyValue (const juce::Identifier& property, const juce::var& value) = 0;

    /** How controllers change the model. */
    void SetProperty (const juce::Identifier& property, const juce::var& value);

    const juce::ValueTree& GetState() const noexcept   { return state; }

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

private:
    juce::ValueTree state { "Invalid" };
    ListenerSet<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Base)
};

} // namespace Corvane::Products::Calyra::Models
