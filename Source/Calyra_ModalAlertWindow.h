#pragma once

#include <DimmedWindow.h>
#include <ModalWindow.h>
#include <Interface/Builder.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace Corvane::Products::Calyra::Windows
{

/** The message box's content: a description and one acknowledge button (Return presses it). */
class ModalAlertComponent : public juce::Component,
                            public juce::Button::Listener
{
public:
    explicit ModalAlertComponent (const juce::String& panelName);
    ~ModalAlertComponent() override;

    void SetDescription (const juce::String& text);

    /** The caption lives in the button's text painter node, which reads it at every paint. */
    void SetButtonText (const juce::String& text);

    void buttonClicked (juce::Button* button) override;

    /** The panel's builder, or null when the panel is missing. */
    PlexaLayout::Interface::Builder* GetBuilder() const noexcept   { return builder.get(); }

    static constexpr const char* cancelButtonId = "CancelButton";
    static constexpr const char* okButtonId = "OkButton";
    static constexpr const char* descriptionId = "DescriptionLabel";
    static constexpr const char* textPainterType = "LambdaButtonTextPainter";

private:
    juce::Button* FindButton (const char* id) const;
    void LayoutButtons();

    std::unique_ptr<PlexaLayout::Interface::Builder> builder;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModalAlertComponent)
};

/** The application's one-button message box: titled by its component name, closed by its button.
    Shown through a modal-window collector, which owns and deletes it. */
class ModalAlertWindow : public Plexa::DimmedWindow,
                         public Plexa::ModalWindow
{
public:
    explicit ModalAlertWindow (const juce::String& panelName);
    ~ModalAlertWindow() override;

    void SetDescription (const juce::String& text);
    void SetButtonText (const juce::String& text);

    void closeButtonPressed() override;

    ModalAlertComponent& GetContent() noexcept   { return *content; }

    static constexpr juce::uint32 backgroundColour = 0xff1b1b1b;
    static constexpr int titleBarHeight = 40;

    /** Builds, titles and shows one message box over `parent` with the "OK" button; the
        collector that shows it owns it. */
    static ModalAlertWindow* Show (juce::Component* parent, const juce::String& title, const juce::String& description);

private:
    std::unique_ptr<ModalAlertComponent> content;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModalAlertWindow)
};

} // namespace Corvane::Products::Calyra::Windows
