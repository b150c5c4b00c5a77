#pragma once

#include "Calyra_BackgroundJob.h"
#include "Calyra_DeviceInfo.h"
#include "Calyra_DeviceManagerBase.h"
#include "Calyra_DialogWindows.h"

#include <DDBGLogger/DDBGLogger.h>
#include <DimmedWindow.h>
#include <Interface/Builder.h>
#include <LambdaButton.h>
#include <LambdaComponent.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

namespace Corvane::Products::Calyra::Windows::FirmwarePages
{

using namespace DialogWindows;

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

/** Shows the running page's parts (track, bar) or the others' (the button, visible and enabled). */
void ShowRunningParts (const Parts& parts, bool running);

/** Before a job: the button and the window's close button disabled, the bar emptied. */
void DisableForJob (juce::Component& content, const Parts& parts);

/** After a job: logs its exit status and enables the window's close button again. */
void EnableAfterJob (juce::Component& content, int ok);

/** Sets or clears the application's quit block around a firmware job; any thread. */
void SetQuitBlock (bool block);

/** Writes one log line for every part of the page that the panel lacks (or a missing panel). */
void LogMissingParts (PlexaLayout::Interface::Builder* builder, const juce::String& owner);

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

/** A page text: its runs in order and the spacing between its lines. */
struct PageText
{
    std::vector<Run> runs;
    float lineSpacing = 0.0f;
};

/** Draws the runs centred at the top of the area. */
void DrawRuns (juce::Graphics& g, juce::Rectangle<int> area, const PageText& text);

/** Installs the paint function on "Instructions" and repaints it. */
void SetPagePainter (const Parts& parts, Plexa::LambdaComponent::GraphicsHook painter);

//==============================================================================
/**
    The dimmed window around a firmware page: the component, the close callback and the window's
    own device list (the component reads and updates it). Added to the main view's modal-window
    collector by its opener, which owns it from then on; while the job runs it cannot be closed.
*/
template <typename ComponentType>
class Window : public Plexa::DimmedWindow
{
public:
    ~Window() override
    {
        if (hub != nullptr)
            hub->RemoveListener (component.get());

        clearContentComponent();
        devices.clear();
        onClose = nullptr;
        component = nullptr;
    }

    void SetCloseCallback (std::function<void()> callback)   { onClose = std::move (callback); }

    void SetResultCallback (typename ComponentType::ResultCallback callback)
    {
        component->SetResultCallback (std::move (callback));
    }

    /** Runs the close callback, then leaves the collector, which deletes this window; refused
        while the job runs, since the job works on this window's component. */
    void closeButtonPressed() override
    {
        if (component->IsJobRunning())
        {
            DDBG (getName() + ": the job is running, the window stays open");
            return;
        }

        CloseDialogWindow (*this, onClose);
    }

    ComponentType& GetComponent() noexcept                           { return *component; }
    const std::vector<HW::DeviceInfo>& GetDevices() const noexcept   { return devices; }

    /** Run when the user closes the window, before it goes. */
    std::function<void()> onClose;

    static constexpr juce::uint32 backgroundColour = 0xff1b1b1b;
    static constexpr int titleBarHeight = 50;

protected:
    Window (const juce::String& title, BackgroundJobHolder* holder, DeviceManagerBase* hubToUse,
            std::vector<HW::DeviceInfo> deviceList)
        : Plexa::DimmedWindow (title, juce::Colour (backgroundColour), juce::DocumentWindow::closeButton),
          devices (std::move (deviceList)),
          hub (hubToUse)
    {
        component = std::make_unique<ComponentType> (holder, hub, devices);
        ConfigureDialogWindow (*this, *component, titleBarHeight);
    }

private:
    std::unique_ptr<ComponentType> component;
    std::vector<HW::DeviceInfo> devices;
    DeviceManagerBase* hub = nullptr;
};

} // namespace Corvane::Products::Calyra::Windows::FirmwarePages
