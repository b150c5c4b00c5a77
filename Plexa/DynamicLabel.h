#pragma once

#include "CentredLabel.h"

namespace Corvane::Plexa
{

/**
    The floating value label of a slider or knob: lives in the slider's parent, stays centred on
    the slider plus an offset, and shows either its idle content (an image drawn at a third of its
    pixel size, or a short text) or its inner CentredLabel with the value. Its handler decides
    which. Message thread only.
*/
class DynamicLabel : public juce::Component,
                     public juce::ComponentListener
{
public:
    DynamicLabel();
    ~DynamicLabel() override;

    /** Follows the component (not owned); null stops following. */
    void SetComponent (juce::Component* componentToFollow);
    juce::Component* GetComponent() const noexcept   { return component; }

    void SetOffset (int x, int y);
    juce::Point<int> GetOffset() const noexcept      { return offset; }
    void UpdatePosition();

    /** Shows the value (true) or the idle content (false). */
    void SetLabelVisible (bool visible);

    CentredLabel& GetLabel() noexcept                { return label; }

    void SetText (const juce::String& newText)       { text = newText; }
    juce::String GetText() const                     { return text; }
    void SetImage (const juce::Image& newImage)      { image = newImage; }
    juce::Image GetImage() const                     { return image; }
    void SetNumLines (int lines) noexcept            { numLines = lines; }
    int GetNumLines() const noexcept                 { return numLines; }
    void SetAlternatesWithValue (bool alternates)    { alternatesWithValue = alternates; }
    bool GetAlternatesWithValue() const noexcept     { return alternatesWithValue; }
    bool IsFixed() const noexcept                    { return ! alternatesWithValue; }
    bool IsEmpty() const                             { return image.isNull() && text.isEmpty(); }

    void paint (juce::Graphics&) override;
    void resized() override;
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;
    void componentVisibilityChanged (juce::Component&) override;

private:
    void Centre();

    juce::Image image;
    juce::String text;
    int numLines = 1;
    CentredLabel label;
    juce::Component* component = nullptr;
    juce::Point<int> offset;
    bool alternatesWithValue = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DynamicLabel)
};

} // namespace Corvane::Plexa
