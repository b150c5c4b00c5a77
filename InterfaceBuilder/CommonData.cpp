/*
 * Keeps the editor's settings that outlive any one document in a single XML properties file,
 * together with the recent list, swatches and clipboard. The constructor points the properties at
 * the settings folder, then loads the recent list, dropping files that are gone, and the 24
 * swatches, defaulting any that are not stored. The destructor writes the swatches back before
 * closing the file.
 */
#include "CommonData.h"

namespace Corvane::InterfaceBuilder
{

JUCE_IMPLEMENT_SINGLETON (CommonData)

namespace
{
const juce::String recentDocumentsKey ("recentDocuments");
const juce::String swatchKeyPrefix ("swatchColour");

// Black, white, blue, grey, green, red and yellow, then the framework's named colours from
// alice blue to corn silk.
constexpr juce::uint32 defaultSwatches[CommonData::numSwatches] = {
    0xff000000, 0xffffffff, 0xff0000ff, 0xff808080, 0xff008000, 0xffff0000, 0xffffff00, 0xfff0f8ff,
    0xfffaebd7, 0xff00ffff, 0xff7fffd4, 0xfff0ffff, 0xfff5f5dc, 0xffffe4c4, 0xffffebcd, 0xff8a2be2,
    0xffa52a2a, 0xffdeb887, 0xff5f9ea0, 0xff7fff00, 0xffd2691e, 0xffff7f50, 0xff6495ed, 0xfffff8dc
};

juce::String ColourText (juce::Colour colour)
{
    // The same text form the constructor reads back with getHexValue32 when it loads the stored
    // swatches.
    return juce::String::toHexString (static_cast<int> (colour.getARGB()));
}
} // namespace

juce::File CommonData::SettingsFolder()
{
    // The framework puts a Linux settings folder directly under the home folder; the editor
    // follows the XDG rule instead.
    const auto configHome = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {});
    const auto base = configHome.isNotEmpty() && juce::File::isAbsolutePath (configHome)
                          ? juce::File (configHome)
                          : juce::File ("~/.config");

    return base.getChildFile ("Corvane").getChildFile ("InterfaceBuilder");
}

juce::File CommonData::DesktopFolder()
{
    const auto desktop = juce::File::getSpecialLocation (juce::File::userDesktopDirectory);
    return desktop.isDirectory() ? desktop : juce::File();
}

juce::String CommonData::DefaultSwatchText (int index)
{
    return ColourText (juce::Colour (defaultSwatches[index]));
}

CommonData::CommonData()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Preferences";
    options.filenameSuffix = ".options";
    // An absolute folder name is taken as it is (see SettingsFolder).
    options.folderName = SettingsFolder().getFullPathName();
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    // Edits are written three seconds after the last change unless a caller saves at once.
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    properties.setStorageParameters (options);

    // The user settings file is opened here, from the options set just above, so those options
    // must come first.
    auto* settings = properties.getUserSettings();

    recentFiles = std::make_unique<juce::RecentlyOpenedFilesList>();
    recentFiles->setMaxNumberOfItems (maxRecentFiles);
    recentFiles->restoreFromString (settings->getValue (recentDocumentsKey));

    // Walks from the end so that removing a file does not shift the entries still to be checked.
    for (int i = recentFiles->getNumFiles(); --i >= 0;)
    {
        const auto file = recentFiles->getFile (i);

        if (file == juce::File() || ! file.exists())
            recentFiles->removeFile (file);
    }

    swatchColours.clear();

    for (int i = 0; i < numSwatches; ++i)
    {
        // A swatch with no swatchColourN key yet takes its text from the default table.
        const auto text = settings->getValue (swatchKeyPrefix + juce::String (i), DefaultSwatchText (i));
        swatchColours.add (juce::Colour (static_cast<juce::uint32> (text.getHexValue32())));
    }
}

CommonData::~CommonData()
{
    // The swatches are stored before closeFiles releases the settings file, so changes made
    // through GetSwatchColours are kept.
    if (auto* settings = properties.getUserSettings())
        for (int i = 0; i < swatchColours.size(); ++i)
            settings->setValue (swatchKeyPrefix + juce::String (i), ColourText (swatchColours.getReference (i)));

    // Clears the singleton pointer so that a later getInstance builds a new object instead of
    // returning this one.
    clearSingletonInstance();

    clipboard.clear();
    recentFiles = nullptr;
    swatchColours.clear();
    properties.closeFiles();
}

void CommonData::AddRecentDocument (const juce::File& file)
{
    // The framework's list compares paths exactly, puts the file first and trims the list.
    recentFiles->addFile (file);

    // Saves straight away rather than after the three-second delay, so the list survives an abrupt
    // exit.
    auto* settings = properties.getUserSettings();
    settings->setValue (recentDocumentsKey, recentFiles->toString());
    settings->saveIfNeeded();
}

void CommonData::AddPakLocations (Plexa::Resources& fontResources, Plexa::Resources& imageResources)
{
    auto* settings = properties.getUserSettings();

    // The keys are read from Pak 1 to Pak 4 in order, so pack 1's location lands ahead of pack 4's
    // in each list.
    for (int n = 1; n <= numPaks; ++n)
    {
        const auto path = settings->getValue (PakKey (n));

        // A relative or empty text names no location.
        if (path.isEmpty() || ! juce::File::isAbsolutePath (path))
            continue;

        fontResources.AddLocation (juce::File (path));
        imageResources.AddLocation (juce::File (path));
    }
}

void CommonData::SetClipboard (const juce::Array<juce::ValueTree>& trees)
{
    // Replaces the clipboard rather than appending to it; an empty array empties it.
    clipboard.clear();

    for (const auto& tree : trees)
        clipboard.add (tree.createCopy());
}

} // namespace Corvane::InterfaceBuilder
