/*
 * Lays out and draws linear sliders for Plexa::Slider. The generic look places the text box, lets
 * the fixed areas replace the computed ones, and hit-tests on the whole component. The image look
 * draws only the thumb image and insets the slider area by the thumb radius so the thumb stays
 * inside. It hit-tests on the image's alpha. Both build the value box as a SliderLabel that draws
 * through this look-and-feel.
 */
#include "SliderLookAndFeels.h"

#include "SliderLabel.h"

namespace Corvane::Plexa
{

GenericSliderLookAndFeel::GenericSliderLookAndFeel()
{
    SetValueBoxColours (*this);
}

bool GenericSliderLookAndFeel::HitTest (juce::Point<int> point, juce::Slider& slider)
{
    return slider.getLocalBounds().contains (point);
}

juce::Slider::SliderLayout GenericSliderLookAndFeel::ApplyFixedBounds (juce::Slider::SliderLayout layout) const
{
    // A rectangle with no width or height leaves the computed area in place.
    if (fixedTextBoxBounds.getWidth() > 0 && fixedTextBoxBounds.getHeight() > 0)
        layout.textBoxBounds = fixedTextBoxBounds;

    if (fixedSliderBounds.getWidth() > 0 && fixedSliderBounds.getHeight() > 0)
        layout.sliderBounds = fixedSliderBounds;

    return layout;
}

juce::Slider::SliderLayout GenericSliderLookAndFeel::getSliderLayout (juce::Slider& slider)
{
    return ApplyFixedBounds ({ slider.getLocalBounds(), PlaceTextBox (slider, textBoxOffset) });
}

juce::Label* GenericSliderLookAndFeel::createSliderTextBox (juce::Slider& slider)
{
    auto* label = new SliderLabel();
    label->setFont (textBoxFont);
    label->SetMaxTextLength (maxTextLength);
    label->SetAllowedCharacters (allowedCharacters);
    label->setJustificationType (juce::Justification::centred);
    label->setKeyboardType (juce::TextInputTarget::decimalKeyboard);
    label->setText (juce::String (slider.getValue(), 0), juce::dontSendNotification);
    // The label paints itself through drawLabel, so it is pointed at this look.
    label->setLookAndFeel (this);

    // Only an editor that is already open is given the label font.
    if (auto* editor = label->getCurrentTextEditor())
        editor->setFont (label->getFont());

    return label;
}

//==============================================================================
SliderImageLookAndFeel::SliderImageLookAndFeel()
{
    SetValueBoxColours (*this);
}

void SliderImageLookAndFeel::SetThumbImage (const juce::Image& image)
{
    // An invalid image keeps the previous one.
    if (image.isValid())
        thumbImage = image;
}

int SliderImageLookAndFeel::getSliderThumbRadius (juce::Slider&)
{
    const auto larger = juce::jmax (thumbWidth / 2, thumbHeight / 2);
    // Takes the larger half of the thumb, with a floor of 5. A 30 by 16 thumb gives 15; an 8 by 8
    // thumb gives 4, which becomes 5.
    return larger >= 6 ? larger : 5;
}

void SliderImageLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                               float minSliderPos, float maxSliderPos,
                                               juce::Slider::SliderStyle style, juce::Slider& slider)
{
    // Draws the thumb alone, so no track appears.
    drawLinearSliderThumb (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
}

void SliderImageLookAndFeel::drawLinearSliderThumb (juce::Graphics& g, int x, int y, int width, int height,
                                                    float sliderPos, float, float,
                                                    juce::Slider::SliderStyle style, juce::Slider& slider)
{
    juce::Point<float> centre;

    // Only the two single-value linear styles are drawn; other styles draw nothing.
    if (style == juce::Slider::LinearHorizontal)
        centre = { sliderPos, (float) (y + height / 2) };
    else if (style == juce::Slider::LinearVertical)
        centre = { (float) (x + width / 2), sliderPos };
    else
        return;

    if (thumbImage.isNull())
    {
        // Without an image a sphere is drawn instead: radius 5 gives a diameter of 6.
        const auto diameter = 2.0f * (float) (getSliderThumbRadius (slider) - 2);
        drawGlassSphere (g, centre.x - diameter / 2.0f, centre.y - diameter / 2.0f, diameter,
                         slider.findColour (juce::Slider::thumbColourId), 0.5f);
        return;
    }

    // The image is drawn at thumb size around the centre, with its corner truncated toward zero.
    const auto left = (int) (centre.x - (float) thumbWidth / 2.0f);
    const auto top = (int) (centre.y - (float) thumbHeight / 2.0f);
    bool disabled = false;

    // The thumb counts as disabled if the slider or any of its ancestors is disabled.
    for (auto* c = static_cast<juce::Component*> (&slider); c != nullptr; c = c->getParentComponent())
        disabled = disabled || ! c->isEnabled();

    DrawPossiblyDarkened (g, thumbImage, juce::Rectangle<int> (left, top, thumbWidth, thumbHeight).toFloat(),
                          disabled, disabledColour);
}

bool SliderImageLookAndFeel::HitTest (juce::Point<int> point, juce::Slider& slider)
{
    // With no image or no positive size, nothing is hit, so Plexa::Slider takes no press.
    if (thumbImage.isNull() || thumbWidth <= 0 || thumbHeight <= 0)
        return false;

    const auto style = slider.getSliderStyle();
    const auto linear = style == juce::Slider::LinearHorizontal || style == juce::Slider::LinearVertical
                        || style == juce::Slider::TwoValueHorizontal || style == juce::Slider::TwoValueVertical
                        || style == juce::Slider::ThreeValueHorizontal || style == juce::Slider::ThreeValueVertical;
    // Only the two single-value linear styles set centre below; every other style leaves it at the
    // origin.
    const auto position = linear ? slider.getPositionOfValue (slider.getValue()) : 0.0f;
    juce::Point<float> centre;

    if (style == juce::Slider::LinearHorizontal)
        centre = { position, (float) (slider.getHeight() / 2) };
    else if (style == juce::Slider::LinearVertical)
        centre = { (float) (slider.getWidth() / 2), position };

    // Placed the same way as the drawn thumb, so the hit area and the drawing agree.
    const juce::Rectangle<int> thumb ((int) (centre.x - (float) thumbWidth / 2.0f),
                                      (int) (centre.y - (float) thumbHeight / 2.0f), thumbWidth, thumbHeight);

    if (! thumb.contains (point))
        return false;

    // Maps the point into image pixels: a 20-pixel thumb showing a 40-pixel image maps an offset
    // of 5 to pixel 10. Rounding can reach the image's width at the far edge, which the bounds
    // check then rejects.
    const auto px = juce::roundToIntAccurate ((double) thumbImage.getWidth() * (point.x - thumb.getX()) / thumbWidth);
    const auto py = juce::roundToIntAccurate ((double) thumbImage.getHeight() * (point.y - thumb.getY()) / thumbHeight);

    if (! thumbImage.getBounds().contains (px, py))
        return false;

    // An alpha above 0.3, that is 77 of 255 or more, counts as a hit, so faint edges cannot be
    // grabbed.
    return (float) thumbImage.getPixelAt (px, py).getAlpha() / 255.0f > 0.3f;
}

juce::Slider::SliderLayout SliderImageLookAndFeel::getSliderLayout (juce::Slider& slider)
{
    const auto r = getSliderThumbRadius (slider);
    const auto width = slider.getWidth(), height = slider.getHeight();
    const auto style = slider.getSliderStyle();
    const auto vertical = style == juce::Slider::LinearVertical;
    const auto horizontal = style == juce::Slider::LinearHorizontal;
    juce::Slider::SliderLayout layout;

    if (slider.getTextBoxPosition() == juce::Slider::NoTextBox)
    {
        // The travel axis is inset by the radius on each side. Height 200 with radius 15 gives y
        // 15 and a height of 170, so the thumb's centre stays inside the component.
        if (vertical)
            layout.sliderBounds = { 0, r, juce::jmax (width, 0), juce::jmax (height - 2 * r, 0) };
        else if (horizontal)
            layout.sliderBounds = { r, 0, juce::jmax (width - 2 * r, 0), juce::jmax (height, 0) };

        return ApplyFixedBounds (layout);
    }

    // The text box is clipped to the component's size.
    const auto tw = juce::jmin (slider.getTextBoxWidth(), width);
    const auto th = juce::jmin (slider.getTextBoxHeight(), height);
    const auto off = textBoxOffset;
    auto area = slider.getLocalBounds();

    switch (slider.getTextBoxPosition())
    {
        case juce::Slider::TextBoxLeft:
            // Width 100, tw 40 and an x offset of 5 put the box at x 5 and leave the slider area
            // from x 45, 55 wide.
            layout.textBoxBounds = { off.x, (height - th) / 2 + off.y, tw, th };
            area = area.withX (off.x + tw).withWidth (width - (off.x + tw));
            break;
        case juce::Slider::TextBoxRight:
            layout.textBoxBounds = { width - tw + off.x, (height - th) / 2 + off.y, tw, th };
            area.setWidth (width - (tw - off.x));
            break;
        case juce::Slider::TextBoxAbove:
            layout.textBoxBounds = { (width - tw) / 2 + off.x, off.y, tw, th };
            area = area.withY (off.y + th).withHeight (height - (off.y + th));
            break;
        case juce::Slider::TextBoxBelow:
            layout.textBoxBounds = { (width - tw) / 2 + off.x, height - th + off.y, tw, th };
            area.setHeight (height - (th - off.y));
            break;
        case juce::Slider::NoTextBox:
        default:
            layout.textBoxBounds = { off.x, off.y, tw, th };
            break;
    }

    // Applies the same inset as without a text box, taken from the area left over; other styles
    // keep the area as it is.
    if (vertical)
        area = area.withY (area.getY() + r).withHeight (area.getHeight() - 2 * r);
    else if (horizontal)
        area = area.withX (area.getX() + r).withWidth (area.getWidth() - 2 * r);

    layout.sliderBounds = area;
    return ApplyFixedBounds (layout);
}

} // namespace Corvane::Plexa
