/*
 * Decides when a slider's floating label shows the value instead of its idle image or text, and
 * keeps that label placed, sized and fed with value text. Mouse events from the slider and the
 * label reach Handle, which gathers the current situation and passes it to DecideValueLabel, a
 * function of its inputs alone whose first matching rule wins; Apply then shows or hides the
 * value. Text typed into the inner label goes to the Source, and the formatted value is read back.
 */
#include "DynamicLabelHandler.h"

#include <cmath>

namespace Corvane::Plexa
{

namespace
{
// Only the component's own click flag counts; the flag for its children is ignored.
bool InterceptsClicks (const juce::Component& component)
{
    bool self = false, children = false;
    component.getInterceptsMouseClicks (self, children);
    return self;
}
} // namespace

ValueLabelAction DecideValueLabel (ValueLabelEvent event, const ValueLabelSituation& s)
{
    using E = ValueLabelEvent;
    using A = ValueLabelAction;

    // The rules run top to bottom and the first match wins; a label that never alternates always
    // keeps its idle content.
    if (! s.alternatesWithValue)
        return A::hide;

    if (! s.hasIdleContent)
        return A::show;

    if (event == E::dragStarted)
        return A::show;

    // Over a disabled slider the value is hidden, except that an exit leaves the label as it is.
    if (! s.sliderEnabled)
        return event == E::exit ? A::nothing : A::hide;

    // For events from the slider itself, entering shows the value, leaving hides it, and moving
    // changes nothing.
    if (s.fromSlider)
        return event == E::enter ? A::show : event == E::exit ? A::hide : A::nothing;

    if (s.overValueLabel)
    {
        if (event == E::exit)
            return s.editorOpen ? A::nothing : A::hide;

        // Entering or moving over the value label shows the value only if the inner label takes
        // clicks.
        return s.innerLabelIgnoresClicks ? A::hide : A::show;
    }

    return event == E::exit ? A::hide : A::nothing;
}

DynamicLabelHandler::DynamicLabelHandler()
{
    // With true, events from the label's children arrive too, so the inner label's enters and
    // exits reach Handle.
    label.addMouseListener (this, true);
    label.GetLabel().addListener (this);
}

DynamicLabelHandler::~DynamicLabelHandler()
{
    if (slider != nullptr)
        slider->removeMouseListener (this);

    label.GetLabel().removeListener (this);
    label.removeMouseListener (this);
}

void DynamicLabelHandler::AttachTo (juce::Component* sliderToFollow)
{
    if (slider != nullptr)
        slider->removeMouseListener (this);

    slider = sliderToFollow;

    if (slider == nullptr)
        return;

    if (auto* parent = slider->getParentComponent())
    {
        // Inserting at the slider's index moves the slider one place up, so the label sits
        // directly behind it.
        const auto index = parent->getIndexOfChildComponent (slider);
        label.setVisible (true);
        parent->addChildComponent (label, index);

        // A slider that ignores clicks, or a handler told to, leaves the label ignoring clicks as
        // well.
        if (! InterceptsClicks (*slider) || ! labelInterceptsMouseClicks)
            label.setInterceptsMouseClicks (false, false);

        if (label.GetLabel().isAlwaysOnTop())
            label.toFront (false);
    }

    label.SetComponent (slider);
    slider->addMouseListener (this, false);
    UpdateLabelSize();

    if (label.IsEmpty())
        ShowValue();

    UpdateText();
}

void DynamicLabelHandler::Detach()
{
    if (auto* parent = label.getParentComponent())
        parent->removeChildComponent (&label);
}

int DynamicLabelHandler::GetLabelWidth() const
{
    // An explicit width wins; otherwise the width follows the content, never below 60: a 240-pixel
    // image gives 80, and one-line text measuring 42.3 gives 43, raised to 60.
    if (labelWidth > 0)
        return labelWidth;

    const auto image = label.GetImage();

    if (image.isValid())
        return juce::jmax (60, image.getWidth() / 3);

    const auto text = label.GetText();

    if (text.isEmpty())
        return 60;

    // The const_cast only reaches the inner label's font through the non-const getter.
    const auto& inner = const_cast<DynamicLabel&> (label).GetLabel();
    const auto width = (int) std::ceil (inner.getFont().getStringWidthFloat (text));

    if (label.GetNumLines() == 1 && width > 0)
        return juce::jmax (60, width);

    return juce::jmax (60, label.getWidth());
}

int DynamicLabelHandler::GetLabelHeight() const
{
    if (labelHeight > 0)
        return labelHeight;

    const auto image = label.GetImage();

    // Image height follows the same third rule with a floor of 10: a 24-pixel image gives 8,
    // raised to 10.
    if (image.isValid())
        return juce::jmax (10, image.getHeight() / 3);

    return 60;
}

void DynamicLabelHandler::UpdateLabelSize()
{
    label.setSize (GetLabelWidth(), GetLabelHeight());
}

void DynamicLabelHandler::UpdateText()
{
    // dontSendNotification keeps this update from reaching labelTextChanged and writing back to
    // the slider.
    if (source != nullptr)
        label.GetLabel().setText (source->GetValueText(), juce::dontSendNotification);
}

void DynamicLabelHandler::ShowValue()
{
    label.GetLabel().setVisible (true);
    label.repaint();
}

void DynamicLabelHandler::DragStarted()
{
    // When dragging starts, a fixed label hides the value and an alternating one shows it.
    if (label.IsFixed())
        label.SetLabelVisible (false);
    else
        ShowValue();
}

void DynamicLabelHandler::SetImage (const juce::Image& image)
{
    label.SetImage (image);
    UpdateLabelSize();
    label.SetLabelVisible (false);
}

void DynamicLabelHandler::SetLabelInterceptsMouseClicks (bool on)
{
    labelInterceptsMouseClicks = on;
    label.GetLabel().setInterceptsMouseClicks (on, on);
}

void DynamicLabelHandler::SetLabelWidth (int width)
{
    labelWidth = width;
    UpdateLabelSize();
}

void DynamicLabelHandler::SetLabelHeight (int height)
{
    labelHeight = height;
    UpdateLabelSize();
}

void DynamicLabelHandler::SetText (const juce::String& text, int lines)
{
    label.SetText (text);
    label.SetNumLines (lines);
    UpdateLabelSize();
    label.SetLabelVisible (false);
    // setSize keeps the top-left corner, so the label is recentred after the resize.
    label.UpdatePosition();
}

void DynamicLabelHandler::SetOnTop (bool onTop)
{
    label.GetLabel().setAlwaysOnTop (onTop);

    // AttachTo checks the inner label's always-on-top flag when the label is attached again.
    if (onTop)
        label.toFront (false);
    else
        label.toBack();
}

void DynamicLabelHandler::SetJustification (juce::Justification justification)
{
    auto& inner = label.GetLabel();

    if (inner.getJustificationType() != justification)
    {
        inner.setJustificationType (justification);
        inner.repaint();
    }
}

void DynamicLabelHandler::SetColour (juce::Colour colour)
{
    auto& inner = label.GetLabel();
    inner.setColour (juce::Label::textColourId, colour);
    inner.setColour (juce::Label::textWhenEditingColourId, colour);
    inner.setColour (juce::TextEditor::highlightColourId, colour);
    inner.setColour (juce::TextEditor::textColourId, colour);
    // Selected text uses the contrasting colour so it stays readable on a highlight of the same
    // colour.
    inner.setColour (juce::TextEditor::highlightedTextColourId, colour.contrasting (1.0f));
}

void DynamicLabelHandler::Apply (ValueLabelAction action)
{
    if (action == ValueLabelAction::show)
        ShowValue();
    else if (action == ValueLabelAction::hide)
        label.SetLabelVisible (false);
}

void DynamicLabelHandler::Handle (ValueLabelEvent event, const juce::MouseEvent* e)
{
    ValueLabelSituation s;
    s.alternatesWithValue = label.GetAlternatesWithValue();
    s.hasIdleContent = ! label.IsEmpty();
    s.sliderEnabled = slider != nullptr && slider->isEnabled();

    // The slider counts as enabled only if every ancestor is enabled too.
    for (auto* p = slider != nullptr ? slider->getParentComponent() : nullptr; p != nullptr; p = p->getParentComponent())
        s.sliderEnabled = s.sliderEnabled && p->isEnabled();

    if (e != nullptr)
    {
        // Events that start on a child of the slider are not counted as coming from the slider.
        s.fromSlider = e->eventComponent == slider && e->originalComponent == slider;

        // Walking the ancestors catches events on the inner label or its editor as well as on the
        // DynamicLabel.
        for (auto* c = e->originalComponent; c != nullptr; c = c->getParentComponent())
            if (dynamic_cast<DynamicLabel*> (c) != nullptr)
                s.overValueLabel = true;
    }

    s.innerLabelIgnoresClicks = ! InterceptsClicks (label.GetLabel());
    s.editorOpen = label.GetLabel().isBeingEdited();
    Apply (DecideValueLabel (event, s));
}

void DynamicLabelHandler::mouseEnter (const juce::MouseEvent& e)   { Handle (ValueLabelEvent::enter, &e); }
void DynamicLabelHandler::mouseMove (const juce::MouseEvent& e)    { Handle (ValueLabelEvent::move, &e); }
void DynamicLabelHandler::mouseExit (const juce::MouseEvent& e)    { Handle (ValueLabelEvent::exit, &e); }

void DynamicLabelHandler::mouseUp (const juce::MouseEvent& e)
{
    auto& inner = label.GetLabel();

    // Only when interactionOnDrag is set does a single click with no drag and no command key,
    // landing inside the inner label, open the editor.
    if (interactionOnDrag && ! e.mouseWasDraggedSinceMouseDown() && e.getNumberOfClicks() == 1
        && ! e.mods.isCommandDown()
        && inner.getLocalBounds().toFloat().contains (e.getEventRelativeTo (&inner).position))
        inner.showEditor();
}

bool DynamicLabelHandler::PointerIsOverLabel() const
{
    auto* parent = label.getParentComponent();

    if (parent == nullptr)
        return false;

    // The edit callbacks carry no mouse event, so the live pointer position is mapped from screen
    // into the parent's coordinates, where the label's bounds live.
    const auto screen = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition();
    return label.getBounds().toFloat().contains (parent->getLocalPoint (nullptr, screen));
}

void DynamicLabelHandler::labelTextChanged (juce::Label* changed)
{
    if (source == nullptr || changed == nullptr)
        return;

    source->SetValueFromText (*changed);
    // The typed text is replaced by the slider's own formatting of the value it produced.
    UpdateText();

    // With the pointer elsewhere, the label returns to its idle content, or keeps the value if it
    // has none.
    if (slider != nullptr && ! PointerIsOverLabel())
    {
        if (label.IsEmpty())
            ShowValue();
        else
            label.SetLabelVisible (false);
    }
}

void DynamicLabelHandler::editorShown (juce::Label*, juce::TextEditor&)
{
    // The editor lives inside the inner label, so the value must be visible while typing.
    label.SetLabelVisible (true);

    if (onEditorShown)
        onEditorShown (slider);
}

void DynamicLabelHandler::editorHidden (juce::Label*, juce::TextEditor&)
{
    // After editing, the value stays up only if there is no idle content or the pointer still
    // rests on the label.
    if (label.IsEmpty())
        ShowValue();
    else if (! PointerIsOverLabel())
        label.SetLabelVisible (false);
}

} // namespace Corvane::Plexa
