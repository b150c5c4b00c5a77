/*
 * Builds four editable decimal labels and four hexadecimal labels, one pair per colour channel,
 * and keeps each pair in step. Editing one side rewrites its partner with dontSendNotification, so
 * the rewrite does not trigger a change back.
 */
#include "HexConverterComponent.h"

#include "WholeNumbers.h"

namespace Corvane::InterfaceBuilder
{

HexConverterComponent::HexConverterComponent()
{
    for (auto* list : { &decimalLabels, &hexLabels })
    {
        for (int i = 0; i < numChannels; ++i)
        {
            auto* label = list->add (new juce::Label());
            label->setEditable (true, false, false);
            label->setColour (juce::Label::outlineColourId, juce::Colour (0xff808080));
            label->addListener (this);
            addAndMakeVisible (label);
        }
    }

    setSize (300, 180);
}

HexConverterComponent::~HexConverterComponent()
{
    for (auto* list : { &decimalLabels, &hexLabels })
        for (auto* label : *list)
            label->removeListener (this);
}

juce::String HexConverterComponent::DecimalToHex (const juce::String& decimalText)
{
    const auto text = juce::String::toHexString (Plexa::ReadInt (decimalText));
    // Pads a single digit to two. Example: 10 gives "a", then "0a"; 255 gives "ff" unchanged.
    return text.length() == 1 ? "0" + text : text;
}

juce::String HexConverterComponent::HexToDecimal (const juce::String& hexText)
{
    // Example: "ff" gives "255".
    return juce::String (hexText.getHexValue32());
}

void HexConverterComponent::paint (juce::Graphics& g)
{
    const auto w = getWidth();
    g.fillAll (juce::Colour (0xffd3d3d3));
    g.setColour (juce::Colours::black);

    const auto draw = [&g] (const juce::String& text, juce::Rectangle<int> box)
    {
        g.drawText (text, box, juce::Justification::centred, true);
    };

    draw ("RGB", { 20, 10, 80, 22 });
    draw ("HEX", { w - 100, 10, 80, 22 });

    const char* const names[] = { "red", "green", "blue", "alpha" };

    for (int i = 0; i < numChannels; ++i)
        draw (names[i], { 100, 40 + 32 * i, w - 200, 22 });
}

void HexConverterComponent::resized()
{
    for (int i = 0; i < numChannels; ++i)
    {
        decimalLabels[i]->setBounds (20, 40 + 32 * i, 80, 22);
        hexLabels[i]->setBounds (200, 40 + 32 * i, 80, 22);
    }
}

void HexConverterComponent::labelTextChanged (juce::Label* label)
{
    // The label's index in either list gives the channel. Example: editing decimal row 2 rewrites
    // hex row 2.
    if (const auto i = decimalLabels.indexOf (label); i >= 0)
        hexLabels[i]->setText (DecimalToHex (label->getText()), juce::dontSendNotification);
    else if (const auto j = hexLabels.indexOf (label); j >= 0)
        decimalLabels[j]->setText (HexToDecimal (label->getText()), juce::dontSendNotification);
}

void HexConverterComponent::editorShown (juce::Label*, juce::TextEditor& textEditor)
{
    // Each side takes at most three characters, enough for 255 in decimal.
    textEditor.setInputRestrictions (3);
}

} // namespace Corvane::InterfaceBuilder
