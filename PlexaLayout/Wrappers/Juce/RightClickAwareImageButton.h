#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Corvane::PlexaLayout::Wrappers::Juce
{

/** The framework's image button, able to ignore the right mouse button. */
class RightClickAwareImageButton : public juce::ImageButton
{
public:
    explicit RightClickAwareImageButton (const juce::String& name = {});

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;

    bool rightClickEnabled = true;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RightClickAwareImageButton)
};

} // namespace Corvane::PlexaLayout::Wrappers::Juce
