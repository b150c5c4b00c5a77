#pragma once

#include <DimmedWindow.h>
#include <Interface/Builder.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace Corvane::Products::Calyra::Windows
{

/** The "SETTINGS" tab: the session panel, whose buttons ("ForceFWUpdateToggle", "RecoveryButton",
    "LoadSession", "SaveSession") the main controller hears by component id, with a frame painted
    around the force-update toggle. */
class SessionComponent : public juce::Component
{
public:
    SessionComponent();
    ~SessionComponent() override;

    void paint (juce::Graphics& g) override;

    /** The panel's builder, or null when the panel is missing. */
    PlexaLayout::Interface::Builder* GetBuilder() const noexcept   { return builder.get(); }

    /** The direct child with the component id, or null. */
    juce::Component* FindChild (const juce::String& id) const;

    juce::Rectangle<int> GetToggleFrame() const noexcept   { return toggleFrame; }

    /** The frame painted around a toggle of the panel: its area here, transform included,
        2 pixels larger on every side. */
    juce::Rectangle<int> FrameAround (const juce::Component& toggle) const;

    static constexpr juce::uint32 backgroundColour = 0xff1b1b1b;
    static constexpr juce::uint32 frameColour = 0xffb3b3b3;

private:
    std::unique_ptr<PlexaLayout::Interface::Builder> builder;
    juce::Rectangle<int> toggleFrame;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SessionComponent)
};

/** The "INFO" tab: the product name, the version line, the legal notices and the maker's link. */
class InfoComponent : public juce::Component
{
public:
    InfoComponent();
    ~InfoComponent() override;

    PlexaLayout::Interface::Builder* GetBuilder() const noexcept   { return builder.get(); }

    /** The text painted into "InfoText". */
    juce::AttributedString CreateInfoText();

    /** "Version " + the version, one space, then " (24I27) 64-bit". */
    static juce::String VersionLine();

    static constexpr const char* productVersion = "1.0.7";

private:
    std::unique_ptr<PlexaLayout::Interface::Builder> builder;
    juce::Font regularFont, boldFont;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InfoComponent)
};

/** The settings window's content: the "Settings.xml" panel (its close button kept above the tabs)
    and the two tabs. */
class SettingsComponent : public juce::Component
{
public:
    SettingsComponent();
    ~SettingsComponent() override;

    void resized() override;

    SessionComponent& GetSessionComponent() noexcept        { return sessionTab; }
    InfoComponent& GetInfoComponent() noexcept              { return infoTab; }
    juce::TabbedComponent& GetTabs() noexcept               { return tabs; }
    PlexaLayout::Interface::Builder* GetBuilder() const noexcept   { return builder.get(); }

    static constexpr int width = 700;
    static constexpr int height = 400;
    static constexpr int tabBarDepth = 45;
    static constexpr juce::uint32 tabColour = 0xff323232;

private:
    // Destroyed in reverse: the tabs' contents, the tabbed component, then the panel.
    std::unique_ptr<PlexaLayout::Interface::Builder> builder;
    juce::TabbedComponent tabs { juce::TabbedButtonBar::TabsAtTop };
    InfoComponent infoTab;
    SessionComponent sessionTab;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsComponent)
};

/**
    The 700 x 400 settings window over the main view, without a title bar. The main controller
    creates one at every click of "Settings", listens to the session tab's buttons and adds it to
    the main view's modal-window collector, which owns it.
*/
class SettingsWindow : public Plexa::DimmedWindow
{
public:
    SettingsWindow();
    ~SettingsWindow() override;

    /** Runs the on-close callback, then leaves the collector, which deletes this window. */
    void closeButtonPressed() override;

    void SetCloseCallback (std::function<void()> callback)   { onClose = std::move (callback); }

    /** No border: the content fills the 700 x 400 window. */
    juce::BorderSize<int> getBorderThickness() override   { return {}; }

    SettingsComponent& GetContent() noexcept                { return *content; }
    SessionComponent& GetSessionComponent() noexcept        { return content->GetSessionComponent(); }

    /** Run when the window closes, before anything of it is deleted. */
    std::function<void()> onClose;

    static constexpr juce::uint32 backgroundColour = 0xff1b1b1b;

private:
    std::unique_ptr<SettingsComponent> content;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsWindow)
};

} // namespace Corvane::Products::Calyra::Windows
