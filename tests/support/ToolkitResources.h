#pragma once

// Draws the images and pictures the toolkit's controls are tested with into a resource folder:
// a knob film strip whose frame k has its own colour (round, with clear corners), a slider thumb
// with a clear rim, three state images and two SVG pictures (a square and a triangle); "@2x" names
// for the doubled scale.

#include <juce_gui_basics/juce_gui_basics.h>

namespace calyra::testing
{

/** The colour of frame k of the knob strip "Images/Knobs/Gain_kk.png". */
inline juce::Colour KnobFrameColour (int k)   { return juce::Colour::fromHSV ((float) k / 8.0f, 0.9f, 0.9f, 1.0f); }

inline constexpr int knobFrames = 8;

inline void WriteToolkitResources (const juce::File& folder)
{
    const auto save = [&folder] (const juce::String& path, const juce::Image& image)
    {
        const auto file = folder.getChildFile (path);
        file.getParentDirectory().createDirectory();
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (image, out);
    };

    for (int scale = 1; scale <= 2; ++scale)
    {
        const auto suffix = scale == 1 ? juce::String() : juce::String ("@2x");

        for (int k = 0; k < knobFrames; ++k)
        {
            const auto size = 60 * scale;
            juce::Image frame (juce::Image::ARGB, size, size, true);
            juce::Graphics g (frame);
            g.setColour (KnobFrameColour (k));
            g.fillEllipse (0.0f, 0.0f, (float) size, (float) size);
            g.setColour (juce::Colours::white);
            g.fillRect (size / 2 - scale, 4 * scale, 2 * scale, size / 3);   // the pointer
            save ("Images/Knobs/Gain_0" + juce::String (k) + suffix + ".png", frame);
        }

        juce::Image thumb (juce::Image::ARGB, 20 * scale, 20 * scale, true);
        {
            juce::Graphics g (thumb);
            g.setColour (juce::Colours::white);
            g.fillRect (4 * scale, 4 * scale, 12 * scale, 12 * scale);
        }
        save ("Images/Thumb" + suffix + ".png", thumb);
    }

    const juce::Colour states[] = { juce::Colours::red, juce::Colours::green, juce::Colours::blue };

    for (int s = 0; s < 3; ++s)
    {
        juce::Image image (juce::Image::ARGB, 24, 24, true);
        juce::Graphics g (image);
        g.setColour (states[s]);
        g.fillRoundedRectangle (0.0f, 0.0f, 24.0f, 24.0f, 4.0f);
        save ("Images/States/state" + juce::String (s) + ".png", image);
    }

    const auto write = [&folder] (const juce::String& path, const juce::String& text)
    {
        const auto file = folder.getChildFile (path);
        file.getParentDirectory().createDirectory();
        file.replaceWithText (text);
    };

    // At names the application's resources also have (AllToolkitControls.xml uses them).
    write ("Icons/MiniView.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='20' height='20'>"
                                 "<rect x='0' y='0' width='20' height='20' fill='#000000'/></svg>");
    write ("Icons/Alert.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='20' height='20'>"
                              "<path d='M0 20 L10 0 L20 20 Z' fill='#000000'/></svg>");
}

} // namespace calyra::testing
