/*
 * Keeps a small component centred on another component plus an offset, and paints either a child
 * label or idle content. SetComponent moves the component-listener registration to the new
 * component and recentres at once; later moves and resizes arrive through componentMovedOrResized,
 * and visibility changes are mirrored. While the child label is visible it fills the bounds and
 * paint draws nothing; otherwise paint draws the image, or the text if there is no image.
 */
#include "DynamicLabel.h"

namespace Corvane::Plexa
{

DynamicLabel::DynamicLabel()
{
    label.setJustificationType (juce::Justification::centred);
    label.setFont (juce::Font (juce::Font::getDefaultSansSerifFontName(), 10.0f, juce::Font::bold));
    label.setColour (juce::Label::textColourId, juce::Colours::black);
    // A fully transparent colour, so the editor shows no background or outline while typing.
    label.setColour (juce::Label::backgroundWhenEditingColourId, juce::Colour (0x00ffffffu));
    label.setColour (juce::Label::textWhenEditingColourId, juce::Colours::black);
    label.setColour (juce::Label::outlineWhenEditingColourId, juce::Colour (0x00ffffffu));
    label.setColour (juce::TextEditor::highlightColourId, juce::Colours::black);
    label.setColour (juce::TextEditor::highlightedTextColourId, juce::Colour (0xffd3d3d3u));
    label.setColour (juce::TextEditor::textColourId, juce::Colours::black);
    // Added hidden; SetLabelVisible decides when the child label appears.
    addChildComponent (label, -1);
}

DynamicLabel::~DynamicLabel()
{
    // Unregisters from the followed component so it stops calling back into this object after
    // destruction.
    SetComponent (nullptr);
}

void DynamicLabel::SetComponent (juce::Component* componentToFollow)
{
    if (component != nullptr)
    {
        component->removeMouseListener (this);
        component->removeComponentListener (this);
    }

    component = componentToFollow;

    if (component != nullptr)
    {
        component->addComponentListener (this);
        Centre();
    }
}

void DynamicLabel::SetOffset (int x, int y)
{
    offset = { x, y };

    if (component != nullptr)
        Centre();
}

void DynamicLabel::UpdatePosition()
{
    if (component != nullptr)
        Centre();
}

void DynamicLabel::Centre()
{
    const auto b = component->getBounds();
    // Integer halves are used: a component at x 10 with width 51 and offset x 4 gives a centre x
    // of 10 + 25 + 4 = 39.
    setCentrePosition (b.getX() + b.getWidth() / 2 + offset.x, b.getY() + b.getHeight() / 2 + offset.y);
}

void DynamicLabel::SetLabelVisible (bool visible)
{
    // Any focused CentredLabel gives up keyboard focus before the label is hidden, so focus is not
    // left on an invisible label.
    if (! visible)
        if (auto* focused = dynamic_cast<CentredLabel*> (juce::Component::getCurrentlyFocusedComponent()))
            focused->giveAwayKeyboardFocus();

    label.setVisible (visible);
    repaint();
}

void DynamicLabel::paint (juce::Graphics& g)
{
    if (label.isVisible())
        return;

    if (image.isValid())
    {
        const auto iw = image.getWidth(), ih = image.getHeight();
        // The image is drawn centred at a third of its pixel size: a 90 by 60 image fills a 30 by
        // 20 rectangle.
        g.drawImage (image, juce::Rectangle<int> (getWidth() / 2 - iw / 6, getHeight() / 2 - ih / 6, iw / 3, ih / 3).toFloat());
    }
    else if (text.isNotEmpty())
    {
        g.setColour (label.findColour (juce::Label::textColourId));
        g.setFont (label.getFont());
        g.drawFittedText (text, getLocalBounds(), juce::Justification::centred, numLines, 1.0f);
    }
}

void DynamicLabel::resized()
{
    label.setBounds (getLocalBounds());
}

void DynamicLabel::componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized)
{
    if ((wasMoved || wasResized) && component != nullptr)
        Centre();
}

void DynamicLabel::componentVisibilityChanged (juce::Component& changed)
{
    // The label shows and hides together with the followed component.
    setVisible (changed.isVisible());
}

} // namespace Corvane::Plexa
