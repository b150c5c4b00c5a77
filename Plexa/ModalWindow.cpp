/*
 * Hands a dialog to the nearest modal-window collector, which shows and owns it, and deletes the
 * window when there is no collector. On close, it asks the collector above the window to delete
 * it.
 */
#include "ModalWindow.h"
#include "ModalWindowCollector.h"

namespace Corvane::Plexa
{

void ModalWindow::ShowModal (juce::Component* where)
{
    auto* self = dynamic_cast<juce::Component*> (this);
    ModalWindowCollector* collector = nullptr;

    if (self != nullptr && where != nullptr)
    {
        collector = dynamic_cast<ModalWindowCollector*> (where);

        if (collector == nullptr)
            collector = ModalWindowCollector::FindInParents (where);

        if (collector != nullptr)
            collector->AddModalWindow (self, where);
    }

    ModalShown();

    // Nothing would ever show, own or close the window: say so and free it rather than leak it.
    if (self != nullptr && collector == nullptr)
    {
        juce::Logger::writeToLog ("ModalWindow: ERROR: no modal-window collector for the window \"" + self->getName()
                                  + "\", window deleted");
        // ModalShown has already run, so an override sees the window before it is deleted; nothing
        // uses the object after this line.
        delete self;
    }
}

void ModalWindow::CloseModal (juce::Component* window)
{
    if (auto* collector = ModalWindowCollector::FindInParents (window))
        collector->RemoveModalWindow (window);
}

} // namespace Corvane::Plexa
