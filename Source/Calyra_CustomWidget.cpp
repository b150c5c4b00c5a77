/*
 * Implements the custom widget base's listener bookkeeping, where each notify method hands its
 * event to every registered listener through the listener set's walk, and a read-only text panel
 * that paints the last value given to it.
 */
#include "Calyra_CustomWidget.h"

namespace Corvane::Products::Calyra
{

namespace Controllers
{

void CustomWidget::AddListener (Listener* listener)
{
    // Null listeners are dropped here, so the walks never see one.
    if (listener != nullptr)
        listeners.Add (listener);
}

void CustomWidget::RemoveListener (Listener* listener)
{
    listeners.Remove (listener);
}

void CustomWidget::NotifyFirstCallback()
{
    listeners.Walk ([] (Listener& l) { l.CustomWidgetFirstCallback(); });
}

void CustomWidget::NotifySecondCallback()
{
    listeners.Walk ([] (Listener& l) { l.CustomWidgetSecondCallback(); });
}

void CustomWidget::NotifyValueChanged (CustomWidget* widget)
{
    // The widget pointer is captured by value and passed unchanged to each listener.
    listeners.Walk ([widget] (Listener& l) { l.CustomWidgetValueChanged (widget); });
}

} // namespace Controllers

namespace Widgets
{

juce::var MessageDump::GetValue()
{
    // Always a void var: the panel has no value of its own.
    return {};
}

void MessageDump::SetValue (juce::var value)
{
    // The value is kept only in string form, so later reads through GetText give that string.
    text = value.toString();
    repaint();
}

void MessageDump::paint (juce::Graphics& g)
{
    constexpr float corner = 5.0f;
    constexpr float wrapWidth = 300.0f;
    const auto light = juce::Colour (0xffb3b3b3);

    g.setColour (juce::Colour (0xff323232));
    g.fillRoundedRectangle (0.0f, 0.0f, (float) getWidth(), (float) getHeight(), corner);

    // The wrap width is fixed, not the panel's: the dump is a developer's view of raw messages.
    g.setColour (light);
    g.setFont (juce::Font (12.0f));
    // Text starts 5 pixels from the left with its first baseline at 15 pixels and wraps at the
    // fixed width.
    g.drawMultiLineText (text, 5, 15, (int) wrapWidth, juce::Justification::left, 0.0f);

    // The outline sits half a pixel in so the 1-pixel stroke stays inside; the jmax clamps keep a
    // component under one pixel from getting a negative size.
    g.drawRoundedRectangle (0.5f, 0.5f,
                            (float) juce::jmax (0, getWidth() - 1), (float) juce::jmax (0, getHeight() - 1),
                            corner, 1.0f);
}

} // namespace Widgets

} // namespace Corvane::Products::Calyra
