/*
 * Tests for `Wrappers::Base`, the object that ties one built widget to its document node. Each
 * test builds a small panel through `Builder` with the test factory installed, then drives the
 * wrapper. The wrapper is tested on bounds with undo, adding and removing modifier nodes, common
 * attributes set on modifier nodes, the order in which widgets and modifiers are destroyed, moving
 * between parents, and the default editor rows. `OneWidget` holds the shared setup, and its member
 * order is what keeps the factory alive for as long as anything built from it.
 */
#include "Interface/Builder.h"
#include "Identifiers.h"
#include "JuceTestSupport.h"
#include "PropertyComponents/Checkbox.h"
#include "PropertyComponents/String.h"
#include "TestFactory.h"
#include "Wrappers/Base.h"

#include <gtest/gtest.h>

using Corvane::PlexaLayout::Interface::Builder;
using calyra::testing::RecordingModifier;
using calyra::testing::ScopedTestFactory;

namespace Ids = Corvane::PlexaLayout::Identifiers;
namespace Wrappers = Corvane::PlexaLayout::Wrappers;

namespace
{
// One text button on a panel, built with the test factory installed.
struct OneWidget
{
    // The default panel gives the button known bounds (1, 2, 30, 20), which later tests compare
    // against after moving or re-reading the widget.
    explicit OneWidget (const juce::String& xml = "<Panel><TextButton Id='b' X='1' Y='2' Width='30' Height='20' Visible='1'/></Panel>")
        : panel (Builder::ParseDocument (xml, "OneWidget.xml"))
    {
        // Built in the body so that every member, including the factory declared first, is already
        // constructed. Members are destroyed in reverse order, so the builder and its widgets go
        // before the panel, the parent and the factory.
        builder.Build();
    }

    // Assumes the build made at least one wrapper, because `getUnchecked` does no range check.
    Wrappers::Base& Wrapper() const   { return *builder.GetWrappers().getUnchecked (0); }
    juce::ValueTree Node() const      { return Wrapper().GetTree(); }

    ScopedTestFactory factory;
    juce::Component parent;
    juce::ValueTree panel;
    Builder builder { &parent, panel };
};
} // namespace

TEST (WrapperBase, SetBoundsMovesTheWidgetInFourUndoableSteps)
{
    OneWidget one;
    juce::UndoManager undo;
    auto* widget = one.Wrapper().GetComponent();

    undo.beginNewTransaction();
    // The new bounds are expected both on the component and when read back through the wrapper, so
    // the document node and the widget must agree.
    one.Wrapper().SetBounds ({ 10, 20, 40, 50 }, &undo);
    EXPECT_EQ (widget->getBounds(), juce::Rectangle<int> (10, 20, 40, 50));
    EXPECT_EQ (one.Wrapper().GetBounds(), juce::Rectangle<int> (10, 20, 40, 50));

    // One undo is expected to restore the original (1, 2, 30, 20), so all the steps `SetBounds`
    // records must fall inside the transaction begun just before.
    undo.undo();
    EXPECT_EQ (widget->getBounds(), juce::Rectangle<int> (1, 2, 30, 20));
}

TEST (WrapperBase, AddModifierReusesTheDocumentNodeOrMakesANewOne)
{
    // The panel already holds a `TestPainter` child with its own `Colour`, so `AddModifier` should
    // bind to that node instead of making another.
    OneWidget one ("<Panel><TextButton Id='b' Visible='1'><TestPainter Colour='ffff0000'/></TextButton></Panel>");
    auto& wrapper = one.Wrapper();

    const auto existing = wrapper.AddModifier ("TestPainter");
    EXPECT_EQ (existing, one.Node().getChild (0));
    // `lastModifier` is whatever the factory made most recently, so it is read straight after the
    // call it belongs to.
    auto* modifier = one.factory->lastModifier;
    ASSERT_NE (modifier, nullptr);
    EXPECT_EQ (modifier->widget.getComponent(), wrapper.GetComponent());
    EXPECT_EQ (existing["Colour"].toString(), "ffff0000") << "the document's value beats the default";
    // `changes` holds `name=value` strings, which shows the modifier was told the document's value
    // when it was created.
    EXPECT_TRUE (modifier->changes.contains ("Colour=ffff0000"));

    // Asking again binds a second modifier to the same node.
    EXPECT_EQ (wrapper.AddModifier ("TestPainter"), existing);
    // Two modifiers now share one node, so the modifier count rises while the node's child count
    // stays at 1.
    EXPECT_EQ (wrapper.GetModifiers().size(), 2);
    EXPECT_EQ (one.Node().getNumChildren(), 1);

    // A type nobody knows makes nothing and leaves its new node detached.
    const auto unknown = wrapper.AddModifier ("NobodysPainter");
    // The returned node has no parent, so an unknown type adds no child to the widget's node.
    EXPECT_FALSE (unknown.getParent().isValid());
    EXPECT_EQ (wrapper.GetModifiers().size(), 2);

    // Removing and adding again makes a fresh node with only the defaults.
    wrapper.RemoveModifier (juce::ValueTree ("TestPainter"));   // an equal copy is not the node
    EXPECT_EQ (wrapper.GetModifiers().size(), 2);
    // Only the node actually held by the wrapper removes a modifier, and removing it also drops
    // the child from the widget's node.
    wrapper.RemoveModifier (existing);
    EXPECT_EQ (wrapper.GetModifiers().size(), 1);
    EXPECT_EQ (one.Node().getNumChildren(), 0);

    // With no child left to reuse, a new node is created and attached, and it holds only the
    // painter's default `Colour`.
    const auto fresh = wrapper.AddModifier ("TestPainter");
    EXPECT_NE (fresh, existing);
    EXPECT_EQ (fresh.getParent(), one.Node());
    EXPECT_EQ (fresh["Colour"].toString(), "ff00ff00");
}

TEST (WrapperBase, ModifierNodesCarryingCommonAttributesReachTheWidget)
{
    OneWidget one;
    auto& wrapper = one.Wrapper();
    auto painter = wrapper.AddModifier ("TestPainter");
    auto* widget = wrapper.GetComponent();

    // `Visible` set on the modifier node, not the widget's node, still reaches the widget. Both
    // `false` and the string `"1"` are expected to be read as booleans.
    painter.setProperty (Ids::Visible, false, nullptr);
    EXPECT_FALSE (widget->isVisible());
    painter.setProperty (Ids::Visible, "1", nullptr);
    EXPECT_TRUE (widget->isVisible());

    // "X" on the modifier node makes the widget re-read its own bounds.
    widget->setTopLeftPosition (99, 99);
    painter.setProperty (Ids::X, 500, nullptr);
    EXPECT_EQ (widget->getPosition(), juce::Point<int> (1, 2));
}

TEST (WrapperBase, WidgetsGoBeforeTheirModifiers)
{
    ScopedTestFactory factory;
    juce::Component parent;
    // A handle to the counter is taken before the inner scope, so it can still be read after the
    // builder and its modifiers are gone.
    auto destructions = factory->modifierDestructions;

    {
        auto panel = Builder::ParseDocument ("<Panel><Label Id='a'/><Slider Id='b'/></Panel>", "Two.xml");
        Builder builder (&parent, panel);
        builder.Build();

        for (auto* wrapper : builder.GetWrappers())
            wrapper->AddModifier ("TestPainter");
    }

    // Each modifier counted a widget still alive when it went; none should have.
    EXPECT_EQ (*destructions, 0);
    // Destroying the builder must also detach both widgets from `parent`, which outlives the
    // scope.
    EXPECT_EQ (parent.getNumChildComponents(), 0);
}

TEST (WrapperBase, AddAndRemoveFromParent)
{
    OneWidget one;
    auto& wrapper = one.Wrapper();
    juce::Component other;

    wrapper.RemoveFromParent (&other);   // not its parent: nothing happens
    EXPECT_EQ (wrapper.GetComponent()->getParentComponent(), &one.parent);

    wrapper.RemoveFromParent (&one.parent);
    EXPECT_EQ (wrapper.GetComponent()->getParentComponent(), nullptr);

    // Set while the widget is detached, so `AddToParent` must read `Visible` again; the string
    // `"no"` is expected to count as false.
    one.Node().setProperty (Ids::Visible, "no", nullptr);
    wrapper.AddToParent (&other, 0);
    EXPECT_EQ (wrapper.GetComponent()->getParentComponent(), &other);
    EXPECT_FALSE (wrapper.GetComponent()->isVisible());
    // `other` is declared after `one` and is destroyed first, so the widget is taken out of it
    // before the test ends.
    wrapper.RemoveFromParent (&other);
}

TEST (WrapperBase, DefaultEditorRows)
{
    // `CreatePropertyComponent` is static and is called here without any wrapper or built widget,
    // only a bare node.
    juce::ValueTree node ("PlexaMultipleStatesImageButton");
    std::unique_ptr<Corvane::PlexaLayout::PropertyComponents::Base> visible (
        Wrappers::Base::CreatePropertyComponent (node, Ids::Visible));
    std::unique_ptr<Corvane::PlexaLayout::PropertyComponents::Base> other (
        Wrappers::Base::CreatePropertyComponent (node, "ImagesFolder"));

    // `Visible` gets a checkbox row, while a property the base has no special row for falls back
    // to a string row.
    EXPECT_NE (dynamic_cast<Corvane::PlexaLayout::PropertyComponents::Checkbox*> (visible.get()), nullptr);
    EXPECT_NE (dynamic_cast<Corvane::PlexaLayout::PropertyComponents::String*> (other.get()), nullptr);
}
