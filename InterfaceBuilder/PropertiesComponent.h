#pragma once

#include "PropertiesContainer.h"

namespace Corvane::InterfaceBuilder
{

/**
    The properties panel of one document: the type of the edited node above a scrolling list of
    property rows (PropertiesContainer). The document hands it its undo manager once and the
    selection whenever that changes. Message thread only.
*/
class PropertiesComponent : public juce::Component
{
public:
    /** A viewport that takes no keys, so arrow and page keys reach the editor's commands. */
    class NoKeyStealingViewport : public juce::Viewport
    {
    public:
        bool keyPressed (const juce::KeyPress&) override   { return false; }
        juce::ScrollBar* createScrollBarComponent (bool isVertical) override;
    };

    PropertiesComponent();

    void SetUndoManager (juce::UndoManager* manager)   { container.SetUndoManager (manager); }
    void SetSelection (const juce::Array<juce::ValueTree>& trees);

    /** Asks for a name and adds it as a custom property of the selected widgets. */
    void AddCustomProperty();

    PropertiesContainer& GetContainer() noexcept   { return container; }
    juce::Viewport& GetViewport() noexcept         { return viewport; }
    const juce::Label& GetTypeLabel() const noexcept   { return typeLabel; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    PropertiesContainer container;
    NoKeyStealingViewport viewport;
    juce::Label typeTitle { {}, "Type" };
    juce::Label typeLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PropertiesComponent)
};

} // namespace Corvane::InterfaceBuilder
