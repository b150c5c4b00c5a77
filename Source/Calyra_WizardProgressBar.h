#pragma once

#include "Calyra_AnimatedValue.h"

#include <LambdaComponent.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace Corvane::Products::Calyra::Widgets
{

/**
    The step bar across the top of the calibration wizard: a grey track whose orange fill glides
    to the current progress, a dot per step, a ringed end marker with a tick, and a label above
    each step. Labels change colour at once with SetProgress; the track follows an eased 0.25 s
    animation. The owner must set the bar width. Message thread only.
*/
class WizardProgressBar : public juce::Component
{
public:
    /** One stop along the track; its label is a buffered lambda component. */
    struct Step
    {
        float position = 0.0f;
        juce::String label;
        Plexa::LambdaComponent labelComponent;
    };

    WizardProgressBar();
    ~WizardProgressBar() override;

    /** Adds a step at a position in 0..1; steps are kept in position order. */
    void AddFixedStep (float position, const juce::String& label);

    /** Clamps into [0, 1] (NaN gives 0), recolours the labels and animates the track towards it. */
    void SetProgress (float progress);

    /** The track's length in pixels, centred in the component. */
    void SetBarWidth (int pixels);

    float GetTargetProgress() const noexcept      { return targetProgress; }
    float GetDisplayedProgress() const noexcept   { return displayedProgress; }
    int GetCurrentStep() const noexcept           { return currentStep; }
    const std::vector<std::unique_ptr<Step>>& GetSteps() const noexcept   { return steps; }

    /** The track's animation: tests advance it through its seam instead of waiting. */
    GUIHelpers::AnimatedValue& GetAnimation() noexcept   { return animation; }

    /** The colour of a step's label for the current target. */
    juce::Colour LabelColour (const Step& step) const;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void PaintStepLabel (const Step& step, juce::Component& component, juce::Graphics& g) const;

    std::vector<std::unique_ptr<Step>> steps;
    GUIHelpers::AnimatedValue animation;
    float displayedProgress = 0.0f;
    float targetProgress = 0.0f;
    int barWidth = -1;
    int currentStep = 0;
    std::unique_ptr<juce::Drawable> doneIcon;
    juce::Font labelFont;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WizardProgressBar)
};

} // namespace Corvane::Products::Calyra::Widgets
