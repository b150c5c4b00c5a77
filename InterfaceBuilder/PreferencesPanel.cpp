/*
 * Builds the preferences layout: three headings, one file-path row for each numbered pack key read
 * from the user settings, and an auto-save toggle whose click is passed on to the application
 * interface. CreatePakRows can be called again at any time to rebuild the rows, and it calls
 * resized itself so that new rows are placed at once. resized stacks the rows under the resources
 * heading and hangs the auto-save heading, label and toggle from the bottom of the last row.
 */
#include "PreferencesPanel.h"

#include "CommonData.h"

namespace Corvane::InterfaceBuilder
{

PreferencesPanel::PreferencesPanel (ApplicationInterface* applicationInterfaceToUse)
    : applicationInterface (applicationInterfaceToUse)
{
    resourcesLabel.setText ("Resources", juce::dontSendNotification);
    autoSaveLabel.setText ("Auto-Save", juce::dontSendNotification);
    enableLabel.setText ("Enable", juce::dontSendNotification);

    for (auto* label : { &resourcesLabel, &autoSaveLabel, &enableLabel })
    {
        addAndMakeVisible (label);
        label->setFont (juce::Font (juce::Font::getDefaultSansSerifFontName(), 18.0f, juce::Font::bold));
        label->setJustificationType (juce::Justification::centredLeft);
    }

    // The loop above gives all three labels the bold 18-point heading font, so this plain 15-point
    // font for the enable label must come after it.
    enableLabel.setFont (juce::Font (15.0f));

    CreatePakRows();

    // Unticked at every opening: the panel does not read the Application's current state.
    addAndMakeVisible (autoSaveToggle);
    autoSaveToggle.onClick = [this] { applicationInterface->SetAutoSave (autoSaveToggle.getToggleState()); };
}

void PreferencesPanel::CreatePakRows()
{
    pakRows.clear();
    auto* settings = CommonData::getInstance()->GetProperties().getUserSettings();

    // Keys are numbered from 1 up to and including numPaks.
    for (int n = 1; n <= CommonData::numPaks; ++n)
    {
        const auto key = CommonData::PakKey (n);
        auto* row = pakRows.add (new FilePathPropertyComponent (juce::Value (settings->getValue (key)), key, "*", {}));
        addAndMakeVisible (row);
    }

    resized();
}

void PreferencesPanel::resized()
{
    const auto w = getWidth();
    resourcesLabel.setBounds (10, 10, w - 20, 20);

    int bottom = resourcesLabel.getBottom();

    for (int i = 0; i < pakRows.size(); ++i)
    {
        auto& row = *pakRows.getUnchecked (i);
        // Rows are 25 pixels tall on a 30-pixel pitch from y 50; with four rows the last ends at
        // 50 + 90 + 25 = 165, so the auto-save heading starts at 185, and with no rows it starts
        // 20 below the resources heading.
        row.setBounds (10, 50 + 30 * i, w - 20, 25);
        bottom = row.getBottom();
    }

    autoSaveLabel.setBounds (10, bottom + 20, w - 20, 20);
    enableLabel.setBounds (10, autoSaveLabel.getBottom() + 20, 100, 25);
    // The toggle sits at x 60 on the enable label's row, inside the label's 100-pixel width.
    autoSaveToggle.setBounds (60, enableLabel.getY(), 25, 25);
}

} // namespace Corvane::InterfaceBuilder
