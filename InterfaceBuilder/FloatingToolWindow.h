#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Corvane::InterfaceBuilder
{

/**
    A small tool window (a document's preferences) that owns its content and lives in its owner's
    slot: closing it, or pressing Escape, empties the slot, which deletes the window.
*/
class FloatingToolWindow : public juce::DialogWindow
{
public:
    FloatingToolWindow (const juce::String& title, juce::Component* content,
                        std::unique_ptr<juce::Component>& owner);

    void closeButtonPressed() override;
    bool escapeKeyPressed() override;
    void paint (juce::Graphics& g) override;

private:
    std::unique_ptr<juce::Component>& owner;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FloatingToolWindow)
};

} // namespace Corvane::InterfaceBuilder
