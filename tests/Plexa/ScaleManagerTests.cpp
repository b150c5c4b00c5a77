/*
 * Exercises the sizing arithmetic in ScaleMath against a 1140 by 700 design with scale limits of
 * 0.8 to 8. It then tests ScaleManager: how it notifies listeners, and how, attached to a real
 * resizable DocumentWindow, it acts as the window's constrainer and scales a content component to
 * the window's size. ComputeConstraints turns a ConstraintInput into minimum and maximum sizes, an
 * aspect and a possibly capped scale. ComputeFit turns a window size into scale factors and an
 * offset, and smaller helpers decide the usable display area and the height caps.
 */
#include "JuceTestSupport.h"
#include "ScaleManager.h"

#include <gtest/gtest.h>

#include <tuple>

using Corvane::Plexa::ScaleManager;
namespace ScaleMath = Corvane::Plexa::ScaleMath;

namespace
{
constexpr int designW = 1140, designH = 700;
constexpr double designAspect = 1140.0 / 700.0;

// The display is 1920 wide at the origin with the given height; scaleX and scaleY are equal, the
// component counts as attached, and standalone selects between the application and plug-in rules.
ScaleMath::ConstraintInput AppInput (int workAreaHeight, float scale, bool standalone = true)
{
    ScaleMath::ConstraintInput in;
    in.designWidth = designW;
    in.designHeight = designH;
    in.minScale = 0.8f;
    in.maxScale = 8.0f;
    in.scaleX = in.scaleY = scale;
    in.attached = true;
    in.displayArea = { 0, 0, 1920, workAreaHeight };
    in.standalone = standalone;
    return in;
}

struct RecordingListener : ScaleManager::Listener
{
    void ResizeStarted() override                { calls.add ("start"); }
    void ScaleChanged() override                 { calls.add ("changed"); }
    void DesignSizeChanged() override            { calls.add ("design"); }
    void ScaleUpdated (float x, float y) override
    {
        // juce::String prints 1.5 as "1.5" and 2.0 as "2", which is the form the expected call
        // lists use.
        calls.add ("updated " + juce::String (x) + " " + juce::String (y));
        lastX = x;
        lastY = y;
    }

    juce::StringArray calls;
    float lastX = 0.0f, lastY = 0.0f;
};
} // namespace

TEST (ScaleMath, ApplicationLimitsOnAWorkAreaTallerThanTheDesign)
{
    // The minimum is 0.8 x 1140 = 912 by 0.8 x 700 = 560 and the maximum is 8 times the design,
    // 9120 by 5600; at 1040 tall the scale-1 design fits, so nothing is capped or changed.
    const auto c = ScaleMath::ComputeConstraints (AppInput (1040, 1.0f));
    ASSERT_TRUE (c.has_value());
    EXPECT_EQ (c->minWidth, 912);
    EXPECT_EQ (c->minHeight, 560);
    EXPECT_EQ (c->maxWidth, 9120);
    EXPECT_EQ (c->maxHeight, 5600);
    EXPECT_DOUBLE_EQ (c->aspect, designAspect);
    EXPECT_FALSE (c->changed);
    EXPECT_EQ (c->scaleX, 1.0f);
}

TEST (ScaleMath, AWorkAreaLowerThanTheScaledDesignCapsTheMaximumAndTheScale)
{
    // The cap applies only when the current scale does not fit: 900 / 700 is about 1.29.
    const auto capped = ScaleMath::ComputeConstraints (AppInput (900, 2.0f));
    ASSERT_TRUE (capped.has_value());
    EXPECT_TRUE (capped->changed);
    // The height of 900 caps the maximum, and the width follows the design aspect: 900 x 1140 /
    // 700 = 1465.7, rounded to 1466. The scale becomes those sizes over the design.
    EXPECT_EQ (capped->maxHeight, 900);
    EXPECT_EQ (capped->maxWidth, 1466);
    EXPECT_EQ (capped->minWidth, 912);
    EXPECT_FLOAT_EQ (capped->scaleX, 1466.0f / 1140.0f);
    EXPECT_FLOAT_EQ (capped->scaleY, 900.0f / 700.0f);

    const auto fits = ScaleMath::ComputeConstraints (AppInput (900, 1.0f));
    ASSERT_TRUE (fits.has_value());
    EXPECT_FALSE (fits->changed);
    // At scale 1 the 700 fits in 900, so the maximum keeps 8 times the design.
    EXPECT_EQ (fits->maxHeight, 5600);
}

TEST (ScaleMath, ConstraintCases)
{
    struct Case
    {
        const char* what;
        ScaleMath::ConstraintInput in;
        int minW, minH, maxW, maxH;
        bool changed;
    };

    auto pluginAtScale12 = AppInput (900, 1.2f, false);      // 840 > 900 - 100 reserve
    auto pluginAtScale1 = AppInput (900, 1.0f, false);       // 700 fits in 800
    auto tinyDisplay = AppInput (500, 1.0f);                  // even the minimum does not fit
    auto filling = AppInput (500, 1.0f);
    filling.fillingDisplay = true;
    auto detached = AppInput (500, 1.0f);
    detached.attached = false;
    auto framed = AppInput (1040, 1.0f);
    framed.frameWidth = 10;
    framed.frameHeight = 30;

    // The plug-in cap of 800 gives 800 x 1140 / 700 = 1302.9, so 1303. On the 500-tall display
    // even the 560 minimum does not fit, so both limits become 500 tall and 500 x 1140 / 700 =
    // 814.3, so 814, wide. The frame adds 10 to each width limit and 30 to each height limit.
    const Case cases[] = {
        { "plug-in reserve caps",       pluginAtScale12, 912, 560, 1303, 800, true },
        { "plug-in reserve fits",       pluginAtScale1,  912, 560, 9120, 5600, false },
        { "minimum above the display",  tinyDisplay,     814, 500, 814, 500, true },
        { "filling display: no cap",    filling,         912, 560, 9120, 5600, false },
        { "nothing attached: no cap",   detached,        912, 560, 9120, 5600, false },
        { "frame added to every limit", framed,          922, 590, 9130, 5630, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto r = ScaleMath::ComputeConstraints (c.in);
        ASSERT_TRUE (r.has_value());
        EXPECT_EQ (r->minWidth, c.minW);
        EXPECT_EQ (r->minHeight, c.minH);
        EXPECT_EQ (r->maxWidth, c.maxW);
        EXPECT_EQ (r->maxHeight, c.maxH);
        EXPECT_EQ (r->changed, c.changed);
    }

    // The aspect includes the frame: (1140 + 10) / (700 + 30).
    EXPECT_DOUBLE_EQ (ScaleMath::ComputeConstraints (framed)->aspect, 1150.0 / 730.0);
}

TEST (ScaleMath, AMinimumWidthOfZeroOrADesignWithoutHeightChangesNothing)
{
    auto zeroScale = AppInput (1040, 1.0f);
    zeroScale.minScale = 0.0f;
    auto noHeight = AppInput (1040, 1.0f);
    noHeight.designHeight = 0;

    // A minimum scale of 0 makes the minimum width 0, and the design height is 0 in the other
    // input; both return no constraints at all.
    EXPECT_FALSE (ScaleMath::ComputeConstraints (zeroScale).has_value());
    EXPECT_FALSE (ScaleMath::ComputeConstraints (noHeight).has_value());
}

TEST (ScaleMath, FitCases)
{
    struct Case
    {
        const char* what;
        int w, h;
        bool filling, standalone;
        float scaleX, scaleY;
        int offsetX, offsetY;
    };

    // Wider windows take the scale from the height and centre across the spare width: 1000 tall
    // gives 1000 x 1140 / 700 = 1628.6, drawn 1629 wide, and (2000 - 1629) / 2 = 185.5 becomes an
    // offset of 185. The 1000 by 1200 window takes the scale from the width, so it is 614 tall and
    // 293 down. A plug-in at 1140 by 800 keeps scale 1 and sits 50 down, while the stand-alone one
    // stretches its height by 800 / 700.
    const Case cases[] = {
        { "twice the design",              2280, 1400, false, true,  2.0f,                   2.0f,            0,   0 },
        { "maximised 1920 x 1040",         1920, 1040, true,  true,  1694.0f / 1140.0f,      1040.0f / 700.0f, 113, 0 },
        { "wider than the design",         2000, 1000, false, true,  1629.0f / 1140.0f,      1000.0f / 700.0f, 185, 0 },
        { "taller than wide",              1000, 1200, false, true,  1000.0f / 1140.0f,      614.0f / 700.0f,  0,   293 },
        { "taller proportions, plug-in",   1140, 800,  false, false, 1.0f,                   1.0f,             0,   50 },
        { "taller proportions, stand-alone", 1140, 800, false, true, 1.0f,                   800.0f / 700.0f,  0,   0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto fit = ScaleMath::ComputeFit (c.w, c.h, designW, designH, c.filling, c.standalone);
        ASSERT_TRUE (fit.has_value());
        EXPECT_FLOAT_EQ (fit->scaleX, c.scaleX);
        EXPECT_FLOAT_EQ (fit->scaleY, c.scaleY);
        EXPECT_EQ (fit->offset, juce::Point<int> (c.offsetX, c.offsetY));
    }
}

TEST (ScaleMath, NarrowOrFlatSizesKeepTheScale)
{
    // Widths up to 128 and a zero height give no fit, so the scale is kept; 129 is the first width
    // accepted.
    EXPECT_FALSE (ScaleMath::ComputeFit (100, 700, designW, designH, false, true).has_value());
    EXPECT_FALSE (ScaleMath::ComputeFit (128, 700, designW, designH, false, true).has_value());
    EXPECT_FALSE (ScaleMath::ComputeFit (1140, 0, designW, designH, false, true).has_value());
    EXPECT_TRUE (ScaleMath::ComputeFit (129, 700, designW, designH, false, true).has_value());
}

TEST (ScaleMath, DisplayAreaAndFillingRules)
{
    const juce::Rectangle<int> user (0, 0, 1920, 1040), total (0, 0, 1920, 1080);
    // A user area with zero height falls back to the total area.
    EXPECT_EQ (ScaleMath::UsableArea (user, total), user);
    EXPECT_EQ (ScaleMath::UsableArea ({ 0, 0, 1920, 0 }, total), total);

    // A size fills the display when it matches either the user area or the total area; 1000 tall
    // matches neither.
    EXPECT_TRUE (ScaleMath::FillsDisplay (1920, 1040, user, total));
    EXPECT_TRUE (ScaleMath::FillsDisplay (1920, 1080, user, total));
    EXPECT_FALSE (ScaleMath::FillsDisplay (1920, 1000, user, total));
}

TEST (ScaleMath, InteractiveResizeHeightCap)
{
    const juce::Rectangle<int> user (0, 0, 1920, 1000);
    // With the first flag set the height passes through. With only the second set it becomes the
    // user area's 1000 less 100, so 900. With neither set it passes through, and an 80-tall area
    // gives 0 rather than a negative limit.
    EXPECT_EQ (ScaleMath::HeightLimit (1024, true, true, user), 1024);
    EXPECT_EQ (ScaleMath::HeightLimit (1024, false, true, user), 900);
    EXPECT_EQ (ScaleMath::HeightLimit (1024, false, false, user), 1024);
    EXPECT_EQ (ScaleMath::HeightLimit (1024, false, true, { 0, 0, 100, 80 }), 0);

    // The rectangle keeps its position, drops to 900 tall and narrows to 900 x 1140 / 700 = 1466;
    // one already below 900 stays as it is.
    EXPECT_EQ (ScaleMath::CapHeight ({ 10, 20, 2000, 1200 }, 900, designAspect), juce::Rectangle<int> (10, 20, 1466, 900));
    EXPECT_EQ (ScaleMath::CapHeight ({ 10, 20, 1000, 600 }, 900, designAspect), juce::Rectangle<int> (10, 20, 1000, 600));
}

TEST (ScaleManager, SetScaleTellsListenersLastRegisteredFirstAndOnce)
{
    ScaleManager scaler;
    scaler.SetDesignSize (designW, designH);
    RecordingListener first, second;
    juce::StringArray order;

    struct OrderListener : ScaleManager::Listener
    {
        OrderListener (juce::StringArray& o, const char* n) : out (o), name (n) {}
        void ScaleUpdated (float, float) override   { out.add (name); }
        juce::StringArray& out;
        const char* name;
    } a (order, "a"), b (order, "b");

    // The duplicate and the null pointer are ignored, so first hears the update once, and b,
    // registered last, hears it before a.
    scaler.AddListener (&first);
    scaler.AddListener (&first);
    scaler.AddListener (nullptr);
    scaler.AddListener (&a);
    scaler.AddListener (&b);
    scaler.SetScale (1.5f, 1.25f);

    EXPECT_EQ (first.calls, juce::StringArray ("updated 1.5 1.25"));
    EXPECT_EQ (order, juce::StringArray ("b", "a"));
    // 1140 x 1.5 = 1710 and 700 x 1.25 = 875.
    EXPECT_EQ (scaler.GetScaledWidth(), 1710);
    EXPECT_EQ (scaler.GetScaledHeight(), 875);

    scaler.RemoveListener (&first);
    scaler.SetScale (1.0f, 1.0f);
    EXPECT_EQ (first.calls.size(), 1);

    // This pair comes before second is added, so second records only the start and changed calls
    // that follow.
    scaler.resizeStart();
    scaler.resizeEnd();
    scaler.AddListener (&second);
    scaler.resizeStart();
    scaler.resizeEnd();
    EXPECT_EQ (second.calls, juce::StringArray ("start", "changed"));
}

// A real resizable window on the X server: the window takes the scaler as its constrainer, the
// content follows its size, and the transform is the one the arithmetic gives.
TEST (ScaleManager, ScalesTheContentOfARealResizableWindow)
{
    ScaleManager scaler;
    scaler.SetDesignSize (designW, designH);
    scaler.SetScale (1.0f, 1.0f);
    scaler.SetMinScale (0.8f);
    scaler.SetMaxScale (8.0f);

    RecordingListener listener;
    scaler.AddListener (&listener);

    juce::Component attached, content;
    attached.addAndMakeVisible (content);
    scaler.SetComponent (&attached);
    scaler.SetContentComponent (&content);
    // Setting the content gives it the unscaled design bounds at the origin.
    EXPECT_EQ (content.getBounds(), juce::Rectangle<int> (0, 0, designW, designH));

    juce::DocumentWindow window ("Scale", juce::Colours::black, 0, true);
    window.setResizable (true, false);
    // The window neither owns attached, which is a local, nor resizes itself to fit it.
    window.setContentNonOwned (&attached, false);
    window.setVisible (true);

    // Attaching to the window gave it the constraints and the content the scaled design size.
    EXPECT_EQ (window.getConstrainer(), &scaler);
    EXPECT_EQ (attached.getWidth(), designW);
    EXPECT_EQ (attached.getHeight(), designH);
    EXPECT_GE (scaler.getMinimumWidth(), 912);
    EXPECT_GT (scaler.getFixedAspectRatio(), 0.0);

    listener.calls.clear();
    const auto border = window.getContentComponentBorder();
    // Adding the window border makes the attached component exactly 1000 by 600.
    window.setSize (1000 + border.getLeftAndRight(), 600 + border.getTopAndBottom());
    ASSERT_EQ (attached.getWidth(), 1000);
    ASSERT_EQ (attached.getHeight(), 600);

    // 600 x 1140 / 700 = 977 is narrower than 1000, so the height sets the scale and the content
    // is centred across the remaining width.
    const auto expected = ScaleMath::ComputeFit (1000, 600, designW, designH, false, false);
    ASSERT_TRUE (expected.has_value());
    EXPECT_EQ (content.getTransform(), juce::AffineTransform::scale (expected->scaleX, expected->scaleY)
                                           .translated ((float) expected->offset.x, (float) expected->offset.y));
    // A plain resize sends only ScaleUpdated, without the start and changed calls.
    EXPECT_EQ (listener.calls.size(), 1);
    EXPECT_FLOAT_EQ (scaler.GetScaleX(), expected->scaleX);

    // Twice the design size: scale 2.0 by 2.0, no offset, one ScaleUpdated.
    listener.calls.clear();
    window.setSize (2280 + border.getLeftAndRight(), 1400 + border.getTopAndBottom());
    EXPECT_EQ (content.getTransform(), juce::AffineTransform::scale (2.0f, 2.0f));
    EXPECT_EQ (listener.calls, juce::StringArray ("updated 2 2"));

    // A width of 100 changes nothing.
    const auto before = content.getTransform();
    listener.calls.clear();
    // A width of 100 is below the 129 that ComputeFit accepts, so the transform and the scale
    // stay.
    attached.setSize (100, 600);
    EXPECT_EQ (content.getTransform(), before);
    EXPECT_TRUE (listener.calls.isEmpty());

    // The window's own constrained resize respects the minimum size.
    window.setBoundsConstrained ({ 0, 0, 300, 200 });
    EXPECT_GE (window.getWidth(), scaler.getMinimumWidth());
    EXPECT_GE (window.getHeight(), scaler.getMinimumHeight());

    // Changing the design size keeps the component attached and says so once.
    listener.calls.clear();
    scaler.SetDesignSize (800, 600);
    int designCalls = 0;
    // Other calls may come too; only the count of design notifications matters.
    for (const auto& call : listener.calls)
        designCalls += call == "design" ? 1 : 0;
    EXPECT_EQ (designCalls, 1);
    EXPECT_EQ (content.getWidth(), 800);
    EXPECT_EQ (window.getConstrainer(), &scaler);

    listener.calls.clear();
    window.setSize (window.getWidth() + 50, window.getHeight());
    EXPECT_FALSE (listener.calls.isEmpty()) << "still listening after SetDesignSize";

    // Detaching only detaches: the constraints and the scale stay, and the component's resizes
    // no longer reach the scaler.
    const auto constraints = [&scaler] {
        return std::make_tuple (scaler.getMinimumWidth(), scaler.getMinimumHeight(), scaler.getMaximumWidth(),
                                scaler.getMaximumHeight(), scaler.getFixedAspectRatio(), scaler.GetScaleX(), scaler.GetScaleY());
    };
    scaler.setMinimumSize (1, 1);   // a recomputation would replace it
    const auto attachedConstraints = constraints();
    scaler.SetComponent (nullptr);
    EXPECT_EQ (constraints(), attachedConstraints);

    listener.calls.clear();
    attached.setSize (designW * 2, designH * 2);
    EXPECT_TRUE (listener.calls.isEmpty());
    window.clearContentComponent();
}
