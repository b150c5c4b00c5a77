#pragma once

// The layout editor's widget tree: class InspectorWindow.

#include "ApplicationInterface.h"
#include "WidgetTreeComponent.h"

namespace Corvane::InterfaceBuilder
{

/** The "Inspector" tool window: a scrolling inspector list that follows the active document.
    Its close button asks the Application to delete it. */
class InspectorWindow : public juce::DocumentWindow
{
public:
    InspectorWindow (InterfaceBuilder::DocumentWindow* documentWindow, ApplicationInterface* application);
    ~InspectorWindow() override;

    void SetDocument (InterfaceBuilder::DocumentWindow* documentWindow);
    InspectorComponent& GetInspector() noexcept   { return *inspector; }

    void resized() override;
    void closeButtonPressed() override;

private:
    ApplicationInterface* application;
    std::unique_ptr<InspectorComponent> inspector;
    juce::Viewport viewport;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InspectorWindow)
};

} // namespace Corvane::InterfaceBuilder
