#pragma once

#include "NonlinearRange.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace calyra::testing
{

/** The linear range the layout gives every meter: 0 to 1, breakpoints (0 -> 0) and (1 -> 1). */
inline Corvane::Plexa::NonlinearRange UnitRange()
{
    Corvane::Plexa::NonlinearRange range (0.0, 1.0);
    range.AddPoint (0.0, 0.0);
    range.AddPoint (1.0, 1.0);
    return range;
}

/** The component painted into a fresh transparent software image of its size. */
inline juce::Image PaintToImage (juce::Component& component)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, component.getWidth()), juce::jmax (1, component.getHeight()),
                       true, juce::SoftwareImageType());
    juce::Graphics g (image);
    component.paintEntireComponent (g, true);
    return image;
}

/** A solid image of one colour. */
inline juce::Image SolidImage (juce::Colour colour, int w, int h)
{
    juce::Image image (juce::Image::ARGB, w, h, false, juce::SoftwareImageType());
    image.clear (image.getBounds(), colour);
    return image;
}

/** Saves the image as a PNG in the test output folder, for a person to look at. */
inline void SaveSnapshot (const juce::Image& image, const juce::String& name)
{
#ifdef CALYRA_TEST_OUTPUT_DIR
    const auto file = juce::File (CALYRA_TEST_OUTPUT_DIR).getChildFile ("snapshots").getChildFile (name + ".png");
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
#else
    juce::ignoreUnused (image, name);
#endif
}

} // namespace calyra::testing
