#pragma once

#include "CentredLabel.h"

#include <functional>

namespace Corvane::Plexa
{

/**
    A compact value control drawn as a rounded button showing a number: dragging up or right
    raises it, down or left lowers it, and (when editable) a plain click opens an editor over the
    button for typing a value. Tells its listeners of presses, releases and value changes.
    Message thread only.
*/
class DragButton : public juce::Component,
                   public juce::Label::Listener,
                   public juce::SettableTooltipClient
{
public:
    /** Called from the last listener added to the first. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void DragButtonDragStarted (DragButton*) {}
        virtual void DragButtonDragEnded (DragButton*) {}
        virtual void DragButtonValueChanged (DragButton*) {}
    };

    DragButton();
    ~DragButton() override;

    /** Clamps the value into the range; when notifying, tells `onValueChange` and the listeners
        (also when the value did not change). */
    void SetValue (float newValue, bool notify);
    float GetValue() const noexcept   { return value; }
    juce::String GetValueText() const;

    void AddListener (Listener* listener)      { listeners.addIfNotAlreadyThere (listener); }
    void RemoveListener (Listener* listener)   { listeners.removeFirstMatchingValue (listener); }

    void SetFont (const juce::Font& newFont);
    void SetTextOffColour (juce::Colour colour);
    void SetTextOnColour (juce::Colour colour)              { textOnColour = colour; repaint(); }
    void SetBackgroundOffColour1 (juce::Colour colour)      { backgroundOffColour1 = colour; repaint(); }
    void SetBackgroundOffColour2 (juce::Colour colour)      { backgroundOffColour2 = colour; repaint(); }
    void SetBackgroundOnColour1 (juce::Colour colour)       { backgroundOnColour1 = colour; repaint(); }
    void SetBackgroundOnColour2 (juce::Colour colour)       { backgroundOnColour2 = colour; repaint(); }
    void SetDrawBackground (bool draw)                      { drawBackground = draw; repaint(); }
    void SetDrawBorder (bool draw)                          { drawBorder = draw; repaint(); }
    void SetDrawShadow (bool draw)                          { drawShadow = draw; repaint(); }
    void SetDrawLight (bool draw)                           { drawLight = draw; repaint(); }
    void SetCornerRadius (float radius) noexcept            { cornerRadius = radius; }
    void SetSensibility (float unitsPerPixel) noexcept      { sensibility = unitsPerPixel; }
    void SetEditable (bool canEdit) noexcept                { editable = canEdit; }

    bool IsPressed() const noexcept                         { return isPressed; }
    CentredLabel& GetLabel() noexcept                       { return label; }
    juce::Font GetFont() const                              { return font; }
    juce::Colour GetTextOffColour() const noexcept          { return textOffColour; }
    juce::Colour GetTextOnColour() const noexcept           { return textOnColour; }
    bool GetDrawShadow() const noexcept                     { return drawShadow; }
    float GetSensibility() const noexcept                   { return sensibility; }
    bool IsEditable() const noexcept                        { return editable; }
    float GetCornerRadius() const noexcept                  { return cornerRadius; }

    std::function<void()> onValueChange;
    float defaultValue = 0.0f;
    bool showPlusSign = true;
    bool resetOnCtrlClick = false;
    bool notifyWhileDragging = true;
    int numDecimals = 0;
    bool skewed = false;
    float minimum = -60.0f;
    float maximum = 60.0f;
    std::function<juce::String (float)> valueToText;
    std::function<float (const juce::String&)> textToValue;
    std::function<void (DragButton*)> onEditorShown;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void enablementChanged() override   { repaint(); }
    void paint (juce::Graphics&) override;
    void resized() override;

    void labelTextChanged (juce::Label*) override;
    void editorShown (juce::Label*, juce::TextEditor&) override;
    void editorHidden (juce::Label*, juce::TextEditor&) override;

    /** The value a drag of (dx right, dy up) pixels from a press at `startValue` gives. */
    float ValueForDrag (float startValue, float dx, float dy) const;

private:
    template <typename Call>
    void CallListeners (Call&& call);
    bool IsEnabledWithParents() const;

    juce::Array<Listener*> listeners;
    float valueAtDragStart = 0.0f;
    float value = 0.0f;
    juce::Point<float> mouseDownPosition;
    bool isPressed = false;
    bool isMouseOver = false;
    bool editable = false;
    float sensibility = 0.3f;
    bool drawBackground = true, drawBorder = true, drawShadow = true, drawLight = true;
    float cornerRadius = 4.0f;
    CentredLabel label;
    juce::Font font;
    juce::Colour textOffColour { 0xff484848u }, textOnColour { 0xffa9a9a9u };
    juce::Colour backgroundOffColour1 { 0xff2c2c2cu }, backgroundOffColour2 { 0xff252525u };
    juce::Colour backgroundOnColour1 { 0xff212121u }, backgroundOnColour2 { 0xff1f1f1fu };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DragButton)
};

} // namespace Corvane::Plexa
