#pragma once

// Snapshots of components for a person to look at: a component painted into an image (software
// renderer) and saved as a PNG in the test's build folder, with pixel probes for the tests.

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

namespace calyra::testing
{

/** Paints the whole component (and its children) into a new image at scale 1. */
inline juce::Image PaintComponent (juce::Component& component)
{
    return component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
}

/** Saves the image as name.png in the folder given, creating the folder. */
inline void SavePng (const juce::File& folder, const juce::String& name, const juce::Image& image)
{
    folder.createDirectory();
    const auto file = folder.getChildFile (name + ".png");
    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk()) << file.getFullPathName();
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out)) << file.getFullPathName();
}

/** True when the pixel is within the tolerance of the colour on each of its three channels. */
inline bool PixelNear (const juce::Image& image, int x, int y, juce::Colour expected, int tolerance = 8)
{
    const auto actual = image.getPixelAt (x, y);
    return std::abs (actual.getRed() - expected.getRed()) <= tolerance
        && std::abs (actual.getGreen() - expected.getGreen()) <= tolerance
        && std::abs (actual.getBlue() - expected.getBlue()) <= tolerance;
}

/** Counts the pixels of a rectangle near the colour. */
inline int CountPixelsNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour expected, int tolerance = 8)
{
    int count = 0;
    area = area.getIntersection (image.getBounds());

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (PixelNear (image, x, y, expected, tolerance))
                ++count;

    return count;
}

} // namespace calyra::testing
