#pragma once

#include "Calyra_DeviceInfo.h"

#include <Interface/Builder.h>
#include <LambdaButton.h>
#include <LambdaComponent.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <initializer_list>

namespace Corvane::Products::Calyra::Windows::FirmwarePages
{

/** What the firmware update and recovery pages have in common: their panel's parts, the progress
    bar, the result page, the page texts and the product facts they show. Message thread. */

namespace Colours
{
constexpr juce::uint32 grey = 0xffb3b3b3;
constexpr juce::uint32 white = 0xffffffff;
constexpr juce::uint32 success = 0xff88b75f;
constexpr juce::uint32 failure = 0xffff0000;
constexpr juce::uint32 track = 0xff323232;
constexpr juce::uint32 bar = 0xfff26522;
constexpr juce::uint32 background = 0xff1b1b1b;
} // namespace Colours

/** The parts of a firmware page by component id; any of them may be missing from the panel. */
struct Parts
{
    /** Looks the parts up; null builder gives no parts. */
    explicit Parts (PlexaLayout::Interface::Builder* builder);

    Plexa::LambdaComponent* instructions = nullptr;
    Plexa::LambdaComponent* progressBar = nullptr;
    Plexa::LambdaComponent* progressBackground = nullptr;
    Plexa::LambdaButton* startButton = nullptr;
    juce::Label* statusLabel = nullptr;

    bool HasProgress() const noexcept   { return progressBar != nullptr && progressBackground != nullptr; }
};

/** Writes one log line for every part of the page that the panel lacks (or a missing panel). */
void LogMissingParts (PlexaLayout::Interface::Builder* builder, const juce::String& owner);

/** Builds the panel on the component with the shared resources and image loader; null, with a log
    line, when the panel is missing. */
std::unique_ptr<PlexaLayout::Interface::Builder> BuildPanel (juce::Component& parent, const juce::String& panelName,
                                                              const juce::String& owner);

/** The regular (11 pt) and bold (12 pt) fonts of the pages. */
juce::Font RegularFont();
juce::Font BoldFont();

/** Rounded track and bar painters, when both are there. */
void InstallProgressPainters (const Parts& parts);

/** The bar keeps x, y and height; width = track width x progress, truncated; bar, then track repainted. */
void ShowProgress (const Parts& parts, float progress);

/** Shows or hides the progress track and bar together. */
void SetProgressVisible (const Parts& parts, bool visible);

/** Enables or disables the title-bar close button of the window around the component. */
void SetWindowCloseButtonEnabled (juce::Component& content, bool enabled);

/** The result page: "CLOSE" on the button (which then runs `close`), the icon, the title and its colour. */
void ShowResultPage (PlexaLayout::Interface::Builder& builder, bool success, const juce::String& title,
                     std::function<void()> close);

/** Empty when the product name already carries the family word, else "Brisa ". */
juce::String FamilyPrefixOfName (const juce::String& productName);

/** The firmware version this application carries for a device code, empty for any other. */
juce::String LatestVersion (int deviceCode);

/** Whether the application carries firmware for the device code. */
bool IsSupported (int deviceCode);

/** One run of a page text. */
struct Run
{
    juce::String text;
    juce::Font font;
    juce::uint32 colour;
};

/** Draws the runs centred at the top of the area. */
void DrawRuns (juce::Graphics& g, juce::Rectangle<int> area, std::initializer_list<Run> runs, float lineSpacing);

/** Installs the paint function on "Instructions" and repaints it. */
void SetPagePainter (const Parts& parts, Plexa::LambdaComponent::GraphicsHook painter);

} // namespace Corvane::Products::Calyra::Windows::FirmwarePages
