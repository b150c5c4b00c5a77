/*
 * Lays out and drives a row of up to eight step buttons that only draw, while the row itself takes
 * every mouse event. A press finds the step under the pointer and records its state in dragState
 * and the button in lastButton. Each step reached while dragging is then set to the opposite of
 * that state. SetStep stores a state, runs resized and tells the listeners. resized applies both
 * sizes and colours, which is why every size and colour setter calls it. paint adds the optional
 * outlines and the filled rectangle behind the marked step.
 */
#include "SlicerButton.h"

namespace Corvane::Plexa
{

// Fills the whole button flat in the colour passed in, and skips buttons under 2 pixels in either
// direction.
void SlicerButtonLaf::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& colour, bool, bool)
{
    if (button.getWidth() >= 2 && button.getHeight() >= 2)
    {
        g.setColour (colour);
        g.fillRect (button.getLocalBounds());
    }
}

SlicerButton::SlicerButton()
{
    // All eight buttons are created here; SetNumberButtons only changes how many of them resized
    // lays out.
    for (int i = 0; i < maxSteps; ++i)
    {
        auto* step = stepButtons.add (new juce::TextButton());
        addAndMakeVisible (step);
        step->setClickingTogglesState (false);
        step->setToggleable (true);
        // The buttons take no clicks, so every press and drag reaches the row's own handlers.
        step->setInterceptsMouseClicks (false, false);
        step->setLookAndFeel (&laf);
    }
}

// laf is declared after stepButtons and so is destroyed before them; clearing the pointers here
// keeps no button pointing at a destroyed look-and-feel.
SlicerButton::~SlicerButton()
{
    for (auto* step : stepButtons)
        step->setLookAndFeel (nullptr);
}

void SlicerButton::SetStep (int index, bool isOn)
{
    // IndexOf returns stepCount to mean no step, and this check turns that into a no-op.
    if (index < 0 || index >= stepCount)
        return;

    stepButtons[index]->setToggleState (isOn, juce::dontSendNotification);
    resized();

    const auto id = getComponentID();
    // The component ID is passed along so one listener can tell several rows apart.
    listeners.call ([&] (Listener& l) { l.StepChanged (index, isOn, id); });
}

bool SlicerButton::GetStep (int index) const
{
    // Checked against maxSteps rather than stepCount, so steps past the count still report their
    // state.
    return index >= 0 && index < maxSteps && stepButtons[index]->getToggleState();
}

void SlicerButton::SetNumberButtons (int count)
{
    stepCount = juce::jlimit (0, maxSteps, count);

    if (stepCount != count)
        juce::Logger::writeToLog ("SlicerButton: ERROR: " + juce::String (count) + " steps refused, limited to "
                                  + juce::String (stepCount));

    resized();
}

namespace
{
// Sizes from layouts, limited so the layout arithmetic cannot overflow.
int LimitPixels (int pixels, int lowest, const char* what)
{
    // With 4096 as the limit, the pitch is at most 4096 + 4096 + 4 = 8196, and eight pitches stay
    // well inside int.
    const auto limited = juce::jlimit (lowest, SlicerButton::maxStepPixels, pixels);

    if (limited != pixels)
        juce::Logger::writeToLog ("SlicerButton: ERROR: " + juce::String (what) + " " + juce::String (pixels)
                                  + " refused, limited to " + juce::String (limited));

    return limited;
}
} // namespace

void SlicerButton::SetWidthButtons (int width)            { stepWidth = LimitPixels (width, 0, "step width"); resized(); }
void SlicerButton::SetHeightButtons (int height)          { stepHeight = LimitPixels (height, 0, "step height"); resized(); }
// Spacing may go negative, down to -4096, so steps can overlap.
void SlicerButton::SetSpaceButtons (int spacing)          { stepSpacing = LimitPixels (spacing, -maxStepPixels, "step spacing"); resized(); }
void SlicerButton::SetButtonColourOn (juce::Colour c)     { colourOn = c; resized(); }
void SlicerButton::SetButtonColourOff (juce::Colour c)    { colourOff = c; resized(); }
void SlicerButton::SetRectangleColour (juce::Colour c)    { rectangleColour = c; resized(); }

void SlicerButton::SetRectangleStep (int index)
{
    // Any step outside the row marks none; kept within reach of the layout arithmetic.
    rectangleStep = juce::jlimit (-1, maxSteps, index);
    // resized recolours the marked step, and repaint moves the rectangle drawn behind it.
    resized();
    repaint();
}

void SlicerButton::SetShowBorder (bool show)
{
    showBorder = show;
    repaint();
}

juce::TextButton* SlicerButton::FindStepButtonAt (juce::Point<int> p) const
{
    for (auto* step : stepButtons)
    {
        const auto b = step->getBounds();

        // Each button is hit up to 4 pixels past its right and bottom edges. At the default pitch
        // of 23, step 2 sits at x 48..60 and is hit for x 48..64. The first match in array order
        // wins.
        if (b.getX() <= p.x && p.x < b.getRight() + 4 && b.getY() <= p.y && p.y < b.getBottom() + 4)
            return step;
    }

    return nullptr;
}

int SlicerButton::IndexOf (juce::TextButton* button) const
{
    // No button, or a button past the count, maps to stepCount, which SetStep ignores.
    const auto index = button != nullptr ? stepButtons.indexOf (button) : -1;
    return index >= 0 && index < stepCount ? index : stepCount;
}

void SlicerButton::resized()
{
    for (int i = 0; i < stepCount; ++i)
    {
        auto* step = stepButtons[i];
        // The marked step uses the rectangle colour for both states, so it looks the same whether
        // on or off.
        const auto current = i == rectangleStep;
        step->setColour (juce::TextButton::buttonColourId, current ? rectangleColour : colourOff);
        step->setColour (juce::TextButton::buttonOnColourId, current ? rectangleColour : colourOn);
        // Steps start 2 pixels in and sit one pitch apart. Width 13 and spacing 6 give a pitch of
        // 23, so step i starts at 23i + 2.
        step->setBounds (i * GetPitch() + 2, 2, stepWidth, stepHeight);
    }
}

void SlicerButton::paint (juce::Graphics& g)
{
    const auto pitch = static_cast<float> (GetPitch());

    if (showBorder)
    {
        g.setColour (colourOn);

        // Each outline is 4 pixels larger than its step and starts 2 pixels left of it: step 2 is
        // outlined at x 46, 17 wide.
        for (int i = 0; i < stepCount; ++i)
            g.drawRect (juce::Rectangle<float> (static_cast<float> (i) * pitch, 0.0f,
                                                static_cast<float> (stepWidth + 4), static_cast<float> (stepHeight + 4)), 1.0f);
    }

    g.setColour (rectangleColour);
    // Filled one pixel beyond the marked step on each side: step 2 at pitch 23 fills x 47, 15
    // wide. A rectangleStep of -1 puts it at x -22, left of the first step.
    g.fillRect (GetPitch() * rectangleStep + 1, 1, stepWidth + 2, stepHeight + 2);
}

void SlicerButton::mouseDown (const juce::MouseEvent& e)
{
    // lastButton is kept so the drag does not click the pressed step again.
    lastButton = FindStepButtonAt (e.getPosition());
    const auto index = IndexOf (lastButton);

    if (lastButton != nullptr)
    {
        // The pressed step's state before the press fixes the state every step gets until release.
        dragState = lastButton->getToggleState();
        lastButton->triggerClick();
    }

    // With no step under the pointer, index equals stepCount and nothing changes.
    SetStep (index, ! dragState);
}

void SlicerButton::mouseDrag (const juce::MouseEvent& e)
{
    auto* found = FindStepButtonAt (e.getPosition());
    const auto index = IndexOf (found);

    // A step is clicked only on entering it, and only while it still has the old state. Once set,
    // its state no longer matches, so each step is clicked at most once per gesture.
    if (found != nullptr && found != lastButton && found->getToggleState() == dragState)
        found->triggerClick();

    lastButton = found;
    SetStep (index, ! dragState);
}

void SlicerButton::mouseUp (const juce::MouseEvent&)
{
    lastButton = nullptr;
}

} // namespace Corvane::Plexa
