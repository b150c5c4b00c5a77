/*
 * A preferences row that binds a text editor to a Value holding a folder path, with browse, clear
 * and export buttons, and that also accepts a dropped folder. Browsing, clearing and dropping all
 * end in SetFile. SetFile writes the Value, copies the text into the user settings under the row's
 * name, saves the settings and checks again whether export is possible. Export passes the folder
 * to the pak writer and reports the result in a message box.
 */
#include "FilePathPropertyComponent.h"

#include "CommonData.h"
#include "Pak.h"
#include "Prompts.h"

namespace Corvane::InterfaceBuilder
{

namespace
{
// Only absolute text becomes a File. Anything else gives the default File, which the browse and
// drop paths test for.
juce::File PathToFile (const juce::String& path)
{
    return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
}
} // namespace

FilePathPropertyComponent::FilePathPropertyComponent (const juce::Value& valueToShow, const juce::String& rowName,
                                                      const juce::String&, const juce::String& base)
    : value (valueToShow), name (rowName), basePath (base)
{
    // The row always holds a folder: the file pattern is accepted but not used.
    label.setText (name, juce::dontSendNotification);

    for (auto* button : { &browseButton, &clearButton, &exportButton })
    {
        addAndMakeVisible (button);
        button->addListener (this);
    }

    addAndMakeVisible (label);
    addAndMakeVisible (editor);
    // The editor shares the Value, so typed text changes it directly without going through
    // SetFile: it is neither saved to the settings nor used to re-check the export button.
    editor.getTextValue().referTo (value);

    UpdateExportButton (value.toString());
}

FilePathPropertyComponent::~FilePathPropertyComponent()
{
    for (auto* button : { &browseButton, &clearButton, &exportButton })
        button->removeListener (this);
}

void FilePathPropertyComponent::UpdateExportButton (const juce::String& path)
{
    exportButton.setEnabled (path.isNotEmpty() && PathToFile (path).exists());
}

void FilePathPropertyComponent::SetFile (const juce::File& file)
{
    const auto fullPath = file.getFullPathName();
    // Example: base "/a" and file "/a/b/c" store "b/c". A cleared file has an empty full path, so
    // the stored text is empty too.
    const auto text = basePath.isNotEmpty() && fullPath.isNotEmpty()
                          ? file.getRelativePathFrom (juce::File (basePath))
                          : fullPath;

    value = text;

    auto* settings = CommonData::getInstance()->GetProperties().getUserSettings();
    settings->setValue (name, text);
    settings->saveIfNeeded();

    // The check uses the full path rather than the stored text, because a relative path would
    // never resolve in PathToFile.
    UpdateExportButton (fullPath);
}

void FilePathPropertyComponent::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();

    label.setBounds (0, 0, 50, h);
    exportButton.setBounds (w - 100, 0, 100, h);
    // Buttons are laid out from the right. Example, width 400 and height 24: export at 300–400,
    // clear at 272–296, browse at 244–268, editor from 50 to 240.
    clearButton.setBounds (exportButton.getX() - h - 4, 0, h, h);
    browseButton.setBounds (clearButton.getX() - h - 4, 0, h, h);
    editor.setBounds (label.getRight(), 0, juce::jmax (0, browseButton.getX() - 4 - label.getRight()), h);
}

void FilePathPropertyComponent::paintOverChildren (juce::Graphics& g)
{
    if (isDragOver)
        g.fillAll (juce::Colour (0x1a008000));
}

void FilePathPropertyComponent::buttonClicked (juce::Button* button)
{
    if (button == &browseButton)
    {
        const auto chosen = Prompts::Get().ChooseFolder ("Select directory", PathToFile (value.toString()));

        // A cancelled chooser returns the default File, which leaves the path unchanged.
        if (chosen != juce::File())
            SetFile (chosen);
    }
    else if (button == &clearButton)
    {
        // Clearing stores empty text, so the export button is disabled.
        SetFile (juce::File());
    }
    else if (button == &exportButton)
    {
        ExportPak();
    }
}

void FilePathPropertyComponent::ExportPak()
{
    const auto destination = Prompts::Get().ChooseFileToSave ("Choose destination file", CommonData::DesktopFolder(), "*.pak");

    if (destination == juce::File())
        return;

    double progress = 0.0;
    const auto result = Plexa::Pak::CreatePak (PathToFile (value.toString()), destination, progress);

    // The writer reports its failures; a failed export must not look like a good one.
    if (result.wasOk())
        Prompts::Get().ShowMessage (juce::MessageBoxIconType::InfoIcon, "Export complete", "The operation was successful");
    else
        Prompts::Get().ShowMessage (juce::MessageBoxIconType::WarningIcon, "Export failed",
                                    "Could not write " + destination.getFullPathName() + ":\n" + result.getErrorMessage());
}

bool FilePathPropertyComponent::isInterestedInFileDrag (const juce::StringArray&)
{
    // Every drag is accepted so the highlight shows; filesDropped decides what to use.
    return true;
}

void FilePathPropertyComponent::fileDragEnter (const juce::StringArray&, int, int)
{
    isDragOver = true;
    repaint();
}

void FilePathPropertyComponent::fileDragExit (const juce::StringArray&)
{
    isDragOver = false;
    repaint();
}

void FilePathPropertyComponent::filesDropped (const juce::StringArray& files, int, int)
{
    if (! files.isEmpty())
    {
        const auto dropped = PathToFile (files[0]);

        // A dropped file stands for its parent folder. Relative paths are ignored.
        if (dropped != juce::File())
            SetFile (dropped.isDirectory() ? dropped : dropped.getParentDirectory());
    }

    // The highlight is reset whether or not the drop was used.
    isDragOver = false;
    repaint();
}
} // namespace Corvane::InterfaceBuilder
