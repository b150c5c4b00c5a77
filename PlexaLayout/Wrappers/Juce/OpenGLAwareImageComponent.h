#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Corvane::PlexaLayout::Wrappers::Juce
{

/** The framework's image component, drawing OpenGL-backed images the right way up. */
class OpenGLAwareImageComponent : public juce::ImageComponent
{
public:
    explicit OpenGLAwareImageComponent (const juce::String& name = {});

    void paint (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OpenGLAwareImageComponent)
};

} // namespace Corvane::PlexaLayout::Wrappers::Juce
