/*
 * Tests OpenGLImageComponent and OpenGL360ImageViewer at two levels: free helpers such as
 * BuildImageQuad, ReadBackArea, ViewMatrix, TextureSizeFor and DragAngles are checked against
 * worked numbers, and rendering is checked by attaching a context to a desktop TargetWindow and
 * pumping messages until a read-back or a job on the GL thread completes. RunOnContext queues work
 * with executeOnGLThread and waits on a shared flag, so a context that never runs shows up as
 * false. Without a context, SKIP_WITHOUT_GL skips, or fails when CALYRA_REQUIRE_GL is 1. Colours
 * are compared by their largest channel difference, and banded images turn a rotation into a shift
 * of band index.
 */
#include "OpenGL360ImageViewer.h"
#include "OpenGLImageComponent.h"
#include "JuceTestSupport.h"

#include <gtest/gtest.h>

using namespace Corvane::Plexa;
using calyra::testing::MakeMouseEvent;
using calyra::testing::PumpMessagesUntil;
using calyra::testing::SaveOutputPng;

namespace
{
bool GLRequired()
{
    // Only the exact string 1 counts; an unset variable gives the empty default and so false.
    return juce::SystemStats::getEnvironmentVariable ("CALYRA_REQUIRE_GL", {}) == "1";
}

// Without a context these tests skip with the reason; CI requires the context and fails instead.
#define SKIP_WITHOUT_GL(reason)                                       \
    do {                                                              \
        if (GLRequired()) { FAIL() << (reason); }                     \
        else { GTEST_SKIP() << (reason); }                            \
    } while (false)

/** A top-level window on the desktop for a context to attach to. */
struct TargetWindow : juce::Component
{
    TargetWindow (int width, int height)
    {
        setSize (width, height);
        // Style flags of 0 give a plain native window, which a context needs to attach to; the
        // destructor removes it again.
        addToDesktop (0);
        setVisible (true);
    }

    ~TargetWindow() override   { removeFromDesktop(); }
};

/** Runs the work on the context's thread with the context current; false when it never ran. */
bool RunOnContext (juce::OpenGLContext& context, std::function<void()> work, int timeoutMs = 15000)
{
    // Shared, so the flag stays alive if the job runs only after the wait has timed out and
    // returned.
    auto done = std::make_shared<std::atomic<bool>> (false);
    // The final false keeps the call from blocking, so this thread can pump messages while the GL
    // thread works.
    context.executeOnGLThread ([work = std::move (work), done] (juce::OpenGLContext&)
    {
        work();
        *done = true;
    }, false);

    // False when the job has not finished within the timeout.
    return PumpMessagesUntil ([done] { return done->load(); }, timeoutMs);
}

int ChannelDistance (juce::Colour a, juce::Colour b)
{
    // The largest of the four channel differences, from 0 to 255.
    return std::max ({ std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                       std::abs (a.getBlue() - b.getBlue()), std::abs (a.getAlpha() - b.getAlpha()) });
}

// Any two of these colours differ in some channel by far more than BandOf's tolerance of 8.
const juce::Colour bandColours[] = { juce::Colour (0xffff0000), juce::Colour (0xff00ff00), juce::Colour (0xff0000ff),
                                     juce::Colour (0xffffff00), juce::Colour (0xffff00ff), juce::Colour (0xff00ffff),
                                     juce::Colour (0xffffffff), juce::Colour (0xff808080) };

/** Eight vertical bands of distinct colours. */
juce::Image BandedImage (int width, int height)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);

    for (int band = 0; band < 8; ++band)
    {
        g.setColour (bandColours[band]);
        // Integer division; for the widths used here, multiples of 8, the bands tile the width
        // exactly, so with 512 each band is 64 pixels.
        g.fillRect (band * width / 8, 0, width / 8, height);
    }

    return image;
}

/** The band whose colour the pixel shows, or -1 when it is no band's (a filtered edge). */
int BandOf (juce::Colour pixel)
{
    // A tolerance of 8 absorbs rounding, while blended edge pixels match no band and give -1.
    for (int band = 0; band < 8; ++band)
        if (ChannelDistance (pixel, bandColours[band]) <= 8)
            return band;

    return -1;
}
} // namespace

//==============================================================================
TEST (OpenGLImageComponent, QuadCornersAndVerticesForBoundsScaleAndOffset)
{
    // Bounds x 10, y 20, 64 by 48 in a 200 by 150 target: GL's y runs upward, so the top is 150 -
    // 20 = 130 and the bottom 130 - 48 = 82.
    const auto plain = BuildImageQuad ({ 10, 20, 64, 48 }, 1.0f, 1.0f, 0, { 200, 150 });
    EXPECT_EQ (plain.corners.topRight, juce::Point<float> (74.0f, 130.0f));
    EXPECT_EQ (plain.corners.bottomRight, juce::Point<float> (74.0f, 82.0f));
    EXPECT_EQ (plain.corners.bottomLeft, juce::Point<float> (10.0f, 82.0f));
    EXPECT_EQ (plain.corners.topLeft, juce::Point<float> (10.0f, 130.0f));

    // x / (TW / 2) - 1, y / (TH / 2) - 1, 0, then the texture position of the corner.
    const float expected[] = { -0.26f, 130.0f / 75.0f - 1.0f, 0.0f, 1.0f, 1.0f,
                               -0.26f, 82.0f / 75.0f - 1.0f, 0.0f, 1.0f, 0.0f,
                               -0.9f, 82.0f / 75.0f - 1.0f, 0.0f, 0.0f, 0.0f,
                               -0.9f, 130.0f / 75.0f - 1.0f, 0.0f, 0.0f, 1.0f };

    // Worked: 74 / 100 - 1 = -0.26 and 10 / 100 - 1 = -0.9; corners go top-right, bottom-right,
    // bottom-left, top-left with texture corners (1, 1), (1, 0), (0, 0), (0, 1).
    for (size_t i = 0; i < 20; ++i)
        EXPECT_NEAR (plain.vertices[i], expected[i], 1e-6f) << "value " << i;

    // Scale (2, 0.5) with the point's y of 10: the vertical offset is 10 x 0.5 = 5.
    OpenGLImageComponent component;
    component.SetPoint ({ 0, 10 });
    component.SetScale (2.0f, 0.5f);
    // The point's y of 10 times the vertical scale of 0.5.
    ASSERT_EQ (component.GetVerticalOffset(), 5);

    // x 10 times 2 is 20, plus 64 times 2 is 148; the height 48 times 0.5 is 24, from a top of 135
    // to a bottom of 111.
    const auto scaled = BuildImageQuad ({ 10, 20, 64, 48 }, 2.0f, 0.5f, component.GetVerticalOffset(), { 200, 150 });
    EXPECT_EQ (scaled.corners.topRight, juce::Point<float> (148.0f, 135.0f));
    EXPECT_EQ (scaled.corners.bottomRight, juce::Point<float> (148.0f, 111.0f));
    EXPECT_EQ (scaled.corners.bottomLeft, juce::Point<float> (20.0f, 111.0f));
    EXPECT_EQ (scaled.corners.topLeft, juce::Point<float> (20.0f, 135.0f));

    component.SetScale (1.0f, 0.35f);
    // 10 x 0.35 = 3.5, which the offset truncates to 3.
    EXPECT_EQ (component.GetVerticalOffset(), 3) << "3.5 truncated";

    // Two triangles over vertices 0 to 3 sharing the bottom-right to top-left diagonal.
    EXPECT_EQ (OpenGLImageComponent::quadIndices, (std::array<juce::uint32, 6> { 0, 1, 3, 1, 2, 3 }));
}

TEST (OpenGLImageComponent, ReadBackAreaAndRowOrder)
{
    const auto quad = BuildImageQuad ({ 10, 20, 64, 48 }, 1.0f, 1.0f, 0, { 200, 150 });
    // The read-back area starts at the bottom-left corner (10, 82); at a scale of 2 every value
    // doubles.
    EXPECT_EQ (ReadBackArea (quad.corners, 1.0), juce::Rectangle<int> (10, 82, 64, 48));
    EXPECT_EQ (ReadBackArea (quad.corners, 2.0), juce::Rectangle<int> (20, 164, 128, 96));

    // Framebuffer rows come bottom first; the image keeps its top row first.
    const juce::uint8 bottomUp[] = { 0, 0, 255, 255,    0, 255, 0, 255,        // bottom: red, green
                                     255, 0, 0, 255,    255, 255, 255, 255 };  // top: blue, white
    // Each pixel's four bytes are blue, green, red, alpha, as the expectations below bear out.
    const auto image = ImageFromBottomUpRows (bottomUp, 2, 2);
    ASSERT_EQ (image.getWidth(), 2);
    EXPECT_EQ (image.getPixelAt (0, 0), juce::Colour (0xff0000ff));
    EXPECT_EQ (image.getPixelAt (1, 0), juce::Colour (0xffffffff));
    EXPECT_EQ (image.getPixelAt (0, 1), juce::Colour (0xffff0000));
    EXPECT_EQ (image.getPixelAt (1, 1), juce::Colour (0xff00ff00));

    // A width of 0 gives an invalid image.
    EXPECT_FALSE (ImageFromBottomUpRows (bottomUp, 0, 2).isValid());
}

TEST (OpenGLImageComponent, DrawnImageReadBackMatchesTheSource)
{
    juce::Image source (juce::Image::ARGB, 64, 48, true);

    // Red rises 4 per column and green 5 per row, with blue alternating in 8-pixel blocks, so any
    // shift or flipped row order shows in the comparison.
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            source.setPixelAt (x, y, juce::Colour (static_cast<juce::uint8> (x * 4), static_cast<juce::uint8> (y * 5),
                                                   static_cast<juce::uint8> ((x / 8 + y / 8) % 2 ? 220 : 30)));

    TargetWindow target (200, 150);
    OpenGLImageComponent component;
    target.addAndMakeVisible (component);
    component.setBounds (10, 20, 64, 48);
    component.SetImage (source);
    // Attaching starts rendering; the read-back requested next is served by a later frame.
    component.AttachTo (&target);
    component.RequestReadBack();

    // The component is detached before skipping, because the skip returns from the test at once.
    if (! PumpMessagesUntil ([&] { return component.IsReadBackReady(); }, 15000))
    {
        component.AttachTo (nullptr);
        SKIP_WITHOUT_GL ("no OpenGL context could be made: the component never rendered");
    }

    const auto image = component.TakeReadBackImage();
    SaveOutputPng (image, "opengl-image-readback.png");
    SaveOutputPng (source, "opengl-image-source.png");

    ASSERT_EQ (image.getWidth(), 64);
    ASSERT_EQ (image.getHeight(), 48);
    // Taking the image clears the ready flag.
    EXPECT_FALSE (component.IsReadBackReady()) << "taken";

    int worst = 0;

    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            worst = std::max (worst, ChannelDistance (image.getPixelAt (x, y), source.getPixelAt (x, y)));

    // A tolerance of 3 allows for rounding through the texture.
    EXPECT_LE (worst, 3) << "largest channel difference";

    // Moved and halved: the next read-back takes the new area, its buffer sized anew.
    component.setBounds (100, 50, 32, 24);
    component.RequestReadBack();
    ASSERT_TRUE (PumpMessagesUntil ([&] { return component.IsReadBackReady(); }, 15000));
    const auto half = component.TakeReadBackImage();
    component.AttachTo (nullptr);
    SaveOutputPng (half, "opengl-image-readback-half.png");

    ASSERT_EQ (half.getWidth(), 32);
    ASSERT_EQ (half.getHeight(), 24);

    // Each pixel now averages a 2 x 2 block of the source; the corners keep their colours.
    for (const auto& [x, y] : { std::pair<int, int> { 0, 0 }, { 31, 0 }, { 0, 23 }, { 31, 23 } })
        EXPECT_LE (ChannelDistance (half.getPixelAt (x, y), source.getPixelAt (x * 2, y * 2)), 12) << x << ", " << y;
}

TEST (OpenGLImageComponent, PausedWhileAReadBackWaitsItShowsTheFrameItWasTakenFrom)
{
    const auto solid = [] (juce::Colour colour)
    {
        // Not cleared on creation, since clear fills every pixel with the colour at once.
        juce::Image image (juce::Image::ARGB, 16, 16, false);
        image.clear (image.getBounds(), colour);
        return image;
    };

    TargetWindow target (100, 100);
    OpenGLImageComponent component;
    target.addAndMakeVisible (component);
    component.setBounds (20, 20, 16, 16);
    component.SetImage (solid (juce::Colours::red));
    // While a finished read-back waits to be taken, rendering is expected to pause.
    component.SetPausedWhileReadBackReady (true);
    component.AttachTo (&target);
    component.RequestReadBack();

    if (! PumpMessagesUntil ([&] { return component.IsReadBackReady(); }, 15000))
    {
        component.AttachTo (nullptr);
        SKIP_WITHOUT_GL ("no OpenGL context could be made: the component never rendered");
    }

    // A new image and a new request while the first read-back waits: frames go by, drawing nothing.
    component.SetImage (solid (juce::Colours::blue));
    component.RequestReadBack();

    // Two empty jobs on the GL thread give it time to run; the waiting read-back must still hold
    // the red frame.
    for (int frame = 0; frame < 2; ++frame)
        ASSERT_TRUE (RunOnContext (component.GetContext(), [] {}));

    EXPECT_TRUE (component.IsReadBackReady());
    EXPECT_EQ (component.TakeReadBackImage().getPixelAt (8, 8), juce::Colours::red);

    // Taken: rendering goes on and serves the waiting request.
    ASSERT_TRUE (PumpMessagesUntil ([&] { return component.IsReadBackReady(); }, 15000));
    EXPECT_EQ (component.TakeReadBackImage().getPixelAt (8, 8), juce::Colours::blue);
    component.AttachTo (nullptr);
}

//==============================================================================
TEST (OpenGL360ImageViewer, ViewMatrixRows)
{
    struct Case
    {
        float yaw, pitch;
        std::array<float, 9> expected;   // rows (r.x, u.x, f.x), (r.y, u.y, f.y), (r.z, u.z, f.z)
    };

    const auto h = std::sqrt (0.5f);
    // Read by columns: yaw 0 looks along +x with right along -z, yaw 90 looks along +z with right
    // along +x, and pitch 45 tilts forward to (h, h, 0) and up to (-h, h, 0).
    const Case cases[] = {
        { 0.0f, 0.0f, { 0, 0, 1,   0, 1, 0,   -1, 0, 0 } },
        { 90.0f, 0.0f, { 1, 0, 0,   0, 1, 0,   0, 0, 1 } },
        { 0.0f, 45.0f, { 0, -h, h,   0, h, h,   -1, 0, 0 } },
    };

    for (const auto& c : cases)
    {
        const auto matrix = ViewMatrix (c.yaw, c.pitch);

        for (size_t i = 0; i < 9; ++i)
            EXPECT_NEAR (matrix[i], c.expected[i], 1e-5f) << "yaw " << c.yaw << " pitch " << c.pitch << " value " << i;
    }
}

TEST (OpenGL360ImageViewer, AnglesWrapAndPitchIsClamped)
{
    // Each angle moves by whole turns toward zero: 350 - 360, -190 + 360, 725 - 720.
    EXPECT_FLOAT_EQ (WrapDegrees (350.0f), -10.0f);
    EXPECT_FLOAT_EQ (WrapDegrees (-190.0f), 170.0f);
    EXPECT_FLOAT_EQ (WrapDegrees (90.0f), 90.0f);
    EXPECT_FLOAT_EQ (WrapDegrees (725.0f), 5.0f);

    OpenGL360ImageViewer viewer;
    viewer.SetAngles (100.0f, 400.0f);
    // The first argument is the pitch, which stops short of the pole at 89.999.
    EXPECT_FLOAT_EQ (viewer.GetPitch(), 89.999f) << "not 90";
    EXPECT_FLOAT_EQ (viewer.GetYaw(), 400.0f) << "yaw is not wrapped when set";
    viewer.SetAngles (-95.0f, 0.0f);
    EXPECT_FLOAT_EQ (viewer.GetPitch(), -89.999f);

    viewer.SetPitchLimits (-30.0f, 20.0f);
    viewer.SetAngles (45.0f, 0.0f);
    // A configured limit narrower than 89.999 replaces it on that side.
    EXPECT_FLOAT_EQ (viewer.GetPitch(), 20.0f) << "the narrower configured limit";
    viewer.SetAngles (-45.0f, 0.0f);
    EXPECT_FLOAT_EQ (viewer.GetPitch(), -30.0f);

    // The longer side is fitted to the maximum keeping proportion: 100 by 50 gives 64 by 32, and
    // 16385 by 4 gives 4 x 16384 / 16385 = 3.9998, truncated to 3.
    EXPECT_EQ (TextureSizeFor (100, 50, 64), juce::Point<int> (64, 32));
    EXPECT_EQ (TextureSizeFor (16385, 4, 16384), juce::Point<int> (16384, 3)) << "truncated";
    EXPECT_EQ (TextureSizeFor (30, 90, 60), juce::Point<int> (20, 60));
    EXPECT_EQ (TextureSizeFor (64, 64, 64), juce::Point<int> (64, 64));
}

TEST (OpenGL360ImageViewer, DragTurnsFieldOfViewOverHeightDegreesPerPixel)
{
    // F = 90 over H = 100: 0.9 degrees per pixel on both axes.
    EXPECT_EQ (DragAngles ({ 10.0f, 5.0f }, { 100.0f, 50.0f }, { 110.0f, 45.0f }, 90.0f, 200, 100),
               juce::Point<float> (10.0f - 9.0f, 5.0f + 4.5f));

    // With true the old velocity stands; otherwise 70 percent old and 30 percent new, here 2.9.
    EXPECT_FLOAT_EQ (SmoothVelocity (2.0f, 5.0f, true), 2.0f);
    EXPECT_FLOAT_EQ (SmoothVelocity (2.0f, 5.0f, false), 0.7f * 2.0f + 0.3f * 5.0f);

    OpenGL360ImageViewer viewer;
    viewer.setSize (200, 100);
    viewer.SetAngles (0.0f, 350.0f);

    const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    viewer.mouseDown (MakeMouseEvent (viewer, { 100.0f, 50.0f }, left));
    // The press wraps the yaw of 350 to -10.
    EXPECT_FLOAT_EQ (viewer.GetYaw(), -10.0f) << "a press wraps the angles";
    EXPECT_TRUE (viewer.IsSpinning());

    // 10 pixels left at 0.9 degrees each turns the yaw by 9, applied on the next tick.
    viewer.mouseDrag (MakeMouseEvent (viewer, { 90.0f, 50.0f }, left, true));
    viewer.Tick();
    EXPECT_FLOAT_EQ (viewer.GetYaw(), -10.0f + 9.0f);
    EXPECT_FLOAT_EQ (viewer.GetYawVelocity(), 9.0f) << "the first tick's change";

    viewer.mouseDrag (MakeMouseEvent (viewer, { 80.0f, 50.0f }, left, true));
    viewer.Tick();
    EXPECT_FLOAT_EQ (viewer.GetYaw(), -10.0f + 18.0f);
    // Two equal changes of 9 smooth to 9 again.
    EXPECT_FLOAT_EQ (viewer.GetYawVelocity(), 0.7f * 9.0f + 0.3f * 9.0f);

    // Dragged far past the pole: the pitch stops at 89.999.
    viewer.mouseDrag (MakeMouseEvent (viewer, { 80.0f, 5000.0f }, left, true));
    viewer.Tick();
    // Dragging down sends the pitch negative, so it stops at -89.999.
    EXPECT_FLOAT_EQ (viewer.GetPitch(), -89.999f);
    viewer.mouseDrag (MakeMouseEvent (viewer, { 80.0f, -5000.0f }, left, true));
    viewer.Tick();
    EXPECT_FLOAT_EQ (viewer.GetPitch(), 89.999f);

    viewer.mouseUp (MakeMouseEvent (viewer, { 80.0f, -5000.0f }, {}));
    // Releases the button and resets the view.
    viewer.SetAngles (0.0f, 0.0f);
}

TEST (OpenGL360ImageViewer, WheelSpinDiesAwayByTheDamping)
{
    OpenGL360ImageViewer viewer;
    viewer.setSize (200, 100);
    viewer.SetDamping (0.5f);

    juce::MouseWheelDetails wheel {};
    wheel.deltaY = 0.5f;
    viewer.mouseWheelMove (MakeMouseEvent (viewer, { 10.0f, 10.0f }, {}), wheel);
    // A wheel delta of 0.5 times 30 gives a velocity of 15.
    EXPECT_FLOAT_EQ (viewer.GetYawVelocity(), 15.0f) << "d x 30";
    EXPECT_TRUE (viewer.IsSpinning());

    // Velocities 15, 7.5, ... 15/4096 move the view; at 15/8192 < 0.003 the spin stops.
    int ticks = 0;

    // The cap of 1000 ticks keeps a spin that never stops from hanging the test.
    while (viewer.IsSpinning() && ticks < 1000)
    {
        viewer.Tick();
        ++ticks;
    }

    EXPECT_EQ (ticks, 14);
    // Thirteen moves of 15, 7.5 and so on form a geometric series summing to 30 (1 - 0.5^13).
    EXPECT_NEAR (viewer.GetYaw(), 30.0f * (1.0f - std::pow (0.5f, 13.0f)), 1e-3f);
    EXPECT_EQ (viewer.GetYawVelocity(), 0.0f);

    viewer.SetDamping (1.0f);
    // Damping is kept below 1 and above 0, so SetDamping clamps both ends.
    EXPECT_LT (viewer.GetDamping(), 1.0f) << "at 1 a spin would never stop";
    viewer.SetDamping (0.0f);
    EXPECT_GT (viewer.GetDamping(), 0.0f);
}

TEST (OpenGL360ImageViewer, PaintingWithoutAContextDrawsNothingAndMarksTheImageForUpload)
{
    OpenGL360ImageViewer viewer;
    viewer.setSize (64, 32);
    viewer.SetImage (BandedImage (64, 32));

    // A snapshot paints in software with no context, so every pixel stays transparent.
    const auto snapshot = viewer.createComponentSnapshot (viewer.getLocalBounds());

    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ (snapshot.getPixelAt (x, y).getAlpha(), 0) << x << ", " << y;

    EXPECT_TRUE (viewer.IsImageDirty());
    // A texture of 0 means none has been uploaded.
    EXPECT_EQ (viewer.GetTexture(), 0u);
}

//==============================================================================
namespace
{
/** A window with a bare context (no renderer, no component painting) and a viewer of its size;
    the test paints the viewer itself on the context's thread and reads the pixels back. The viewer
    stays outside the window, so that no software painting of the window reaches it meanwhile (it
    then draws at the origin of what it paints into, as a viewer at the target's origin would). */
struct ViewerOnContext
{
    // The target is built first as the first member, so attachTo can use it here.
    ViewerOnContext (int width, int height) : target (width, height)
    {
        viewer.setSize (width, height);
        // With component painting off, the context draws nothing of its own into the window.
        context.setComponentPaintingEnabled (false);
        context.attachTo (target);
    }

    // Detaches while the target still exists.
    ~ViewerOnContext()   { context.detach(); }

    /** Paints the viewer through the context into an image read back from it; on the context's thread. */
    juce::Image PaintOnContext()
    {
        // An image of the OpenGL type needs the current context, so this runs on the GL thread;
        // true clears it first.
        juce::Image rendered (juce::OpenGLImageType().create (juce::Image::ARGB, viewer.getWidth(), viewer.getHeight(), true));
        {
            juce::Graphics g (rendered);
            viewer.paintEntireComponent (g, false);
        }
        // Converted to a software image so its pixels can be read after leaving the GL thread.
        return juce::SoftwareImageType().convert (rendered);
    }

    TargetWindow target;
    OpenGL360ImageViewer viewer;
    juce::OpenGLContext context;
};
} // namespace

TEST (OpenGL360ImageViewer, BandedImageTurnsByAQuarterOfItsWidthAtYaw90)
{
    ViewerOnContext setup (256, 256);
    setup.viewer.SetImage (BandedImage (512, 256));

    juce::Image atZero, atNinety;
    juce::uint32 texture = 0;

    // The texture is read inside the job, on the GL thread where it was uploaded.
    if (! RunOnContext (setup.context, [&] { atZero = setup.PaintOnContext(); texture = setup.viewer.GetTexture(); }))
        SKIP_WITHOUT_GL ("no OpenGL context could be made: the context never ran");

    // The second argument is the yaw: a quarter turn.
    setup.viewer.SetAngles (0.0f, 90.0f);
    ASSERT_TRUE (RunOnContext (setup.context, [&] { atNinety = setup.PaintOnContext(); }));
    SaveOutputPng (atZero, "opengl-360-yaw0.png");
    SaveOutputPng (atNinety, "opengl-360-yaw90.png");

    EXPECT_NE (texture, 0u) << "uploaded when painted with a context";
    EXPECT_FALSE (setup.viewer.IsImageDirty());

    // With a 90-degree field of view on a square view, column 192 looks along u = 0.074 at yaw 0
    // (band 0) and column 64 along u = 0.926 (band 7); yaw 90 adds a quarter turn: bands 2 and 1.
    const int row = 128;
    EXPECT_EQ (BandOf (atZero.getPixelAt (192, row)), 0);
    EXPECT_EQ (BandOf (atZero.getPixelAt (64, row)), 7);
    EXPECT_EQ (BandOf (atNinety.getPixelAt (192, row)), 2);
    EXPECT_EQ (BandOf (atNinety.getPixelAt (64, row)), 1);

    // Every column shows the band two further on (a quarter of eight), edges aside.
    int compared = 0, shifted = 0;

    for (int x = 0; x < 256; ++x)
    {
        const auto before = BandOf (atZero.getPixelAt (x, row));
        const auto after = BandOf (atNinety.getPixelAt (x, row));

        if (before < 0 || after < 0)
            continue;

        ++compared;
        // Modulo 8 wraps band 6 to 0 and band 7 to 1.
        shifted += after == (before + 2) % 8 ? 1 : 0;
    }

    // Only blended edge columns are skipped, so most of the 256 take part.
    EXPECT_GT (compared, 200);
    EXPECT_EQ (shifted, compared);

    // Painted without a context the texture is given up; the next painting with one uploads again.
    setup.viewer.createComponentSnapshot (setup.viewer.getLocalBounds());
    EXPECT_TRUE (setup.viewer.IsImageDirty());
    EXPECT_EQ (setup.viewer.GetTexture(), 0u);

    juce::Image again;
    ASSERT_TRUE (RunOnContext (setup.context, [&] { again = setup.PaintOnContext(); }));
    EXPECT_FALSE (setup.viewer.IsImageDirty());
    EXPECT_NE (setup.viewer.GetTexture(), 0u);
    EXPECT_EQ (BandOf (again.getPixelAt (192, row)), 2);
}

TEST (OpenGL360ImageViewer, ImageWiderThanTheMaximumTextureSizeIsUploadedScaled)
{
    ViewerOnContext setup (64, 64);
    GLint maximum = 0;

    // The largest texture side the driver accepts, queried on the GL thread.
    if (! RunOnContext (setup.context, [&] { juce::gl::glGetIntegerv (juce::gl::GL_MAX_TEXTURE_SIZE, &maximum); }))
        SKIP_WITHOUT_GL ("no OpenGL context could be made: the context never ran");

    ASSERT_GT (maximum, 0);
    // One pixel wider than the maximum, so the upload has to scale it down.
    setup.viewer.SetImage (juce::Image (juce::Image::ARGB, maximum + 1, 4, true));

    GLint width = 0, height = 0;
    ASSERT_TRUE (RunOnContext (setup.context, [&]
    {
        setup.PaintOnContext();
        // The texture is bound only to query its size and unbound afterwards.
        juce::gl::glBindTexture (juce::gl::GL_TEXTURE_2D, setup.viewer.GetTexture());
        juce::gl::glGetTexLevelParameteriv (juce::gl::GL_TEXTURE_2D, 0, juce::gl::GL_TEXTURE_WIDTH, &width);
        juce::gl::glGetTexLevelParameteriv (juce::gl::GL_TEXTURE_2D, 0, juce::gl::GL_TEXTURE_HEIGHT, &height);
        juce::gl::glBindTexture (juce::gl::GL_TEXTURE_2D, 0);
    }));

    EXPECT_EQ (width, maximum);
    // 4 x maximum / (maximum + 1) is just under 4, so 3; the product is formed in 64 bits.
    EXPECT_EQ (height, static_cast<GLint> (4LL * maximum / (maximum + 1))) << "in proportion, truncated";
}
