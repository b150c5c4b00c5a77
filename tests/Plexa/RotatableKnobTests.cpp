/*
 * Drives RotatableKnob with generated film strips. FilmStrip writes numbered PNG frames whose grey
 * level encodes the frame number and serves them through Resources and an ImageCache, so a test
 * can read the centre pixel back to learn which frame is shown. Other tests cover the frame-number
 * formats LoadFrames accepts, loading without a cache, and mouse handling through a PeerWindow,
 * where ValueLog records every notification as a point.
 */
#include "ImageCache.h"
#include "JuceTestSupport.h"
#include "MeterTestSupport.h"
#include "PeerInput.h"
#include "RotatableKnob.h"

#include <gtest/gtest.h>

using Corvane::Plexa::ImageCache;
using Corvane::Plexa::Resources;
using Corvane::Plexa::RotatableKnob;
using namespace calyra::testing;

namespace
{
/** Writes frames dial_00.png ... into knobs/ of a scratch folder: frame k is a disc of grey k * 20
    on a transparent square, so a frame's number can be read back from its centre pixel. */
struct FilmStrip
{
    explicit FilmStrip (int count)
    {
        for (int k = 0; k < count; ++k)
        {
            // The last argument clears the image, so the square's corners outside the disc stay
            // transparent; the opacity tests rely on that.
            juce::Image frame (juce::Image::ARGB, 40, 40, true, juce::SoftwareImageType());
            {
                juce::Graphics g (frame);
                // Grey k / 20: frame 5 is grey 0.25 and frame 10 is grey 0.5, the same values the
                // tests rebuild with Colour::greyLevel.
                g.setColour (juce::Colour::greyLevel (static_cast<float> (k) / 20.0f));
                g.fillEllipse (0.0f, 0.0f, 40.0f, 40.0f);
            }
            juce::MemoryOutputStream png;
            juce::PNGImageFormat().writeImageToStream (frame, png);
            // Frame 3 becomes prefix/dial_03.png, the name LoadFrames builds from base dial,
            // format %02d and extension png.
            folder.Write (prefix + "/dial_" + juce::String (k).paddedLeft ('0', 2) + ".png", png.getMemoryBlock());
        }

        // Names are looked up relative to the scratch folder, so prefix is the first path
        // component of every frame.
        resources->AddLocation (folder.Get());
    }

    ScratchFolder folder;
    // Names are process-wide in the image cache: each strip gets its own folder name.
    juce::String prefix = "knobs" + juce::Uuid().toString();
    Resources::Ptr resources { new Resources() };
    ImageCache::Ptr cache { new ImageCache (resources) };
};

struct ValueLog : RotatableKnob::Listener
{
    // x holds the vertical value and y the horizontal one, both read at the moment of each
    // notification.
    void RotatableKnobValueChanged (RotatableKnob* knob) override   { values.add ({ knob->GetVerticalValue(), knob->GetHorizontalValue() }); }
    juce::Array<juce::Point<float>> values;
};

const juce::ModifierKeys none;
const juce::ModifierKeys shift (juce::ModifierKeys::shiftModifier);
const juce::ModifierKeys ctrl (juce::ModifierKeys::ctrlModifier);
} // namespace

TEST (RotatableKnob, TheVerticalValuePicksTheFrame)
{
    FilmStrip strip (11);
    RotatableKnob knob;
    knob.setBounds (0, 0, 40, 40);
    knob.SetLastFrame (10);
    knob.LoadFrames (strip.prefix, "dial", "%02d", "png", nullptr, strip.cache.get());
    ASSERT_EQ (knob.GetNumFrames(), 11);

    struct Case { float value; int frame; };
    // Values outside 0 to 1 clamp to the end frames: -3 shows frame 0 and 7 shows frame 10, while
    // 0.5 of the ten steps gives frame 5.
    const Case cases[] = { { 0.0f, 0 }, { 0.5f, 5 }, { 1.0f, 10 }, { -3.0f, 0 }, { 7.0f, 10 } };

    for (const auto& c : cases)
    {
        knob.SetVerticalValue (c.value, false);
        EXPECT_EQ (knob.GetCurrentFrame().getPixelAt (20, 20), juce::Colour::greyLevel (c.frame / 20.0f)) << c.value;
    }

    // With the horizontal value at its middle the knob is not turned; at 1.0 the angle is 0.1.
    knob.SetHorizontalValue (0.5f);
    EXPECT_FLOAT_EQ (knob.GetAngle(), 0.0f);
    knob.SetHorizontalValue (1.0f);
    EXPECT_FLOAT_EQ (knob.GetAngle(), 0.1f);
    SaveSnapshot (PaintToImage (knob), "RotatableKnobTurned");
}

TEST (RotatableKnob, FramePathsAndRefusedFormats)
{
    EXPECT_EQ (RotatableKnob::FormatFrameNumber ("%02d", 1), "01");
    EXPECT_EQ (RotatableKnob::FormatFrameNumber ("%07d", 63), "0000063");
    EXPECT_EQ (RotatableKnob::FormatFrameNumber ("%d", 12), "12");
    EXPECT_EQ (RotatableKnob::FormatFrameNumber ("%3d", 7), "  7");
    // Anything but a plain %d with an optional zero flag and a modest width is refused with an
    // empty string, including a huge width and a left-align flag.
    for (const auto* bad : { "%s", "%n", "%02x", "%0999999d", "02d", "%-2d", "" })
        EXPECT_EQ (RotatableKnob::FormatFrameNumber (bad, 1), "") << bad;

    // Folder knobs, base dial, %02d, png, frames 0 to 2: knobs/dial_00.png ... knobs/dial_02.png.
    FilmStrip strip (3);
    RotatableKnob knob;
    knob.SetLastFrame (2);
    knob.LoadFrames (strip.prefix + "/", "dial", "%02d", ".png", nullptr, strip.cache.get());
    ASSERT_EQ (knob.GetNumFrames(), 3);
    knob.SetVerticalValue (1.0f, false);
    EXPECT_TRUE (knob.GetCurrentFrame().isValid());

    // Without a loader or a cache nothing is read from the working folder.
    const auto previousFolder = juce::File::getCurrentWorkingDirectory();
    strip.folder.Get().setAsCurrentWorkingDirectory();
    // The frame count still follows SetLastFrame, but no image is loaded even though the working
    // folder now holds the files.
    knob.LoadFrames (strip.prefix, "dial", "%02d", "png", nullptr, nullptr);
    // The old working folder is restored straight after the call so that later tests do not run
    // inside the scratch folder.
    previousFolder.setAsCurrentWorkingDirectory();
    EXPECT_EQ (knob.GetNumFrames(), 3);
    EXPECT_FALSE (knob.GetCurrentFrame().isValid());

    knob.LoadFrames (strip.prefix, "dial", "%s", "png", nullptr, strip.cache.get());
    // A refused format leaves no frames at all, and so does a last frame past maxFrames.
    EXPECT_EQ (knob.GetNumFrames(), 0);
    knob.SetLastFrame (RotatableKnob::maxFrames + 5);
    knob.LoadFrames (strip.prefix, "dial", "%02d", "png", nullptr, strip.cache.get());
    EXPECT_EQ (knob.GetNumFrames(), 0);
}

struct KnobMouse : ::testing::Test
{
    KnobMouse()
    {
        knob.SetLastFrame (10);
        knob.LoadFrames (strip.prefix, "dial", "%02d", "png", nullptr, strip.cache.get());
        knob.AddListener (&log);
    }

    ~KnobMouse() override   { knob.RemoveListener (&log); }

    FilmStrip strip { 11 };
    RotatableKnob knob;
    ValueLog log;
    PeerWindow window { knob, 40, 40, true };
};

TEST_F (KnobMouse, DraggingDownRaisesAndShiftRefines)
{
    knob.SetVerticalValue (0.0f, false);
    window.Press ({ 20, 20 }, none);
    // A 150-pixel drag downward from 0.0 lifts the vertical value all the way to 1.0.
    window.Drag ({ 20, 170 }, none);
    EXPECT_FLOAT_EQ (knob.GetVerticalValue(), 1.0f);
    window.Release ({ 20, 170 }, none);

    knob.SetHorizontalValue (0.0f);
    log.values.clear();
    window.Press ({ 20, 20 }, shift);
    // With shift held, 100 pixels to the right raise the horizontal value from 0 to 0.2.
    window.Drag ({ 120, 20 }, shift);
    EXPECT_FLOAT_EQ (knob.GetHorizontalValue(), 0.2f);
    // One drag event notifies twice: the vertical, then the horizontal value.
    EXPECT_EQ (log.values.size(), 2);
    window.Release ({ 120, 20 }, shift);
}

TEST_F (KnobMouse, ControlClickRestoresTheDefaultsOnlyWithoutMovement)
{
    knob.SetVerticalValue (0.9f, false);
    knob.SetHorizontalValue (0.1f);
    log.values.clear();

    window.Move ({ 20, 20 });
    window.Press ({ 20, 20 }, ctrl);
    window.Release ({ 20, 20 }, ctrl);
    // The first notification shows the vertical value back at 0.5 while the horizontal still holds
    // 0.1, so the vertical reset comes first and each reset is notified.
    ASSERT_EQ (log.values.size(), 2);
    EXPECT_EQ (log.values[0], juce::Point<float> (0.5f, 0.1f));
    EXPECT_EQ (log.values[1], juce::Point<float> (0.5f, 0.5f));

    knob.SetVerticalValue (0.9f, false);
    log.values.clear();
    window.Press ({ 20, 20 }, ctrl);
    // A two-pixel move turns the press into a drag, and the reset is skipped.
    window.Drag ({ 22, 20 }, ctrl);
    window.Release ({ 22, 20 }, ctrl);
    EXPECT_NE (knob.GetVerticalValue(), 0.5f);
}

TEST_F (KnobMouse, TransparentPixelsIgnoreTheMouse)
{
    knob.SetVerticalValue (0.5f, false);
    // The corner of a disc is clear.
    EXPECT_FALSE (knob.IsOpaqueAt (1, 1));
    EXPECT_TRUE (knob.IsOpaqueAt (20, 20));

    window.Press ({ 1, 1 }, none);
    window.Drag ({ 1, 100 }, none);
    EXPECT_EQ (knob.GetVerticalValue(), 0.5f);
    window.Release ({ 1, 100 }, none);

    window.Wheel ({ 1, 1 }, 0.5f);
    EXPECT_EQ (knob.GetVerticalValue(), 0.5f);
    EXPECT_TRUE (log.values.isEmpty());
    window.Wheel ({ 20, 20 }, 0.5f);
    // Half a notch at 0.3 of a range one wide adds 0.15, so 0.5 becomes 0.65.
    EXPECT_FLOAT_EQ (knob.GetVerticalValue(), 0.65f);
}

// A notch moves the vertical value by 0.3 of the range's width wherever the range starts, within
// the range, and the listeners hear every change.
TEST_F (KnobMouse, AWheelNotchMovesByAShareOfTheRangeAndIsHeard)
{
    knob.SetVerticalRange (0.2f, 0.7f);
    knob.SetVerticalValue (0.3f, false);
    log.values.clear();

    struct Case { float delta, value; };
    // Range width 0.5 gives 0.15 per notch: 0.3 rises to 0.45, falls back to 0.3, then stops at
    // 0.2 instead of 0.15, and four notches from 0.2 would reach 0.8 but stop at 0.7.
    const Case cases[] = { { 1.0f, 0.45f }, { -1.0f, 0.3f }, { -1.0f, 0.2f }, { 4.0f, 0.7f } };

    for (const auto& c : cases)
    {
        const auto heard = log.values.size();
        window.Wheel ({ 20, 20 }, c.delta);
        EXPECT_FLOAT_EQ (knob.GetVerticalValue(), c.value) << c.delta;
        ASSERT_EQ (log.values.size(), heard + 1) << c.delta;
        EXPECT_FLOAT_EQ (log.values.getLast().x, c.value) << "the listener's copy";
    }
}

TEST (RotatableKnob, WithoutFramesTheWholeKnobReactsAndNothingIsDrawn)
{
    RotatableKnob knob;
    knob.setBounds (0, 0, 30, 30);
    EXPECT_TRUE (knob.IsOpaqueAt (0, 0));
    EXPECT_FALSE (knob.GetCurrentFrame().isValid());
    EXPECT_EQ (PaintToImage (knob).getPixelAt (15, 15).getAlpha(), 0);
}
