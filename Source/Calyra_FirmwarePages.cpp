/*
 * Shared helpers for the firmware pages. Parts looks components up by id in a built panel. The
 * other functions act on those parts around a job: DisableForJob before it, ShowProgress during
 * it, EnableAfterJob and ShowResultPage after it. Each helper null-checks every part, so a panel
 * that lacks an id only skips that part, and LogMissingParts reports the gap. ShowResultPage edits
 * painter properties in the builder's tree and rebinds the start button to close the window. The
 * rest supply fonts, the product prefix, the firmware versions carried and the text drawing.
 */
#include "Calyra_FirmwarePages.h"

#include "Calyra_SharedData.h"

#include <DDBGLogger/DDBGLogger.h>

namespace Corvane::Products::Calyra::Windows::FirmwarePages
{

namespace
{
// These ids must match the panel's component ids. A mismatch gives a null lookup, which is only
// logged.
const char* const instructionsId = "Instructions";
const char* const progressBarId = "FirmwareProgressBar";
const char* const progressBackgroundId = "FirmwareProgressBackground";
const char* const startButtonId = "StartButton";
const char* const statusLabelId = "UpdatingLabel";
const char* const titleId = "Title";
const char* const alertId = "Alert";

// These are property names in the painters' value trees, which ShowResultPage edits.
const juce::Identifier textProperty ("Text"), svgPathProperty ("SVGPath"), svgOffColorProperty ("SVGOffColor");

void PaintRoundedFill (juce::Graphics& g, juce::Component& c, juce::uint32 colour)
{
    g.setColour (juce::Colour (colour));
    // The fill covers the whole local bounds with a 4 px radius, so when the bar's width changes,
    // its rounded shape follows.
    g.fillRoundedRectangle (c.getLocalBounds().toFloat(), 4.0f);
}
} // namespace

//==============================================================================
Parts::Parts (PlexaLayout::Interface::Builder* builder)
{
    // A null builder leaves every pointer null, and each helper then does nothing.
    if (builder == nullptr)
        return;

    instructions = builder->FindComponentAs<Plexa::LambdaComponent> (instructionsId);
    progressBar = builder->FindComponentAs<Plexa::LambdaComponent> (progressBarId);
    progressBackground = builder->FindComponentAs<Plexa::LambdaComponent> (progressBackgroundId);
    startButton = builder->FindComponentAs<Plexa::LambdaButton> (startButtonId);
    statusLabel = builder->FindComponentAs<juce::Label> (statusLabelId);
}

void LogMissingParts (PlexaLayout::Interface::Builder* builder, const juce::String& owner)
{
    if (builder == nullptr)
        return;

    const Parts parts (builder);
    // Title and Alert are not members of Parts, so they are looked up here directly. The array
    // fixes the order of the log lines.
    const std::pair<const char*, bool> checks[] = {
        { instructionsId, parts.instructions != nullptr },
        { progressBarId, parts.progressBar != nullptr },
        { progressBackgroundId, parts.progressBackground != nullptr },
        { startButtonId, parts.startButton != nullptr },
        { statusLabelId, parts.statusLabel != nullptr },
        { titleId, builder->FindComponentAs<juce::Label> (titleId) != nullptr },
        { alertId, builder->FindComponentAs<Plexa::LambdaButton> (alertId) != nullptr },
    };

    for (const auto& [id, found] : checks)
        if (! found)
            DDBG (owner + ": ERROR: the panel has no part " + id);
}

juce::Font RegularFont()   { return SharedFont ("Fonts/Roboto-Regular.ttf", 11.0f); }
juce::Font BoldFont()      { return SharedFont ("Fonts/Roboto-Bold.ttf", 12.0f); }

//==============================================================================
void InstallProgressPainters (const Parts& parts)
{
    // Both parts are required, because the bar's width is derived from the track's width.
    if (! parts.HasProgress())
        return;

    parts.progressBackground->SetPaintFunction ([] (Plexa::LambdaComponent* c, juce::Graphics& g) { PaintRoundedFill (g, *c, Colours::track); });
    parts.progressBar->SetPaintFunction ([] (Plexa::LambdaComponent* c, juce::Graphics& g) { PaintRoundedFill (g, *c, Colours::bar); });
}

void ShowProgress (const Parts& parts, float progress)
{
    if (! parts.HasProgress())
        return;

    auto* bar = parts.progressBar;
    // The value is truncated: a 300 px track at progress 0.999 gives 299.7, so the bar is 299 px
    // wide.
    const auto width = static_cast<int> (static_cast<float> (parts.progressBackground->getWidth()) * progress);
    bar->setBounds (bar->getX(), bar->getY(), width, bar->getHeight());
    bar->repaint();
    parts.progressBackground->repaint();
}

void SetProgressVisible (const Parts& parts, bool visible)
{
    // Null parts in the list are skipped, so a panel with only one of the two still toggles it.
    for (auto* c : { parts.progressBackground, parts.progressBar })
        if (c != nullptr)
            c->setVisible (visible);
}

void SetQuitBlock (bool block)
{
    // This does not create SharedData. With no instance, the call is a no-op.
    if (auto* shared = SharedData::getInstanceWithoutCreating())
        shared->SetQuitApplicationBlock (block);
}

void ShowRunningParts (const Parts& parts, bool running)
{
    SetProgressVisible (parts, running);

    if (parts.startButton != nullptr)
    {
        // The start button is hidden and disabled while running, and shown and enabled otherwise.
        parts.startButton->setVisible (! running);
        parts.startButton->setEnabled (! running);
    }
}

void DisableForJob (juce::Component& content, const Parts& parts)
{
    if (parts.startButton != nullptr)
        parts.startButton->setEnabled (false);

    SetWindowCloseButtonEnabled (content, false);

    // The width is set to zero so the bar starts empty before the first timer tick.
    if (auto* bar = parts.progressBar)
        bar->setBounds (bar->getX(), bar->getY(), 0, bar->getHeight());
}

void EnableAfterJob (juce::Component& content, int ok)
{
    DDBG ("Finished firmware upgrade with exit status " + juce::String (ok));
    SetWindowCloseButtonEnabled (content, true);
}

void SetWindowCloseButtonEnabled (juce::Component& content, bool enabled)
{
    // Nothing happens when the content is not inside a DocumentWindow or the window has no close
    // button.
    if (auto* window = content.findParentComponentOfClass<juce::DocumentWindow>())
        if (auto* close = window->getCloseButton())
            close->setEnabled (enabled);
}

void ShowResultPage (PlexaLayout::Interface::Builder& builder, bool success, const juce::String& title,
                     std::function<void()> close)
{
    // The same colour is used for the icon and the title.
    const auto colour = juce::Colour (success ? Colours::success : Colours::failure);

    // GetProperty gives an invalid tree when the painter is absent; the caption is then left
    // unchanged.
    if (auto caption = builder.GetProperty (startButtonId, "LambdaButtonTextPainter"); caption.isValid())
        caption.setProperty (textProperty, "CLOSE", nullptr);

    if (auto icon = builder.GetProperty (alertId, "LambdaButtonSVGPainter"); icon.isValid())
    {
        icon.setProperty (svgPathProperty, success ? "Icons/ProcessDone.svg" : "Icons/ProcessError.svg", nullptr);
        icon.setProperty (svgOffColorProperty, colour.toString(), nullptr);
    }

    if (auto* label = builder.FindComponentAs<juce::Label> (titleId))
    {
        label->setText (title, juce::dontSendNotification);
        label->setColour (juce::Label::textColourId, colour);
    }

    if (auto* button = builder.FindComponentAs<Plexa::LambdaButton> (startButtonId))
    {
        // This replaces the start button's click handler, so the same button now closes the window
        // instead of starting a job.
        button->SetClickedFunction ([close = std::move (close)] (Plexa::LambdaButton*) { close(); });
        button->repaint();
    }

    if (auto* alert = builder.FindComponentAs<Plexa::LambdaButton> (alertId))
        alert->repaint();
}

//==============================================================================
juce::String FamilyPrefixOfName (const juce::String& productName)
{
    // The check includes the trailing space. A name containing "Brisa " gets no prefix, and any
    // other name gets one, so prefix plus name never repeats the word.
    return productName.contains ("Brisa ") ? juce::String() : juce::String ("Brisa ");
}

juce::String LatestVersion (int deviceCode)
{
    switch (deviceCode)
    {
        // Only the codes listed here have a version; every other code returns an empty string.
        case 137: case 138: case 139: return "1.4.1";
        case 191:                     return "1.1.1";
        case 182:                     return "1.0.5";
        default:                      return {};
    }
}

bool IsSupported (int deviceCode)
{
    // Support is defined only by LatestVersion, so a code added there becomes supported here.
    return LatestVersion (deviceCode).isNotEmpty();
}

void DrawRuns (juce::Graphics& g, juce::Rectangle<int> area, const PageText& pageText)
{
    juce::AttributedString text;
    text.setJustification (juce::Justification::centredTop);
    text.setWordWrap (juce::AttributedString::byWord);
    text.setLineSpacing (pageText.lineSpacing);

    // Runs are appended in order, each with its own font and colour, then wrapped by word as one
    // text.
    for (const auto& run : pageText.runs)
        text.append (run.text, run.font, juce::Colour (run.colour));

    text.draw (g, area.toFloat());
}

void SetPagePainter (const Parts& parts, Plexa::LambdaComponent::GraphicsHook painter)
{
    // Without an Instructions part, the painter is discarded.
    if (parts.instructions != nullptr)
        parts.instructions->SetPaintFunction (std::move (painter));
}

} // namespace Corvane::Products::Calyra::Windows::FirmwarePages
