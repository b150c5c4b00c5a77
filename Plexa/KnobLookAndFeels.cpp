/*
 * Shared drawing helpers and two knob look-and-feels. GenericKnobLookAndFeel works out a square
 * knob area and a text box rectangle, and the same two functions feed both the slider layout and
 * the hit tests, so clicks match what is drawn. KnobImageLookAndFeel loads a filmstrip of numbered
 * frame images, picks the frame that matches the value's proportion of the range, and tests hits
 * against that frame's alpha.
 */
#include "KnobLookAndFeels.h"

#include <cmath>

namespace Corvane::Plexa
{

void SetValueBoxColours (juce::LookAndFeel& laf)
{
    const auto white = juce::Colour (0xffffffffu), clear = juce::Colour (0x00000000u);
    // White text on a fully transparent box, with no outline, is set for both the label and its
    // text editor, so the value box looks the same while it is being edited.
    const std::pair<int, juce::Colour> colours[] = {
        { juce::Label::textColourId, white },
        { juce::Label::backgroundColourId, clear },
        { juce::Label::outlineColourId, clear },
        { juce::Label::textWhenEditingColourId, white },
        { juce::Label::backgroundWhenEditingColourId, clear },
        { juce::Label::outlineWhenEditingColourId, clear },
        { juce::TextEditor::backgroundColourId, clear },
        { juce::TextEditor::textColourId, white },
        { juce::TextEditor::highlightColourId, juce::Colour (0xff808080u) },
        { juce::TextEditor::highlightedTextColourId, white },
        { juce::TextEditor::outlineColourId, clear },
        { juce::TextEditor::focusedOutlineColourId, clear },
        { juce::TextEditor::shadowColourId, clear },
    };

    for (const auto& [id, colour] : colours)
        laf.setColour (id, colour);
}

void DrawPossiblyDarkened (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> area,
                           bool disabled, juce::Colour disabledColour)
{
    const auto placement = juce::RectanglePlacement::stretchToFit;

    if (! disabled)
    {
        g.drawImage (image, area, placement);
        return;
    }

    // An opaque colour would cover the whole image anyway, so the plain image is drawn only when
    // the colour lets it show through.
    if (! disabledColour.isOpaque())
        g.drawImage (image, area, placement);

    if (! disabledColour.isTransparent())
    {
        g.setColour (disabledColour);
        // Drawing with the alpha channel filled by the current colour paints the colour only where
        // the image has coverage.
        g.drawImage (image, area, placement, true);
    }
}

juce::Rectangle<int> PlaceTextBox (const juce::Slider& slider, juce::Point<int> offset)
{
    const auto position = slider.getTextBoxPosition();

    if (position == juce::Slider::NoTextBox)
        return {};

    const auto w = slider.getWidth(), h = slider.getHeight();
    // The text box is clamped to the slider's size. A 100×80 slider with a 60×20 box below places
    // it at ((100−60)/2, 80−20) = (20, 60), plus the offset.
    const auto tw = juce::jmin (slider.getTextBoxWidth(), w);
    const auto th = juce::jmin (slider.getTextBoxHeight(), h);
    juce::Point<int> at;

    switch (position)
    {
        case juce::Slider::TextBoxLeft:   at = { 0, (h - th) / 2 }; break;
        case juce::Slider::TextBoxRight:  at = { w - tw, (h - th) / 2 }; break;
        case juce::Slider::TextBoxAbove:  at = { (w - tw) / 2, 0 }; break;
        case juce::Slider::TextBoxBelow:  at = { (w - tw) / 2, h - th }; break;
        case juce::Slider::NoTextBox:
        default:                          break;
    }

    return juce::Rectangle<int> (tw, th).withPosition (at + offset);
}

static bool IsDisabledWithParents (const juce::Component& c)
{
    // Walks from the component up through every parent. One disabled ancestor is enough.
    for (auto* p = &c; p != nullptr; p = p->getParentComponent())
        if (! p->isEnabled())
            return true;

    return false;
}

//==============================================================================
GenericKnobLookAndFeel::GenericKnobLookAndFeel()
{
    SetValueBoxColours (*this);
}

juce::Rectangle<int> GenericKnobLookAndFeel::GetTextBoxSize (juce::Slider& slider) const
{
    return { 0, 0, juce::jmin (slider.getWidth(), slider.getTextBoxWidth()),
             juce::jmin (slider.getHeight(), slider.getTextBoxHeight()) };
}

juce::Rectangle<int> GenericKnobLookAndFeel::GetKnobBounds (juce::Slider& slider)
{
    // Fixed bounds need a width and a height of at least 1 to take effect.
    if (fixedKnobBounds.getWidth() >= 1 && fixedKnobBounds.getHeight() >= 1)
        return fixedKnobBounds;

    auto w = slider.getWidth(), h = slider.getHeight();
    const auto position = slider.getTextBoxPosition();

    // Removes the text box's extent along the side it occupies, then takes the largest square. A
    // 100×80 slider with a 60×20 box below leaves 100×60, so side 60 and the knob is (20, 0, 60,
    // 60) plus knobOffset.
    if (position == juce::Slider::TextBoxLeft || position == juce::Slider::TextBoxRight)
        w = juce::jmax (0, w - juce::jmin (slider.getTextBoxWidth(), slider.getWidth()));
    else if (position == juce::Slider::TextBoxAbove || position == juce::Slider::TextBoxBelow)
        h = juce::jmax (0, h - juce::jmin (slider.getTextBoxHeight(), slider.getHeight()));

    const auto side = juce::jmin (w, h);
    return { (w - side) / 2 + knobOffset.x, (h - side) / 2 + knobOffset.y, side, side };
}

juce::Rectangle<int> GenericKnobLookAndFeel::GetTextBoxBounds (juce::Slider& slider)
{
    if (fixedTextBoxBounds.getWidth() > 0 && fixedTextBoxBounds.getHeight() > 0)
        return fixedTextBoxBounds;

    return PlaceTextBox (slider, textBoxOffset);
}

bool GenericKnobLookAndFeel::HitTestKnob (juce::Point<int> point, juce::Slider& slider)
{
    return GetKnobBounds (slider).contains (point);
}

bool GenericKnobLookAndFeel::HitTestTextBox (juce::Point<int> point, juce::Slider& slider)
{
    return GetTextBoxBounds (slider).contains (point);
}

juce::Slider::SliderLayout GenericKnobLookAndFeel::getSliderLayout (juce::Slider& slider)
{
    // Layout and the two hit tests share GetKnobBounds and GetTextBoxBounds, so the area that
    // responds is the area that is drawn.
    return { GetKnobBounds (slider), GetTextBoxBounds (slider) };
}

juce::Label* GenericKnobLookAndFeel::createSliderTextBox (juce::Slider& slider)
{
    auto* label = new KnobLabel();
    label->setFont (textBoxFont);
    label->SetMaxTextLength (maxTextLength);
    label->SetAllowedCharacters (allowedCharacters);
    label->setJustificationType (juce::Justification::centred);
    label->setKeyboardType (juce::TextInputTarget::decimalKeyboard);
    // The label starts with the current value's text and sends no change notification.
    label->setText (slider.getTextFromValue (slider.getValue()), juce::dontSendNotification);
    // The label uses this look-and-feel, so its editor picks up the colours set in the
    // constructor.
    label->setLookAndFeel (this);

    // An editor only exists here if one is already open. Otherwise the font reaches the editor
    // through KnobLabel.
    if (auto* editor = label->getCurrentTextEditor())
        editor->setFont (label->getFont());

    return label;
}

//==============================================================================
void KnobImageLookAndFeel::AddFrame (const juce::String& path, const juce::String& baseName,
                                     const juce::String& extension, const ImageSource& source, int number,
                                     const juce::String& numberFormat)
{
    // numberFormat is a printf-style format, and path is joined with no separator of its own.
    // "knobs/", "dial", "%03d", 7 and ".png" give "knobs/dial_007.png".
    const auto name = baseName + "_" + juce::String::formatted (numberFormat, number) + extension;
    const auto fullName = path.isEmpty() ? name : path + name;
    // A null frame is pushed even without a source, so frame positions stay aligned with their
    // numbers.
    frames.push_back (source ? source (fullName) : juce::Image());
}

void KnobImageLookAndFeel::LoadFramesByIndex (const juce::String& path, const juce::String& baseName,
                                              const juce::String& extension, const ImageSource& source,
                                              const juce::Array<int>& indexes, const juce::String& numberFormat)
{
    frames.clear();

    for (auto n : indexes)
        AddFrame (path, baseName, extension, source, n, numberFormat);

    numFrames = indexes.size();
    framesLoaded = 1;
}

void KnobImageLookAndFeel::LoadFrameRange (const juce::String& path, const juce::String& baseName,
                                           const juce::String& extension, const ImageSource& source,
                                           int first, int last, int count, const juce::String& numberFormat)
{
    frames.clear();

    // Spreads count numbers evenly from first to last. For 0 to 100 with count 5 the step is 25,
    // giving 0, 25, 50, 75 and 100. With count 1 the step is 0 and only first is loaded.
    const auto step = count > 1 ? (float) (last - first) / (float) (count - 1) : 0.0f;
    auto number = (float) first;

    for (int k = 0; k < count; ++k, number += step)
        AddFrame (path, baseName, extension, source,
                  juce::jlimit (juce::jmin (first, last), juce::jmax (first, last), juce::roundToInt (number)),
                  numberFormat);

    numFrames = count;
    framesLoaded = 1;
}

int KnobImageLookAndFeel::GetFrameIndex (juce::Slider& slider) const
{
    if (framesLoaded == 0 || frames.empty())
        return -1;

    const auto proportion = slider.valueToProportionOfLength (slider.getValue());
    // The value's proportion of the range picks the nearest frame. With 5 frames and a proportion
    // of 0.6, round(4 × 0.6) = 2.
    return juce::roundToInt ((double) (numFrames - 1) * proportion);
}

juce::Image KnobImageLookAndFeel::GetFrame (juce::Slider& slider) const
{
    const auto index = GetFrameIndex (slider);

    if (index < 0 || index >= (int) frames.size())
        return {};

    return frames[(size_t) index];
}

juce::Rectangle<int> KnobImageLookAndFeel::GetFrameBounds (juce::Slider& slider) const
{
    const auto frame = GetFrame (slider);
    return frame.isValid() ? frame.getBounds() : juce::Rectangle<int>();
}

juce::Rectangle<int> KnobImageLookAndFeel::GetKnobBounds (juce::Slider& slider)
{
    if (fixedKnobBounds.getWidth() > 0 && fixedKnobBounds.getHeight() > 0)
        return fixedKnobBounds;

    // Once frames are loaded the knob fills the slider. Before that the knob bounds are an empty
    // rectangle at the centre plus the offset.
    if (framesLoaded != 0)
        return slider.getLocalBounds();

    return juce::Rectangle<int>().withPosition (slider.getLocalBounds().getCentre() + knobOffset);
}

bool KnobImageLookAndFeel::HitTestKnob (juce::Point<int> point, juce::Slider& slider)
{
    if (framesLoaded == 0)
        return alphaThreshold == 0.0f && slider.getLocalBounds().contains (point);

    const auto area = GetKnobBounds (slider);

    if (! area.contains (point))
        return false;

    const auto frame = GetFrame (slider);
    float alpha = 0.0f;

    if (frame.isValid() && slider.getWidth() > 0)
    {
        // One factor, frame width over slider width, scales both axes. With a 200-wide frame on a
        // 100-wide slider, the point (30, 40) samples pixel (60, 80).
        const auto f = (float) frame.getWidth() / (float) slider.getWidth();
        const auto px = juce::roundToInt ((float) (point.x - area.getX()) * f);
        const auto py = juce::roundToInt ((float) (point.y - area.getY()) * f);

        if (frame.getBounds().contains (px, py))
            alpha = (float) frame.getPixelAt (px, py).getAlpha() / 255.0f;
    }

    // Points outside the frame count as alpha 0, and the comparison includes equality, so a
    // threshold of 0 accepts every point in the knob area.
    return alphaThreshold <= alpha;
}

void KnobImageLookAndFeel::drawRotarySlider (juce::Graphics& g, int, int, int, int, float, float, float,
                                             juce::Slider& slider)
{
    const auto frame = GetFrame (slider);

    // The geometry passed in by the framework is ignored. The frame is stretched into the knob
    // bounds and darkened when the slider or any parent is disabled.
    if (frame.isValid())
        DrawPossiblyDarkened (g, frame, GetKnobBounds (slider).toFloat(), IsDisabledWithParents (slider), disabledColour);
}

} // namespace Corvane::Plexa
