#pragma once

#include "EditorResources.h"
#include "Interface/Builder.h"

namespace Corvane::InterfaceBuilder
{

/**
    Shows a panel exactly as the application builds it, with the resources of the preference
    packs, and follows the document's tree: added, removed or reordered widgets rebuild the
    panel, a new "Width" or "Height" resizes it, every other change is followed by the widgets'
    own wrappers. Message thread only.
*/
class TestComponent : public juce::Component,
                      public juce::ValueTree::Listener
{
public:
    explicit TestComponent (juce::ValueTree panel);
    ~TestComponent() override;

    /** Adds every pack path of the preferences to both resource lists (they only grow). */
    void LoadPaks();

    /** Builds the panel anew, replacing the widgets of the previous build. */
    void BuildPanel();

    /** Shows another panel tree. */
    void SetTree (juce::ValueTree panel);

    PlexaLayout::Interface::Builder* GetBuilder() noexcept   { return builder.get(); }
    Plexa::Resources::Ptr GetFontResources() const           { return resources.GetFontResources(); }
    Plexa::Resources::Ptr GetImageResources() const          { return resources.GetImageResources(); }
    const juce::ValueTree& GetTree() const noexcept          { return tree; }

    void valueTreePropertyChanged (juce::ValueTree& changed, const juce::Identifier& property) override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;
    void valueTreeChildOrderChanged (juce::ValueTree& parent, int oldIndex, int newIndex) override;

private:
    juce::ValueTree tree;
    EditorResources resources;
    std::unique_ptr<PlexaLayout::Interface::Builder> builder;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TestComponent)
};

} // namespace Corvane::InterfaceBuilder
