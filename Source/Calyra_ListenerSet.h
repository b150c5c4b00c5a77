#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <vector>

namespace Corvane::Products::Calyra
{

/**
    A list of listeners, not owned, walked from the last registered to the first.

    A walk runs on a copy of the list and calls a listener only while it is still registered, so
    a listener removed during a walk is not called afterwards, one added during it is not called
    by it, and no other listener is skipped or called twice. One lock guards the list, so windows
    may register on the message thread while another thread walks.

    Not juce::ListenerList: its default list has no lock, and a firmware request must be able to
    walk without holding one for minutes while windows still register and unregister.
*/
template <typename ListenerType>
class ListenerSet
{
public:
    /** Appends the listener; a null pointer or one already registered is ignored. */
    void Add (ListenerType* listener)
    {
        if (listener == nullptr)
            return;

        const juce::ScopedLock guard (lock);

        if (std::find (listeners.begin(), listeners.end(), listener) == listeners.end())
            listeners.push_back (listener);
    }

    /** Removes the listener. While a WalkHoldingLock runs on another thread, waits for it. */
    void Remove (ListenerType* listener)
    {
        const juce::ScopedLock guard (lock);
        listeners.erase (std::remove (listeners.begin(), listeners.end(), listener), listeners.end());
    }

    void Clear()
    {
        const juce::ScopedLock guard (lock);
        listeners.clear();
    }

    bool Contains (ListenerType* listener) const
    {
        const juce::ScopedLock guard (lock);
        return std::find (listeners.begin(), listeners.end(), listener) != listeners.end();
    }

    bool IsEmpty() const
    {
        const juce::ScopedLock guard (lock);
        return listeners.empty();
    }

    /** Calls the function on each listener, last registered first, without holding the lock
        during a call: for calls that may take long (a firmware upgrade).
        Returns the number of listeners called.
    */
    template <typename Function>
    int Walk (Function&& function)
    {
        std::vector<ListenerType*> snapshot;

        {
            const juce::ScopedLock guard (lock);
            snapshot = listeners;
        }

        int called = 0;

        for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it)
        {
            if (! Contains (*it))
                continue;

            function (**it);
            ++called;
        }

        return called;
    }

    /** The same walk holding the lock throughout, so that a listener cannot be removed (and
        destroyed) on another thread while it is being called: for short calls from worker
        threads. A listener may still remove itself or another from inside the call.
    */
    template <typename Function>
    int WalkHoldingLock (Function&& function)
    {
        const juce::ScopedLock guard (lock);
        return Walk (std::forward<Function> (function));
    }

private:
    // Re-entrant: a listener called during a walk may register or remove listeners.
    juce::CriticalSection lock;
    std::vector<ListenerType*> listeners;
};

} // namespace Corvane::Products::Calyra
