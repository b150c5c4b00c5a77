/*
 * Draws the wizard's step bar from two values. targetProgress is set at once by SetProgress and
 * drives the label colours and currentStep. displayedProgress is moved toward the target by the
 * animation and drives the track fill and the dot colours. Each step owns a child label whose
 * paint callback calls back into the bar, and the destructor removes those children before the
 * steps are destroyed. Label positions are computed from barWidth in resized.
 */
#include "Calyra_WizardProgressBar.h"

#include "Calyra_PainterModifiers.h"
#include "Calyra_SharedData.h"
#include "Calyra_WizardStyle.h"

#include <algorithm>
#include <cmath>

namespace Corvane::Products::Calyra::Widgets
{

namespace
{
const juce::Colour pendingColour = GUIHelpers::WizardColours::pending;
const juce::Colour reachedColour = GUIHelpers::WizardColours::orange;
const juce::Colour passedColour = GUIHelpers::WizardColours::light;
const juce::Colour discColour = GUIHelpers::WizardColours::background;

// The track's stroke and the marker sizes.
constexpr float trackFromBottom = 10.6665f;
// The radius of each step dot and half the gap that labels keep above the track.
constexpr float dotRadius = 5.833f;
// How far the label centres sit above the top of the dots.
constexpr float labelLift = 25.0f;
} // namespace

WizardProgressBar::WizardProgressBar()
{
    // The lambda writes displayedProgress and repaints on each animation value; paint reads only
    // that value, never the target.
    animation.duration = 0.25;
    animation.easing = GUIHelpers::EasingFunctions::EaseInOutQuad;
    animation.onValue = [this] (double value)
    {
        displayedProgress = static_cast<float> (value);
        repaint();
    };

    // Without shared data the icon stays null, and paint draws the end disc without its tick.
    if (auto* shared = SharedData::getInstanceWithoutCreating())
        doneIcon = LookAndFeel::Painters::LoadSvg (shared->GetResources(), "Icons/DoneNoCircle.svg");

    labelFont = GUIHelpers::SharedFont ("Fonts/Roboto-Light.ttf", 12.0f);

    // A display only: the wizard's close button may lie under it.
    setInterceptsMouseClicks (false, false);
}

WizardProgressBar::~WizardProgressBar()
{
    // The labels are children; they leave before the steps that own them.
    removeAllChildren();
}

void WizardProgressBar::AddFixedStep (float position, const juce::String& label)
{
    auto step = std::make_unique<Step>();
    step->position = position;
    step->label = label;

    // The label callback keeps this raw pointer. It survives the sort below because the vector
    // holds unique_ptrs, so only the pointers move.
    auto* rawStep = step.get();
    step->labelComponent.setBufferedToImage (true);
    step->labelComponent.setInterceptsMouseClicks (false, false);
    step->labelComponent.SetPaintFunction ([this, rawStep] (Plexa::LambdaComponent* component, juce::Graphics& g)
    {
        PaintStepLabel (*rawStep, *component, g);
    });

    steps.push_back (std::move (step));
    // The stable sort keeps steps of equal position in the order they were added.
    std::stable_sort (steps.begin(), steps.end(), [] (const auto& a, const auto& b) { return a->position < b->position; });

    rawStep->labelComponent.setVisible (true);
    addAndMakeVisible (rawStep->labelComponent);
    // Lays out every label at once, the new one included.
    resized();
}

void WizardProgressBar::SetProgress (float progress)
{
    // Example: 1.4 gives 1 and -0.2 gives 0.
    const float clamped = std::min (progress, 1.0f);
    targetProgress = clamped > 0.0f ? clamped : 0.0f;

    // currentStep ends as the last step at or below the target, which, since the steps are sorted,
    // is the furthest one reached. Example: steps at 0, 0.5 and 1 with a target of 0.6 give 1.
    // With no step reached, or no steps at all, it stays 0.
    currentStep = 0;

    for (size_t i = 0; i < steps.size(); ++i)
        if (steps[i]->position <= targetProgress)
            currentStep = static_cast<int> (i);

    // The labels are buffered to images, so each must be repainted to show its new colour.
    for (auto& step : steps)
        step->labelComponent.repaint();

    // The animation starts from the fill's present value, not from the old target.
    animation.Start (displayedProgress, targetProgress);
}

void WizardProgressBar::SetBarWidth (int pixels)
{
    // Only repaints; the labels move to the new width on the next resized.
    barWidth = pixels;
    repaint();
}

juce::Colour WizardProgressBar::LabelColour (const Step& step) const
{
    if (step.position > targetProgress)
        return pendingColour;

    const auto index = std::find_if (steps.begin(), steps.end(), [&step] (const auto& s) { return s.get() == &step; }) - steps.begin();
    // Example: with steps at 0, 0.5 and 1 and a target of 0.6, step 0.5 is orange, step 0 is light
    // and step 1 is pending.
    return index == currentStep ? reachedColour : passedColour;
}

void WizardProgressBar::PaintStepLabel (const Step& step, juce::Component& component, juce::Graphics& g) const
{
    g.setColour (LabelColour (step));
    g.setFont (labelFont);
    // The text may use up to two lines, fitted into the 200 by 50 box that resized gives the
    // label.
    g.drawFittedText (step.label, component.getLocalBounds(), juce::Justification::centred, 2);
}

void WizardProgressBar::resized()
{
    if (steps.empty())
        return;

    // The margin centres the bar. Example: a width of 600 with barWidth 400 gives a margin of 100
    // and a track of 400.
    const float margin = static_cast<float> (getWidth() - barWidth) * 0.5f;
    const float trackLength = static_cast<float> (getWidth()) - 2.0f * margin;
    const int y = static_cast<int> (static_cast<float> (getHeight()) - trackFromBottom - dotRadius - labelLift);

    for (auto& step : steps)
    {
        const int x = juce::roundToInt (trackLength * step->position + margin);
        // Every label box is 200 by 50 and centred on its step's x and on the shared y.
        step->labelComponent.setBounds (x - 100, y - 25, 200, 50);
    }
}

void WizardProgressBar::paint (juce::Graphics& g)
{
    // d and f are the track's left and right ends in pixels, and e is the track's y.
    const float d = static_cast<float> (getWidth() - barWidth) * 0.5f;
    const float e = static_cast<float> (getHeight()) - trackFromBottom;
    const float f = static_cast<float> (getWidth()) - d;
    const juce::PathStrokeType stroke (3.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded);

    const auto strokeLine = [&] (float toX, juce::Colour colour)
    {
        juce::Path line;
        line.startNewSubPath (d, e);
        line.lineTo (toX, e);
        g.setColour (colour);
        g.strokePath (line, stroke);
    };

    strokeLine (f, pendingColour);
    // The orange fill is drawn over the full grey track, up to displayedProgress.
    strokeLine (d + (f - d) * displayedProgress, reachedColour);

    for (const auto& step : steps)
    {
        const float x = d + (f - d) * step->position;
        // Dots follow the animated value, so they turn orange as the fill passes them, while the
        // labels changed colour at SetProgress.
        const auto colour = displayedProgress >= step->position ? reachedColour : pendingColour;

        // Only a step at exactly 1 gets the ringed end marker; every other step gets a dot.
        if (step->position != 1.0f)
        {
            g.setColour (colour);
            g.fillEllipse (x - dotRadius, e - dotRadius, 2.0f * dotRadius, 2.0f * dotRadius);
            continue;
        }

        const juce::Point<float> corner (x - trackFromBottom + 2.0f, e - trackFromBottom + 2.0f);
        const juce::Rectangle<float> disc (corner.x, corner.y, 17.333f, 17.333f);
        g.setColour (discColour);
        g.fillEllipse (disc);
        g.setColour (colour);
        g.drawEllipse (disc, 2.0f);

        // The drawable is recoloured as a copy, so every paint starts from the icon's own black.
        if (doneIcon != nullptr)
            LookAndFeel::Painters::DrawIcon (g, *doneIcon, colour, { corner.x + 4.0f, corner.y + 4.0f, 9.333f, 9.333f });
    }
}

} // namespace Corvane::Products::Calyra::Widgets
