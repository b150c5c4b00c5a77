#pragma once

#include "ApplicationInterface.h"
#include "FilePathPropertyComponent.h"

namespace Corvane::InterfaceBuilder
{

/**
    The editor's preferences: the four resource packs or folders the canvas and the test window
    read images and fonts from, and the auto-save switch of the open documents. The rows write
    the settings themselves; the switch tells the Application. Message thread only.
*/
class PreferencesPanel : public juce::Component
{
public:
    explicit PreferencesPanel (ApplicationInterface* applicationInterface);

    /** Rebuilds the four rows from the settings. */
    void CreatePakRows();

    void resized() override;

    juce::ToggleButton& GetAutoSaveToggle() noexcept               { return autoSaveToggle; }
    FilePathPropertyComponent& GetPakRow (int index) noexcept      { return *pakRows[index]; }

private:
    ApplicationInterface* applicationInterface;
    juce::Label resourcesLabel, autoSaveLabel, enableLabel;
    juce::ToggleButton autoSaveToggle;
    juce::OwnedArray<FilePathPropertyComponent> pakRows;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PreferencesPanel)
};

} // namespace Corvane::InterfaceBuilder
