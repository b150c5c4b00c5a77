#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

namespace Corvane::PlexaLayout
{
namespace Wrappers     { class Base; }
namespace Modifiers    { class Base; }
namespace PropertyComponents { class Base; }
class ResourceManager;
} // namespace Corvane::PlexaLayout

namespace Corvane::PlexaLayout::Interface
{

class Builder;

/**
    The application's hook into the layout builder: asked first whenever a wrapper, a modifier or
    an editor row is made, so the application can add widget types, modifiers and rows of its own.
    One is installed per process. Objects returned are owned by the caller.
*/
class CustomFactory
{
public:
    virtual ~CustomFactory() = default;

    /** Widget libraries added beside "Juce" and "Plexa". */
    virtual juce::Array<juce::Identifier> GetLibraryNames() = 0;

    /** The widget types of a library; a non-empty answer replaces the built-in list. */
    virtual juce::Array<juce::Identifier> GetWidgetTypes (const juce::Identifier& library) = 0;

    /** The modifier types offered for the widget node (what a modifier choice counts). */
    virtual juce::Array<juce::Identifier> GetModifierTypes (const juce::ValueTree& widgetNode) = 0;

    /** A new wrapper for the node, or null to let the built-in table decide. */
    virtual Wrappers::Base* CreateWrapper (const juce::ValueTree& widgetNode, ResourceManager* resourceManager) = 0;

    /** A new modifier for the node, or null to let the built-in modifiers decide. */
    virtual Modifiers::Base* CreateModifier (const juce::ValueTree& modifierNode, ResourceManager* resourceManager) = 0;

    /** Layout editor only: a row for a widget attribute, or null for the built-in row. */
    virtual PropertyComponents::Base* CreateWrapperPropertyComponent (juce::ValueTree widgetNode,
                                                                      const juce::Identifier& attribute) = 0;

    /** Layout editor only: a row for a modifier attribute, or null for the built-in row. */
    virtual PropertyComponents::Base* CreatePropertyComponent (juce::ValueTree modifierNode,
                                                               const juce::Identifier& attribute) = 0;
};

/** Installs the factory (taking ownership) and then deletes the one installed before. */
void SetCustomFactory (std::unique_ptr<CustomFactory> factory);

/** The installed factory, or null. */
CustomFactory* GetCustomFactory();

/** The installed factory's modifier types for the node, or none without a factory. */
juce::Array<juce::Identifier> GetModifierTypes (const juce::ValueTree& widgetNode);

} // namespace Corvane::PlexaLayout::Interface
