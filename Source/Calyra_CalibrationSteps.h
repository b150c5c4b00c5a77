#pragma once

#include "Calyra_AnimatedValue.h"

#include <Interface/Builder.h>
#include <LambdaComponent.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

namespace Corvane::Products::Calyra
{

/** The state of the room analysis as a whole and of each of its four microphone points. */
enum PointState
{
    Ready = 0,
    InProgress = 10,
    Failed = 11,
    Done = 12,
    Idle = 13,
    Countdown = 14,
    Calculating = 15
};

namespace Controllers
{

/**
    One page of the calibration wizard: the panel document built onto a dark component. The
    wizard gives its "Text" child the page's instructions. Message thread only.
*/
class GenericStep : public juce::Component
{
public:
    /** Builds "Panels/" + the document name; a missing panel leaves the page empty (and logged). */
    explicit GenericStep (const juce::String& panelDocument);
    ~GenericStep() override;

    /** Gives the "Text" child its paint function; false (and a log line) when the panel lacks it. */
    bool SetTextPainter (Plexa::LambdaComponent::GraphicsHook paintFunction);

    /** The panel's widget by id, or null. */
    juce::Component* FindChild (const juce::String& id) const;

    /** The widget of the wanted class by id; null, with "ERROR: <panel> lacks <id>" in the support
        log, when the panel has none. */
    template <typename ComponentType>
    ComponentType* RequireChild (const juce::String& id) const
    {
        auto* component = dynamic_cast<ComponentType*> (FindChild (id));

        if (component == nullptr)
            LogMissing (id);

        return component;
    }

    const juce::String& GetPanelDocument() const noexcept   { return panelDocument; }

    void paint (juce::Graphics&) override;

private:
    void LogMissing (const juce::String& id) const;

    juce::String panelDocument;
    std::unique_ptr<PlexaLayout::Interface::Builder> builder;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GenericStep)
};

/**
    What the room-analysis page draws from: the step's state, the measured points, the ring's
    progress, the blink flag and the four points' states.
*/
struct AnalysisState
{
    int stepState = PointState::Ready;
    int measuredPoints = 0;
    float measuringProgress = 0.0f;
    bool blink = false;
    std::array<int, 4> pointStates { PointState::Ready, PointState::Idle, PointState::Idle, PointState::Idle };
};

/**
    The room-analysis page: four numbered microphone points in the corners of a room outline, a
    progress ring while a point is measured, and a status box with a message and a badge. It has
    no logic beyond drawing: the wizard writes its state from the speaker's calibration states and
    starts its animations. The paint functions are pure (state and size in), so they can be drawn
    without a panel. Message thread only.
*/
class AnalysisStep : public GenericStep
{
public:
    explicit AnalysisStep (const juce::String& panelDocument = "CalibrationAnalysis.xml");
    ~AnalysisStep() override;

    /** Enables or disables "CaptureButton" and turns its toggle state off without notification. */
    void SetCaptureButtonEnabled (bool shouldBeEnabled);

    /** The measured points and, from them and the step state, the four point states. */
    void SetMeasuredPoints (int points);

    /** The status box painter for the "Progress" child, in the wizard's bold font. */
    Plexa::LambdaComponent::GraphicsHook MakeStatusPainter (const juce::Font& boldFont);

    AnalysisState& GetState() noexcept               { return state; }
    const AnalysisState& GetState() const noexcept   { return state; }

    /** Drives the ring; its duration is 10 s unless the wizard changes it. */
    GUIHelpers::AnimatedValue measuringAnimation;

    /** Toggles the blink flag every 800 ms. */
    GUIHelpers::AnimatedValue blinkAnimation;

    //==============================================================================
    /** The four point states for n measured points: the point after the last measured one shows
        the step's state (Done counts as Ready), earlier ones Done, later ones Idle. */
    static std::array<int, 4> PointStatesFor (int measuredPoints, int stepState);

    /** The room outline for a component of the size. */
    static void PaintRoomBorder (juce::Graphics& g, int width, int height);

    /** The four numbered points in the corners, with frames, blink and progress ring. */
    static void PaintPoints (juce::Graphics& g, int width, int height, const AnalysisState& state, const juce::Font& pointFont);

    /** The status box: message, outline and badge. */
    static void PaintStatus (juce::Graphics& g, int width, int height, const AnalysisState& state, const juce::Font& boldFont);

    /** The status box's message for a step state and measured points; empty for other states. */
    static juce::AttributedString StatusText (int stepState, int measuredPoints, const juce::Font& boldFont);

    /** Where the status badge goes in a status box of the size (empty height or width: no badge
        shows), the filled area and the area the badge's text is centred in. */
    struct Badge
    {
        juce::Rectangle<int> fill, text;
        juce::Colour colour;
        juce::String caption;
    };

    /** The badge of a step state; none (empty caption) for states that draw no status box. */
    static Badge StatusBadge (int stepState, int width, int height);

    /** The state's colour of the points' frames and numbers. */
    static juce::Colour FrameColour (int pointState);
    static juce::Colour NumberColour (int pointState);

private:
    AnalysisState state;
    juce::Font pointFont;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AnalysisStep)
};

} // namespace Controllers

} // namespace Corvane::Products::Calyra
