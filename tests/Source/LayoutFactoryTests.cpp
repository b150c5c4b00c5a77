// The application's layout factory in the real builder: painter names per widget type, the
// modifiers it makes, its editor rows, and the slider modifier on the toolkit's dynamic sliders.

#include "Calyra_ButtonPainters.h"
#include "Calyra_GlowPainter.h"
#include "Calyra_LayoutFactory.h"
#include "Calyra_PanelPainters.h"
#include "Calyra_SliderModifier.h"

#include "DynamicSlider.h"
#include "Interface/Builder.h"
#include "LambdaSlider.h"
#include "PropertyComponents/Checkbox.h"
#include "PropertyComponents/Choice.h"
#include "PropertyComponents/ColorPicker.h"
#include "PropertyComponents/String.h"
#include "Slider.h"

#include "PainterTestSupport.h"

namespace
{
using namespace calyra::testing;
namespace LookAndFeel = Corvane::Products::Calyra::LookAndFeel;
namespace Interface = Corvane::PlexaLayout::Interface;
namespace Rows = Corvane::PlexaLayout::PropertyComponents;

// Installs a new application factory as the builder's custom factory; installing one replaces and
// deletes the one installed before (see SecondFactoryDeletesTheFirst), so calling this again also
// cleans up after a test's own factories.
void InstallFactory()
{
    Interface::SetCustomFactory (std::make_unique<LookAndFeel::LayoutFactory>());
}

// Turns identifiers into strings in their original order, so a factory's returned list can be
// compared with a StringArray literal in one EXPECT_EQ.
juce::StringArray Names (const juce::Array<juce::Identifier>& ids)
{
    juce::StringArray names;
    for (const auto& id : ids)
        names.add (id.toString());
    return names;
}

/** A panel document built by the real builder with the factory installed. */
struct BuiltPanel
{
    // The factory is installed before the builder is created and built, so that Build meets the
    // application's painters. Resources and the font cache are handed over before Build so the
    // build step can draw on them.
    explicit BuiltPanel (const juce::String& xml)
    {
        InstallFactory();
        builder = std::make_unique<Interface::Builder> (&host, Interface::Builder::ParseDocument (xml, "test.xml"));
        builder->SetResources (resources.resources);
        builder->SetFontCache (&resources.fonts);
        builder->Build();
    }

    // Members are destroyed in reverse order, so the builder goes first, before the host and the
    // resources it was given pointers to.
    FixtureResources resources;
    DesktopHost host { 600, 240 };
    std::unique_ptr<Interface::Builder> builder;
};

/** Marks its destruction, to see the installed factory go. */
struct MarkedFactory : public LookAndFeel::LayoutFactory
{
    // Keeps a reference to a flag owned by the test. The flag must outlive the factory, which is
    // why the test replaces the last marked factory while its flags are still in scope.
    explicit MarkedFactory (bool& flag) : deleted (flag) {}
    ~MarkedFactory() override   { deleted = true; }
    bool& deleted;
};
} // namespace

TEST (LayoutFactory, NamesAndModifiersPerType)
{
    LookAndFeel::LayoutFactory factory;
    // The factory names one library but adds no widget types and no wrappers of its own; it
    // contributes only modifiers and editor rows.
    EXPECT_EQ (Names (factory.GetLibraryNames()), juce::StringArray ({ "Calyra" }));
    EXPECT_TRUE (factory.GetWidgetTypes ("Calyra").isEmpty());
    EXPECT_EQ (factory.CreateWrapper (juce::ValueTree ("PlexaLambdaButton"), nullptr), nullptr);
    EXPECT_EQ (factory.CreateWrapperPropertyComponent (juce::ValueTree ("PlexaLambdaButton"), "X"), nullptr);

    // Which modifiers are offered depends only on the node's type: one painter for lambda
    // components and lambda sliders, four for lambda buttons (in this order), and none for a plain
    // PlexaSlider.
    EXPECT_EQ (Names (factory.GetModifierTypes (juce::ValueTree ("PlexaLambdaComponent"))), juce::StringArray ({ "LambdaComponentPainter" }));
    EXPECT_EQ (Names (factory.GetModifierTypes (juce::ValueTree ("PlexaLambdaSlider"))), juce::StringArray ({ "LambdaSliderPainter" }));
    EXPECT_EQ (Names (factory.GetModifierTypes (juce::ValueTree ("PlexaLambdaButton"))),
               juce::StringArray ({ "LambdaButtonGlowPainter", "LambdaButtonTextPainter", "LambdaButtonSVGPainter", "LambdaButtonNextBack" }));
    EXPECT_TRUE (factory.GetModifierTypes (juce::ValueTree ("PlexaSlider")).isEmpty());

    FixtureResources resources;
    // Each case pairs a modifier type name with a check on what CreateModifier returns. The last
    // two expect null: the dynamic slider is left to the builder, and "LambdaButtonSvgPainter"
    // differs from the offered "LambdaButtonSVGPainter" only in letter case.
    struct Case { const char* type; std::function<bool (Corvane::PlexaLayout::Modifiers::Base*)> is; };
    const Case cases[] = {
        { "LambdaComponentPainter", [] (auto* m) { return dynamic_cast<LookAndFeel::LambdaComponentStraightColorModifier*> (m) != nullptr; } },
        { "LambdaButtonGlowPainter", [] (auto* m) { return dynamic_cast<LookAndFeel::LambdaButtonGlowPainterModifier*> (m) != nullptr; } },
        { "LambdaButtonTextPainter", [] (auto* m) { return dynamic_cast<LookAndFeel::LambdaButtonTextPainterModifier*> (m) != nullptr; } },
        { "LambdaButtonSVGPainter", [] (auto* m) { return dynamic_cast<LookAndFeel::LambdaButtonSvgModifier*> (m) != nullptr; } },
        { "LambdaSliderPainter", [] (auto* m) { return dynamic_cast<LookAndFeel::SliderModifier*> (m) != nullptr; } },
        { "LambdaButtonNextBack", [] (auto* m) { return dynamic_cast<LookAndFeel::LambdaButtonNextBackModifier*> (m) != nullptr; } },
        { "PlexaDynamicSlider", [] (auto* m) { return m == nullptr; } },   // the builder's own
        { "LambdaButtonSvgPainter", [] (auto* m) { return m == nullptr; } },
    };

    for (const auto& c : cases)
    {
        // The unique_ptr owns whatever comes back, null included, so every case is freed before
        // the next one.
        std::unique_ptr<Corvane::PlexaLayout::Modifiers::Base> modifier (factory.CreateModifier (juce::ValueTree (c.type), &resources));
        EXPECT_TRUE (c.is (modifier.get())) << c.type;
    }
}

TEST (LayoutFactory, NextBackDefaultsInOrderKeepExistingAttributes)
{
    LookAndFeel::LayoutFactory factory;
    juce::ValueTree node ("LambdaButtonNextBack");
    // ArrowWidth is set before the modifier exists, so the test can check that an attribute
    // already present keeps its value and its first position while the defaults are added after
    // it.
    node.setProperty ("ArrowWidth", 40, nullptr);
    // No resources are passed; filling in defaults does not need them here.
    std::unique_ptr<Corvane::PlexaLayout::Modifiers::Base> modifier (factory.CreateModifier (node, nullptr));

    // ValueTree keeps properties in insertion order, so reading them by index gives the order in
    // which the defaults were added.
    juce::StringArray names;
    for (int i = 0; i < node.getNumProperties(); ++i)
        names.add (node.getPropertyName (i).toString());

    EXPECT_EQ (names, juce::StringArray ({ "ArrowWidth", "Text", "Font", "FontSize", "ArrowX", "ArrowY", "ArrowHeight",
                                           "TextX", "TextY", "LeftArrow", "CornersRadius" }));
    EXPECT_EQ ((int) node["ArrowWidth"], 40);
    EXPECT_EQ (node["Text"].toString(), "Hello");
    // The FontSize default is the text "FontSize", not a number, while ArrowX defaults to an int.
    EXPECT_TRUE (node["FontSize"].isString());
    EXPECT_EQ (node["FontSize"].toString(), "FontSize");
    EXPECT_TRUE (node["ArrowX"].isInt());
    EXPECT_FALSE ((bool) node["LeftArrow"]);
    EXPECT_EQ ((int) node["CornersRadius"], 20);
}

TEST (LayoutFactory, EditorRows)
{
    LookAndFeel::LayoutFactory factory;
    enum Kind { none, text, colour, check, choice };
    struct Case { const char* type; const char* property; Kind kind; };
    const Case cases[] = {
        { "LambdaButtonGlowPainter", "BackgroundOffColor1", colour }, { "LambdaButtonGlowPainter", "DrawShadow", check },
        { "LambdaButtonGlowPainter", "TextFontSize", text },
        { "LambdaButtonTextPainter", "TextOnColor", colour }, { "LambdaButtonTextPainter", "DrawBackground", check },
        { "LambdaButtonTextPainter", "SVGOffColor", text },
        { "LambdaButtonSVGPainter", "SVGOnColor", colour }, { "LambdaButtonSVGPainter", "SVGPath", text },
        { "LambdaComponentPainter", "BorderColor", colour }, { "LambdaComponentPainter", "RoundedOnTop", check },
        { "LambdaComponentPainter", "CornerRadius", text },
        { "LambdaButtonNextBack", "LeftArrow", check }, { "LambdaButtonNextBack", "FontSize", text },
        { "LambdaButtonNextBack", "Unknown", none },
        { "LambdaSliderPainter", "KnobLabelOnTop", check }, { "LambdaSliderPainter", "ThumbColor", colour },
        { "LambdaSliderPainter", "LabelTextJustification", choice }, { "LambdaSliderPainter", "LabelWidth", text },
        { "PlexaDynamicSlider", "LabelColor", none },
    };

    for (const auto& c : cases)
    {
        std::unique_ptr<Rows::Base> row (factory.CreatePropertyComponent (juce::ValueTree (c.type), c.property));
        // The row's kind comes from its dynamic type. Any class outside these four, like a null
        // row, counts as none, so an unexpected row type fails the comparison.
        const Kind kind = row == nullptr ? none
                        : dynamic_cast<Rows::ColorPicker*> (row.get()) != nullptr ? colour
                        : dynamic_cast<Rows::Checkbox*> (row.get()) != nullptr ? check
                        : dynamic_cast<Rows::Choice*> (row.get()) != nullptr ? choice
                        : dynamic_cast<Rows::String*> (row.get()) != nullptr ? text : none;
        // Both the type and the property are printed, so a failure names the exact row.
        EXPECT_EQ (kind, c.kind) << c.type << " " << c.property;
    }
}

TEST (LayoutFactory, SecondFactoryDeletesTheFirst)
{
    // Each marked factory sets its own flag when deleted, which shows which instance the builder
    // still holds.
    bool firstDeleted = false, secondDeleted = false;
    Interface::SetCustomFactory (std::make_unique<MarkedFactory> (firstDeleted));
    // Installing the second factory deletes the first at once, while the second stays alive.
    Interface::SetCustomFactory (std::make_unique<MarkedFactory> (secondDeleted));
    EXPECT_TRUE (firstDeleted);
    EXPECT_FALSE (secondDeleted);
    // Replacing the second factory with the application's frees it and leaves the usual factory
    // installed for later tests.
    InstallFactory();
    EXPECT_TRUE (secondDeleted);
}

TEST (LayoutFactory, PaintFunctionsInABuiltPanel)
{
    // The gallery fixture holds one button per painter kind, plus buttons with no painter and a
    // panel.
    BuiltPanel panel (juce::File (PainterFixtures().getChildFile ("Gallery.xml")).loadFileAsString());
    auto& b = *panel.builder;

    // GetProperty looks up a painter node by widget id and modifier type. The default Text values
    // show that the fixture's attributes and the factory's defaults both reach the node.
    EXPECT_TRUE (b.GetProperty ("Glow", "LambdaButtonGlowPainter").isValid());
    EXPECT_TRUE (b.GetProperty ("Text", "LambdaButtonTextPainter").isValid());
    EXPECT_EQ (b.GetProperty ("Text", "LambdaButtonTextPainter")["Text"].toString(), "Text");
    EXPECT_TRUE (b.GetProperty ("Next", "LambdaButtonNextBack").isValid());
    EXPECT_EQ (b.GetProperty ("Next", "LambdaButtonNextBack")["Text"].toString(), "Hello");
    EXPECT_TRUE (b.GetProperty ("Panel", "LambdaComponentPainter").isValid());
    // Widgets without a paint choice get no painter child. For "Svg" the painter node already in
    // the document is kept, so the count stays at one.
    EXPECT_EQ (b.GetTree ("None").getNumChildren(), 0);
    EXPECT_EQ (b.GetTree ("Bare").getNumChildren(), 0);
    EXPECT_EQ (b.GetTree ("Svg").getNumChildren(), 1) << "the document's painter node is used, not a second one";

    auto* none = b.FindComponentAs<Toolkit::LambdaButton> ("None");
    ASSERT_NE (none, nullptr);
    // With no painter, the button's PaintFunction stays empty.
    EXPECT_FALSE ((bool) none->PaintFunction);
    ASSERT_NE (b.FindComponentAs<Toolkit::LambdaButton> ("Text"), nullptr);
    EXPECT_TRUE ((bool) b.FindComponentAs<Toolkit::LambdaButton> ("Text")->PaintFunction);

    // The probe points follow the gallery fixture's layout: the panel fill, the green SVG icon and
    // the text button's body.
    const auto image = panel.host.Snapshot (PainterOutput().getChildFile ("GalleryPanel.png"));
    EXPECT_TRUE (PixelNear (image, 300, 200, juce::Colour (0xff555555), 2)) << "plain panel";
    EXPECT_TRUE (PixelNear (image, 265, 25, juce::Colour (0xff00ff00), 12)) << "SVG icon";
    EXPECT_TRUE (PixelNear (image, 180, 36, juce::Colour (0xff808080), 2)) << "text button";

    // Changing the choice replaces the painter: 2 → 3 leaves a SVG painter node only.
    b.GetTree ("Text").setProperty ("PaintFunction", 3, nullptr);
    // The new choice swaps the node type: the SVG painter appears and the text painter node is
    // removed.
    EXPECT_TRUE (b.GetProperty ("Text", "LambdaButtonSVGPainter").isValid());
    EXPECT_FALSE (b.GetProperty ("Text", "LambdaButtonTextPainter").isValid());
}

TEST (SliderModifier, DefaultsJustificationVisibilityAndColours)
{
    // PaintFunction 1 gives the slider the LambdaSliderPainter, whose node the tests then change
    // to drive the modifier.
    BuiltPanel panel ("<Panel Width='300' Height='200'>"
                      "<PlexaLambdaSlider Id='s' X='100' Y='20' Width='40' Height='100' Visible='1' PaintFunction='1'/>"
                      "</Panel>");
    auto* slider = panel.builder->FindComponentAs<Toolkit::DynamicSlider<Toolkit::LambdaSlider>> ("s");
    ASSERT_NE (slider, nullptr);
    auto node = panel.builder->GetProperty ("s", "LambdaSliderPainter");
    ASSERT_TRUE (node.isValid());
    // The node receives exactly 16 defaults, and ThumbColor comes last.
    ASSERT_EQ (node.getNumProperties(), 16);
    EXPECT_EQ (node.getPropertyName (15).toString(), "ThumbColor");

    auto& handler = slider->labelHandler;
    auto& label = handler.GetDynamicLabel();
    // The defaults put the label 40 pixels below, 60 wide, on one line, centred, with white text
    // and black highlighted text.
    EXPECT_EQ (label.GetOffset(), juce::Point<int> (0, 40));
    EXPECT_EQ (handler.labelWidth, 60);
    EXPECT_EQ (label.getWidth(), 60);
    EXPECT_EQ (label.GetNumLines(), 1);
    EXPECT_EQ (handler.GetInnerLabel().getJustificationType(), juce::Justification (juce::Justification::centred));
    EXPECT_EQ (handler.GetInnerLabel().findColour (juce::Label::textColourId), juce::Colours::white);
    EXPECT_EQ (handler.GetInnerLabel().findColour (juce::TextEditor::highlightedTextColourId), juce::Colours::black);
    // The label is a child of the host, not of the slider, and sits at index 0, behind the other
    // children.
    EXPECT_EQ (label.getParentComponent(), &panel.host) << "attached";
    EXPECT_TRUE (label.GetAlternatesWithValue());
    EXPECT_EQ (panel.host.getIndexOfChildComponent (&label), 0) << "at the back";
    EXPECT_EQ (slider->findColour (juce::Slider::thumbColourId), juce::Colours::white);

    // An out-of-range value of 20 leaves the justification centred, while -1 clears every flag.
    node.setProperty ("LabelTextJustification", 20, nullptr);
    EXPECT_EQ (handler.GetInnerLabel().getJustificationType(), juce::Justification (juce::Justification::centred));
    node.setProperty ("LabelTextJustification", -1, nullptr);
    EXPECT_EQ (handler.GetInnerLabel().getJustificationType().getFlags(), 0);

    // Setting black text flips the highlighted text to white, so the highlight stays opposite to
    // the text colour in both cases shown.
    node.setProperty ("LabelColor", "ff000000", nullptr);
    EXPECT_EQ (handler.GetInnerLabel().findColour (juce::Label::textColourId), juce::Colours::black);
    EXPECT_EQ (handler.GetInnerLabel().findColour (juce::TextEditor::highlightedTextColourId), juce::Colours::white);

    // Hiding detaches the label from its parent. The offset changed while hidden is given as the
    // text "7", and it is applied when the label is shown again, giving (7, 40).
    node.setProperty ("LabelIsVisible", false, nullptr);
    EXPECT_EQ (label.getParentComponent(), nullptr);
    node.setProperty ("LabelOffsetX", "7", nullptr);
    node.setProperty ("LabelIsVisible", true, nullptr);
    EXPECT_EQ (label.getParentComponent(), &panel.host);
    EXPECT_EQ (label.GetOffset(), juce::Point<int> (7, 40));

    // Knob colours from the node go straight into the slider's colour ids.
    node.setProperty ("KnobTrackColor", "ff123456", nullptr);
    EXPECT_EQ (slider->findColour (juce::Slider::trackColourId), juce::Colour (0xff123456));

    node.setProperty ("LabelText", "Gain", nullptr);
    EXPECT_EQ (label.GetText(), "Gain");
}

TEST (SliderModifier, NonDynamicWidgetUntouchedAndReplacedPainterLeavesNoListener)
{
    FixtureResources resources;
    juce::ValueTree node ("LambdaSliderPainter");
    // A slider painter attached to a button, which is not a dynamic slider, must leave that widget
    // alone.
    LookAndFeel::SliderModifier onButton (node, &resources);
    Toolkit::LambdaButton button;
    onButton.SetWidget (&button);
    node.setProperty ("ThumbColor", "ff00ff00", nullptr);
    // With inheritance on, the check also covers colours the button could pick up from its
    // parents.
    EXPECT_NE (button.findColour (juce::Slider::thumbColourId, true), juce::Colour (0xff00ff00));

    // The painter goes while the slider lives on; the slider's next move and re-parenting must not
    // reach it (an address-sanitizer build turns a dangling listener into a failure here).
    BuiltPanel panel ("<Panel Width='300' Height='200'>"
                      "<PlexaLambdaSlider Id='s' X='100' Y='20' Width='40' Height='100' Visible='1' PaintFunction='1'/>"
                      "</Panel>");
    auto* slider = panel.builder->FindComponent ("s");
    ASSERT_NE (slider, nullptr);
    // Choice 0 removes the painter node and its modifier, while the slider component itself stays
    // in the host.
    panel.builder->GetTree ("s").setProperty ("PaintFunction", 0, nullptr);
    EXPECT_FALSE (panel.builder->GetProperty ("s", "LambdaSliderPainter").isValid());
    // Moving and re-parenting the slider are the events a leftover listener would receive.
    slider->setBounds (10, 10, 40, 100);
    panel.host.removeChildComponent (slider);
    panel.host.addAndMakeVisible (slider);

    // And the other way round: a modifier outliving its slider does not touch it.
    {
        auto owned = std::make_unique<Toolkit::DynamicSlider<Toolkit::Slider>>();
        juce::ValueTree other ("LambdaSliderPainter");
        auto modifier = std::make_unique<LookAndFeel::SliderModifier> (other, &resources);
        modifier->SetWidget (owned.get());
        // The slider is destroyed first, so the modifier's destructor runs after its widget is
        // already gone.
        owned.reset();
        modifier.reset();
    }
}
