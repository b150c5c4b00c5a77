#pragma once

#include "LambdaButton.h"
#include "LambdaComponent.h"
#include "LambdaSlider.h"
#include "Wrappers/Base.h"
#include "Wrappers/Plexa/SliderPlacement.h"

namespace Corvane::PlexaLayout::Wrappers::Plexa
{

/**
    The painter of a lambda widget, chosen by "PaintFunction": 0 is none, n is the n-th painter
    type the application's factory offers for the node. Each choice replaces the previous
    painter and its modifier node.
*/
class PainterChoice
{
public:
    /** `clearHook` empties the widget's paint hook and repaints it. */
    void Select (Base& wrapper, const juce::var& choice, const std::function<void()>& clearHook);

    juce::ValueTree GetPainterNode() const   { return painterNode; }

    /** The editor's row for a modifier choice: "Empty", then the types the factory offers. */
    static PropertyComponents::Base* CreateRow (const juce::ValueTree& widgetNode, const juce::Identifier& attribute);

private:
    juce::ValueTree painterNode;
};

/** "PlexaLambdaComponent": a component that the chosen painter draws. */
class LambdaComponent : public Base
{
public:
    LambdaComponent (juce::ValueTree widgetNode, ResourceManager* resourceManager);
    ~LambdaComponent() override;

    void valueTreePropertyChanged (juce::ValueTree& changedNode, const juce::Identifier& attribute) override;
    juce::Component* GetComponent() override   { return &component; }

    static PropertyComponents::Base* CreatePropertyComponent (const juce::ValueTree& widgetNode,
                                                              const juce::Identifier& attribute);

private:
    Toolkit::LambdaComponent component;
    PainterChoice painter;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LambdaComponent)
};

/** "PlexaLambdaButton": a button that the chosen painter draws, with toggling, connected edges
    and a radio group. */
class LambdaButton : public Base
{
public:
    LambdaButton (juce::ValueTree widgetNode, ResourceManager* resourceManager);
    ~LambdaButton() override;

    void valueTreePropertyChanged (juce::ValueTree& changedNode, const juce::Identifier& attribute) override;
    juce::Component* GetComponent() override   { return &button; }

    static PropertyComponents::Base* CreatePropertyComponent (const juce::ValueTree& widgetNode,
                                                              const juce::Identifier& attribute);

private:
    Toolkit::LambdaButton button;
    PainterChoice painter;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LambdaButton)
};

/** "PlexaLambdaSlider": a slider that the chosen painter draws, with a value label. */
class LambdaSlider : public Base
{
public:
    LambdaSlider (juce::ValueTree widgetNode, ResourceManager* resourceManager);
    ~LambdaSlider() override;

    void valueTreePropertyChanged (juce::ValueTree& changedNode, const juce::Identifier& attribute) override;
    juce::Component* GetComponent() override   { return &slider; }
    void AddToParent (juce::Component* parent, int zOrder) override   { AddSliderToParent (slider, parent, zOrder, node); }
    void RemoveFromParent (juce::Component*) override                { RemoveSliderFromParent (slider); }

    static PropertyComponents::Base* CreatePropertyComponent (const juce::ValueTree& widgetNode,
                                                              const juce::Identifier& attribute);

private:
    Toolkit::DynamicSlider<Toolkit::LambdaSlider> slider;
    PainterChoice painter;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LambdaSlider)
};

/** Toggling and radio-group attributes shared by the lambda and image buttons; true when the
    attribute was one of them. */
bool ApplyButtonAttribute (juce::Button& button, const juce::ValueTree& node, const juce::Identifier& attribute);

} // namespace Corvane::PlexaLayout::Wrappers::Plexa
