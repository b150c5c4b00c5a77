#pragma once

#include "ApplicationInterface.h"
#include "TestComponent.h"

namespace Corvane::InterfaceBuilder
{

/** The "Test" window: a document's panel as the application would show it. The Application keeps
    one and reuses it; its close button asks the Application to delete it. */
class TestWindow : public juce::DocumentWindow
{
public:
    TestWindow (juce::ValueTree panel, ApplicationInterface* applicationInterface);
    ~TestWindow() override;

    void SetTree (juce::ValueTree panel)   { component->SetTree (std::move (panel)); }
    TestComponent& GetTestComponent() noexcept   { return *component; }

    void closeButtonPressed() override;

private:
    ApplicationInterface* applicationInterface;
    std::unique_ptr<TestComponent> component;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TestWindow)
};

} // namespace Corvane::InterfaceBuilder
