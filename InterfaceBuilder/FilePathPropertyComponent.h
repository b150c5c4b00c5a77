#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Corvane::InterfaceBuilder
{

/**
    One resource-folder row of the preferences: shows the path of one "Pak N" setting, lets the
    user browse for a folder, drop one, clear it, and export the folder as a resource pack. A new
    path is written to the editor's settings at once, so open canvases and test windows pick it
    up. Message thread only.
*/
class FilePathPropertyComponent : public juce::Component,
                                  public juce::FileDragAndDropTarget,
                                  public juce::Button::Listener
{
public:
    FilePathPropertyComponent (const juce::Value& value, const juce::String& name,
                               const juce::String& wildcard, const juce::String& basePath);
    ~FilePathPropertyComponent() override;

    /** Shows the path, stores it under the row's name and saves the settings. */
    void SetFile (const juce::File& file);

    void resized() override;
    void paintOverChildren (juce::Graphics& g) override;
    void buttonClicked (juce::Button* button) override;

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    juce::TextButton& GetBrowseButton() noexcept   { return browseButton; }
    juce::TextButton& GetClearButton() noexcept    { return clearButton; }
    juce::TextButton& GetExportButton() noexcept   { return exportButton; }
    juce::TextEditor& GetEditor() noexcept         { return editor; }
    const juce::Value& GetValue() const noexcept   { return value; }

private:
    void ExportPak();
    void UpdateExportButton (const juce::String& path);

    juce::Value value;
    juce::String name;
    bool isDragOver = false;
    juce::String basePath;
    juce::Label label;
    juce::TextButton browseButton { "..." };
    juce::TextButton clearButton { "X" };
    juce::TextButton exportButton { "Export Pak" };
    juce::TextEditor editor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilePathPropertyComponent)
};

} // namespace Corvane::InterfaceBuilder
