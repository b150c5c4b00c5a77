#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Corvane::Plexa
{

/** Mixed into dialog windows: ShowModal hands the window to the nearest modal-window collector,
    CloseModal takes it out again (and deletes it). */
class ModalWindow
{
public:
    virtual ~ModalWindow() = default;

    /** Gives this window (when it is a component) to `where` if that is a collector, else to the
        nearest collector among its parents, which owns it from then on. ModalShown runs in every
        case; then, without a collector, the window is deleted with a log line. Either way the
        caller no longer owns the window. */
    void ShowModal (juce::Component* where);

    /** Removes the window from the first collector among its parents, which deletes it. Called
        from the window's own close button, the caller must return at once. */
    static void CloseModal (juce::Component* window);

protected:
    virtual void ModalShown() {}
};

} // namespace Corvane::Plexa
