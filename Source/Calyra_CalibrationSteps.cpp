/*
 * Builds the calibration wizard's pages from panel documents and draws the room-analysis page.
 * GenericStep asks the shared data for a panel builder, builds the named document onto itself and
 * paints a plain background. AnalysisStep attaches painters to the panel's "RoomBorder" and
 * "Points" children in its constructor, and hands out a status painter for a child the wizard
 * attaches. All three painters call static functions that read only an AnalysisState and a size.
 * The wizard writes that state and drives the two animations, whose callbacks change the state and
 * repaint the step. Because point states are derived from the step state, the step state must be
 * written before SetMeasuredPoints is called.
 */
#include "Calyra_CalibrationSteps.h"

#include "Calyra_SharedData.h"
#include "Calyra_WizardStyle.h"

#include <DDBGLogger/DDBGLogger.h>
#include <LambdaButton.h>

#include <algorithm>

namespace Corvane::Products::Calyra::Controllers
{

namespace
{
using namespace GUIHelpers::WizardColours;
const juce::Colour idleGrey { 0xff646464 };
const juce::Colour pointFill { 0xff323232 };
const juce::Colour roomOutline = pending;

// Side of each point square in pixels; PaintPoints places the squares 2 px from the edges and
// centres the ring on half of this side.
constexpr int pointSize = 30;
// Pi / 180, for turning the ring's sweep in degrees into the radians that juce::Path takes.
constexpr float degreesToRadians = 0.017453292f;

// Badges of the waiting states are 20 pixels wider, reaching 10 further left.
bool IsWaitingState (int stepState)
{
    return stepState == PointState::InProgress || stepState == PointState::Countdown || stepState == PointState::Calculating;
}

// Idle, and any value outside the listed states, draws no status box and no badge.
bool HasStatusBox (int stepState)
{
    return stepState == PointState::Ready || stepState == PointState::Failed || stepState == PointState::Done || IsWaitingState (stepState);
}

// Only called after HasStatusBox has passed, so the default branch covers the three waiting
// states.
juce::Colour StateColour (int stepState)
{
    switch (stepState)
    {
        case PointState::Failed: return red;
        case PointState::Done:   return green;
        case PointState::Ready:  return light;
        default:                 return orange;
    }
}
} // namespace

//==============================================================================
GenericStep::GenericStep (const juce::String& panelDocumentToUse)
    : panelDocument (panelDocumentToUse)
{
    auto* shared = SharedData::getInstanceWithoutCreating();
    // Without a shared instance there is no builder, so the page stays empty and every child
    // lookup afterwards returns null.
    builder = shared != nullptr ? shared->CreatePanelBuilder (this, panelDocument) : nullptr;

    // The constructor returns early here, so FindChild yields null for every id and RequireChild
    // logs each lookup.
    if (builder == nullptr)
    {
        DDBG ("ERROR: Unable to load calibration panel " + panelDocument);
        return;
    }

    builder->SetImageLoader (shared->GetImageLoader());
    builder->Build();
}

GenericStep::~GenericStep()
{
    builder.reset();
}

juce::Component* GenericStep::FindChild (const juce::String& id) const
{
    return builder != nullptr ? builder->FindComponent (id) : nullptr;
}

void GenericStep::LogMissing (const juce::String& id) const
{
    DDBG ("ERROR: " + panelDocument + " lacks " + id);
}

bool GenericStep::SetTextPainter (Plexa::LambdaComponent::GraphicsHook paintFunction)
{
    // RequireChild has already logged the missing child when this returns null.
    auto* text = RequireChild<Plexa::LambdaComponent> ("Text");

    if (text == nullptr)
        return false;

    text->SetPaintFunction (std::move (paintFunction));
    // Repaints so that the new painter shows without waiting for another change.
    text->repaint();
    return true;
}

void GenericStep::paint (juce::Graphics& g)
{
    g.fillAll (background);
}

//==============================================================================
AnalysisStep::AnalysisStep (const juce::String& panelDocumentToUse)
    : GenericStep (panelDocumentToUse)
{
    // The font is loaded at 14 points, but PaintPoints redraws it at 18 points.
    pointFont = GUIHelpers::SharedFont ("Fonts/Roboto-Bold.ttf", 14.0f);

    measuringAnimation.duration = 10.0;
    measuringAnimation.easing = GUIHelpers::EasingFunctions::Linear;
    // The ring sweeps measuringProgress × 360 degrees, so a value of 0.5 draws half a ring.
    measuringAnimation.onValue = [this] (double value)
    {
        state.measuringProgress = static_cast<float> (value);
        repaint();
    };

    blinkAnimation.duration = 10000.0;
    blinkAnimation.timer.SetInterval (800);
    blinkAnimation.easing = GUIHelpers::EasingFunctions::Linear;
    // The value is ignored: each 800 ms tick flips the flag, so a Ready point's frame alternates
    // between light and orange.
    blinkAnimation.onValue = [this] (double)
    {
        state.blink = ! state.blink;
        repaint();
    };

    // The capture button's painter has no disabled look of its own; the user must see when a
    // press is not taken.
    if (auto* capture = dynamic_cast<Plexa::LambdaButton*> (FindChild ("CaptureButton")))
    {
        capture->EnablementChangedFunction = [] (Plexa::LambdaButton* button) { button->setAlpha (button->isEnabled() ? 1.0f : 0.35f); };
        // Called once straight away so the button starts with the alpha of its current enablement.
        capture->EnablementChangedFunction (capture);
    }

    if (auto* border = RequireChild<Plexa::LambdaComponent> ("RoomBorder"))
    {
        // The border painter captures nothing and depends only on the child's size.
        border->SetPaintFunction ([] (Plexa::LambdaComponent* c, juce::Graphics& g) { PaintRoomBorder (g, c->getWidth(), c->getHeight()); });
        border->repaint();
    }

    if (auto* points = RequireChild<Plexa::LambdaComponent> ("Points"))
    {
        // Captures this and reads the state at paint time, so the painter sees each change after
        // the next repaint.
        points->SetPaintFunction ([this] (Plexa::LambdaComponent* c, juce::Graphics& g)
        {
            PaintPoints (g, c->getWidth(), c->getHeight(), state, pointFont);
        });
        points->repaint();
    }
}

AnalysisStep::~AnalysisStep()
{
    // The animations' callbacks reach this step; they stop before its panel goes.
    measuringAnimation.timer.Stop();
    blinkAnimation.timer.Stop();
}

void AnalysisStep::SetCaptureButtonEnabled (bool shouldBeEnabled)
{
    if (auto* capture = RequireChild<juce::Button> ("CaptureButton"))
    {
        capture->setEnabled (shouldBeEnabled);
        // Resetting the toggle without notification means no click handler runs because of this
        // call.
        capture->setToggleState (false, juce::dontSendNotification);
    }
}

void AnalysisStep::SetMeasuredPoints (int points)
{
    state.measuredPoints = points;
    // Uses the step state already in the state; e.g. 2 points with the step state Done gives
    // {Done, Done, Ready, Idle}.
    state.pointStates = PointStatesFor (points, state.stepState);
}

Plexa::LambdaComponent::GraphicsHook AnalysisStep::MakeStatusPainter (const juce::Font& boldFont)
{
    // Captures this, so the painter must not be used after the step is destroyed.
    return [this, boldFont] (Plexa::LambdaComponent* c, juce::Graphics& g)
    {
        PaintStatus (g, c->getWidth(), c->getHeight(), state, boldFont);
    };
}

//==============================================================================
std::array<int, 4> AnalysisStep::PointStatesFor (int measuredPoints, int stepState)
{
    // A finished point hands its turn to the next one, so that next point is shown as Ready rather
    // than Done.
    const int next = stepState == PointState::Done ? PointState::Ready : stepState;
    std::array<int, 4> states { PointState::Idle, PointState::Idle, PointState::Idle, PointState::Idle };

    // A negative count leaves all four Idle; a count of 4 or more makes all four Done.
    if (measuredPoints < 0)
        return states;

    for (int i = 0; i < 4; ++i)
        states[(size_t) i] = i < measuredPoints ? PointState::Done : (i == measuredPoints ? next : PointState::Idle);

    return states;
}

// Ready and the waiting states all fall to the default branch and draw a light frame.
juce::Colour AnalysisStep::FrameColour (int pointState)
{
    switch (pointState)
    {
        case PointState::Failed: return red;
        case PointState::Done:   return green;
        case PointState::Idle:   return idleGrey;
        default:                 return light;
    }
}

juce::Colour AnalysisStep::NumberColour (int pointState)
{
    // A point being measured gets an orange number inside a light frame.
    return pointState == PointState::InProgress ? orange : FrameColour (pointState);
}

void AnalysisStep::PaintRoomBorder (juce::Graphics& g, int width, int height)
{
    g.setColour (roomOutline);
    // Inset 10 px on each side; the size is clamped at zero so a tiny component draws an empty
    // rectangle instead of a negative one.
    g.drawRoundedRectangle (10.0f, 10.0f, (float) std::max (0, width - 20), (float) std::max (0, height - 20), 4.0f, 1.0f);
}

void AnalysisStep::PaintPoints (juce::Graphics& g, int w, int h, const AnalysisState& state, const juce::Font& font)
{
    g.setFont (font.withPointHeight (18.0f));

    // Points 1 to 4 sit top-left, top-right, bottom-left and bottom-right; for w = 300 the
    // top-right square starts at x 268 and ends at 298.
    const std::array<juce::Point<int>, 4> corners { juce::Point<int> { 2, 2 }, { w - 32, 2 }, { 2, h - 32 }, { w - 32, h - 32 } };

    for (size_t i = 0; i < corners.size(); ++i)
    {
        const juce::Rectangle<int> square (corners[i].x, corners[i].y, pointSize, pointSize);
        const int pointState = state.pointStates[i];

        g.setColour (pointFill);
        g.fillRect (square);

        g.setColour (NumberColour (pointState));
        g.drawText (juce::String ((int) i + 1), square, juce::Justification::centred, false);

        g.setColour (FrameColour (pointState));
        g.drawRect (square, 2);

        // Drawn over the frame just painted, so on blink ticks the frame shows orange instead of
        // light.
        if (pointState == PointState::Ready && state.blink)
        {
            g.setColour (orange);
            g.drawRect (square, 2);
        }

        if (pointState == PointState::InProgress || pointState == PointState::Calculating)
        {
            juce::Path ring;
            // The arc is centred on the square with radius 15; Calculating shows the same ring as
            // InProgress, at whatever progress was last set.
            ring.addCentredArc ((float) square.getX() + 15.0f, (float) square.getY() + 15.0f, 15.0f, 15.0f, 0.0f,
                                0.0f, state.measuringProgress * 360.0f * degreesToRadians, true);
            g.setColour (orange);
            g.strokePath (ring, juce::PathStrokeType (2.0f));
        }
    }
}

// n is the number of points measured, so the point being worked on is n + 1; e.g. n = 2 with Ready
// gives "Point 3 ready for measurement". Idle yields empty text.
juce::AttributedString AnalysisStep::StatusText (int stepState, int n, const juce::Font& font)
{
    juce::AttributedString text;
    text.setJustification (juce::Justification::centred);
    text.setWordWrap (juce::AttributedString::byWord);

    const juce::String next (n + 1);

    if (IsWaitingState (stepState))
    {
        // Calculating after the fourth point (n ≥ 3) gets the profile heading; earlier points get
        // the short one.
        const char* heading = stepState == PointState::InProgress ? "Measurement in progress\n"
                            : stepState == PointState::Countdown  ? "Countdown\n"
                            : n + 1 < 4                           ? "Calculating\n"
                                                                  : "Calculating calibration profile\n";
        text.append (heading, font, light);
        text.append ("Please wait", font, orange);
    }
    else if (stepState == PointState::Ready)
    {
        text.append ("Point " + next + " ready for measurement\nClick CAPTURE POINT to proceed", font, light);
    }
    else if (stepState == PointState::Failed)
    {
        text.append ("Point " + next + " measurement failed\n", font, red);
        text.append ("Please check the connections.\nClick CAPTURE POINT to retry.", font, light);
    }
    else if (stepState == PointState::Done && n > 3)
    {
        text.append ("Good Job! All points successfully measured.\n", font, green);
        text.append ("Click NEXT to proceed.", font, light);
    }
    else if (stepState == PointState::Done)
    {
        text.append ("Point " + juce::String (n) + " measurement successful\n", font, green);
        text.append ("Proceed to point " + next + " as indicated in the image.\nClick CAPTURE POINT to proceed.", font, light);
    }

    return text;
}

// The badge sits centred on the box's top edge. E.g. width 600, height 160: box 580×140, badge
// 340×30, top 10 − 15 = −5, text area (130, −5, 340, 30), waiting fill (120, −5, 360, 30).
AnalysisStep::Badge AnalysisStep::StatusBadge (int stepState, int width, int height)
{
    if (! HasStatusBox (stepState))
        return {};

    const int boxWidth = std::max (0, width - 20);
    const int boxHeight = std::max (0, height - 20);
    const int badgeHeight = std::max (0, boxHeight - 110);
    const int badgeWidth = std::max (0, boxWidth - 240);
    const int top = 10 - badgeHeight / 2;

    Badge badge;
    badge.colour = StateColour (stepState);
    badge.text = { 130, top, badgeWidth, badgeHeight };
    badge.fill = IsWaitingState (stepState) ? juce::Rectangle<int> (120, top, badgeWidth + 20, badgeHeight) : badge.text;
    // All three waiting states share the caption "IN PROGRESS".
    badge.caption = stepState == PointState::Ready  ? "READY"
                  : stepState == PointState::Failed ? "FAILED"
                  : stepState == PointState::Done   ? "DONE"
                                                    : "IN PROGRESS";
    return badge;
}

void AnalysisStep::PaintStatus (juce::Graphics& g, int width, int height, const AnalysisState& state, const juce::Font& font)
{
    if (! HasStatusBox (state.stepState))
        return;

    const juce::Rectangle<float> box (10.0f, 10.0f, (float) std::max (0, width - 20), (float) std::max (0, height - 20));

    // The message is drawn first, so the outline and badge are painted over it where they meet.
    StatusText (state.stepState, state.measuredPoints, font).draw (g, box);

    const auto badge = StatusBadge (state.stepState, width, height);
    g.setColour (badge.colour);
    g.drawRoundedRectangle (box, 4.0f, 2.0f);

    g.fillRoundedRectangle (badge.fill.toFloat(), 10.0f);

    g.setColour (background);
    g.setFont (font.boldened());
    // The caption is drawn in the background colour so it reads as a cut-out in the filled badge.
    g.drawText (badge.caption, badge.text, juce::Justification::centred, true);
}

} // namespace Corvane::Products::Calyra::Controllers
