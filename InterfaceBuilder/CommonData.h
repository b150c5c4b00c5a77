#pragma once

#include "Resources.h"

#include <juce_gui_extra/juce_gui_extra.h>

namespace Corvane::InterfaceBuilder
{

/**
    What the layout editor keeps beyond one document: its settings file, the recently used
    documents, the widget clipboard and the colour picker's swatches. Created on first use and
    deleted by the framework at shutdown. Message thread only.
*/
class CommonData : public juce::DeletedAtShutdown
{
public:
    static constexpr int maxRecentFiles = 10;
    static constexpr int numSwatches = 24;

    CommonData();
    ~CommonData() override;

    juce::ApplicationProperties& GetProperties() noexcept        { return properties; }
    juce::Array<juce::Colour>* GetSwatchColours() noexcept        { return &swatchColours; }
    juce::RecentlyOpenedFilesList* GetRecentFiles() noexcept      { return recentFiles.get(); }

    /** Puts the path first in the recent list (exact comparison) and saves the list at once. */
    void AddRecentDocument (const juce::File& file);

    /** Keeps deep copies, so later edits of the copied widgets do not reach the clipboard. */
    void SetClipboard (const juce::Array<juce::ValueTree>& trees);
    juce::Array<juce::ValueTree> GetClipboard() const   { return clipboard; }

    /** The settings key of resource pack N (1 to 4). */
    static juce::String PakKey (int number)   { return "Pak " + juce::String (number); }
    static constexpr int numPaks = 4;

    /** Adds every non-empty "Pak N" path to the font list and then to the image list. The lists
        only grow: a location whose key changed stays, ahead of the new one. */
    void AddPakLocations (Plexa::Resources& fontResources, Plexa::Resources& imageResources);

    /** The default swatch of that index as stored in the settings (ARGB, lower-case hex). */
    static juce::String DefaultSwatchText (int index);

    /** Where the editor's choosers start: the user's desktop, or an empty location without one. */
    static juce::File DesktopFolder();

    /** The folder of the settings file: $XDG_CONFIG_HOME/Corvane/InterfaceBuilder, or
        ~/.config/Corvane/InterfaceBuilder when the variable is not set. */
    static juce::File SettingsFolder();

    JUCE_DECLARE_SINGLETON (CommonData, false)

private:
    juce::ApplicationProperties properties;
    juce::Array<juce::Colour> swatchColours;
    std::unique_ptr<juce::RecentlyOpenedFilesList> recentFiles;
    juce::Array<juce::ValueTree> clipboard;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CommonData)
};

} // namespace Corvane::InterfaceBuilder
