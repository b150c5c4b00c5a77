/*
 * Builds the settings window from layout panels. The window owns a SettingsComponent, which builds
 * its own panel and holds two tabs: a session tab and an info tab, each building its own panel
 * through BuildPanel. Parts of a panel exist only once it is built, so each constructor builds
 * first and then finds its parts by component id and adjusts them. A click on the close button
 * climbs to the enclosing window, which runs onClose through CloseDialogWindow.
 */
#include "Calyra_SettingsWindow.h"

#include "Calyra_DialogWindows.h"

#include <DDBGLogger/DDBGLogger.h>
#include <LambdaButton.h>
#include <LambdaComponent.h>

namespace Corvane::Products::Calyra::Windows
{

namespace
{
// Component ids of parts inside the built panels; FindPart looks each one up after its panel is
// built.
const char* const forceUpdateToggleId = "ForceFWUpdateToggle";
const char* const infoTextId = "InfoText";
const char* const linkId = "Corvanelink";
const char* const closeButtonId = "CloseButton";

// Colour of both text runs in the info text, the title and the rest.
constexpr juce::uint32 textColour = 0xffb3b3b3;
namespace SettingsPanels
{
// Owner name handed to BuildPanel for every panel of this window.
const char* const owner = "SettingsWindow";
} // namespace SettingsPanels

using namespace DialogWindows;

// Appended below the title in CreateInfoText, followed by the version line and the paragraph.
const char* const legalLine = "Copyright (c) 2024 Corvane. All rights reserved.";
const char* const legalParagraph =
    "This software is licensed, not sold, for use with Brisa studio monitors. It is provided as is, without warranty "
    "of any kind. Brisa and Calyra are trademarks of Corvane. The Roboto typeface is used under the Apache License 2.0.";

// Returns null both when there is no builder and when the part is missing, but logs only the
// second, so a missing panel does not add one error line per part.
juce::Component* FindPart (const PlexaLayout::Interface::Builder* builder, const char* id)
{
    auto* part = builder != nullptr ? builder->FindComponent (id) : nullptr;

    if (part == nullptr && builder != nullptr)
        DDBG (juce::String ("SettingsWindow: ERROR: the panel has no part ") + id);

    return part;
}

} // namespace

//==============================================================================
SessionComponent::SessionComponent()
{
    builder = BuildPanel (*this, "Session.xml", SettingsPanels::owner);

    // The frame is computed once, here, so a later move or resize of the toggle is not followed;
    // without the toggle the frame stays an empty rectangle at the origin.
    if (auto* toggle = FindPart (builder.get(), forceUpdateToggleId))
        toggleFrame = FrameAround (*toggle);
}

juce::Rectangle<int> SessionComponent::FrameAround (const juce::Component& toggle) const
{
    // The bounds in the parent carry the toggle's own transform already.
    const auto area = getLocalArea (toggle.getParentComponent(), toggle.getBoundsInParent());
    // Example: a toggle at (10, 20), 30 by 16 in this component, gives a frame at (8, 18), 34 by
    // 20.
    return { area.getX() - 2, area.getY() - 2, juce::jmax (0, area.getWidth() + 4), juce::jmax (0, area.getHeight() + 4) };
}

SessionComponent::~SessionComponent()
{
    builder = nullptr;
}

juce::Component* SessionComponent::FindChild (const juce::String& id) const
{
    // Searches only direct children and returns the first match, so parts nested deeper in the
    // panel are not found.
    for (auto* child : getChildren())
        if (child->getComponentID() == id)
            return child;

    return nullptr;
}

void SessionComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (backgroundColour));
    g.setColour (juce::Colour (frameColour));
    // A one-pixel outline on toggleFrame over the background; when no toggle was found the
    // rectangle is empty.
    g.drawRect (toggleFrame.toFloat(), 1.0f);
}

//==============================================================================
InfoComponent::InfoComponent()
{
    builder = BuildPanel (*this, "Info.xml", SettingsPanels::owner);
    // Kept as members because the paint function below reads both fonts on every repaint.
    regularFont = SharedFont ("Fonts/Roboto-Regular.ttf", 11.0f);
    boldFont = SharedFont ("Fonts/Roboto-Bold.ttf", 12.0f);

    if (auto* link = dynamic_cast<juce::HyperlinkButton*> (FindPart (builder.get(), linkId)))
    {
        link->setColour (juce::HyperlinkButton::textColourId, juce::Colours::white);
        link->setFont (regularFont, false, juce::Justification::horizontallyCentred);
    }

    if (auto* text = dynamic_cast<Plexa::LambdaComponent*> (FindPart (builder.get(), infoTextId)))
    {
        // The lambda captures this and rebuilds the whole attributed text on each paint, filling
        // the part's bounds.
        text->SetPaintFunction ([this] (Plexa::LambdaComponent* c, juce::Graphics& g)
        {
            g.fillAll (juce::Colour (0xff1b1b1bu));
            CreateInfoText().draw (g, c->getLocalBounds().toFloat());
        });
    }
}

InfoComponent::~InfoComponent()
{
    // Released in the body, so the panel goes before the fonts, which as later members would
    // otherwise be destroyed first while the info text's paint function still reads them.
    builder = nullptr;
}

juce::String InfoComponent::VersionLine()
{
    return "Version " + juce::String (productVersion) + " " + " (24I27) 64-bit";
}

juce::AttributedString InfoComponent::CreateInfoText()
{
    juce::AttributedString text;
    text.setJustification (juce::Justification::centredTop);
    text.setWordWrap (juce::AttributedString::byWord);

    // The bold style is set on the member itself and stays there.
    boldFont.setBold (true);
    // The title always uses height 30, whatever height SharedFont gave the bold font.
    text.append ("CALYRA", boldFont.withHeight (30.0f), juce::Colour (textColour));
    // Everything after the title shares the regular font, and the word wrap set above breaks the
    // paragraph to the part's width.
    text.append ("\n\n" + juce::String (legalLine) + "\n" + VersionLine() + "\n\n" + legalParagraph,
                 regularFont, juce::Colour (textColour));
    return text;
}

//==============================================================================
SettingsComponent::SettingsComponent()
{
    builder = BuildPanel (*this, "Settings.xml", SettingsPanels::owner);

    // False: the tabs do not delete their contents, which are members of this component.
    tabs.addTab ("SETTINGS", juce::Colour (tabColour), &sessionTab, false);
    tabs.addTab ("INFO", juce::Colour (tabColour), &infoTab, false);
    tabs.setTabBarDepth (tabBarDepth);
    tabs.setOutline (0);
    tabs.repaint();
    addAndMakeVisible (tabs);

    // The panel set its own size while building; the window is this size whatever it says.
    setSize (width, height);

    // Brought to the front after the tabs were added, so the tab bar does not cover it.
    if (auto* close = FindPart (builder.get(), closeButtonId))
    {
        close->setAlwaysOnTop (true);
        close->toFront (false);

        if (auto* button = dynamic_cast<Plexa::LambdaButton*> (close))
        {
            button->SetClickedFunction ([] (Plexa::LambdaButton* self)
            {
                // Found at click time by walking up the parents; outside a SettingsWindow the
                // click does nothing.
                if (auto* window = self->findParentComponentOfClass<SettingsWindow>())
                    window->closeButtonPressed();
            });
        }
    }
}

SettingsComponent::~SettingsComponent()
{
    // The tab contents are members destroyed right after this body; clearing the tabs first leaves
    // the tabbed component no pointers to them.
    tabs.clearTabs();
}

void SettingsComponent::resized()
{
    tabs.setBounds (getLocalBounds());
}

//==============================================================================
SettingsWindow::SettingsWindow()
    : Plexa::DimmedWindow ("SETTINGS", juce::Colour (backgroundColour), juce::DocumentWindow::closeButton)
{
    content = std::make_unique<SettingsComponent>();

    ConfigureDialogWindow (*this, *content, 0);
    centreWithSize (SettingsComponent::width, SettingsComponent::height);
}

SettingsWindow::~SettingsWindow()
{
    // The content is detached from the window before it is destroyed, so the window never holds a
    // deleted content component.
    clearContentComponent();
    content = nullptr;
}

void SettingsWindow::closeButtonPressed()
{
    CloseDialogWindow (*this, onClose);
}

} // namespace Corvane::Products::Calyra::Windows
