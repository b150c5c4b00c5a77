#pragma once

// Painter tests: a resource manager over the painter fixtures (icons, a PNG), buttons painted
// at scale 1 or 2 into images, and a gallery sheet of state columns saved in the build folder.

#include "ResourceManager.h"
#include "LambdaButton.h"
#include "LambdaComponent.h"
#include "Modifiers/Base.h"

#include "JuceTestSupport.h"
#include "SnapshotSupport.h"

#include <functional>

namespace calyra::testing
{

namespace Toolkit = Corvane::Plexa;
namespace Layout = Corvane::PlexaLayout;

inline juce::File PainterFixtures()   { return juce::File (CALYRA_PAINTER_FIXTURES); }
inline juce::File PainterOutput()     { return juce::File (CALYRA_TEST_OUTPUT_DIR).getChildFile ("painters"); }

/** Resources from the fixture folder and the default fonts; no image loader. */
class FixtureResources : public Layout::ResourceManager
{
public:
    FixtureResources()
    {
        resources->AddLocation (PainterFixtures());
    }

    Toolkit::ImageLoader* GetImageLoader() override   { return nullptr; }
    Toolkit::Resources::Ptr GetResources() override   { return resources; }
    Toolkit::ImageCache* GetImageCache() override     { return nullptr; }
    Toolkit::FontCache* GetFontCache() override       { return &fonts; }

    Toolkit::Resources::Ptr resources { new Toolkit::Resources() };
    Toolkit::FontCache fonts { resources };
};

/** Paints the component alone at the scale through a scaled context, on the background colour. */
inline juce::Image PaintAt (juce::Component& component, float scale = 1.0f, juce::Colour background = juce::Colours::transparentBlack)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, juce::roundToInt (component.getWidth() * scale)),
                       juce::jmax (1, juce::roundToInt (component.getHeight() * scale)), true);
    juce::Graphics g (image);
    g.fillAll (background);
    g.addTransform (juce::AffineTransform::scale (scale));
    component.paintEntireComponent (g, false);
    return image;
}

/** The button states of a gallery column. */
enum class State { normal, over, down, toggled, disabled, disabledToggled };

inline const char* StateName (State s)
{
    switch (s)
    {
        case State::normal:          return "normal";
        case State::over:            return "over";
        case State::down:            return "down";
        case State::toggled:         return "toggled";
        case State::disabled:        return "disabled";
        case State::disabledToggled: return "disabled+toggled";
    }
    return "";
}

/** Puts the button into the state without a pointer (the state the painters read); "over" here is
    the button's own highlighted state, the real pointer is used where the painter asks for it. */
inline void SetState (juce::Button& button, State s)
{
    button.setEnabled (s != State::disabled && s != State::disabledToggled);
    button.setToggleState (s == State::toggled || s == State::disabledToggled, juce::dontSendNotification);
    button.setState (s == State::down ? juce::Button::buttonDown
                                      : s == State::over ? juce::Button::buttonOver : juce::Button::buttonNormal);
}

/** A sheet: one row per property set, one column per state, each cell the button painted on the
    window colour; saved as name.png in the build folder. */
inline void SaveGallery (const juce::String& name, const juce::StringArray& rowNames,
                         const std::function<void (int row, juce::Button&)>& prepare,
                         juce::Point<int> size, const std::vector<State>& states)
{
    const int labelWidth = 110, cellWidth = size.x + 20, cellHeight = size.y + 24;
    juce::Image sheet (juce::Image::ARGB, labelWidth + cellWidth * (int) states.size(), 20 + cellHeight * rowNames.size(), true);
    juce::Graphics g (sheet);
    g.fillAll (juce::Colour (0xff1b1b1b));
    g.setColour (juce::Colours::white);
    g.setFont (12.0f);

    for (size_t c = 0; c < states.size(); ++c)
        g.drawText (StateName (states[c]), labelWidth + (int) c * cellWidth, 2, cellWidth, 16, juce::Justification::centred);

    for (int r = 0; r < rowNames.size(); ++r)
    {
        g.setColour (juce::Colours::white);
        g.drawText (rowNames[r], 4, 20 + r * cellHeight, labelWidth - 8, size.y, juce::Justification::centredLeft);

        for (size_t c = 0; c < states.size(); ++c)
        {
            Toolkit::LambdaButton button;
            button.setSize (size.x, size.y);
            prepare (r, button);
            SetState (button, states[c]);
            g.drawImageAt (PaintAt (button), labelWidth + (int) c * cellWidth + 10, 20 + r * cellHeight);
        }
    }

    SavePng (PainterOutput(), name, sheet);
}

} // namespace calyra::testing
