#pragma once

// The images the meter fixture document names (LEDs, the needle meter's overlay, a knob's film
// strip), drawn into a resource folder by the tests and the meter benchmark.

#include <juce_gui_basics/juce_gui_basics.h>

namespace calyra::testing
{

inline bool WritePng (const juce::File& file, const juce::Image& image)
{
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream out (file);
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out);
}

inline juce::Image Led (juce::Colour colour)
{
    juce::Image image (juce::Image::ARGB, 16, 16, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.setGradientFill (juce::ColourGradient (colour.brighter (0.6f), 6.0f, 5.0f, colour.darker (0.4f), 16.0f, 16.0f, true));
    g.fillEllipse (1.0f, 1.0f, 14.0f, 14.0f);
    return image;
}

/** A tinted glass overlay: clear in the middle, darker towards the edges. */
inline juce::Image Overlay()
{
    juce::Image image (juce::Image::ARGB, 200, 120, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.setGradientFill (juce::ColourGradient (juce::Colours::transparentBlack, 100.0f, 90.0f,
                                             juce::Colours::black.withAlpha (0.35f), 0.0f, 0.0f, true));
    g.fillAll();
    g.setColour (juce::Colours::white.withAlpha (0.5f));
    g.drawRect (image.getBounds(), 2);
    return image;
}

/** Frame k of n: a dial with a pointer turned by k / (n - 1) of 300 degrees. */
inline juce::Image KnobFrame (int k, int n)
{
    juce::Image image (juce::Image::ARGB, 64, 64, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.setColour (juce::Colour (0xff3a3f47));
    g.fillEllipse (4.0f, 4.0f, 56.0f, 56.0f);
    g.setColour (juce::Colour (0xff8a93a0));
    g.drawEllipse (4.0f, 4.0f, 56.0f, 56.0f, 2.0f);
    const auto angle = juce::degreesToRadians (-150.0f + 300.0f * static_cast<float> (k) / static_cast<float> (juce::jmax (1, n - 1)));
    g.setColour (juce::Colours::orange);
    g.drawLine (juce::Line<float> (32.0f, 32.0f, 32.0f + 22.0f * std::sin (angle), 32.0f - 22.0f * std::cos (angle)), 4.0f);
    return image;
}

/** Writes every image the fixture document names below the root; false if one cannot be written. */
inline bool WriteMeterImages (const juce::File& root, int knobFrameCount = 16)
{
    auto ok = WritePng (root.getChildFile ("meters/led_off.png"), Led (juce::Colour (0xff303030)))
              && WritePng (root.getChildFile ("meters/led_green.png"), Led (juce::Colour (0xff20d040)))
              && WritePng (root.getChildFile ("meters/led_yellow.png"), Led (juce::Colour (0xffe0d020)))
              && WritePng (root.getChildFile ("meters/led_orange.png"), Led (juce::Colour (0xfff08020)))
              && WritePng (root.getChildFile ("meters/led_red.png"), Led (juce::Colour (0xffe02020)))
              && WritePng (root.getChildFile ("meters/overlay.png"), Overlay());

    for (int k = 0; k < knobFrameCount && ok; ++k)
        ok = WritePng (root.getChildFile ("meters/knob/knob_" + juce::String (k).paddedLeft ('0', 2) + ".png"), KnobFrame (k, knobFrameCount));

    return ok;
}

} // namespace calyra::testing
