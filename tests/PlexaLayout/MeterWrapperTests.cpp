/*
 * Tests how the meter, display and knob wrappers tie a widget to its layout node. Each test builds
 * a one-node panel with the Builder, changes the node's properties, and checks that the widget's
 * getters or painted pixels follow. Build writes default attributes into a bare node. A bad number
 * is refused with one log line, read through LogCapture, and the old value stays. Two tests
 * install PeakLookFactory as the custom factory and must reset it to nullptr at the end, so later
 * tests get the default factory again. Editor rows are told apart by their dynamic type.
 */
#include "Identifiers.h"
#include "Interface/Builder.h"
#include "Interface/PropertyComponentFactory.h"
#include "JuceTestSupport.h"
#include "OneNodePanel.h"
#include "PropertyComponents/Checkbox.h"
#include "PropertyComponents/Choice.h"
#include "PropertyComponents/ColorPicker.h"
#include "TestFactory.h"
#include "LambdaMeter.h"
#include "RotatableKnob.h"
#include "Wrappers/Plexa/AnalogMeter.h"
#include "Wrappers/Plexa/Displays.h"
#include "Wrappers/Plexa/LedMeterPeakWrapper.h"
#include "Wrappers/Plexa/MeterPeak.h"

#include <gtest/gtest.h>

using Corvane::PlexaLayout::Interface::Builder;
using calyra::testing::LogCapture;
using calyra::testing::ScratchFolder;

namespace Toolkit = Corvane::Plexa;
namespace Ids = Corvane::PlexaLayout::Identifiers;

namespace
{
/** The one-node panel, built at once unless told not to. */
struct OneWidget : calyra::testing::OneNode
{
    // With build false the caller sets attributes or writes images first and must call Build
    // itself before Widget<T>() can find the widget.
    explicit OneWidget (juce::ValueTree widget, bool build = true)
        : OneNode (std::move (widget))
    {
        if (build)
            Build();
    }
};

// Gives a node of the given type with id "w", 100 by 100 and visible. The extra attributes are set
// afterwards, so { "Width", 60 } replaces the 100.
juce::ValueTree Node (const char* type, std::initializer_list<std::pair<const char*, juce::var>> attributes = {})
{
    juce::ValueTree node (type);
    node.setProperty (Ids::Id, "w", nullptr);
    node.setProperty (Ids::Width, 100, nullptr);
    node.setProperty (Ids::Height, 100, nullptr);
    node.setProperty (Ids::Visible, 1, nullptr);

    // Runs after the four base properties, which is why a caller's value overrides them.
    for (const auto& a : attributes)
        node.setProperty (a.first, a.second, nullptr);

    return node;
}

// Renders the component and its children into a transparent ARGB software image of the component's
// own size. The second argument of paintEntireComponent ignores the component's alpha level.
juce::Image Paint (juce::Component& c)
{
    juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    c.paintEntireComponent (g, true);
    return image;
}
} // namespace

// A node that has only an Id must come out of Build holding every listed attribute. Both sides are
// compared as strings, so a default stored as true or as 1 matches either way ("1").
TEST (MeterWrappers, NodesWithoutAttributesGainTheirDefaults)
{
    struct Case
    {
        const char* type;
        std::vector<std::pair<const char*, juce::var>> defaults;
    };

    const Case cases[] = {
        { "PlexaAnalogMeter", { { "HingePointX", 0 }, { "MinPointY", 0 }, { "IndicatorThickness", 1 }, { "IndicatorColor", "ff000000" },
                                { "ShadowOn", true }, { "ShadowColor", "ff000000" }, { "ShadowThickness", 0 }, { "MotionBlur", true },
                                { "MotionBlurIntensity", 12 }, { "MotionBlurAlpha", 0.15 }, { "RefreshRate", 25 }, { "OverlayImage", "" },
                                { "OverlayImageW", 0 } } },
        { "PlexaMeterPeak", { { "Orientation", 0 }, { "TextStyle", 0 }, { "LookAndFeel", 0 } } },
        { "PlexaLedMeterPeak", { { "Vertical", true }, { "Radial", false }, { "NumRedLeds", 0 }, { "OnYellowImage", "" },
                                 { "LedPositions", "" }, { "LedWidth", 0 }, { "Mode", 0 }, { "RangeIdentifier", "" },
                                 { "StartRadiansAngle", 130 }, { "EndRadiansAngle", 410 }, { "OnlyFullLeds", true } } },
        { "PlexaWaveDisplayer", { { "WaveColour", "ff000000" }, { "FreqParameterId", "" }, { "AmpParameterId", "" } } },
        { "PlexaDelayGraph", { { "BackgroundColour", "ff000000" }, { "BandColour", "ffdb2f20" }, { "BandSelectedColour", "ffff0000" },
                               { "BandDivisorColour", "ffff9f0a" }, { "CornerRadius", 3.0 }, { "WidthBands", 3 } } },
        { "PlexaSlicerButton", { { "NumberButtons", 8 }, { "WidthButtons", 13 }, { "HeightButtons", 13 }, { "SpaceButtons", 6 },
                                 { "RectangleStep", 0 }, { "ButtonColourOn", "ff000000" }, { "ButtonColourOff", "ffffffff" },
                                 { "RectangleColour", "ffff0000" }, { "ShowBorder", true } } },
        { "PlexaSlicerSlider", { { "NumberBand", 8 }, { "SliderColor", "ff000000" }, { "SliderBackgroundColor", "0" },
                                 { "RectangleColor", "ffff0000" }, { "WidthBands", 13 }, { "RectangleStep", 0 } } },
        { "PlexaTunerSeismograph", { { "WaveColor", "ff008000" } } },
        { "PlexaTunerOscilloscope", { { "WaveColor", "ff008000" } } },
        { "PlexaLambdaMeter", { { "PaintFunction", 0 } } },
        { "PlexaRotatableKnob", { { "EnableRightClick", false }, { "VerticalRangeStart", 0 }, { "VerticalRangeEnd", 1 },
                                  { "HorizontalRangeStart", 0 }, { "HorizontalRangeEnd", 1 }, { "StartAngle", -0.1 },
                                  { "EndAngle", 0.1 }, { "DragSensitivity", 100 }, { "Velocity", 5 }, { "FilmStripPath", "" },
                                  { "FilmStripFileName", "" }, { "NumFrames", 0 }, { "ImageInset", 0 } } },
    };

    for (const auto& c : cases)
    {
        juce::ValueTree node (c.type);
        node.setProperty (Ids::Id, "bare", nullptr);
        // Unlike Node(), this node has no Width, Height or Visible; only the defaults the wrapper
        // writes are checked.
        OneWidget panel (node);
        // One node gives exactly one wrapper; if it did not, the defaults below would belong to
        // nothing.
        ASSERT_EQ (panel.builder.GetWrappers().size(), 1) << c.type;

        for (const auto& d : c.defaults)
        {
            EXPECT_TRUE (panel.Node().hasProperty (d.first)) << c.type << " " << d.first;
            EXPECT_EQ (panel.Node()[d.first].toString(), d.second.toString()) << c.type << " " << d.first;
        }
    }
}

TEST (MeterWrappers, TheBareNeedleMeter)
{
    // Not even an Id: the getters show what the wrapper sets when the node carries nothing.
    OneWidget panel (juce::ValueTree ("PlexaAnalogMeter"));
    auto& meter = panel.Widget<Toolkit::AnalogMeter>();
    EXPECT_EQ (meter.GetRange().GetStart(), 0.0);
    EXPECT_EQ (meter.GetRange().GetEnd(), 1.0);
    // The default range has two breakpoints, one at its start 0 and one at its end 1.
    EXPECT_EQ (meter.GetRange().GetBreakpoints().size(), 2);
    EXPECT_EQ (meter.GetHingePoint(), juce::Point<float>());
    EXPECT_EQ (meter.GetMaxPoint(), juce::Point<float>());
    EXPECT_EQ (meter.findColour (Toolkit::AnalogMeter::indicatorColourId), juce::Colours::black);
    EXPECT_EQ (meter.GetIndicatorThickness(), 1.0f);
    EXPECT_TRUE (meter.GetShadowOn());
    EXPECT_EQ (meter.GetShadowThickness(), 0.0f);
    EXPECT_TRUE (meter.GetMotionBlur());
    EXPECT_EQ (meter.GetMotionBlurIntensity(), 12.0f);
    EXPECT_EQ (meter.GetMotionBlurAlpha(), 0.15f);
    EXPECT_EQ (meter.GetRefreshRate(), 25.0f);
    EXPECT_FALSE (meter.GetOverlayImage().isValid());
}

// After a change to HingePointY alone, the point is (40, 70), so a point is rebuilt from both of
// its attributes. Each refused value then leaves the earlier value in place.
TEST (MeterWrappers, PointsAreReadInPairsAndHostileNumbersRefused)
{
    OneWidget panel (Node ("PlexaAnalogMeter", { { "HingePointX", 40 }, { "HingePointY", 50 }, { "RefreshRate", 30 } }));
    auto& meter = panel.Widget<Toolkit::AnalogMeter>();
    auto node = panel.Node();

    node.setProperty ("HingePointY", 70, nullptr);
    EXPECT_EQ (meter.GetHingePoint(), juce::Point<float> (40.0f, 70.0f));

    // Created after the valid setup, so only the refusals below are counted.
    LogCapture log;
    struct Case { const char* attribute; juce::var value; };
    // Eight assignments, three of them to RefreshRate (0, -5, "nan"), each of which must be
    // refused on its own.
    const Case hostile[] = { { "HingePointX", "nan" }, { "MinPointY", "inf" }, { "IndicatorThickness", "-inf" },
                             { "RefreshRate", 0 }, { "RefreshRate", -5 }, { "RefreshRate", "nan" }, { "ShadowOffsetX", "1e999" },
                             { "MotionBlurAlpha", "nan" } };

    for (const auto& c : hostile)
        node.setProperty (c.attribute, c.value, nullptr);

    EXPECT_EQ (meter.GetHingePoint(), juce::Point<float> (40.0f, 70.0f));
    EXPECT_EQ (meter.GetMinPoint(), juce::Point<float>());
    EXPECT_EQ (meter.GetIndicatorThickness(), 1.0f);
    EXPECT_EQ (meter.GetRefreshRate(), 30.0f);
    EXPECT_EQ (meter.GetShadowOffset(), juce::Point<float>());
    EXPECT_EQ (meter.GetMotionBlurAlpha(), 0.15f);
    // One log line per refused assignment, the repeats of RefreshRate included.
    EXPECT_EQ (log.GetLines().size(), static_cast<int> (std::size (hostile)));
    EXPECT_TRUE (log.GetLines()[0].contains ("HingePointX \"nan\" refused"));
}

TEST (MeterWrappers, AnEmptyOverlayKeepsTheOldOne)
{
    OneWidget panel (Node ("PlexaAnalogMeter"));
    auto& meter = panel.Widget<Toolkit::AnalogMeter>();
    // WriteImage puts a small solid image in the panel's folder and returns the path that goes
    // into the attribute.
    const auto path = panel.WriteImage ("overlay.png", juce::Colours::yellow);
    panel.Node().setProperty ("OverlayImage", path, nullptr);
    ASSERT_TRUE (meter.GetOverlayImage().isValid());
    EXPECT_EQ (meter.GetOverlayImage().getPixelAt (1, 1), juce::Colours::yellow);

    // An empty name changes nothing; only a name that loads nothing, as with "missing.png", clears
    // the overlay.
    panel.Node().setProperty ("OverlayImage", "", nullptr);
    EXPECT_TRUE (meter.GetOverlayImage().isValid());
    panel.Node().setProperty ("OverlayImage", "missing.png", nullptr);
    EXPECT_FALSE (meter.GetOverlayImage().isValid());

    // OverlayImageW is still its default 0, so a height alone gives bounds of zero width at the
    // origin.
    panel.Node().setProperty ("OverlayImageH", 30, nullptr);
    EXPECT_EQ (meter.GetOverlayImageBounds(), juce::Rectangle<int> (0, 0, 0, 30));
}

TEST (MeterWrappers, LedPositionsCountsAndModes)
{
    // LedPositions holds space-separated y positions, one per LED, taken in order.
    OneWidget panel (Node ("PlexaLedMeterPeak", { { "NumGreenLeds", 3 }, { "LedPositions", "10 30 50" } }));
    auto& meter = panel.Widget<Toolkit::LedMeterPeak>();
    ASSERT_EQ (meter.GetNumLeds(), 3);
    EXPECT_EQ (meter.GetLed (0).y, 10.0f);
    EXPECT_EQ (meter.GetLed (1).y, 30.0f);
    EXPECT_EQ (meter.GetLed (2).y, 50.0f);

    // A shorter list replaces only the leading LEDs: "5" moves LED 0, and LEDs 1 and 2 stay at 30
    // and 50.
    panel.Node().setProperty ("LedPositions", "5", nullptr);
    EXPECT_EQ (meter.GetLed (0).y, 5.0f);
    EXPECT_EQ (meter.GetLed (1).y, 30.0f);
    EXPECT_EQ (meter.GetLed (2).y, 50.0f);
    // Tokens that are no numbers read as 0; a quoted token keeps its quotes (and its spaces).
    panel.Node().setProperty ("LedPositions", "x7 \"12 14\" 44", nullptr);
    // "x7" is no number and reads 0; the quoted token "\"12 14\"" keeps its quotes and also reads
    // 0; the last token is 44.
    EXPECT_EQ (meter.GetLed (0).y, 0.0f);
    EXPECT_EQ (meter.GetLed (1).y, 0.0f);
    EXPECT_EQ (meter.GetLed (2).y, 44.0f);

    // The same level, another mode: relit at once.
    panel.Node().setProperty ("NumGreenLeds", 11, nullptr);
    // The level is set before the mode, so the check shows that a mode change relights the LEDs
    // without a new SetLevel.
    meter.SetLevel (0.5f);
    panel.Node().setProperty ("Mode", 2, nullptr);
    // In mode 2 at level 0.5 with 11 LEDs, only LED 5 is lit; every other LED must read 0.
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ (meter.GetLed (i).lit, i == 5 ? 1.0f : 0.0f) << i;

    // A negative green count and a red count too large for an int still leave the total at most
    // maxLeds, here exactly maxLeds.
    panel.Node().setProperty ("NumGreenLeds", -4, nullptr);
    panel.Node().setProperty ("NumRedLeds", "99999999999", nullptr);
    EXPECT_EQ (meter.GetNumLeds(), Toolkit::LedMeterPeak::maxLeds);
}

TEST (MeterWrappers, LedImagesComeFromTheImageCache)
{
    // One red LED at y 50, 10 by 10, whose images are set only after the build, so the wrapper
    // must load them on change.
    OneWidget panel (Node ("PlexaLedMeterPeak", { { "NumRedLeds", 1 }, { "LedWidth", 10 }, { "LedHeight", 10 },
                                                  { "LedPositions", "50" } }));
    auto& meter = panel.Widget<Toolkit::LedMeterPeak>();
    panel.Node().setProperty ("OnRedImage", panel.WriteImage ("red.png", juce::Colours::red), nullptr);
    panel.Node().setProperty ("OffRedImage", panel.WriteImage ("off.png", juce::Colours::black), nullptr);
    meter.setBounds (0, 0, 20, 100);
    // Pixel (10, 50) is the LED's centre in the 20 by 100 meter. At level 0 it shows the off image
    // (black), at level 1 the on image (red).
    EXPECT_EQ (Paint (meter).getPixelAt (10, 50), juce::Colours::black);
    meter.SetLevel (1.0f);
    EXPECT_EQ (Paint (meter).getPixelAt (10, 50), juce::Colours::red);
}

namespace
{
/** A look-and-feel modifier for peak meters that says whether the meter still used its
    look-and-feel when the modifier went. */
class PeakLookModifier : public Corvane::PlexaLayout::Modifiers::Base
{
public:
    // Puts its own look-and-feel on the widget, with the bar background green so a painted pixel
    // shows whether that look-and-feel is in use.
    PeakLookModifier (juce::ValueTree modifierNode, Corvane::PlexaLayout::ResourceManager* manager, std::shared_ptr<int> stillInUse)
        : Base (std::move (modifierNode), manager), inUseAtDestruction (std::move (stillInUse))
    {
        look.setColour (Toolkit::MeterPeak::barBackgroundColourId, juce::Colours::green);
    }

    // Counts a use if the widget still points at the look member while it is being destroyed.
    // Tests expect the count to stay 0, meaning the look-and-feel was taken off first.
    ~PeakLookModifier() override
    {
        // The SafePointer is null if the component went first, so a destroyed widget is never
        // dereferenced here.
        if (widget != nullptr && &widget->getLookAndFeel() == &look)
            ++*inUseAtDestruction;
    }

    // Keeps the component so the destructor can check it later, and switches it to this modifier's
    // look-and-feel.
    void SetWidget (juce::Component* component) override
    {
        widget = component;
        widget->setLookAndFeel (&look);
    }

private:
    // Declared before widget and destroyed after the destructor body, so the check above still
    // sees a live object.
    Toolkit::DefaultMeterPeakLookAndFeel look;
    juce::Component::SafePointer<juce::Component> widget;
    // Shared with the factory, so the count outlives the modifier that raised it.
    std::shared_ptr<int> inUseAtDestruction;
};

class PeakLookFactory : public calyra::testing::TestFactory
{
public:
    // Peak meters get "TestPeakLook" and painted meters get "TestPainter". Every other type gets
    // what TestFactory offers.
    juce::Array<juce::Identifier> GetModifierTypes (const juce::ValueTree& widgetNode) override
    {
        if (widgetNode.getType() == Ids::PlexaMeterPeak)
            return { "TestPeakLook" };

        if (widgetNode.getType() == Ids::PlexaLambdaMeter)
            return { "TestPainter" };

        return TestFactory::GetModifierTypes (widgetNode);
    }

    Corvane::PlexaLayout::Modifiers::Base* CreateModifier (const juce::ValueTree& modifierNode,
                                                           Corvane::PlexaLayout::ResourceManager* manager) override
    {
        // Only "TestPeakLook" is built here. "TestPainter" goes to TestFactory, whose lastModifier
        // the painter test inspects.
        if (modifierNode.getType() == juce::Identifier ("TestPeakLook"))
            return new PeakLookModifier (modifierNode, manager, inUse);

        return TestFactory::CreateModifier (modifierNode, manager);
    }

    // The counter every PeakLookModifier made by this factory adds to.
    std::shared_ptr<int> inUse = std::make_shared<int> (0);
};
} // namespace

TEST (MeterWrappers, ALookAndFeelModifierComesAndGoes)
{
    // Ownership moves into SetCustomFactory, but the raw pointer is kept to read the counter until
    // the factory is reset at the end.
    auto owned = std::make_unique<PeakLookFactory>();
    auto* factory = owned.get();
    Corvane::PlexaLayout::Interface::SetCustomFactory (std::move (owned));

    {
        // The inner scope destroys the panel, and with it any modifier, before the final count is
        // read and the factory is removed.
        OneWidget panel (Node ("PlexaMeterPeak", { { "Width", 60 }, { "Height", 100 } }));
        auto& meter = panel.Widget<Toolkit::MeterPeak>();
        // 0xff191414 is what the meter paints at the centre of its 60 by 100 bounds with no
        // modifier.
        EXPECT_EQ (Paint (meter).getPixelAt (30, 50), juce::Colour (0xff191414));

        // Choice 1 adds a "TestPeakLook" child to the node, and the modifier's green background
        // shows at once.
        panel.Node().setProperty ("LookAndFeel", 1, nullptr);
        EXPECT_TRUE (panel.Node().getChildWithName ("TestPeakLook").isValid());
        EXPECT_EQ (Paint (meter).getPixelAt (30, 50), juce::Colours::green);

        // Back to none: the meter falls back to its parent's look-and-feel, which cannot draw it.
        panel.Node().setProperty ("LookAndFeel", 0, nullptr);
        // The modifier is already gone at this point and left nothing counted, so the meter was
        // off its look-and-feel when it was destroyed.
        EXPECT_EQ (*factory->inUse, 0);
        EXPECT_FALSE (panel.Node().getChildWithName ("TestPeakLook").isValid());
        EXPECT_EQ (Paint (meter).getPixelAt (30, 50), juce::Colour (0xffff0000));

        // A choice beyond the offered list makes nothing.
        panel.Node().setProperty ("LookAndFeel", 7, nullptr);
        EXPECT_EQ (Paint (meter).getPixelAt (30, 50), juce::Colour (0xffff0000));
        // Set back to 1 so a live modifier is destroyed along with the panel, and the count after
        // the scope covers that path too.
        panel.Node().setProperty ("LookAndFeel", 1, nullptr);
    }

    EXPECT_EQ (*factory->inUse, 0);
    // Puts the default factory back for the tests that follow.
    Corvane::PlexaLayout::Interface::SetCustomFactory (nullptr);
}

TEST (DisplayWrappers, DelayChartColoursAndSizes)
{
    // Default colours, read at four points: black background, BandColour 0xffdb2f20,
    // BandSelectedColour 0xffff0000 and BandDivisorColour 0xffff9f0a.
    OneWidget panel (Node ("PlexaDelayGraph", { { "Width", 200 }, { "Height", 100 } }));
    auto& graph = panel.Widget<Toolkit::DelayGraph>();
    graph.setBounds (0, 0, 200, 100);
    const auto image = Paint (graph);
    EXPECT_EQ (image.getPixelAt (150, 70), juce::Colours::black);
    EXPECT_EQ (image.getPixelAt (99, 50), juce::Colour (0xffdb2f20));
    EXPECT_EQ (image.getPixelAt (66, 70), juce::Colour (0xffff0000));
    EXPECT_EQ (image.getPixelAt (150, 88), juce::Colour (0xffff9f0a));

    // Either attribute reads both.
    panel.Node().setProperty ("CornerRadius", 9.0, nullptr);
    // Set directly on the widget, then overwritten: the change to WidthBands reads CornerRadius
    // from the node again, giving 9.
    graph.SetCornerRadius (1.0f);
    panel.Node().setProperty ("WidthBands", 5, nullptr);
    EXPECT_EQ (graph.GetCornerRadius(), 9.0f);
    EXPECT_EQ (graph.GetWidthBands(), 5);
    // "nan" is refused, so the radius stays 9.
    panel.Node().setProperty ("CornerRadius", "nan", nullptr);
    EXPECT_EQ (graph.GetCornerRadius(), 9.0f);
}

TEST (DisplayWrappers, SlicerCountsAreLimitedAndReadTogether)
{
    // A count above the limit is capped: 20 buttons become 8.
    OneWidget steps (Node ("PlexaSlicerButton", { { "NumberButtons", 20 } }));
    EXPECT_EQ (steps.Widget<Toolkit::SlicerButton>().GetNumberButtons(), 8);

    // 40 bands become 30. Below, the same pairing as the delay graph: a change to WidthBands reads
    // NumberBand back from the node (4), undoing the direct SetNumberBand (2).
    OneWidget bands (Node ("PlexaSlicerSlider", { { "NumberBand", 40 } }));
    auto& slider = bands.Widget<Toolkit::SlicerSlider>();
    EXPECT_EQ (slider.GetNumberBand(), 30);
    bands.Node().setProperty ("NumberBand", 4, nullptr);
    slider.SetNumberBand (2);
    bands.Node().setProperty ("WidthBands", 20, nullptr);
    EXPECT_EQ (slider.GetNumberBand(), 4);
    EXPECT_EQ (slider.GetWidthBands(), 20.0f);
}

TEST (DisplayWrappers, TheTraceColourShowsAtTheNextRepaint)
{
    // The trace colour follows the attribute at once. A seismograph without the attribute uses the
    // default 0xff008000.
    OneWidget panel (Node ("PlexaTunerOscilloscope", { { "WaveColor", "ffff0000" } }));
    auto& scope = panel.Widget<Toolkit::TunerOscilloscope>();
    EXPECT_EQ (scope.GetWaveColor(), juce::Colour (0xffff0000));
    panel.Node().setProperty ("WaveColor", "ff0000ff", nullptr);
    EXPECT_EQ (scope.GetWaveColor(), juce::Colour (0xff0000ff));

    OneWidget seismograph (Node ("PlexaTunerSeismograph"));
    EXPECT_EQ (seismograph.Widget<Toolkit::TunerSeismograph>().GetWaveColor(), juce::Colour (0xff008000));
}

TEST (MeterWrappers, EditorRows)
{
    namespace Interface = Corvane::PlexaLayout::Interface;
    namespace Rows = Corvane::PlexaLayout::PropertyComponents;

    // "other" means the row must be none of Checkbox, ColorPicker or Choice.
    struct Case { const char* type; const char* attribute; const char* kind; };
    const Case cases[] = {
        { "PlexaAnalogMeter", "ShadowOn", "check" },          { "PlexaAnalogMeter", "IndicatorColor", "colour" },
        { "PlexaAnalogMeter", "HingePointX", "other" },       { "PlexaMeterPeak", "Orientation", "choice" },
        { "PlexaMeterPeak", "TextStyle", "choice" },          { "PlexaMeterPeak", "LookAndFeel", "choice" },
        { "PlexaLedMeterPeak", "Radial", "check" },           { "PlexaLedMeterPeak", "Mode", "choice" },
        { "PlexaLedMeterPeak", "LedPositions", "other" },     { "PlexaWaveDisplayer", "WaveColour", "colour" },
        { "PlexaDelayGraph", "BandDivisorColour", "colour" }, { "PlexaDelayGraph", "CornerRadius", "other" },
        { "PlexaSlicerButton", "ShowBorder", "check" },       { "PlexaSlicerButton", "RectangleColour", "colour" },
        { "PlexaSlicerSlider", "SliderBackgroundColor", "colour" }, { "PlexaTunerSeismograph", "WaveColor", "colour" },
        { "PlexaLambdaMeter", "PaintFunction", "choice" },    { "PlexaRotatableKnob", "EnableRightClick", "check" },
        { "PlexaRotatableKnob", "NumFrames", "other" },
    };

    for (const auto& c : cases)
    {
        // A bare node of the type is enough to pick the row. The unique_ptr frees each row after
        // its check.
        std::unique_ptr<Rows::Base> row (Interface::CreateWidgetPropertyComponent (juce::ValueTree (c.type), c.attribute));
        ASSERT_NE (row, nullptr) << c.type << " " << c.attribute;
        const juce::String kind (c.kind);
        EXPECT_EQ (dynamic_cast<Rows::Checkbox*> (row.get()) != nullptr, kind == "check") << c.type << " " << c.attribute;
        EXPECT_EQ (dynamic_cast<Rows::ColorPicker*> (row.get()) != nullptr, kind == "colour") << c.type << " " << c.attribute;
        EXPECT_EQ (dynamic_cast<Rows::Choice*> (row.get()) != nullptr, kind == "choice") << c.type << " " << c.attribute;
    }
}

TEST (MeterWrappers, AHostileDocumentBuildsAndPaintsWithLogLines)
{
    LogCapture log;
    ScratchFolder folder;
    Toolkit::Resources::Ptr resources (new Toolkit::Resources());
    resources->AddLocation (folder.Get());
    Toolkit::ImageCache cache (resources);
    Toolkit::FontCache fonts (resources);
    juce::Component view;
    // Each child of this fixture is a widget given bad values. The build must still make one
    // wrapper per child.
    auto panel = calyra::testing::LoadFixture ("HostileMeters.xml");
    Builder builder (&view, panel);
    builder.SetResources (resources);
    builder.SetImageCache (&cache);
    builder.SetFontCache (&fonts);
    builder.Build();
    ASSERT_EQ (builder.GetWrappers().size(), panel.getNumChildren());

    // Every widget paints, whatever it was given.
    for (auto* wrapper : builder.GetWrappers())
    {
        auto* component = wrapper->GetComponent();
        juce::Image image (juce::Image::ARGB, 64, 64, true, juce::SoftwareImageType());
        juce::Graphics g (image);
        component->paintEntireComponent (g, true);
    }

    auto& needle = *builder.FindComponentAs<Toolkit::AnalogMeter> ("NanNeedle");
    // The spot checks below show the limits holding: a nan hinge gives the origin, a refused rate
    // gives 60, LEDs stay at most maxLeds, and slicer counts are capped at 8 and 30.
    EXPECT_EQ (needle.GetHingePoint(), juce::Point<float>());
    EXPECT_EQ (needle.GetRefreshRate(), 60.0f);
    EXPECT_EQ (builder.FindComponentAs<Toolkit::AnalogMeter> ("NegativeRate")->GetRefreshRate(), 60.0f);
    const auto* hugeLeds = builder.FindComponentAs<Toolkit::LedMeterPeak> ("HugeLeds");
    ASSERT_NE (hugeLeds, nullptr);
    EXPECT_LE (hugeLeds->GetNumLeds(), Toolkit::LedMeterPeak::maxLeds);
    EXPECT_EQ (builder.FindComponentAs<Toolkit::SlicerButton> ("ManySteps")->GetNumberButtons(), 8);
    EXPECT_EQ (builder.FindComponentAs<Toolkit::SlicerSlider> ("ManyBands")->GetNumberBand(), 30);
    EXPECT_EQ (builder.FindComponentAs<Toolkit::DelayGraph> ("NanDelay")->GetCornerRadius(), 3.0f);

    // Joined into one string so that each message can be found whatever its line.
    const auto lines = log.GetLines().joinIntoString ("\n");
    EXPECT_TRUE (lines.contains ("HingePointX \"nan\" refused"));
    EXPECT_TRUE (lines.contains ("RefreshRate \"0\" refused"));
    EXPECT_TRUE (lines.contains ("LEDs refused"));
}

TEST (DisplayWrappers, TheFilmStripIsNamedFromItsFirstFrame)
{
    // Built later, because the frame images must exist before the knob loads its film strip at
    // Build.
    OneWidget panel (Node ("PlexaRotatableKnob", { { "NumFrames", 3 } }), false);

    // Knobs/Gain/gain_000.png ... gain_002.png: the number in the name only sets the digit count.
    for (int k = 0; k < 3; ++k)
        panel.WriteImage ("Knobs/Gain/gain_" + juce::String (k).paddedLeft ('0', 3) + ".png", juce::Colours::orange);

    // The path starts with the running test's name, the same folder the images above are read back
    // from.
    const auto folder = juce::String (::testing::UnitTest::GetInstance()->current_test_info()->name()) + "/Knobs/Gain";
    panel.Node().setProperty ("FilmStripPath", folder, nullptr);
    panel.Node().setProperty ("FilmStripFileName", "gain_000", nullptr);
    panel.Build();
    auto& knob = panel.Widget<Toolkit::RotatableKnob>();
    ASSERT_EQ (knob.GetNumFrames(), 3);
    // The top vertical value picks a frame, and every frame is orange.
    knob.SetVerticalValue (1.0f, false);
    EXPECT_EQ (knob.GetCurrentFrame().getPixelAt (1, 1), juce::Colours::orange);
    EXPECT_EQ (knob.GetFirstFrame(), 0);
    EXPECT_EQ (knob.GetLastFrame(), 2);

    // With ".png" in the name the last piece has seven characters: gain_0000000.png, not there.
    panel.Node().setProperty ("FilmStripFileName", "gain_000.png", nullptr);
    // The frame count stays 3 while the frames themselves fail to load.
    EXPECT_EQ (knob.GetNumFrames(), 3);
    EXPECT_FALSE (knob.GetCurrentFrame().isValid());

    // A name without "_" loads nothing and keeps the frames; no frames at all: the whole knob reacts.
    panel.Node().setProperty ("FilmStripFileName", "gain_000", nullptr);
    // The good name is set again first, so frames are loaded when the name without "_" is tried
    // and the old ones are seen to stay.
    panel.Node().setProperty ("FilmStripFileName", "gain", nullptr);
    EXPECT_TRUE (knob.GetCurrentFrame().isValid());
    // With no frames there is no image to test against, so every point of the knob counts as
    // opaque.
    panel.Node().setProperty ("NumFrames", 0, nullptr);
    EXPECT_FALSE (knob.GetCurrentFrame().isValid());
    EXPECT_TRUE (knob.IsOpaqueAt (50, 50));

    LogCapture log;
    // The huge count is refused and logged. After the reload that the file-name change triggers,
    // the last frame is -1.
    panel.Node().setProperty ("NumFrames", 1000000, nullptr);
    panel.Node().setProperty ("FilmStripFileName", "gain_000", nullptr);
    EXPECT_EQ (knob.GetLastFrame(), -1);
    EXPECT_TRUE (log.GetLines().joinIntoString ("\n").contains ("NumFrames 1000000 refused"));
}

TEST (DisplayWrappers, KnobNumbersAreCheckedAsTheyArrive)
{
    // Values given at build time are read. Attributes left out keep their defaults: sensitivity
    // 100, velocity 5, no right click.
    OneWidget panel (Node ("PlexaRotatableKnob", { { "HorizontalRangeEnd", 2 }, { "StartAngle", -0.5 } }));
    auto& knob = panel.Widget<Toolkit::RotatableKnob>();
    EXPECT_EQ (knob.GetHorizontalRange(), juce::Range<float> (0.0f, 2.0f));
    EXPECT_EQ (knob.GetStartAngle(), -0.5f);
    EXPECT_EQ (knob.GetDragSensitivity(), 100.0f);
    EXPECT_EQ (knob.GetVelocity(), 5.0f);
    EXPECT_FALSE (knob.IsRightClickEnabled());

    LogCapture log;
    // Zero sensitivity, negative velocity, an infinite angle and a nan range start: each is
    // refused with its own log line and the old value stays.
    panel.Node().setProperty ("DragSensitivity", 0, nullptr);
    panel.Node().setProperty ("Velocity", -2, nullptr);
    panel.Node().setProperty ("EndAngle", "inf", nullptr);
    panel.Node().setProperty ("VerticalRangeStart", "nan", nullptr);
    EXPECT_EQ (knob.GetDragSensitivity(), 100.0f);
    EXPECT_EQ (knob.GetVelocity(), 5.0f);
    EXPECT_EQ (knob.GetEndAngle(), 0.1f);
    EXPECT_EQ (knob.GetVerticalRange(), juce::Range<float> (0.0f, 1.0f));
    EXPECT_EQ (log.GetLines().size(), 4);

    // A horizontal range without width draws at the start angle.
    panel.Node().setProperty ("HorizontalRangeEnd", 0, nullptr);
    knob.SetHorizontalValue (0.7f);
    // With the range 0 to 0, the value 0.7 maps to the start angle -0.5.
    EXPECT_EQ (knob.GetAngle(), -0.5f);
}

TEST (MeterWrappers, ThePaintedMeterTakesAPainterChoice)
{
    auto owned = std::make_unique<PeakLookFactory>();
    auto* factory = owned.get();
    // The same factory as the look-and-feel test, needed here for its "TestPainter" choice on
    // painted meters.
    Corvane::PlexaLayout::Interface::SetCustomFactory (std::move (owned));

    {
        OneWidget panel (Node ("PlexaLambdaMeter"));
        auto& meter = panel.Widget<Toolkit::LambdaMeter>();
        EXPECT_EQ (panel.Node()["PaintFunction"].toString(), "0");
        // With no painter chosen, the meter has no value-to-proportion function.
        EXPECT_FALSE (meter.ValueToProportion);

        // Choice 1 adds a "TestPainter" child, and TestFactory's last modifier is attached to this
        // meter.
        panel.Node().setProperty ("PaintFunction", 1, nullptr);
        EXPECT_TRUE (panel.Node().getChildWithName ("TestPainter").isValid());
        ASSERT_NE (factory->lastModifier, nullptr);
        EXPECT_EQ (factory->lastModifier->widget.getComponent(), &meter);

        // A function set directly on the meter is cleared as well when the choice goes back to 0
        // and the modifier goes.
        meter.PaintFunction = [] (Toolkit::LambdaMeter*, juce::Graphics&) {};
        panel.Node().setProperty ("PaintFunction", 0, nullptr);
        EXPECT_FALSE (panel.Node().getChildWithName ("TestPainter").isValid());
        EXPECT_FALSE (meter.PaintFunction);
    }

    // Puts the default factory back, as in the look-and-feel test.
    Corvane::PlexaLayout::Interface::SetCustomFactory (nullptr);
}
