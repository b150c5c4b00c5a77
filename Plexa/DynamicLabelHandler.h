#pragma once

#include "DynamicLabel.h"

#include <functional>

namespace Corvane::Plexa
{

/** What the value label does for one mouse event or drag start. */
enum class ValueLabelEvent { enter, move, exit, dragStarted };
enum class ValueLabelAction { nothing, show, hide };

/** The situation in which a value-label event arrives. */
struct ValueLabelSituation
{
    bool alternatesWithValue = true;
    bool hasIdleContent = false;
    bool sliderEnabled = true;
    bool fromSlider = false;
    bool overValueLabel = false;
    bool innerLabelIgnoresClicks = false;
    bool editorOpen = false;
};

/** Whether the value replaces the idle content, tested in the order of the situation's fields. */
ValueLabelAction DecideValueLabel (ValueLabelEvent event, const ValueLabelSituation& situation);

/**
    Owns a slider's DynamicLabel, listens to the slider's and the label's mouse events and to the
    inner label's edits, and decides when the value is shown. The slider (through `Source`) gives
    the value text and takes typed text. Message thread only.
*/
class DynamicLabelHandler : public juce::MouseListener,
                            public juce::Label::Listener
{
public:
    /** Where the value text comes from and where typed text goes. */
    class Source
    {
    public:
        virtual ~Source() = default;
        virtual void SetValueFromText (juce::Label& editedLabel) = 0;
        virtual juce::String GetValueText() = 0;
    };

    DynamicLabelHandler();
    ~DynamicLabelHandler() override;

    /** Places the label behind the slider in the slider's parent and follows the slider. */
    void AttachTo (juce::Component* sliderToFollow);
    /** Takes the label out of its parent; everything else stays. */
    void Detach();

    void UpdateLabelSize();
    int GetLabelWidth() const;
    int GetLabelHeight() const;
    void UpdateText();
    void DragStarted();

    void SetImage (const juce::Image& image);
    void SetSource (Source* newSource) noexcept   { source = newSource; }
    void SetInteractionOnDrag (bool on) noexcept  { interactionOnDrag = on; }
    void SetLabelInterceptsMouseClicks (bool on);
    void SetLabelWidth (int width);
    void SetLabelHeight (int height);
    void SetText (const juce::String& text, int lines);
    void SetOffset (int x, int y)                 { label.SetOffset (x, y); }
    void SetAlternatesWithValue (bool alternates) { label.SetAlternatesWithValue (alternates); }
    void SetOnTop (bool onTop);
    void SetJustification (juce::Justification justification);
    void SetFont (const juce::Font& font)         { label.GetLabel().setFont (font); }
    void SetColour (juce::Colour colour);

    DynamicLabel& GetDynamicLabel() noexcept      { return label; }
    CentredLabel& GetInnerLabel() noexcept        { return label.GetLabel(); }
    juce::Component* GetSlider() const noexcept   { return slider; }

    std::function<void (juce::Component*)> onEditorShown;
    int labelWidth = 0;
    int labelHeight = 0;
    bool labelInterceptsMouseClicks = true;
    bool interactionOnDrag = false;

    // juce::MouseListener
    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    // juce::Label::Listener
    void labelTextChanged (juce::Label*) override;
    void editorShown (juce::Label*, juce::TextEditor&) override;
    void editorHidden (juce::Label*, juce::TextEditor&) override;

private:
    void Apply (ValueLabelAction action);
    void Handle (ValueLabelEvent event, const juce::MouseEvent* e);
    void ShowValue();
    bool PointerIsOverLabel() const;

    juce::Component* slider = nullptr;
    Source* source = nullptr;
    DynamicLabel label;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DynamicLabelHandler)
};

} // namespace Corvane::Plexa
