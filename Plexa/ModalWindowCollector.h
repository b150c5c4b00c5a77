#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>

namespace Corvane::Plexa
{

/** Owns the windows shown through it and keeps each one centred in its host. */
class ModalWindowCollector
{
public:
    ModalWindowCollector() = default;
    virtual ~ModalWindowCollector();

    /** Shows the window centred in the host found from `where` (a ModalHolder, else its nearest
        ModalHolder parent) and takes ownership of it, shown or not. A window already held is
        ignored, so it is never owned twice. */
    void AddModalWindow (juce::Component* window, juce::Component* where);

    /** Deletes the window if it is held, and its watcher. */
    void RemoveModalWindow (juce::Component* window);

    /** Deletes every window held, the first added first, and every watcher. */
    void RemoveAllModalWindows();

    int GetNumModalWindows() const noexcept   { return windows.size(); }
    bool Holds (const juce::Component* window) const noexcept;

    /** The first collector among the component's parents (not the component itself), or null. */
    static ModalWindowCollector* FindInParents (juce::Component* component);

protected:
    /** Deletes the watchers, then the windows still held, the last added first. */
    void DeleteEverythingLastFirst();

private:
    class ParentWatcher : public juce::ComponentMovementWatcher
    {
    public:
        ParentWatcher (juce::Component* host, juce::Component* windowToCentre);

        void componentMovedOrResized (bool wasMoved, bool wasResized) override;
        void componentPeerChanged() override {}
        void componentVisibilityChanged() override {}

    private:
        juce::Component::SafePointer<juce::Component> window;
    };

    juce::OwnedArray<juce::Component> windows;
    std::map<juce::Component*, std::unique_ptr<ParentWatcher>> watchers;

    JUCE_DECLARE_NON_COPYABLE (ModalWindowCollector)
};

/** The component inside which modal windows are shown; the main view derives from it. */
class ModalHolder : public juce::Component,
                    public ModalWindowCollector
{
public:
    ModalHolder() = default;
    ~ModalHolder() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModalHolder)
};

} // namespace Corvane::Plexa
