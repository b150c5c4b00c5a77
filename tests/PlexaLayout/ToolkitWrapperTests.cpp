/*
 * Exercises the layout builder's toolkit wrappers from end to end. Each test parses an XML panel
 * and builds it onto a desktop host through the Panel helper, then reads back both the builder's
 * ValueTree nodes and the live components. Panel first writes PNG test images into a scratch
 * folder and registers that folder as a resource location, so image paths in the documents resolve
 * against those files. Tests then change node properties and check that the built components
 * follow those changes. Frame-name parsing, the property editor's row kinds and the drag, label
 * and multi-state image button wrappers are covered as well.
 */
#include "DragButton.h"
#include "DynamicSlider.h"
#include "MultipleStatesImageButton.h"
#include "ImageButton.h"
#include "Interface/Builder.h"
#include "Interface/PropertyComponentFactory.h"
#include "JuceTestSupport.h"
#include "Knob.h"
#include "Modifiers/FrameNames.h"
#include "Modifiers/PlexaLookAndFeels.h"
#include "PropertyComponents/Checkbox.h"
#include "PropertyComponents/Choice.h"
#include "PropertyComponents/ColorPicker.h"
#include "PropertyComponents/String.h"
#include "Slider.h"
#include "TestFactory.h"

#include <gtest/gtest.h>

using Corvane::PlexaLayout::Interface::Builder;
using namespace calyra::testing;
namespace Toolkit = Corvane::Plexa;
namespace Modifiers = Corvane::PlexaLayout::Modifiers;

namespace
{
// Encodes the image as PNG in memory and stores it under a path relative to the scratch folder. An
// ASSERT inside a void helper returns only from the helper, so a failed encode skips the write
// while the calling test carries on.
void WritePng (const ScratchFolder& folder, const juce::String& path, const juce::Image& image)
{
    juce::MemoryOutputStream out;
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
    folder.Write (path, out.getMemoryBlock());
}

// Frame k of a film strip in its own colour.
juce::Colour FrameColour (int k)   { return juce::Colour::fromHSV ((float) k / 8.0f, 0.9f, 0.9f, 1.0f); }

/** A panel built from the document over a scratch resource folder with an image cache (no loader). */
struct Panel
{
    // Writes the test images first, then hands the resource location, image cache and font cache
    // to the builder before Build() runs, so that the build can load images named in the document.
    explicit Panel (const juce::String& xml)
    {
        for (int k = 0; k < 8; ++k)
        {
            juce::Image frame (juce::Image::ARGB, 60, 60, true);
            juce::Graphics g (frame);
            g.setColour (FrameColour (k));
            g.fillEllipse (0, 0, 60, 60);   // clear corners
            // Because k stays below 8, "0" plus one digit always gives two digits: the files are
            // Gain_00 to Gain_07, and only those eight exist on disk.
            WritePng (folder, "Images/Knobs/Gain_0" + juce::String (k) + ".png", frame);
        }

        // The thumb is opaque only in its 12 by 12 centre. The slider and image button tests press
        // or hit-test inside that rim to tell clear pixels from opaque ones.
        juce::Image thumb (juce::Image::ARGB, 20, 20, true);
        {
            juce::Graphics g (thumb);
            g.setColour (juce::Colours::white);
            g.fillRect (4, 4, 12, 12);       // a clear rim of 4 pixels
        }
        WritePng (folder, "Images/Thumb.png", thumb);

        resources->AddLocation (folder.Get());
        builder = std::make_unique<Builder> (&host, Builder::ParseDocument (xml, "test.xml"));
        builder->SetResources (resources);
        builder->SetImageCache (&images);
        builder->SetFontCache (&fonts);
        builder->Build();
    }

    // Looks up a built component by its Id and casts it to T, reporting the Id when the lookup
    // fails.
    template <typename T>
    T& Find (const juce::String& id)
    {
        auto* c = builder->FindComponentAs<T> (id);
        EXPECT_NE (c, nullptr) << id;
        return *c;
    }

    ScratchFolder folder;
    // Declared before images and fonts because members are initialised in declaration order, and
    // both caches are constructed from this pointer.
    Toolkit::Resources::Ptr resources { new Toolkit::Resources() };
    Toolkit::ImageCache images { resources };
    Toolkit::FontCache fonts { resources };
    DesktopHost host { 400, 300 };
    // Declared last so it is destroyed first, before the host and the caches whose addresses it
    // was given.
    std::unique_ptr<Builder> builder;
};

// Counts only direct children of parent that are DynamicLabel components. This is how the tests
// see whether a knob's value label is attached to the host.
int CountValueLabels (juce::Component& parent)
{
    int labels = 0;

    for (auto* child : parent.getChildren())
        labels += dynamic_cast<Toolkit::DynamicLabel*> (child) != nullptr ? 1 : 0;

    return labels;
}
} // namespace

TEST (FrameNames, PatternsIndexesAndFileNames)
{
    struct Case { const char* folder; const char* name; bool ok; const char* path; const char* base; const char* format; };
    // A valid name splits at "_" into a base and a digit run whose length sets the zero-padded
    // format; for example, "Gain_000" gives base "Gain" and "%03d". The path gains a trailing "/"
    // and a ".png" suffix on the name is dropped.
    const Case cases[] = {
        { "Images/Knobs", "Gain_00", true, "Images/Knobs/", "Gain", "%02d" },
        { "Images/Knobs/", "Gain_00.png", true, "Images/Knobs/", "Gain", "%02d" },
        { "Images", "Gain_000", true, "Images/", "Gain", "%03d" },
        { "Images", "Gain", false, "", "", "" },               // no "_"
        { "", "Gain_00", false, "", "", "" },                  // no folder
        { "Images", "_00", false, "", "", "" },                // no base
        { "Images", "Gain_0000000000", false, "", "", "" },    // ten digits
    };

    for (const auto& c : cases)
    {
        const auto pattern = Modifiers::ParseKnobFrameName (c.folder, c.name, ".png");
        ASSERT_EQ (pattern.has_value(), c.ok) << c.name;

        if (c.ok)
        {
            EXPECT_EQ (pattern->path, c.path);
            EXPECT_EQ (pattern->base, c.base);
            EXPECT_EQ (pattern->format, c.format);
        }
    }

    // Frame indexes are read as a space-separated list.
    EXPECT_EQ (Modifiers::ParseFrameIndexes ("0 5 9"), juce::Array<int> ({ 0, 5, 9 }));
    // The extension is added only when the name lacks it, as the two calls show.
    EXPECT_EQ (Modifiers::ImageFileName ("Images", "Thumb", ".png"), "Images/Thumb.png");
    EXPECT_EQ (Modifiers::ImageFileName ("Images", "Thumb.png", ".png"), "Images/Thumb.png");
}

TEST (KnobWrapper, ABareKnobGainsItsDefaultsAndTwoModifiersAndItsLabelSitsBehindIt)
{
    Panel panel ("<Panel Width='400' Height='300'><PlexaKnob Id='k' X='20' Y='30' Width='100' Height='60' Visible='1'/></Panel>");
    const auto node = panel.builder->GetTree ("k");

    // The document sets none of these attributes, so the values checked here are defaults that the
    // build writes into the node.
    EXPECT_EQ ((int) node["StepType"], 1);
    EXPECT_FALSE ((bool) node["EnableRightClick"]);
    EXPECT_TRUE ((bool) node["StopAtEnd"]);
    EXPECT_EQ ((int) node["DragSensitivity"], 250);
    EXPECT_FALSE ((bool) node["ClickToStep"]);
    // The look-and-feel modifier comes first and the value label node second.
    ASSERT_EQ (node.getNumChildren(), 2);
    EXPECT_EQ (node.getChild (0).getType().toString(), "PlexaKnobLookAndFeel");

    const auto label = node.getChild (1);
    EXPECT_EQ (label.getType().toString(), "PlexaDynamicSlider");

    // The fifteen value-label defaults, in order.
    const char* defaults[][2] = {
        { "LabelOffsetX", "0" }, { "LabelOffsetY", "40" }, { "LabelColor", "ffffffff" }, { "LabelFont", "" },
        { "LabelFontSize", "12" }, { "LabelImage", "" }, { "LabelText", "" }, { "LabelWidth", "60" },
        { "LabelHeight", "0" }, { "LabelTextNumLines", "1" }, { "LabelTextJustification", "8" },
        { "LabelIsVisible", "1" }, { "LabelAlternatesWithValue", "1" }, { "LabelInteractionOnDrag", "0" },
        { "KnobLabelOnTop", "0" },
    };
    // Properties are checked by position as well as value, so an added or reordered default fails
    // here.
    ASSERT_EQ (label.getNumProperties(), 15);

    for (int i = 0; i < 15; ++i)
    {
        EXPECT_EQ (label.getPropertyName (i).toString(), defaults[i][0]);
        EXPECT_EQ (label[label.getPropertyName (i)].toString(), defaults[i][1]) << defaults[i][0];
    }

    auto& knob = panel.Find<Toolkit::DynamicSlider<Toolkit::Knob>> ("k");
    auto& valueLabel = knob.labelHandler.GetDynamicLabel();
    // The expected x of 40 is the knob's centre, 70, minus half the 60-pixel label width. The y of
    // 70 is the knob's top, 30, plus LabelOffsetY 40. The height default of 0 comes out as 60, the
    // knob's own height.
    EXPECT_EQ (valueLabel.getBounds(), juce::Rectangle<int> (40, 70, 60, 60));
    // JUCE paints children in index order, so a label one index below the knob is drawn directly
    // behind it.
    EXPECT_EQ (panel.host.getIndexOfChildComponent (&valueLabel) + 1, panel.host.getIndexOfChildComponent (&knob));
    EXPECT_EQ (knob.labelHandler.GetInnerLabel().findColour (juce::Label::textColourId), juce::Colours::white);
    // The LabelTextJustification default 8 maps to centred, which matches index 8 of the
    // justification names.
    EXPECT_EQ (knob.labelHandler.GetInnerLabel().getJustificationType(), juce::Justification::centred);

    // Removing and adding again leaves exactly one label behind the knob.
    auto& wrapper = *panel.builder->GetWrappers()[0];
    // The knob is the document's only wrapper. Removing it must also take its value label off the
    // host, and adding it back must restore exactly one label, still behind the knob.
    wrapper.RemoveFromParent (&panel.host);
    EXPECT_EQ (CountValueLabels (panel.host), 0);
    wrapper.AddToParent (&panel.host, 0);
    EXPECT_EQ (CountValueLabels (panel.host), 1);
    EXPECT_EQ (panel.host.getIndexOfChildComponent (&valueLabel) + 1, panel.host.getIndexOfChildComponent (&knob));

    // "LabelIsVisible" takes the label out and puts it back.
    auto liveLabel = node.getChild (1);
    // getChild returns a handle to the builder's own shared node rather than a detached copy, so
    // this property change reaches the live label.
    liveLabel.setProperty ("LabelIsVisible", false, nullptr);
    EXPECT_EQ (CountValueLabels (panel.host), 0);
    liveLabel.setProperty ("LabelIsVisible", true, nullptr);
    EXPECT_EQ (CountValueLabels (panel.host), 1);
}

TEST (KnobWrapper, FramesComeFromTheResourcesAndFollowTheValue)
{
    Panel panel ("<Panel Width='400' Height='300'><PlexaKnob Id='k' X='0' Y='0' Width='60' Height='60' Visible='1'>"
                 "<PlexaKnobLookAndFeel KnobImagePath='Images/Knobs' KnobImageName='Gain_00.png' FirstFrame='0'"
                 " LastFrame='7' NumFrames='8'/></PlexaKnob></Panel>");
    auto& knob = panel.Find<Toolkit::DynamicSlider<Toolkit::Knob>> ("k");
    auto* laf = dynamic_cast<Toolkit::KnobImageLookAndFeel*> (&knob.getLookAndFeel());
    ASSERT_NE (laf, nullptr);
    // The frames are the eight Gain_0k files written by Panel.
    ASSERT_EQ (laf->GetNumFrames(), 8);

    for (const auto& frame : laf->GetFrames())
        EXPECT_TRUE (frame.isValid());

    // The value 1.0 selects the last frame, 7, whose colour fills the snapshot's centre pixel at
    // (30, 30).
    knob.setValue (1.0, juce::dontSendNotification);
    EXPECT_EQ (knob.createComponentSnapshot (knob.getLocalBounds()).getPixelAt (30, 30), FrameColour (7));
    // Hit testing follows the drawn frame's alpha, and (1, 1) lies outside the painted ellipse.
    EXPECT_FALSE (knob.hitTest (1, 1));   // a clear corner
    EXPECT_TRUE (knob.hitTest (30, 30));

    // A stateful knob with "0 5 9" loads three frames; missing ones stay null.
    auto lafNode = panel.builder->GetTree ("k").getChild (0);
    // FrameIndexes is set before KnobType switches to stateful (1). The reload then gives three
    // entries: frame 5 exists on disk, while frame 9 does not, since only frames 0 to 7 were
    // written.
    lafNode.setProperty ("FrameIndexes", "0 5 9", nullptr);
    lafNode.setProperty ("KnobType", 1, nullptr);
    EXPECT_EQ (laf->GetNumFrames(), 3);
    EXPECT_TRUE (laf->GetFrames()[1].isValid());
    EXPECT_TRUE (laf->GetFrames()[2].isNull());

    // Too many frames and an empty folder load nothing: the frames stay.
    LogCapture log;
    // Switching back to continuous (0) with an oversized NumFrames loads nothing. The eight frames
    // already held stay in place, and a log line names the attribute; an empty KnobImagePath
    // likewise leaves the frames alone.
    lafNode.setProperty ("KnobType", 0, nullptr);
    lafNode.setProperty ("NumFrames", "100000", nullptr);
    EXPECT_EQ (laf->GetNumFrames(), 8);
    lafNode.setProperty ("KnobImagePath", "", nullptr);
    EXPECT_EQ (laf->GetNumFrames(), 8);
    EXPECT_TRUE (log.GetLines().joinIntoString ("\n").contains ("NumFrames"));
}

TEST (KnobWrapper, DragSensitivityAndSteppingAttributes)
{
    Panel panel ("<Panel Width='400' Height='300'><PlexaKnob Id='k' X='0' Y='0' Width='60' Height='60' Visible='1'"
                 " StepType='2' DragSensitivity='500'/></Panel>");
    auto& knob = panel.Find<Toolkit::DynamicSlider<Toolkit::Knob>> ("k");
    auto node = panel.builder->GetTree ("k");
    EXPECT_EQ (knob.getMouseDragSensitivity(), 500);

    LogCapture log;
    // Zero and a negative value are each refused with one log line, two in all, and the knob keeps
    // 500.
    for (auto bad : { "0", "-5" })
    {
        node.setProperty ("DragSensitivity", bad, nullptr);
        EXPECT_EQ (knob.getMouseDragSensitivity(), 500) << bad;
    }
    EXPECT_EQ (log.GetLines().size(), 2);

    // StopAtEnd is applied to the knob's rotary parameters.
    node.setProperty ("StopAtEnd", false, nullptr);
    EXPECT_FALSE (knob.getRotaryParameters().stopAtEnd);

    // "StepType" 2 counts as ascending.
    knob.setRange (0.0, 10.0, 1.0);
    knob.setValue (3.0, juce::dontSendNotification);
    knob.StepValue();
    EXPECT_EQ (knob.getValue(), 4.0);
}

TEST (SliderWrapper, ThumbImageStyleAndPressesOnOpaqueAndClearPixels)
{
    Panel panel ("<Panel Width='400' Height='300'><PlexaSlider Id='s' X='100' Y='20' Width='40' Height='200' Visible='1'"
                 " SliderStyle='2'><PlexaSliderLookAndFeel SliderImagePath='Images' SliderImageName='Thumb'"
                 " SliderWidth='20' SliderHeight='20'/></PlexaSlider></Panel>");
    auto& slider = panel.Find<Toolkit::DynamicSlider<Toolkit::Slider>> ("s");
    EXPECT_EQ (slider.getSliderStyle(), juce::Slider::LinearVertical);   // any value but 1
    auto* laf = dynamic_cast<Toolkit::SliderImageLookAndFeel*> (&slider.getLookAndFeel());
    ASSERT_NE (laf, nullptr);
    EXPECT_TRUE (laf->GetThumbImage().isValid());
    // 180 is the drag sensitivity the slider has when the document gives none.
    EXPECT_EQ (slider.getMouseDragSensitivity(), 180);

    // The thumb sits at the bottom for 0: a press on its clear rim does nothing, on its body it drags.
    const auto thumbY = 20.0f + slider.getPositionOfValue (0.0);
    // The slider spans x 100 to 140, so 120 is its centre line. Nine pixels left of it falls
    // inside the thumb's 4-pixel clear rim, so the press does not grab the thumb and the value
    // stays 0.
    DragThroughPeer (panel.host.Peer(), { 120.0f - 9.0f, thumbY }, { 120.0f - 9.0f, thumbY - 90.0f });
    EXPECT_EQ (slider.getValue(), 0.0);
    // On the centre line the press hits opaque thumb pixels, and dragging 90 pixels up ends at
    // 0.5.
    DragThroughPeer (panel.host.Peer(), { 120.0f, thumbY }, { 120.0f, thumbY - 90.0f });
    EXPECT_NEAR (slider.getValue(), 0.5, 1e-9);

    // Changing the node restyles the live slider.
    panel.builder->GetTree ("s").setProperty ("SliderStyle", 1, nullptr);
    EXPECT_EQ (slider.getSliderStyle(), juce::Slider::LinearHorizontal);
}

TEST (LambdaWrappers, PainterSelectionAndButtonAttributes)
{
    // The scoped factory supplies the painter types that PaintFunction numbers refer to. It is
    // created before the panel so that the build can see them.
    ScopedTestFactory factory;
    Panel panel ("<Panel Width='400' Height='300'>"
                 "<PlexaLambdaButton Id='b' X='0' Y='0' Width='40' Height='20' Visible='1' PaintFunction='2'/>"
                 "<PlexaLambdaComponent Id='c' X='50' Y='0' Width='40' Height='20' Visible='1'/>"
                 "<PlexaLambdaSlider Id='s' X='100' Y='0' Width='40' Height='100' Visible='1' PaintFunction='7'/>"
                 "</Panel>");
    auto node = panel.builder->GetTree ("b");
    auto& button = panel.Find<Toolkit::LambdaButton> ("b");

    // A bare button: toggles on click, off, no right click, no edges, no group, "Value" 0.
    EXPECT_TRUE (button.getClickingTogglesState());
    EXPECT_FALSE (button.getToggleState());
    EXPECT_EQ (button.getConnectedEdgeFlags(), 0);
    EXPECT_EQ (button.getRadioGroupId(), 0);
    // Value is kept in the component's properties set rather than as a toggle state.
    EXPECT_EQ ((int) button.getProperties()["Value"], 0);

    // "PaintFunction" 2 is the factory's second painter type: its node is added; 0 takes it away.
    ASSERT_EQ (node.getNumChildren(), 1);
    EXPECT_EQ (node.getChild (0).getType().toString(), "LambdaButtonTextPainter");
    EXPECT_TRUE ((bool) button.PaintFunction);
    // Setting 0 removes the child node and clears the callback, and setting 2 again restores both,
    // so the two stay in step.
    node.setProperty ("PaintFunction", 0, nullptr);
    EXPECT_EQ (node.getNumChildren(), 0);
    EXPECT_FALSE ((bool) button.PaintFunction);
    node.setProperty ("PaintFunction", 2, nullptr);
    EXPECT_EQ (node.getNumChildren(), 1);
    EXPECT_TRUE ((bool) button.PaintFunction);

    node.setProperty ("ConnectedOnTop", true, nullptr);
    node.setProperty ("ConnectedOnLeft", true, nullptr);
    // JUCE's edge flags are ConnectedOnLeft 1 and ConnectedOnTop 4, so the two together give 5.
    EXPECT_EQ (button.getConnectedEdgeFlags(), 5);

    // A number beyond the factory's list installs nothing; the slider keeps only its value label.
    const auto sliderNode = panel.builder->GetTree ("s");
    // PaintFunction 7 lies past the factory's list, so the value label node is the only child.
    ASSERT_EQ (sliderNode.getNumChildren(), 1);
    EXPECT_EQ (sliderNode.getChild (0).getType().toString(), "PlexaDynamicSlider");
}

TEST (ImageButtonWrapper, ImagesKeepTheThresholdAndOpacitiesLandOnTheirOwnState)
{
    Panel panel ("<Panel Width='400' Height='300'><PlexaImageButton Id='i' X='0' Y='0' Width='20' Height='20' Visible='1'"
                 " AlphaThreshold='0.5' ButtonOffPath='Images/Thumb.png' OpacityOver='0.25'/></Panel>");
    auto& button = panel.Find<Toolkit::ImageButton> ("i");

    // The threshold set before the image stays in force after it.
    EXPECT_EQ (button.GetAlphaThreshold(), (juce::uint8) juce::roundToInt (0.5 * 255));
    // The document's 0.5 becomes 127.5, which rounds to a threshold of 128. The snapshot paints
    // the button once before hit testing.
    button.createComponentSnapshot (button.getLocalBounds());   // the drawn image area is what hits
    // (1, 1) lies in the thumb's clear rim and (10, 10) in its white body.
    EXPECT_FALSE (button.hitTest (1, 1));
    EXPECT_TRUE (button.hitTest (10, 10));

    // "OpacityOver" sets the over state's opacity although it shares the normal image.
    EXPECT_EQ (button.GetPairOpacity (Toolkit::ImageButton::overPair), 0.25f);
    // The normal pair keeps an opacity of 1 when only OpacityOver is given.
    EXPECT_EQ (button.GetPairOpacity (Toolkit::ImageButton::normalPair), 1.0f);

    LogCapture log;
    // "nan" is refused with one log line, and the down opacity keeps 1.0.
    panel.builder->GetTree ("i").setProperty ("OpacityDown", "nan", nullptr);
    EXPECT_EQ (button.GetPairOpacity (Toolkit::ImageButton::downPair), 1.0f);
    EXPECT_EQ (log.GetLines().size(), 1);
}

// A state without an image of its own follows its side's normal image, also when that one changes
// later (as the layout editor's properties panel changes it); a state's own image stays.
TEST (ImageButtonWrapper, StatesWithoutTheirOwnImageFollowALaterNormalImage)
{
    // Both sides start with the thumb as their normal image and are then switched to strip frames
    // 0 and 2. Only the down-on state names its own image, frame 1.
    Panel panel ("<Panel Width='400' Height='300'><PlexaImageButton Id='i' X='0' Y='0' Width='20' Height='20' Visible='1'"
                 " ButtonOffPath='Images/Thumb.png' ButtonOnPath='Images/Thumb.png'"
                 " ButtonDownOn='Images/Knobs/Gain_01.png'/></Panel>");
    auto& button = panel.Find<Toolkit::ImageButton> ("i");
    auto node = panel.builder->GetTree ("i");
    node.setProperty ("ButtonOffPath", "Images/Knobs/Gain_00.png", nullptr);
    node.setProperty ("ButtonOnPath", "Images/Knobs/Gain_02.png", nullptr);

    // Frame k of the strip: 60 pixels wide, its centre in its own colour (the thumb is 20 wide).
    const auto frame = [] (const juce::Image& image)
    {
        // Only strip frames are 60 wide, so a state still showing the 20-pixel thumb reads as "not
        // a frame" rather than as a colour.
        return image.getWidth() == 60 ? juce::String (image.getPixelAt (30, 30).toDisplayString (true)) : "not a frame";
    };

    struct Case { const char* state; juce::Image image; int frameNumber; };
    // Every off state follows the new off image, frame 0. Every on state follows frame 2, except
    // down-on, which keeps frame 1.
    const Case cases[] = {
        { "off normal", button.GetNormalImage (false), 0 },
        { "off over", button.GetOverImage (false), 0 },
        { "off down", button.GetDownImage (false), 0 },
        { "off disabled", button.GetDisabledImage (false), 0 },
        { "on normal", button.GetNormalImage (true), 2 },
        { "on over", button.GetOverImage (true), 2 },
        { "on down", button.GetDownImage (true), 1 },
        { "on disabled", button.GetDisabledImage (true), 2 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (frame (c.image), FrameColour (c.frameNumber).toDisplayString (true)) << c.state;
}

TEST (ToolkitEditorRows, EachAttributeGetsItsRow)
{
    using namespace Corvane::PlexaLayout;
    enum Kind { text, check, choice, colour };

    struct Case { const char* type; const char* attribute; Kind kind; const char* tooltip; };
    const Case cases[] = {
        { "PlexaKnob", "EnableRightClick", check, "" },
        { "PlexaKnob", "StepType", choice, "" },
        { "PlexaKnob", "DragSensitivity", text, "" },
        { "PlexaSlider", "SliderStyle", choice, "" },
        { "PlexaSlider", "ClickToStep", check, "" },
        { "PlexaLambdaButton", "ConnectedOnBottom", check, "" },
        { "PlexaLambdaButton", "PaintFunction", choice, "" },
        { "PlexaLambdaSlider", "EnableRightClick", check, "" },
        { "PlexaImageButton", "OpacityOver", text, "Insert a value between 0.0 and 1.0" },
        { "PlexaImageButton", "ClickingToggleState", check, "" },
        { "PlexaKnobLookAndFeel", "KnobType", choice,
          "If continuous, the knob will use FirstFrame LastFrame NumFrames. If stateful, FrameIndexes will be used instead" },
        { "PlexaKnobLookAndFeel", "KnobImagePath", text, "Image path has to be relative" },
        { "PlexaKnobLookAndFeel", "NumFrames", text, "Insert an integer value. It is used when KnobType is continuous" },
        { "PlexaKnobLookAndFeel", "FrameIndexes", text,
          "Insert int indexes using space separators (ie: 20 37 60). Used when KnobType is stateful" },
        { "PlexaSliderLookAndFeel", "SliderImagePath", text, "Use a relative path" },
        { "PlexaDynamicSlider", "LabelColor", colour, "" },
        { "PlexaDynamicSlider", "LabelTextJustification", choice, "" },
        { "PlexaDynamicSlider", "KnobLabelOnTop", check, "" },
        { "PlexaDynamicSlider", "LabelText", text, "" },
    };

    for (const auto& c : cases)
    {
        juce::ValueTree node { juce::Identifier (c.type) };
        // Look-and-feel types and the value label node are modifiers, so their rows come from the
        // modifier factory; every other type comes from the widget factory.
        const auto isModifier = juce::String (c.type).contains ("LookAndFeel") || juce::String (c.type) == "PlexaDynamicSlider";
        std::unique_ptr<PropertyComponents::Base> row (isModifier
            ? Interface::CreateModifierPropertyComponent (node, c.attribute)
            : Interface::CreateWidgetPropertyComponent (node, c.attribute));
        ASSERT_NE (row, nullptr) << c.type << "." << c.attribute;

        switch (c.kind)
        {
            case text:   EXPECT_NE (dynamic_cast<PropertyComponents::String*> (row.get()), nullptr) << c.attribute; break;
            case check:  EXPECT_NE (dynamic_cast<PropertyComponents::Checkbox*> (row.get()), nullptr) << c.attribute; break;
            case choice: EXPECT_NE (dynamic_cast<PropertyComponents::Choice*> (row.get()), nullptr) << c.attribute; break;
            case colour: EXPECT_NE (dynamic_cast<PropertyComponents::ColorPicker*> (row.get()), nullptr) << c.attribute; break;
        }

        // A row's first child is its name label, which carries the attribute's tooltip. Thirteen
        // of the nineteen cases expect an empty tooltip.
        auto* name = dynamic_cast<juce::Label*> (row->getChildComponent (0));
        ASSERT_NE (name, nullptr);
        EXPECT_EQ (name->getTooltip(), c.tooltip) << c.type << "." << c.attribute;
    }
}

TEST (DragAndLabelWrappers, DefaultsFontsAndStateImages)
{
    Panel panel ("<Panel Width='400' Height='300'>"
                 "<PlexaDragButton Id='d' X='0' Y='0' Width='80' Height='30' Visible='1' Sensibility='0.5'/>"
                 "<PlexaCentredLabel Id='l' X='0' Y='40' Width='80' Height='20' Visible='1'/>"
                 "<PlexaMultipleStatesImageButton Id='m' X='0' Y='70' Width='20' Height='20' Visible='1'"
                 " ImagesFolder='Images' ImageNames='Thumb.png  Knobs/Gain_01.png Knobs/Gain_02.png'/>"
                 "</Panel>");

    // A node's own value stays; missing ones get the defaults, colours as lower-case text.
    const auto drag = panel.builder->GetTree ("d");
    // The Sensibility given in the document stays as its own text, while missing colours are
    // filled in as eight lower-case hex digits.
    EXPECT_EQ (drag["Sensibility"].toString(), "0.5");
    EXPECT_EQ (drag["TextOffColour"].toString(), "ff484848");
    EXPECT_EQ (drag["BackgroundOnColour2"].toString(), "ff1f1f1f");
    auto& button = panel.Find<Toolkit::DragButton> ("d");
    EXPECT_EQ (button.GetSensibility(), 0.5f);
    // 12 points is the font height used when the document gives none.
    EXPECT_FLOAT_EQ (button.GetFont().getHeightInPoints(), 12.0f);

    const auto labelNode = panel.builder->GetTree ("l");
    // "0" is how a fully transparent colour is written as text.
    EXPECT_EQ (labelNode["LabelBackgroundColor"].toString(), "0");
    auto& label = panel.Find<Toolkit::CentredLabel> ("l");
    // "Insert text" is the label's default text when the document gives none.
    EXPECT_EQ (label.getText(), "Insert text");
    // Changing the font size on the node resizes the live label's font.
    panel.builder->GetTree ("l").setProperty ("LabelFontSize", 20, nullptr);
    EXPECT_FLOAT_EQ (label.getFont().getHeightInPoints(), 20.0f);

    // Three names, one gap two spaces wide: three states, each from the folder.
    auto& states = panel.Find<Toolkit::MultipleStatesImageButton> ("m");
    // The two-space gap would leave an empty name between the first two, and three images means
    // that empty name is skipped. The third name, Knobs/Gain_02.png, loads from the Images folder.
    ASSERT_EQ (states.GetImages().size(), 3);
    EXPECT_TRUE (states.GetImages()[2].isValid());

    // An empty folder means the names alone (no leading "/").
    auto statesNode = panel.builder->GetTree ("m");
    // The folder is cleared first; the names then carry the whole relative path.
    statesNode.setProperty ("ImagesFolder", "", nullptr);
    statesNode.setProperty ("ImageNames", "Images/Thumb.png", nullptr);
    ASSERT_EQ (states.GetImages().size(), 1);
    EXPECT_TRUE (states.GetImages()[0].isValid());

    // Left clicks step; right clicks do not.
    statesNode.setProperty ("ImagesFolder", "Images", nullptr);
    // With three identical states, each left click at (10, 80), inside the button at y 70 to 90,
    // advances the index, and the third click wraps from 2 back to 0.
    statesNode.setProperty ("ImageNames", "Thumb.png Thumb.png Thumb.png", nullptr);
    for (int expected : { 1, 2, 0 })
    {
        ClickThroughPeer (panel.host.Peer(), { 10.0f, 80.0f });
        EXPECT_EQ (states.GetStateIndex(), expected);
    }
    // A right click leaves the index at 0.
    ClickThroughPeer (panel.host.Peer(), { 10.0f, 80.0f }, juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (states.GetStateIndex(), 0);
}
