#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Corvane::PlexaLayout { class ResourceManager; }

namespace Corvane::PlexaLayout::Modifiers
{

/**
    Binds one modifier node (a child of a widget node) to a widget that already exists, for
    example to give it a look-and-feel or a painter. Owned by the widget's wrapper.
*/
class Base : public juce::ValueTree::Listener
{
public:
    Base (juce::ValueTree modifierNode, ResourceManager* resourceManager);
    ~Base() override;

    /** Binds the modifier to its wrapper's widget (which may be null). */
    virtual void SetWidget (juce::Component* widget) = 0;

    /** Writes the value unless the node already has the attribute. */
    void SetDefaultProperty (const juce::Identifier& attribute, const juce::var& value);

    /** Replays every attribute of the modifier node. */
    void ApplyAllProperties();

    juce::ValueTree GetTree() const   { return node; }

protected:
    juce::ValueTree node;
    ResourceManager* resourceManager;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Base)
};

} // namespace Corvane::PlexaLayout::Modifiers
