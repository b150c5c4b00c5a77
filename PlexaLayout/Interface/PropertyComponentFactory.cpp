/*
 * Builds the rows the layout editor shows for each attribute of a node, chosen by the node's type.
 * An installed custom factory is always asked first, and the built-in dispatch runs only when it
 * returns null or none is installed. Widget nodes go to the static CreatePropertyComponent of the
 * matching wrapper class, and the panel node and "CustomProperties" nodes get plain text rows.
 * Modifier nodes go to the matching modifier class. Any other Plexa-library type gets the generic
 * rows, and a type found nowhere yields null. The two list functions merge the factory's libraries
 * and widget types with the built-in ones in the same factory-first way.
 */
#include "Interface/PropertyComponentFactory.h"

#include "Identifiers.h"
#include "Interface/CustomFactory.h"
#include "PropertyComponents/String.h"
#include "Wrappers/Juce/ComboBox.h"
#include "Wrappers/Juce/HyperlinkButton.h"
#include "Wrappers/Juce/ImageButton.h"
#include "Wrappers/Juce/ImageComponent.h"
#include "Wrappers/Juce/Label.h"
#include "Wrappers/Juce/Slider.h"
#include "Wrappers/Juce/TextButton.h"
#include "Wrappers/Juce/ToggleButton.h"
#include "Modifiers/PlexaDynamicSlider.h"
#include "Modifiers/PlexaLookAndFeels.h"
#include "Wrappers/Plexa/DragAndLabelWrappers.h"
#include "Wrappers/Plexa/ImageButtonWrapper.h"
#include "Wrappers/Plexa/KnobAndSliderWrappers.h"
#include "Wrappers/Plexa/LambdaWrappers.h"
#include "Wrappers/Plexa/PlexaComboBox.h"
#include "Wrappers/Plexa/AnalogMeter.h"
#include "Wrappers/Plexa/Displays.h"
#include "Wrappers/Plexa/LambdaMeter.h"
#include "Wrappers/Plexa/LedMeterPeakWrapper.h"
#include "Wrappers/Plexa/MeterPeak.h"
#include "Wrappers/Plexa/RotatableKnob.h"

namespace Corvane::PlexaLayout::Interface
{

namespace Ids = Identifiers;

namespace
{
// Generic rows from the wrapper base class, used for Plexa-library types that have no dispatch
// line of their own below.
PropertyComponents::Base* DefaultRow (const juce::ValueTree& node, const juce::Identifier& attribute)
{
    return Wrappers::Base::CreatePropertyComponent (node, attribute);
}

// A free-text row for any attribute; the help text is empty unless one is passed.
PropertyComponents::Base* Text (const juce::ValueTree& node, const juce::Identifier& attribute,
                                const juce::String& help = {})
{
    return new PropertyComponents::String (node, attribute, help);
}
} // namespace

// The custom factory may claim any node, built-in types and the panel included, so it can replace
// a built-in row; a null from it falls through to the checks below.
PropertyComponents::Base* CreateWidgetPropertyComponent (juce::ValueTree node, const juce::Identifier& attribute)
{
    if (auto* factory = GetCustomFactory())
        if (auto* row = factory->CreateWrapperPropertyComponent (node, attribute))
            return row;

    // The type is compared against each identifier in turn and the first match returns, so each
    // type may appear in only one line.
    const auto type = node.getType();

    // Every attribute of the panel node, whatever its name, is edited as plain text.
    if (type == Ids::Panel)
        return Text (node, attribute);

    // Types of the "Juce" library each delegate to the wrapper that knows which of their
    // attributes need special rows.
    if (type == Ids::ImageComponent)   return Wrappers::Juce::ImageComponent::CreatePropertyComponent (node, attribute);
    if (type == Ids::ComboBox)         return Wrappers::Juce::ComboBox::CreatePropertyComponent (node, attribute);
    if (type == Ids::HyperlinkButton)  return Wrappers::Juce::HyperlinkButton::CreatePropertyComponent (node, attribute);
    if (type == Ids::Label)            return Wrappers::Juce::Label::CreatePropertyComponent (node, attribute);
    if (type == Ids::Slider)           return Wrappers::Juce::Slider::CreatePropertyComponent (node, attribute);

    if (type == Ids::ImageButton)      return Wrappers::Juce::ImageButton::CreatePropertyComponent (node, attribute);
    if (type == Ids::TextButton)       return Wrappers::Juce::TextButton::CreatePropertyComponent (node, attribute);
    if (type == Ids::ToggleButton)     return Wrappers::Juce::ToggleButton::CreatePropertyComponent (node, attribute);

    // Types of the "Plexa" library with their own wrappers; the order of these lines matters only
    // for readability, since the types are distinct.
    if (type == Ids::PlexaImageButton)      return Wrappers::Plexa::ImageButton::CreatePropertyComponent (node, attribute);
    if (type == Ids::PlexaLambdaButton)     return Wrappers::Plexa::LambdaButton::CreatePropertyComponent (node, attribute);
    if (type == Ids::PlexaLambdaComponent)  return Wrappers::Plexa::LambdaComponent::CreatePropertyComponent (node, attribute);
    if (type == Ids::PlexaLambdaSlider)     return Wrappers::Plexa::LambdaSlider::CreatePropertyComponent (node, attribute);
    if (type == Ids::PlexaKnob)             return Wrappers::Plexa::Knob::CreatePropertyComponent (node, attribute);
    if (type == Ids::PlexaSlider)           return Wrappers::Plexa::Slider::CreatePropertyComponent (node, attribute);

    if (type == Ids::PlexaCentredLabel)     return Wrappers::Plexa::CentredLabel::CreatePropertyComponent (node, attribute);

    if (type == Ids::PlexaComboBox)         return Wrappers::Plexa::PlexaComboBox::CreatePropertyComponent (node, attribute);
    if (type == Ids::PlexaDragButton)       return Wrappers::Plexa::DragButton::CreatePropertyComponent (node, attribute);

    // Meters and displays.
    if (type == Ids::PlexaAnalogMeter)        return Wrappers::Plexa::AnalogMeter::CreatePropertyComponent (node, attribute);
    if (type == Ids::PlexaLedMeterPeak)       return Wrappers::Plexa::LedMeterPeakWrapper::CreatePropertyComponent (node, attribute);
    if (type == Ids::PlexaMeterPeak)          return Wrappers::Plexa::MeterPeak::CreatePropertyComponent (node, attribute);
    if (type == Ids::PlexaLambdaMeter)        return Wrappers::Plexa::LambdaMeter::CreatePropertyComponent (node, attribute);
    if (type == Ids::PlexaRotatableKnob)      return Wrappers::Plexa::RotatableKnob::CreatePropertyComponent (node, attribute);
    if (type == Ids::PlexaTunerOscilloscope)  return Wrappers::Plexa::TunerOscilloscope::CreatePropertyComponent (node, attribute);
    if (type == Ids::PlexaTunerSeismograph)   return Wrappers::Plexa::TunerSeismograph::CreatePropertyComponent (node, attribute);
    if (type == Ids::PlexaSlicerButton)       return Wrappers::Plexa::SlicerButton::CreatePropertyComponent (node, attribute);
    if (type == Ids::PlexaSlicerSlider)       return Wrappers::Plexa::SlicerSlider::CreatePropertyComponent (node, attribute);
    if (type == Ids::PlexaDelayGraph)         return Wrappers::Plexa::DelayGraph::CreatePropertyComponent (node, attribute);
    if (type == Ids::PlexaWaveDisplayer)      return Wrappers::Plexa::WaveDisplayer::CreatePropertyComponent (node, attribute);

    // The remaining toolkit types choose their rows in their own wrappers; until those are
    // written they get the default rows.
    if (Ids::BuiltInWidgetTypes (Ids::PlexaLibrary).contains (type))
        return DefaultRow (node, attribute);

    // Unknown types get no row; the caller must handle null.
    return nullptr;
}

// Unlike the widget variant, this asks the factory's CreatePropertyComponent rather than
// CreateWrapperPropertyComponent.
PropertyComponents::Base* CreateModifierPropertyComponent (juce::ValueTree node, const juce::Identifier& attribute)
{
    if (auto* factory = GetCustomFactory())
        if (auto* row = factory->CreatePropertyComponent (node, attribute))
            return row;

    const auto type = node.getType();

    if (type == Ids::PlexaSliderLookAndFeel)
        return Modifiers::PlexaSliderLookAndFeel::CreatePropertyComponent (node, attribute);

    if (type == Ids::PlexaKnobLookAndFeel)
        return Modifiers::PlexaKnobLookAndFeel::CreatePropertyComponent (node, attribute);

    if (type == Ids::PlexaDynamicSlider)
        return Modifiers::PlexaDynamicSlider::CreatePropertyComponent (node, attribute);

    // "CustomProperties" nodes hold free-form attributes, so each one is a text row.
    if (type == Ids::CustomProperties)
        return Text (node, attribute);

    return nullptr;
}

// The two built-in libraries always come first, and the factory's names are appended after them
// without removing duplicates.
juce::Array<juce::Identifier> GetLibraryNames()
{
    juce::Array<juce::Identifier> names { Ids::JuceLibrary, Ids::PlexaLibrary };

    if (auto* factory = GetCustomFactory())
        names.addArray (factory->GetLibraryNames());

    return names;
}

// A factory list replaces the built-in list only when it is not empty. A factory that returns
// nothing for "Plexa" therefore leaves the built-in Plexa types in place.
juce::Array<juce::Identifier> GetWidgetTypes (const juce::Identifier& library)
{
    if (auto* factory = GetCustomFactory())
    {
        auto types = factory->GetWidgetTypes (library);

        if (! types.isEmpty())
            return types;
    }

    // Reached with no factory or an empty factory answer.
    return Ids::BuiltInWidgetTypes (library);
}

} // namespace Corvane::PlexaLayout::Interface
