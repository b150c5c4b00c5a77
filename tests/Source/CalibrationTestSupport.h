#pragma once

// The calibration wizard as its tests reach it: the buttons of its panel and of the step shown,
// the room-analysis page, a click as the user makes it, and a PNG of the wizard's view.

#include "JuceTestSupport.h"

#include <Calyra_CalibrationController.h>
#include <Calyra_CalibrationSteps.h>
#include <Calyra_WizardProgressBar.h>
#include <SnapshotSupport.h>

#include <gtest/gtest.h>

namespace calyra::testing::calibration
{

using Corvane::Products::Calyra::Controllers::AnalysisStep;
using Corvane::Products::Calyra::Controllers::Calibration;

/** The colours of the room-analysis page's texts, badges and background. */
namespace PageColours
{
inline const juce::Colour light { 0xffb3b3b3 };
inline const juce::Colour orange { 0xfff26522 };
inline const juce::Colour red { 0xffc53f3f };
inline const juce::Colour green { 0xff549152 };
inline const juce::Colour idle { 0xff646464 };
inline const juce::Colour page { 0xff1b1b1b };
} // namespace PageColours

/** The point states in one letter each, so that a table of states reads as a row of letters. */
namespace PointLetters
{
using Corvane::Products::Calyra::PointState;
inline constexpr int R = PointState::Ready, P = PointState::InProgress, F = PointState::Failed, D = PointState::Done,
                     I = PointState::Idle, C = PointState::Countdown, K = PointState::Calculating;
} // namespace PointLetters

/** A button of the wizard's own panel ("NextButton", "CancelButton", "CloseButton"), or null. */
inline juce::Button* PanelButton (const Calibration& wizard, const char* id)
{
    return wizard.GetBuilder() != nullptr ? dynamic_cast<juce::Button*> (wizard.GetBuilder()->FindComponent (id)) : nullptr;
}

/** A button of the step page shown ("CaptureButton", the Done page's "CloseButton"), or null. */
inline juce::Button* StepButton (const Calibration& wizard, const char* id)
{
    return wizard.GetStepComponent() != nullptr ? dynamic_cast<juce::Button*> (wizard.GetStepComponent()->FindChild (id)) : nullptr;
}

inline AnalysisStep* Analysis (const Calibration& wizard)
{
    return dynamic_cast<AnalysisStep*> (wizard.GetStepComponent());
}

/** The button's own asynchronous click, then the message queue drained. */
inline void Click (juce::Button* button)
{
    ASSERT_NE (button, nullptr);
    ASSERT_TRUE (button->isEnabled()) << button->getComponentID();
    button->triggerClick();
    ASSERT_TRUE (DrainMessages());
}

/** The view painted after the step bar's glide has ended, saved as name.png in the folder. */
inline juce::Image Snapshot (const Calibration& wizard, juce::Component& view, const juce::File& folder, const juce::String& name)
{
    if (auto* bar = wizard.GetStepBar())
        bar->GetAnimation().Advance (1.0);

    auto image = PaintComponent (view);
    SavePng (folder, name, image);
    return image;
}

} // namespace calyra::testing::calibration
