#pragma once

#include "DocumentComponent.h"

namespace Corvane::InterfaceBuilder
{

/** The top-level window of one document. Its close button, activation and dropped files go to
    the Application. Message thread only. */
class DocumentWindow : public juce::DocumentWindow,
                       public juce::FileDragAndDropTarget
{
public:
    DocumentWindow (const juce::File& file, ApplicationInterface* applicationInterface);
    ~DocumentWindow() override;

    const juce::File& GetFile() const noexcept             { return file; }
    void SetFile (const juce::File& newFile)                { file = newFile; }
    DocumentComponent& GetComponent() noexcept              { return *component; }

    void closeButtonPressed() override;
    void activeWindowStatusChanged() override;

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

private:
    juce::File file;
    ApplicationInterface* applicationInterface;
    std::unique_ptr<DocumentComponent> component;
    juce::TooltipWindow tooltipWindow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DocumentWindow)
};

} // namespace Corvane::InterfaceBuilder
