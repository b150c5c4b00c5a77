/*
 * Lays out the properties panel: a Type title and the edited node's type name in a 30-pixel strip,
 * and under it a viewport over the properties container that shows a vertical scrollbar only.
 * SetSelection passes the trees on to the container, keeps the container as wide as the panel and
 * shows the type of the tree the container edits, or nothing when it edits none. Custom property
 * names are asked for through the installed prompts.
 */
#include "PropertiesComponent.h"

#include "Prompts.h"

namespace Corvane::InterfaceBuilder
{

namespace
{
const juce::Colour textColour (0xffd3d3d3);
} // namespace

juce::ScrollBar* PropertiesComponent::NoKeyStealingViewport::createScrollBarComponent (bool isVertical)
{
    // Scrollbars made here never take keyboard focus, so clicking one leaves focus where it was.
    auto* bar = new juce::ScrollBar (isVertical);
    bar->setWantsKeyboardFocus (false);
    return bar;
}

PropertiesComponent::PropertiesComponent()
{
    typeTitle.setJustificationType (juce::Justification::right);
    typeTitle.setColour (juce::Label::textColourId, textColour);
    addAndMakeVisible (typeTitle);

    typeLabel.setJustificationType (juce::Justification::left);
    typeLabel.setColour (juce::Label::textColourId, textColour);
    addAndMakeVisible (typeLabel);

    viewport.setScrollBarsShown (true, false, true, false);
    addAndMakeVisible (viewport);
    viewport.setViewedComponent (&container, false);
    viewport.setWantsKeyboardFocus (false);
    // Recreating the scrollbars builds them through the override above, so the loop below finds
    // them among the viewport's children and colours them.
    viewport.recreateScrollbars();

    for (auto* child : viewport.getChildren())
    {
        if (auto* bar = dynamic_cast<juce::ScrollBar*> (child))
        {
            bar->setColour (juce::ScrollBar::thumbColourId, juce::Colour (0xff686869));
            bar->setColour (juce::ScrollBar::backgroundColourId, juce::Colour (0xff171819));
            bar->setWantsKeyboardFocus (false);
        }
    }
}

void PropertiesComponent::SetSelection (const juce::Array<juce::ValueTree>& trees)
{
    container.SetSelection (trees);
    // The container has set its own height from its rows; only the width is brought in line with
    // the panel here.
    container.setSize (getWidth(), container.getHeight());

    const auto edited = container.GetEditedTree();
    typeLabel.setText (edited.isValid() ? edited.getType().toString() : juce::String(), juce::dontSendNotification);
}

void PropertiesComponent::AddCustomProperty()
{
    juce::String name;

    // A cancelled dialog or an empty name adds nothing; a name of spaces passes this test and is
    // then refused by the container's trim-and-XML-name check.
    if (Prompts::Get().AskCustomPropertyName (name) && name.isNotEmpty())
        container.AddCustomProperty (name);
}

void PropertiesComponent::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId).darker (0.4f));
}

void PropertiesComponent::resized()
{
    const auto w = getWidth();
    typeTitle.setBounds (0, 0, 150, 30);
    typeLabel.setBounds (150, 0, w - 150, 30);
    // Only the width changes; the height stays what the rows need, so the viewport scrolls over
    // exactly the rows.
    container.setSize (w, container.getHeight());
    viewport.setBounds (0, 30, w, getHeight() - 30);
}

} // namespace Corvane::InterfaceBuilder
