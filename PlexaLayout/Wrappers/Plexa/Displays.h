/*
 * Declares the wrappers that put the toolkit's display components (the wave curve, delay-tap
 * chart, step buttons, value bands and the two tuner traces) into a layout. Each wrapper derives
 * from Base and owns its toolkit component by value. GetComponent hands that component out,
 * valueTreePropertyChanged receives the node's attribute changes, and a static
 * CreatePropertyComponent picks the editor row for one attribute. The two tuner traces share one
 * class template, named through two aliases, so their attribute handling is written once.
 */
#pragma once

// The toolkit headers, found through the include path.
#include <DelayGraph.h>
#include <SlicerButton.h>
#include <SlicerSlider.h>
#include <TunerDisplays.h>
#include <WaveDisplayer.h>

#include "Wrappers/Base.h"

namespace Corvane::PlexaLayout::Wrappers::Plexa
{

/** "PlexaWaveDisplayer": the toolkit's cosine curve in its colour. */
class WaveDisplayer : public Base
{
public:
    WaveDisplayer (juce::ValueTree widgetNode, ResourceManager* resourceManager);
    ~WaveDisplayer() override;

    void valueTreePropertyChanged (juce::ValueTree& changedNode, const juce::Identifier& attribute) override;
    // Returns the address of the member, so the pointer is valid only while this wrapper exists.
    juce::Component* GetComponent() override   { return &widget; }

    static PropertyComponents::Base* CreatePropertyComponent (const juce::ValueTree& widgetNode,
                                                              const juce::Identifier& attribute);

private:
    ::Corvane::Plexa::WaveDisplayer widget;

    // Copying is deleted because each wrapper owns its one component and the layout refers to it
    // by address.
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveDisplayer)
};

/** "PlexaDelayGraph": the toolkit's delay-tap chart with its colours and sizes. */
class DelayGraph : public Base
{
public:
    DelayGraph (juce::ValueTree widgetNode, ResourceManager* resourceManager);
    ~DelayGraph() override;

    void valueTreePropertyChanged (juce::ValueTree& changedNode, const juce::Identifier& attribute) override;
    juce::Component* GetComponent() override   { return &widget; }

    static PropertyComponents::Base* CreatePropertyComponent (const juce::ValueTree& widgetNode,
                                                              const juce::Identifier& attribute);

private:
    ::Corvane::Plexa::DelayGraph widget;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DelayGraph)
};

/** "PlexaSlicerButton": the toolkit's row of step buttons. */
class SlicerButton : public Base
{
public:
    SlicerButton (juce::ValueTree widgetNode, ResourceManager* resourceManager);
    ~SlicerButton() override;

    void valueTreePropertyChanged (juce::ValueTree& changedNode, const juce::Identifier& attribute) override;
    juce::Component* GetComponent() override   { return &widget; }

    static PropertyComponents::Base* CreatePropertyComponent (const juce::ValueTree& widgetNode,
                                                              const juce::Identifier& attribute);

private:
    ::Corvane::Plexa::SlicerButton widget;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SlicerButton)
};

/** "PlexaSlicerSlider": the toolkit's row of value bands. */
class SlicerSlider : public Base
{
public:
    SlicerSlider (juce::ValueTree widgetNode, ResourceManager* resourceManager);
    ~SlicerSlider() override;

    void valueTreePropertyChanged (juce::ValueTree& changedNode, const juce::Identifier& attribute) override;
    juce::Component* GetComponent() override   { return &widget; }

    static PropertyComponents::Base* CreatePropertyComponent (const juce::ValueTree& widgetNode,
                                                              const juce::Identifier& attribute);

private:
    ::Corvane::Plexa::SlicerSlider widget;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SlicerSlider)
};

/** "PlexaTunerSeismograph" and "PlexaTunerOscilloscope": a tuner trace in its colour, which
    shows from the next repaint. */
template <typename Display>
class TunerDisplay : public Base
{
public:
    TunerDisplay (juce::ValueTree widgetNode, ResourceManager* resourceManager);
    // The only wrapper here whose destructor is defaulted in the header, since a template's
    // members must be visible where it is instantiated.
    ~TunerDisplay() override = default;

    void valueTreePropertyChanged (juce::ValueTree& changedNode, const juce::Identifier& attribute) override;
    // As with the other wrappers, the component lives inside the wrapper and dies with it.
    juce::Component* GetComponent() override   { return &widget; }

    static PropertyComponents::Base* CreatePropertyComponent (const juce::ValueTree& widgetNode,
                                                              const juce::Identifier& attribute);

private:
    // The toolkit component chosen by the template argument, for example TunerSeismograph for the
    // TunerSeismograph alias.
    Display widget;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TunerDisplay)
};

using TunerSeismograph = TunerDisplay<::Corvane::Plexa::TunerSeismograph>;
using TunerOscilloscope = TunerDisplay<::Corvane::Plexa::TunerOscilloscope>;

// These declarations stop every file that includes this header from instantiating the two
// specialisations itself. Their members come from the program's single explicit instantiation of
// each.
extern template class TunerDisplay<::Corvane::Plexa::TunerSeismograph>;
extern template class TunerDisplay<::Corvane::Plexa::TunerOscilloscope>;

} // namespace Corvane::PlexaLayout::Wrappers::Plexa
