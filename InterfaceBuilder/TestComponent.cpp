/*
 * Keeps a live test panel in step with its panel tree. The constructor and SetTree build the panel
 * and listen to the tree. Any added, removed or reordered child triggers a full rebuild, and a
 * Width or Height change on the panel itself resizes the component. Each rebuild hands the Builder
 * the shared image and font resources before it builds.
 */
#include "TestComponent.h"

#include "Identifiers.h"
#include "ValueForms.h"

namespace Corvane::InterfaceBuilder
{

namespace Ids = PlexaLayout::Identifiers;

TestComponent::TestComponent (juce::ValueTree panel)
    : tree (std::move (panel))
{
    BuildPanel();
    tree.addListener (this);
}

TestComponent::~TestComponent()
{
    tree.removeListener (this);
    builder = nullptr;
}

void TestComponent::LoadPaks()
{
    resources.LoadPakLocations();
}

void TestComponent::BuildPanel()
{
    // The new builder is made first, and the old one is destroyed before the new one builds.
    auto next = std::make_unique<PlexaLayout::Interface::Builder> (this, tree);
    builder = nullptr;

    next->SetImageLoader (resources.GetImageLoader());
    next->SetResources (resources.GetFontResources());
    next->SetImageCache (resources.GetImageCache());
    next->SetFontCache (resources.GetFontCache());
    builder = std::move (next);
    builder->Build();
}

void TestComponent::SetTree (juce::ValueTree panel)
{
    // The listener moves with the tree, so events from the old panel stop arriving here.
    tree.removeListener (this);
    tree = std::move (panel);
    tree.addListener (this);
    BuildPanel();
}

void TestComponent::valueTreePropertyChanged (juce::ValueTree& changed, const juce::Identifier& property)
{
    // Only the panel's own Width or Height resizes; the same properties on a child widget are
    // ignored.
    if (changed == tree && (property == Ids::Width || property == Ids::Height))
        setSize (PlexaLayout::ValueForms::ToInt (tree[Ids::Width]), PlexaLayout::ValueForms::ToInt (tree[Ids::Height]));
}

// ValueTree listeners also hear about descendants, so a child change at any depth rebuilds the
// whole panel.
void TestComponent::valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&)          { BuildPanel(); }
void TestComponent::valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int)   { BuildPanel(); }
void TestComponent::valueTreeChildOrderChanged (juce::ValueTree&, int, int)           { BuildPanel(); }

} // namespace Corvane::InterfaceBuilder
