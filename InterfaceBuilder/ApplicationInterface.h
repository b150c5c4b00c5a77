#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Corvane::InterfaceBuilder
{

class DocumentWindow;

/**
    What the editor's windows may ask of the editor's application object. Every window is given
    a pointer to it by the Application that creates the window; nothing else calls back up.
    Message thread only.
*/
class ApplicationInterface
{
public:
    virtual ~ApplicationInterface() = default;

    virtual void NewDocument() = 0;
    virtual void OpenDocument (juce::File file) = 0;
    virtual void CloseDocument (DocumentWindow* window) = 0;
    virtual void ShowTestWindow (juce::ValueTree panel) = 0;
    virtual void CloseTestWindow() = 0;
    virtual void ShowInspector (DocumentWindow* window) = 0;
    virtual void CloseInspector() = 0;
    virtual void ShowHexConverter() = 0;
    virtual void CloseHexConverter() = 0;
    virtual void SetAutoSave (bool enabled) = 0;
    virtual void RefreshInspector() = 0;
    virtual juce::MenuBarModel* GetMenuBarModel() = 0;
    virtual void LastDocumentClosed() = 0;
};

} // namespace Corvane::InterfaceBuilder
