#pragma once

#include <ModalWindowCollector.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace Corvane::Products::Calyra::Views
{

/** Keeps the Tab key from moving the keyboard focus: there is never a next or previous component. */
class DummyKeyboardTraverser : public juce::KeyboardFocusTraverser
{
public:
    juce::Component* getDefaultComponent (juce::Component*) override    { return nullptr; }
    juce::Component* getNextComponent (juce::Component*) override       { return nullptr; }
    juce::Component* getPreviousComponent (juce::Component*) override   { return nullptr; }
};

/**
    The root component of the main window: the dark background the main panel is built on, the
    host of every modal window, and the owner of the tooltip window. The shared data owns it for
    the whole run; the main controller builds its panel into it.
*/
class MainView : public Plexa::ModalHolder
{
public:
    MainView();
    ~MainView() override;

    void paint (juce::Graphics& g) override;
    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;

    /** The tooltip window while it exists (it rests while the pointer is still), for tests. */
    juce::TooltipWindow* GetTooltipWindow() const noexcept;

    /** How long the tooltip window outlives the last mouse event while no tip shows. */
    static constexpr int tooltipRestMs = 3000;

private:
    class TooltipHolder;
    std::unique_ptr<TooltipHolder> tooltips;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainView)
};

} // namespace Corvane::Products::Calyra::Views
