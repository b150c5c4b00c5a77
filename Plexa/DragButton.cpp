/*
 * Implements a number button that the user changes by dragging or by typing into a hidden label. A
 * press stores the start value and pointer position, and each drag turns the summed right and up
 * movement into a new value through ValueForDrag. SetValue then clamps that value, repaints,
 * notifies and copies the value's text into the label. A plain click on an editable button opens
 * the label's editor, and the typed text comes back through labelTextChanged into SetValue. Every
 * mouse handler does nothing while this component or any parent is disabled.
 */
#include "DragButton.h"

#include <cmath>

namespace Corvane::Plexa
{

namespace
{
// Exponent of the skewed mapping: a drag works on the proportion raised to 0.3, and ValueForDrag
// undoes it with the power 1/0.3. With range 0..100, a value of 10 becomes a drag start of about
// 50.1, so low values get more drag distance.
constexpr float skew = 0.3f;
} // namespace

DragButton::DragButton()
{
    label.setColour (juce::TextEditor::textColourId, juce::Colours::white);
    label.setColour (juce::TextEditor::highlightedTextColourId, juce::Colours::white);
    label.setColour (juce::TextEditor::highlightColourId, juce::Colour (0xffa5a5a5u));
    label.setColour (juce::CaretComponent::caretColourId, juce::Colours::white);
    // Added hidden; it is shown only while its editor is open, and its listener calls come back to
    // this button.
    addChildComponent (label, -1);
    label.addListener (this);
}

DragButton::~DragButton()
{
    label.removeListener (this);
}

template <typename Call>
void DragButton::CallListeners (Call&& call)
{
    // Last added first; juce::Array's operator[] gives null past the end, so a listener removed
    // during the loop is skipped rather than read.
    for (int i = listeners.size(); --i >= 0;)
        if (auto* listener = listeners[i])
            call (*listener);
}

bool DragButton::IsEnabledWithParents() const
{
    // Any disabled ancestor makes the button count as disabled.
    for (auto* c = static_cast<const juce::Component*> (this); c != nullptr; c = c->getParentComponent())
        if (! c->isEnabled())
            return false;

    return true;
}

void DragButton::SetValue (float newValue, bool notify)
{
    value = newValue < minimum ? minimum : juce::jmin (maximum, newValue);
    repaint();

    // Notifies even when the clamped value equals the old one: onValueChange first, then the
    // listeners.
    if (notify)
    {
        if (onValueChange)
            onValueChange();

        CallListeners ([this] (Listener& l) { l.DragButtonValueChanged (this); });
    }

    // Set without notification, because labelTextChanged calls SetValue and the two would call
    // each other endlessly.
    label.setText (GetValueText(), juce::dontSendNotification);
}

juce::String DragButton::GetValueText() const
{
    if (valueToText)
        return valueToText (value);

    const auto text = numDecimals > 0 ? juce::String (value, numDecimals) : juce::String (value);
    // Only positive values get the sign: with numDecimals 1, 2.5 gives "+ 2.5", while 0 and
    // negatives stay bare; valueToText bypasses all of this.
    return value > 0.0f && showPlusSign ? "+ " + text : text;
}

void DragButton::SetFont (const juce::Font& newFont)
{
    font = newFont;
    label.setFont (newFont);
    repaint();
}

void DragButton::SetTextOffColour (juce::Colour colour)
{
    textOffColour = colour;
    label.setColour (juce::Label::textColourId, colour);
    repaint();
}

float DragButton::ValueForDrag (float startValue, float dx, float dy) const
{
    // Right and up movements are summed, and both raise the value: with sensibility 0.3, 10 px
    // right and 10 px up add 6.
    const auto raw = (dy + dx) * sensibility + startValue;

    if (skewed)
    {
        // Skewed: clamp in drag space, then raise the proportion to 1/skew to get back to value
        // space.
        const auto clamped = raw < minimum ? minimum : juce::jmin (maximum, raw);
        const auto q = juce::jlimit (0.0f, 1.0f, (clamped - minimum) / (maximum - minimum));
        return minimum + (maximum - minimum) * (q == 0.0f ? 0.0f : std::pow (q, 1.0f / skew));
    }

    // Unskewed results are cut toward zero to whole numbers, and so are the bounds: raw 7.8 gives
    // 7, and -2.7 gives -2.
    const auto t = (float) (int) raw;
    const auto lo = (float) (int) minimum, hi = (float) (int) maximum;
    return t < lo ? lo : juce::jmin (hi, t);
}

void DragButton::mouseEnter (const juce::MouseEvent&)
{
    // Hover state is left as it is while disabled.
    if (! IsEnabledWithParents())
        return;

    isMouseOver = true;
    repaint();
}

void DragButton::mouseExit (const juce::MouseEvent&)
{
    if (! IsEnabledWithParents())
        return;

    isMouseOver = false;
    repaint();
}

void DragButton::mouseDown (const juce::MouseEvent& e)
{
    if (! IsEnabledWithParents())
        return;

    // Listeners hear a start even for a reset click; mouseUp later sends the matching end.
    CallListeners ([this] (Listener& l) { l.DragButtonDragStarted (this); });

    // isCommandDown means Ctrl on Windows and Linux, and Cmd on macOS.
    if (resetOnCtrlClick && e.mods.isCommandDown())
    {
        SetValue (defaultValue, true);
        return;
    }

    valueAtDragStart = value;
    mouseDownPosition = e.position;

    if (skewed)
    {
        // The start value is stored in drag space, so ValueForDrag can add pixels to it and map
        // the result back.
        const auto p = juce::jlimit (0.0f, 1.0f, (value - minimum) / (maximum - minimum));
        valueAtDragStart = minimum + (maximum - minimum) * std::pow (p, skew);
    }

    isPressed = true;
    repaint();
}

void DragButton::mouseDrag (const juce::MouseEvent& e)
{
    if (! IsEnabledWithParents() || ! e.mouseWasDraggedSinceMouseDown() || e.mods.isCommandDown())
        return;

    // dy is press y minus current y because screen y grows downward, so moving up gives a positive
    // dy.
    const auto newValue = ValueForDrag (valueAtDragStart, e.position.x - mouseDownPosition.x,
                                        mouseDownPosition.y - e.position.y);
    // With notifyWhileDragging off, the value changes silently here and mouseUp sends one
    // notification.
    SetValue (newValue, notifyWhileDragging);
}

void DragButton::mouseUp (const juce::MouseEvent& e)
{
    if (! IsEnabledWithParents())
        return;

    isPressed = false;
    repaint();

    const auto dragged = e.mouseWasDraggedSinceMouseDown();

    // The editor opens only on a plain left click that did not drag.
    if (editable && ! dragged && e.mods.isLeftButtonDown() && ! e.mods.isCommandDown() && ! e.mods.isRightButtonDown())
    {
        label.setVisible (true);
        label.showEditor();
        repaint();
    }

    if (! notifyWhileDragging && dragged)
        SetValue (value, true);

    // Sent last, after any deferred value notification.
    CallListeners ([this] (Listener& l) { l.DragButtonDragEnded (this); });
}

void DragButton::labelTextChanged (juce::Label* changed)
{
    if (changed != &label)
        return;

    const auto text = label.getText();
    auto typed = textToValue ? textToValue (text) : (float) text.getDoubleValue();

    // "nan", "inf" or a number beyond a float are no value either: like letters, they read as 0.
    if (! std::isfinite (typed))
        typed = 0.0f;

    // Clamped into range; SetValue then rewrites the label, so typing 99 with maximum 60 shows 60.
    SetValue (juce::jlimit (minimum, maximum, typed), true);
    label.setVisible (false);
    repaint();
}

void DragButton::editorShown (juce::Label*, juce::TextEditor&)
{
    if (onEditorShown)
        onEditorShown (this);
}

void DragButton::editorHidden (juce::Label*, juce::TextEditor&)
{
    // Hover is cleared, so the text goes back to the off colour until the pointer enters again.
    label.setVisible (false);
    isMouseOver = false;
    repaint();
}

void DragButton::resized()
{
    label.setBounds (getLocalBounds());
}

void DragButton::paint (juce::Graphics& g)
{
    auto r = getLocalBounds().toFloat();

    // The bottom 5 px are kept for the shadow, then every side is inset by 2 px, and sizes are
    // floored at 0: a height of 8 leaves a body 0 px high.
    if (drawShadow)
        r.setHeight (juce::jmax (0.0f, r.getHeight() - 5.0f));

    r = r.reduced (2.0f);
    r.setSize (juce::jmax (0.0f, r.getWidth()), juce::jmax (0.0f, r.getHeight()));

    // No shadow is drawn while pressed, so the button looks pushed in.
    if (drawShadow && ! isPressed)
    {
        g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha ((juce::uint8) 0x4c), r.getCentreX(),
                                                 r.getBottom() - 2.0f, juce::Colours::transparentBlack, r.getCentreX(),
                                                 r.getBottom() + 5.0f, false));
        g.fillRect (juce::Rectangle<float> (r.getX(), r.getBottom() - 2.0f, r.getWidth(), 7.0f));
    }

    juce::Path body;
    body.addRoundedRectangle (r, cornerRadius);

    if (drawBackground)
    {
        g.setGradientFill (juce::ColourGradient (isPressed ? backgroundOnColour1 : backgroundOffColour1, r.getX(), r.getY(),
                                                 isPressed ? backgroundOnColour2 : backgroundOffColour2, r.getX(),
                                                 r.getBottom(), false));
        g.fillPath (body);

        // A 2 px highlight along the top, rounded only at its top corners.
        if (drawLight)
        {
            juce::Path light;
            light.addRoundedRectangle (r.getX(), r.getY(), r.getWidth(), 2.0f, cornerRadius, cornerRadius,
                                       true, true, false, false);
            g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.0f), r.getCentreX(), r.getY(),
                                                     juce::Colours::white.withAlpha (0.07f), r.getCentreX(),
                                                     r.getY() + 2.0f, false));
            g.fillPath (light);
        }
    }

    if (drawBorder)
    {
        g.setColour (juce::Colours::black);
        g.strokePath (body, juce::PathStrokeType (1.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }

    // While the editor label is shown it carries the text, so none is drawn under it.
    if (label.isVisible())
        return;

    juce::Colour colour;

    // Disabled text uses the off colour at alpha 0x99, whatever the hover or press state.
    if (! IsEnabledWithParents())
        colour = textOffColour.withAlpha ((juce::uint8) 0x99);
    else
        colour = isPressed || isMouseOver ? textOnColour : textOffColour;

    auto textArea = getLocalBounds();

    if (drawShadow)
        textArea.setHeight (textArea.getHeight() - juce::jmin (textArea.getHeight(), 5));

    g.setColour (colour);
    g.setFont (font);
    g.drawText (GetValueText(), textArea, juce::Justification::centred, true);
}

} // namespace Corvane::Plexa
