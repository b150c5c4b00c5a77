#include "ModalWindow.h"
#include "ModalWindowCollector.h"

namespace Corvane::Plexa
{

void ModalWindow::ShowModal (juce::Component* where)
{
    if (auto* self = dynamic_cast<juce::Component*> (this); self != nullptr && where != nullptr)
    {
        auto* collector = dynamic_cast<ModalWindowCollector*> (where);

        if (collector == nullptr)
            collector = ModalWindowCollector::FindInParents (where);

        if (collector != nullptr)
            collector->AddModalWindow (self, where);
    }

    ModalShown();
}

void ModalWindow::CloseModal (juce::Component* window)
{
    if (auto* collector = ModalWindowCollector::FindInParents (window))
        collector->RemoveModalWindow (window);
}

} // namespace Corvane::Plexa
