#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Corvane::Plexa
{

/**
    An image button with an image set for each toggle state (normal, over, down, disabled for off
    and for on), drawn scaled into its bounds with a per-state opacity and overlay colour. Clicks
    count only on the parts of the image more opaque than the alpha threshold; the right mouse
    button is ignored.
*/
class ImageButton : public juce::ImageButton
{
public:
    explicit ImageButton (const juce::String& buttonName = {});
    ~ImageButton() override;

    /** The off images (normal, over, down, disabled), then the on images, and the hit-test
        threshold from 0.0 to 1.0. */
    void SetImages (const juce::Image& offNormal, const juce::Image& offOver, const juce::Image& offDown,
                    const juce::Image& offDisabled, const juce::Image& onNormal, const juce::Image& onOver,
                    const juce::Image& onDown, const juce::Image& onDisabled, float alphaThreshold);

    juce::Image GetNormalImage (bool on) const;
    juce::Image GetOverImage (bool on) const;
    juce::Image GetDownImage (bool on) const;
    juce::Image GetDisabledImage (bool on) const;

    enum Pair { normalPair, overPair, downPair, disabledPair, numPairs };

    /** The image given for the state of that side as it was set: null where none was, where the
        getters above answer with the side's normal image. */
    juce::Image GetImageAsSet (bool on, Pair state) const;

    /** Sets the opacity of the first pair (normal, over, down, disabled) holding this image. */
    juce::Image SetImageOpacity (const juce::Image& image, float opacity);

    /** Sets the opacity of one pair directly, whatever images it holds. */
    void SetPairOpacity (Pair pair, float opacity);
    float GetPairOpacity (Pair pair) const noexcept   { return opacities[pair]; }

    /** The image of the current state and toggle state (see the table in the .cpp). */
    juce::Image GetCurrentImage() const;

    juce::uint8 GetAlphaThreshold() const noexcept        { return alphaThreshold; }
    juce::Rectangle<int> GetImageBounds() const noexcept  { return imageBounds; }

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    bool hitTest (int x, int y) override;
    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    bool scaleToFit = true, preserveProportions = true;
    juce::uint8 alphaThreshold = 0;
    juce::Image offImages[numPairs], onImages[numPairs];
    juce::Rectangle<int> imageBounds;
    float opacities[numPairs] { 1.0f, 1.0f, 1.0f, 1.0f };
    juce::Colour overlays[numPairs];

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImageButton)
};

/** The framework's drawable button, except that the right mouse button is ignored. */
class DrawableButton : public juce::DrawableButton
{
public:
    using juce::DrawableButton::DrawableButton;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DrawableButton)
};

} // namespace Corvane::Plexa
