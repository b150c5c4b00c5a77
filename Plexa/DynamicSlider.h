#pragma once

#include "DynamicLabelHandler.h"

namespace Corvane::Plexa
{

/**
    Turns a toolkit slider (Knob, Slider, LambdaSlider) into one with a floating value label:
    the label shows the slider's value text and typing into it sets the value. For two-value
    sliders the label follows the thumb dragged last. The layout wrappers attach the label when
    the slider enters its parent and `labelVisible` is set.
*/
template <typename SliderType>
class DynamicSlider : public SliderType,
                      public DynamicLabelHandler::Source
{
public:
    DynamicSlider()
    {
        this->setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
        labelHandler.SetSource (this);
    }

    ~DynamicSlider() override = default;

    juce::String GetValueText() override
    {
        const auto value = (float) (IsTwoValue() ? (lastDraggedThumb == 2 ? this->getMaxValue() : this->getMinValue())
                                                 : this->getValue());

        if (this->ValueToText)
            return this->ValueToText (value);

        return this->juce::Slider::getTextFromValue ((double) value);
    }

    void SetValueFromText (juce::Label& editedLabel) override
    {
        const auto text = editedLabel.getText();
        const auto value = this->TextToValue ? (double) this->TextToValue (text)
                                             : this->juce::Slider::getValueFromText (text);

        if (! IsTwoValue())
            this->setValue (value, juce::sendNotificationSync);
        else if (lastDraggedThumb == 2)
            this->setMaxValue (value, juce::sendNotificationSync, false);
        else
            this->setMinValue (value, juce::sendNotificationSync, false);
    }

    void startedDragging() override
    {
        lastDraggedThumb = this->getThumbBeingDragged();
        labelHandler.DragStarted();
    }

    void valueChanged() override
    {
        SliderType::valueChanged();
        labelHandler.UpdateText();
    }

    void SetLabelJustification (juce::Justification justification)   { labelHandler.SetJustification (justification); }
    void SetLabelOnTop (bool onTop)                                    { labelHandler.SetOnTop (onTop); }

    // Public for the application's slider modifier.
    DynamicLabelHandler labelHandler;
    bool labelVisible = true;
    int lastDraggedThumb = 0;

private:
    bool IsTwoValue() const
    {
        const auto style = this->getSliderStyle();
        return style == juce::Slider::TwoValueHorizontal || style == juce::Slider::TwoValueVertical;
    }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DynamicSlider)
};

} // namespace Corvane::Plexa
