#include "ModalWindowCollector.h"

namespace Corvane::Plexa
{

ModalWindowCollector::ParentWatcher::ParentWatcher (juce::Component* host, juce::Component* windowToCentre)
    : juce::ComponentMovementWatcher (host),
      window (windowToCentre)
{
}

void ModalWindowCollector::ParentWatcher::componentMovedOrResized (bool, bool wasResized)
{
    if (wasResized && window != nullptr)
        window->centreWithSize (window->getWidth(), window->getHeight());
}

ModalWindowCollector::~ModalWindowCollector()
{
    DeleteEverythingLastFirst();
}

void ModalWindowCollector::DeleteEverythingLastFirst()
{
    watchers.clear();
    windows.clear (true);
}

bool ModalWindowCollector::Holds (const juce::Component* window) const noexcept
{
    return windows.contains (window);
}

ModalWindowCollector* ModalWindowCollector::FindInParents (juce::Component* component)
{
    for (auto* c = component != nullptr ? component->getParentComponent() : nullptr; c != nullptr; c = c->getParentComponent())
        if (auto* collector = dynamic_cast<ModalWindowCollector*> (c))
            return collector;

    return nullptr;
}

void ModalWindowCollector::AddModalWindow (juce::Component* window, juce::Component* where)
{
    // Owning a window twice would delete it twice.
    if (window == nullptr || windows.contains (window))
        return;

    // The program is not built as a plug-in, so there is no plug-in editor to host a window:
    // the host is always a ModalHolder.
    juce::Component* host = dynamic_cast<ModalHolder*> (where);

    if (host == nullptr && where != nullptr)
        host = where->findParentComponentOfClass<ModalHolder>();

    if (host != nullptr)
    {
        window->setVisible (true);
        host->addChildComponent (window);
        window->centreWithSize (window->getWidth(), window->getHeight());

        if (watchers.find (window) == watchers.end())
            watchers[window] = std::make_unique<ParentWatcher> (host, window);

        // Now inside the host, a dimmed window finds what to dim and comes to the front.
        window->setVisible (true);
    }

    windows.add (window);
}

void ModalWindowCollector::RemoveModalWindow (juce::Component* window)
{
    if (window == nullptr)
        return;

    windows.removeObject (window, true);

    const auto watcher = watchers.find (window);

    if (watcher != watchers.end())
        watchers.erase (watcher);
}

void ModalWindowCollector::RemoveAllModalWindows()
{
    while (! windows.isEmpty())
        windows.remove (0, true);

    watchers.clear();
}

ModalHolder::~ModalHolder()
{
    DeleteEverythingLastFirst();
}

} // namespace Corvane::Plexa
