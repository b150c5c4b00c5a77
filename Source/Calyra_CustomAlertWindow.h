#pragma once

#include <DimmedWindow.h>
#include <ModalWindow.h>
#include <Interface/Builder.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace Corvane::Products::Calyra::Windows
{

/** The notices of the custom alert window; the values are stored as int in the application
    state and compared with plain numbers, so they are fixed.
*/
enum AlertType : int
{
    NoAlert = 0,
    FirmwareUpdateNeeded = 1,
    LinkMisalignment = 2,
    ControlsMisalignment = 3,
    FailureMode = 4,
    SoftwareUpdateNeeded = 5
};

/** Draws the notices' text buttons: flat, darker while pressed, accent text while pressed. */
class AlertLookAndFeel : public juce::LookAndFeel_V4
{
public:
    AlertLookAndFeel();

    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool highlighted, bool down) override;
    void drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool down) override;

    static constexpr juce::uint32 buttonColour = 0xff323232;
    static constexpr juce::uint32 textColour = 0xffb3b3b3;
    static constexpr juce::uint32 pressedFillColour = 0xff1b1b1b;
    static constexpr juce::uint32 pressedTextColour = 0xfff26522;

    /** The font the notice buttons' texts are drawn in. */
    const juce::Font& GetFont() const noexcept   { return font; }

private:
    juce::Font font;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AlertLookAndFeel)
};

/** The alert panel with a heading, a title, a painted description and the notice's buttons laid
    out in equal columns over the panel's button area. */
class CustomAlertComponent : public juce::Component
{
public:
    CustomAlertComponent();
    ~CustomAlertComponent() override;

    void SetWindowTitle (const juce::String& text);
    void SetTitle (const juce::String& text);
    virtual void SetDescription (const juce::String& text);

    void resized() override;

    /** The panel's builder, or null when the panel is missing. */
    PlexaLayout::Interface::Builder* GetBuilder() const noexcept   { return builder.get(); }
    const juce::Array<juce::Button*>& GetButtons() const noexcept   { return buttons; }
    const juce::Font& GetDescriptionFont() const noexcept            { return descriptionFont; }
    AlertLookAndFeel* GetAlertLookAndFeel() const noexcept           { return lookAndFeel.get(); }

    static constexpr juce::uint32 descriptionColour = 0xffb3b3b3;
    static constexpr int buttonWidth = 200;
    static constexpr int buttonHeight = 40;

protected:
    void AddButton (juce::Button& button, const juce::String& componentId);
    void ShowCloseButton();

private:
    void SetLabelText (const juce::String& id, const juce::String& text);

    std::unique_ptr<PlexaLayout::Interface::Builder> builder;
    juce::Array<juce::Button*> buttons;
    juce::Font descriptionFont;
    std::unique_ptr<AlertLookAndFeel> lookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CustomAlertComponent)
};

class FwUpdateAlertComponent : public CustomAlertComponent
{
public:
    FwUpdateAlertComponent();
};

class LinkMisaligmentComponent : public CustomAlertComponent
{
public:
    LinkMisaligmentComponent();

private:
    juce::TextButton leftToRight { "LEFT to RIGHT" }, turnOffLink { "Turn off LINK" }, rightToLeft { "RIGHT to LEFT" };
};

class ControlsMisaligmentComponent : public CustomAlertComponent
{
public:
    ControlsMisaligmentComponent();

private:
    juce::TextButton leftToRight { "LEFT to RIGHT" }, rightToLeft { "RIGHT to LEFT" };
};

class FailureModeComponent : public CustomAlertComponent
{
public:
    FailureModeComponent();
};

class SwUpdateComponent : public CustomAlertComponent
{
public:
    SwUpdateComponent();

private:
    juce::TextButton productManager { "Open Corvane Product Manager" };
};

/** The dimmed window of one notice, without a title bar; the panel's close button (heard by the
    main controller) closes it. A type outside 1 to 5 gives a window without content. */
class CustomAlertWindow : public Plexa::DimmedWindow,
                          public Plexa::ModalWindow
{
public:
    explicit CustomAlertWindow (AlertType type);
    ~CustomAlertWindow() override;

    void closeButtonPressed() override;

    CustomAlertComponent* GetContent() const noexcept   { return content.get(); }
    AlertType GetType() const noexcept                  { return type; }

    static constexpr juce::uint32 backgroundColour = 0xff1b1b1b;

private:
    std::unique_ptr<CustomAlertComponent> content;
    AlertType type;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CustomAlertWindow)
};

} // namespace Corvane::Products::Calyra::Windows
