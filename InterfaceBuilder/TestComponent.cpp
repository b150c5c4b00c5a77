#include "TestComponent.h"

#include "CommonData.h"
#include "Identifiers.h"
#include "ValueForms.h"

namespace Corvane::InterfaceBuilder
{

namespace Ids = PlexaLayout::Identifiers;

TestComponent::TestComponent (juce::ValueTree panel)
    : tree (std::move (panel)),
      imageLoader (std::make_unique<Plexa::ImageLoader>()),
      fontResources (new Plexa::Resources()),
      imageResources (new Plexa::Resources()),
      imageCache (std::make_unique<Plexa::ImageCache> (imageResources)),
      fontCache (std::make_unique<Plexa::FontCache> (fontResources))
{
    imageLoader->SetImageCache (imageCache.get());
    CommonData::getInstance()->GetProperties().getUserSettings()->addChangeListener (this);
    LoadPaks();
    BuildPanel();
    tree.addListener (this);
}

TestComponent::~TestComponent()
{
    if (auto* common = CommonData::getInstanceWithoutCreating())
        common->GetProperties().getUserSettings()->removeChangeListener (this);

    tree.removeListener (this);
    builder = nullptr;
    imageCache = nullptr;
    fontCache = nullptr;
    fontResources = nullptr;
    imageResources = nullptr;
    imageLoader = nullptr;
}

void TestComponent::LoadPaks()
{
    CommonData::getInstance()->AddPakLocations (*fontResources, *imageResources);
}

void TestComponent::BuildPanel()
{
    auto next = std::make_unique<PlexaLayout::Interface::Builder> (this, tree);
    builder = nullptr;

    next->SetImageLoader (imageLoader.get());
    next->SetResources (fontResources);
    next->SetImageCache (imageCache.get());
    next->SetFontCache (fontCache.get());
    builder = std::move (next);
    builder->Build();
}

void TestComponent::SetTree (juce::ValueTree panel)
{
    tree.removeListener (this);
    tree = std::move (panel);
    tree.addListener (this);
    BuildPanel();
}

void TestComponent::valueTreePropertyChanged (juce::ValueTree& changed, const juce::Identifier& property)
{
    if (changed == tree && (property == Ids::Width || property == Ids::Height))
        setSize (PlexaLayout::ValueForms::ToInt (tree[Ids::Width]), PlexaLayout::ValueForms::ToInt (tree[Ids::Height]));
}

void TestComponent::valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&)          { BuildPanel(); }
void TestComponent::valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int)   { BuildPanel(); }
void TestComponent::valueTreeChildOrderChanged (juce::ValueTree&, int, int)           { BuildPanel(); }

void TestComponent::changeListenerCallback (juce::ChangeBroadcaster*)
{
    LoadPaks();
}

} // namespace Corvane::InterfaceBuilder
