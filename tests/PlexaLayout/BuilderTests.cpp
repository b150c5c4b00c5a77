#include "Interface/Builder.h"
#include "Identifiers.h"
#include "JuceTestSupport.h"
#include "TestFactory.h"
#include "Wrappers/Base.h"

#include <gtest/gtest.h>

#include <cstring>

using Corvane::PlexaLayout::Interface::Builder;
using calyra::testing::LoadFixture;
using calyra::testing::LogCapture;
using calyra::testing::ScopedTestFactory;

namespace Ids = Corvane::PlexaLayout::Identifiers;

namespace
{
struct BuiltFixture
{
    BuiltFixture()
    {
        parent.setBounds (5, 7, 10, 10);
        parent.addAndMakeVisible (background);
        builder = std::make_unique<Builder> (&parent, panel);
        builder->Build();
    }

    juce::Component parent;
    juce::Component background;
    juce::ValueTree panel = LoadFixture ("TestPanel.xml");
    LogCapture log;
    std::unique_ptr<Builder> builder;
};
} // namespace

TEST (Builder, FixtureBuildsOneWidgetPerKnownNodeInDocumentOrder)
{
    BuiltFixture fixture;
    auto& builder = *fixture.builder;

    // Title, Ok, Option, the second Title, the node with "id", Gain; the unknown type is skipped.
    ASSERT_EQ (builder.GetWrappers().size(), 6);
    EXPECT_EQ (builder.FindComponent ("Ghost"), nullptr);
    EXPECT_EQ (builder.GetTree ("Title").getChild (3).getType(), Ids::Label) << "nested widget nodes are not built";
    EXPECT_TRUE (fixture.log.GetLines().joinIntoString ("\n").contains ("PlexaSpaceship")) << "a skipped type is logged";

    // The parent keeps its position and takes the panel's size.
    EXPECT_EQ (fixture.parent.getBounds(), juce::Rectangle<int> (5, 7, 640, 360));

    // Widgets keep document order among themselves (later ones on top), the parent's own child stays.
    juce::Array<juce::Component*> built;

    for (auto* wrapper : builder.GetWrappers())
        built.add (wrapper->GetComponent());

    int previous = -1;

    for (auto* component : built)
    {
        const auto index = fixture.parent.getIndexOfChildComponent (component);
        EXPECT_GT (index, previous);
        previous = index;
    }

    EXPECT_EQ (fixture.parent.getNumChildComponents(), 7);
}

TEST (Builder, ZOrderIndexCountsSkippedNodes)
{
    juce::Component parent;
    auto panel = LoadFixture ("TestPanel.xml");
    Builder builder (&parent, panel);
    builder.Build();

    // The fourth child ("Option") is added at index 3, past the three widgets before it: the end.
    EXPECT_EQ (parent.getIndexOfChildComponent (builder.FindComponent ("Option")), 2);
    EXPECT_EQ (parent.getIndexOfChildComponent (builder.FindComponent ("Title")), 0);
}

TEST (Builder, LookUpsReturnTheFirstMatchExactly)
{
    BuiltFixture fixture;
    auto& builder = *fixture.builder;

    auto* first = builder.FindComponentAs<juce::Label> ("Title");
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first->getText(), "Calyra");
    EXPECT_EQ (builder.GetTree ("Title"), fixture.panel.getChild (0)) << "the live node, not a copy";

    // The wrong class gives null; an id spelled "id" cannot be found, only by the empty text.
    EXPECT_EQ (builder.FindComponentAs<juce::Button> ("Title"), nullptr);
    EXPECT_NE (builder.FindComponentAs<juce::Button> ("Ok"), nullptr);
    EXPECT_EQ (builder.FindComponent ("lower"), nullptr);
    EXPECT_EQ (builder.FindComponent (""), builder.GetWrappers().getUnchecked (4)->GetComponent());
    EXPECT_EQ (builder.FindComponent ("title"), nullptr);
    EXPECT_EQ (builder.FindComponent ("Title "), nullptr);
    EXPECT_FALSE (builder.GetTree ("Missing").isValid());

    EXPECT_EQ (builder.GetProperty ("Gain", "TestPainter"), fixture.panel.getChild (6).getChild (0));
    EXPECT_FALSE (builder.GetProperty ("Gain", "OtherPainter").isValid());
    EXPECT_FALSE (builder.GetProperty ("Missing", "TestPainter").isValid());
    EXPECT_FALSE (builder.GetProperty ("Gain", "").isValid());
}

TEST (Builder, CommonAttributesAndCustomProperties)
{
    BuiltFixture fixture;
    auto& builder = *fixture.builder;
    auto* title = builder.FindComponent ("Title");
    auto* option = builder.FindComponent ("Option");
    auto* ok = builder.FindComponent ("Ok");

    EXPECT_EQ (title->getBounds(), juce::Rectangle<int> (-20, 10, 200, 24));
    EXPECT_EQ (ok->getX(), 0) << "\"twenty\" reads 0";
    EXPECT_TRUE (title->isVisible()) << "\"yes\" is true";
    EXPECT_FALSE (option->isVisible()) << "no \"Visible\" means hidden";
    EXPECT_EQ (title->getComponentID(), "Title");

    // Both custom-properties nodes feed one set; the later value wins.
    EXPECT_EQ (title->getProperties()["Role"].toString(), "Header");
    EXPECT_EQ (title->getProperties()["Level"].toString(), "2");

    // The framework keeps a component's colours in the same set, under names of its own.
    int ours = 0;

    for (const auto& property : title->getProperties())
        ours += property.name.toString().startsWith ("jcclr_") ? 0 : 1;

    EXPECT_EQ (ours, 2) << "the empty custom-properties node adds nothing";

    // Live changes reach the widget at once.
    auto node = builder.GetTree ("Option");
    node.setProperty (Ids::X, 33, nullptr);
    node.setProperty (Ids::Visible, true, nullptr);
    EXPECT_EQ (option->getX(), 33);
    EXPECT_TRUE (option->isVisible());

    auto custom = builder.GetTree ("Title").getChild (0);
    custom.setProperty ("Role", "Footer", nullptr);
    EXPECT_EQ (title->getProperties()["Role"].toString(), "Footer");
    custom.setProperty ("Count", 7, nullptr);
    EXPECT_EQ (title->getProperties()["Count"].toString(), "7");
    custom.removeProperty ("Role", nullptr);
    EXPECT_EQ (title->getProperties()["Role"].toString(), "");
}

TEST (Builder, DefaultsAreWrittenOnlyWhenAbsent)
{
    BuiltFixture fixture;
    const auto title = fixture.builder->GetTree ("Title");
    const auto option = fixture.builder->GetTree ("Option");

    EXPECT_EQ (title[Ids::LabelText].toString(), "Calyra");
    EXPECT_EQ (title[Ids::LabelFontSize].toString(), "12");
    EXPECT_EQ (option[Ids::ButtonTextLabel].toString(), "Insert text");
    EXPECT_FALSE (option.hasProperty (Ids::Visible)) << "\"Visible\" has no default";
}

TEST (Builder, TheFactoryIsAskedFirst)
{
    ScopedTestFactory factory;
    factory->takeOverLabels = true;

    juce::Component parent;
    auto panel = LoadFixture ("TestPanel.xml");
    Builder builder (&parent, panel);
    builder.Build();

    EXPECT_EQ (factory->wrapperRequests, 7) << "asked for every child, the unknown one included";
    EXPECT_EQ (builder.FindComponentAs<juce::Label> ("Title"), nullptr) << "the built-in label was never made";
    EXPECT_NE (builder.FindComponent ("Title"), nullptr);
    EXPECT_NE (builder.FindComponentAs<juce::TextButton> ("Ok"), nullptr) << "null falls through to the table";
}

TEST (Builder, BuildTwiceAddsASecondSetAndLookUpsKeepTheFirst)
{
    juce::Component parent;
    auto panel = LoadFixture ("TestPanel.xml");
    Builder builder (&parent, panel);
    builder.Build();
    auto* first = builder.FindComponent ("Ok");
    builder.Build();

    EXPECT_EQ (builder.GetWrappers().size(), 12);
    EXPECT_EQ (builder.FindComponent ("Ok"), first);
}

TEST (Builder, DeletingTheBuilderRemovesExactlyItsWidgets)
{
    BuiltFixture fixture;
    fixture.builder = nullptr;

    ASSERT_EQ (fixture.parent.getNumChildComponents(), 1);
    EXPECT_EQ (fixture.parent.getChildComponent (0), &fixture.background);
}

TEST (Builder, APanelWithoutSizeSetsZeroSizeAtTheOldPosition)
{
    juce::Component parent;
    parent.setBounds (3, 4, 50, 60);
    Builder builder (&parent, juce::ValueTree ("Panel"));
    builder.Build();
    EXPECT_EQ (parent.getBounds(), juce::Rectangle<int> (3, 4, 0, 0));
}

TEST (Builder, UntrustedDocumentsGiveALogLineAndAPartialPanel)
{
    LogCapture log;

    // Not XML at all, cut short, nested deeper than any panel, and not UTF-8 (a lone 0xff byte
    // made the framework's text walk step past the end of the text).
    const auto deep = juce::String::repeatedString ("<a>", 100000);
    const char notUtf8[] = { '<', 'P', '>', ',', '\xff', 'Z', '8', 0 };

    // The framework's reader would loop for ever on the last two (a processing instruction
    // followed by text inside an element, directly or through an entity).
    for (const auto& text : { juce::String ("not a layout"), juce::String ("<Panel><Label Id=\"x\""), deep,
                              juce::String::fromUTF8 (notUtf8, static_cast<int> (sizeof (notUtf8) - 1)),
                              juce::String ("<Panel><Label Id=\"a<?xml v?>b\"/></Panel>"),
                              juce::String ("<!DOCTYPE P [<!ENTITY e \"<a><?p?>t</a>\">]><Panel>&e;</Panel>") })
        EXPECT_FALSE (Builder::ParseDocument (text, "Broken.xml").isValid());

    EXPECT_EQ (log.GetLines().size(), 6);

    // Bytes that are not UTF-8 are refused before they become text.
    EXPECT_FALSE (Builder::ParseDocument (notUtf8, sizeof (notUtf8) - 1, "Bytes.xml").isValid());
    EXPECT_TRUE (log.GetLines()[log.GetLines().size() - 1].contains ("not UTF-8"));
    const char overlong[] = "<Panel Width='\xe0\x81\xbe'/>";   // "~" in three bytes
    EXPECT_FALSE (Builder::ParseDocument (overlong, sizeof (overlong) - 1, "Bytes.xml").isValid());
    const char fine[] = "<Panel Width='3' Name='caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb5'/>";
    EXPECT_EQ (static_cast<int> (Builder::ParseDocument (fine, sizeof (fine) - 1, "Bytes.xml")["Width"]), 3);

    // The declaration before the document element is fine.
    EXPECT_TRUE (Builder::ParseDocument ("<?xml version=\"1.0\"?>\n<!-- c -->\n<Panel/>", "Fine.xml").isValid());
    EXPECT_TRUE (log.GetLines()[0].contains ("Broken.xml"));

    // An invalid panel builds nothing and says so; a panel of only strangers builds nothing.
    juce::Component parent;
    Builder nothing (&parent, {});
    nothing.Build();
    EXPECT_EQ (parent.getNumChildComponents(), 0);

    const auto strangers = Builder::ParseDocument ("<Panel Width='9' Height='x'><Foo/><Bar Id='b'/>"
                                                   "<TextButton Id='t' Visible='1'/></Panel>", "Strangers.xml");
    Builder partial (&parent, strangers);
    partial.Build();
    EXPECT_EQ (parent.getNumChildComponents(), 1);
    EXPECT_EQ (parent.getWidth(), 9);
    EXPECT_EQ (parent.getHeight(), 0);
    EXPECT_EQ (log.GetLines().size(), 11);

    // A builder without a parent builds its wrappers without adding them anywhere.
    Builder orphan (nullptr, strangers);
    orphan.Build();
    EXPECT_EQ (orphan.GetWrappers().size(), 1);
}

TEST (Builder, ACharacterReferenceCutShortByTheEndIsRefused)
{
    LogCapture log;

    // The framework's reader stepped past the end of these (an AddressSanitizer build shows it).
    for (const auto* text : { "<Panel>&#x", "<Panel Width='3'>&#X1f", "<Panel Name='&#xAb" })
    {
        SCOPED_TRACE (text);
        EXPECT_FALSE (Builder::ParseDocument (juce::String (text), "Cut.xml").isValid());
        EXPECT_TRUE (log.GetLines()[log.GetLines().size() - 1].contains ("a character reference cut short by the end of the text"));
    }

    // Finished references, and ones the reader ends on an unexpected character, are its own to judge.
    EXPECT_EQ (Builder::ParseDocument (juce::String ("<Panel Name='&#x41;&#66;'/>"), "Fine.xml")["Name"].toString(), "AB");
    EXPECT_EQ (log.GetLines().size(), 3);
}

TEST (Builder, SvgPicturesOutOfAnyScreensRangeAreRefused)
{
    LogCapture log;
    const auto parse = [] (const char* text)   { return Builder::ParseSvg (text, std::strlen (text), "Icon.svg"); };

    // Drawn into a small box, a path reaching 1e35 needed a scale whose inverse overflowed the
    // framework's integer clip bounds.
    const auto huge = "<svg><path d='M0 20 L10 8 L20 1e35 Z' stroke='#fff' fill='none'/></svg>";
    EXPECT_EQ (parse (huge), nullptr);
    ASSERT_EQ (log.GetLines().size(), 1);
    EXPECT_TRUE (log.GetLines()[0].contains ("\"Icon.svg\" has coordinates out of range"));

    auto fine = parse ("<svg width='24' height='24'><path d='M0 20 L10 8 L20 2 Z' fill='#000'/></svg>");
    ASSERT_NE (fine, nullptr);
    juce::Image image (juce::Image::ARGB, 32, 32, true);
    juce::Graphics g (image);
    fine->drawWithin (g, { 0.0f, 0.0f, 32.0f, 32.0f }, juce::RectanglePlacement::centred, 1.0f);
    EXPECT_EQ (log.GetLines().size(), 1);
}

TEST (Builder, SvgPathsEndingInALineWithoutItsNumberDrawWhatPrecedes)
{
    // The framework's reader stepped past the end of these (an AddressSanitizer build shows it);
    // the tail draws nothing, so the picture is the path before it.
    for (const auto* path : { "M0 0 L10 10 H20 \n", "M0 0 L10 10 H20,", "M0 0 L10 10 H20 V", "M0 0 L10 10 H20 v ,\t", "M0 0 L10 10 H20 HH\vHH",
                              "M0 0 L10 10 H20 fv" })
    {
        SCOPED_TRACE (path);
        const auto text = juce::String ("<svg width='30' height='30'><path d='") + path + "' fill='#000'/></svg>";
        const auto picture = Builder::ParseSvg (text.toRawUTF8(), text.getNumBytesAsUTF8(), "Line.svg");
        ASSERT_NE (picture, nullptr);
        EXPECT_EQ (picture->getDrawableBounds(), juce::Rectangle<float> (0.0f, 0.0f, 20.0f, 10.0f));
    }
}

TEST (CustomFactoryHolder, InstallingReplacesAndDeletesTheOldFactory)
{
    namespace Interface = Corvane::PlexaLayout::Interface;
    auto deletions = std::make_shared<int> (0);

    Interface::SetCustomFactory (std::make_unique<calyra::testing::TestFactory> (deletions));
    auto* first = Interface::GetCustomFactory();
    Interface::SetCustomFactory (std::make_unique<calyra::testing::TestFactory> (deletions));

    EXPECT_EQ (*deletions, 1);
    EXPECT_NE (Interface::GetCustomFactory(), first);

    juce::ValueTree button (Ids::PlexaLambdaButton);
    EXPECT_EQ (Interface::GetModifierTypes (button).size(), 4);

    Interface::SetCustomFactory (nullptr);
    EXPECT_EQ (*deletions, 2);
    EXPECT_EQ (Interface::GetCustomFactory(), nullptr);
    EXPECT_TRUE (Interface::GetModifierTypes (button).isEmpty());
}
