#pragma once

#include "PropertyComponents/Base.h"

namespace Corvane::PlexaLayout::Interface
{

// What the layout editor asks for: a row per attribute and the lists of known widget types.
// Each asks the installed factory first. Returned rows are new and owned by the caller.

/** The row for an attribute of a widget node or of the panel node, or null for an unknown type. */
PropertyComponents::Base* CreateWidgetPropertyComponent (juce::ValueTree node, const juce::Identifier& attribute);

/** The row for an attribute of a modifier node or a "CustomProperties" node, or null. */
PropertyComponents::Base* CreateModifierPropertyComponent (juce::ValueTree node, const juce::Identifier& attribute);

/** "Juce", "Plexa", then the factory's libraries. */
juce::Array<juce::Identifier> GetLibraryNames();

/** The widget types of a library in menu order; empty for a library nobody knows. */
juce::Array<juce::Identifier> GetWidgetTypes (const juce::Identifier& library);

} // namespace Corvane::PlexaLayout::Interface
