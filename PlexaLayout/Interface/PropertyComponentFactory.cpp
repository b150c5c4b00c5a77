#include "Interface/PropertyComponentFactory.h"

#include "Identifiers.h"
#include "Interface/CustomFactory.h"
#include "PropertyComponents/Checkbox.h"
#include "PropertyComponents/ColorPicker.h"
#include "PropertyComponents/String.h"
#include "Wrappers/Juce/ComboBox.h"
#include "Wrappers/Juce/HyperlinkButton.h"
#include "Wrappers/Juce/ImageButton.h"
#include "Wrappers/Juce/ImageComponent.h"
#include "Wrappers/Juce/Label.h"
#include "Wrappers/Juce/Slider.h"
#include "Wrappers/Juce/TextButton.h"
#include "Wrappers/Juce/ToggleButton.h"
#include "Wrappers/Plexa/AnalogMeter.h"
#include "Wrappers/Plexa/Displays.h"
#include "Wrappers/Plexa/LedMeterPeakWrapper.h"
#include "Wrappers/Plexa/MeterPeak.h"

#include <initializer_list>

namespace Corvane::PlexaLayout::Interface
{

namespace Ids = Identifiers;

namespace
{
bool IsOneOf (const juce::Identifier& name, std::initializer_list<juce::Identifier> names)
{
    for (const auto& candidate : names)
        if (name == candidate)
            return true;

    return false;
}

PropertyComponents::Base* DefaultRow (const juce::ValueTree& node, const juce::Identifier& attribute)
{
    return Wrappers::Base::CreatePropertyComponent (node, attribute);
}

PropertyComponents::Base* Text (const juce::ValueTree& node, const juce::Identifier& attribute,
                                const juce::String& help = {})
{
    return new PropertyComponents::String (node, attribute, help);
}

PropertyComponents::Base* Check (const juce::ValueTree& node, const juce::Identifier& attribute)
{
    return new PropertyComponents::Checkbox (node, attribute, {});
}

PropertyComponents::Base* Colour (const juce::ValueTree& node, const juce::Identifier& attribute)
{
    return new PropertyComponents::ColorPicker (node, attribute, {});
}
} // namespace

PropertyComponents::Base* CreateWidgetPropertyComponent (juce::ValueTree node, const juce::Identifier& attribute)
{
    if (auto* factory = GetCustomFactory())
        if (auto* row = factory->CreateWrapperPropertyComponent (node, attribute))
            return row;

    const auto type = node.getType();

    if (type == Ids::Panel)
        return Text (node, attribute);

    if (type == Ids::ImageComponent)   return Wrappers::Juce::ImageComponent::CreatePropertyComponent (node, attribute);
    if (type == Ids::ComboBox)         return Wrappers::Juce::ComboBox::CreatePropertyComponent (node, attribute);
    if (type == Ids::HyperlinkButton)  return Wrappers::Juce::HyperlinkButton::CreatePropertyComponent (node, attribute);
    if (type == Ids::Label)            return Wrappers::Juce::Label::CreatePropertyComponent (node, attribute);
    if (type == Ids::Slider)           return Wrappers::Juce::Slider::CreatePropertyComponent (node, attribute);

    if (type == Ids::ImageButton)      return Wrappers::Juce::ImageButton::CreatePropertyComponent (node, attribute);
    if (type == Ids::TextButton)       return Wrappers::Juce::TextButton::CreatePropertyComponent (node, attribute);
    if (type == Ids::ToggleButton)     return Wrappers::Juce::ToggleButton::CreatePropertyComponent (node, attribute);

    if (type == Ids::PlexaImageButton)
    {
        if (IsOneOf (attribute, { Ids::OpacityOnOff, Ids::OpacityOver, Ids::OpacityDown, Ids::OpacityDisabled,
                                  Ids::AlphaThreshold }))
            return Text (node, attribute, "Insert a value between 0.0 and 1.0");

        if (attribute == Ids::ClickingToggleState)
            return Check (node, attribute);

        return DefaultRow (node, attribute);
    }

    if (type == Ids::PlexaCentredLabel)
    {
        if (IsOneOf (attribute, { Ids::LabelText, Ids::LabelFont, Ids::LabelFontSize }))
            return Text (node, attribute);

        if (IsOneOf (attribute, { Ids::LabelTextColor, Ids::LabelBackgroundColor, Ids::EditorTextColor,
                                  Ids::EditorHighlightedTextColor, Ids::EditorHighlightColor,
                                  Ids::EditorBackgroundColor, Ids::EditorCaretColor }))
            return Colour (node, attribute);

        return DefaultRow (node, attribute);
    }

    if (type == Ids::PlexaDragButton)
    {
        if (IsOneOf (attribute, { Ids::TextOffColour, Ids::TextOnColour, Ids::BackgroundOffColour1,
                                  Ids::BackgroundOffColour2, Ids::BackgroundOnColour1, Ids::BackgroundOnColour2 }))
            return Colour (node, attribute);

        if (IsOneOf (attribute, { Ids::Editable, Ids::DrawBackground, Ids::DrawBorder, Ids::DrawShadow, Ids::DrawLight }))
            return Check (node, attribute);

        return DefaultRow (node, attribute);
    }

    if (type == Ids::PlexaRotatableKnob)
        return attribute == Ids::EnableRightClick ? Check (node, attribute) : DefaultRow (node, attribute);

    // Meters and displays.
    if (type == Ids::PlexaAnalogMeter)        return Wrappers::Plexa::AnalogMeter::CreatePropertyComponent (node, attribute);
    if (type == Ids::PlexaLedMeterPeak)       return Wrappers::Plexa::LedMeterPeakWrapper::CreatePropertyComponent (node, attribute);
    if (type == Ids::PlexaMeterPeak)          return Wrappers::Plexa::MeterPeak::CreatePropertyComponent (node, attribute);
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

    return nullptr;
}

PropertyComponents::Base* CreateModifierPropertyComponent (juce::ValueTree node, const juce::Identifier& attribute)
{
    if (auto* factory = GetCustomFactory())
        if (auto* row = factory->CreatePropertyComponent (node, attribute))
            return row;

    const auto type = node.getType();

    if (type == Ids::PlexaSliderLookAndFeel)
        return Text (node, attribute, attribute == Ids::SliderImagePath ? juce::String ("Use a relative path") : juce::String());

    // The knob look-and-feel and the value-label modifiers choose their rows in their own
    // classes; until those are written every attribute gets a text row.
    if (type == Ids::PlexaKnobLookAndFeel || type == Ids::PlexaDynamicSlider || type == Ids::CustomProperties)
        return Text (node, attribute);

    return nullptr;
}

juce::Array<juce::Identifier> GetLibraryNames()
{
    juce::Array<juce::Identifier> names { Ids::JuceLibrary, Ids::PlexaLibrary };

    if (auto* factory = GetCustomFactory())
        names.addArray (factory->GetLibraryNames());

    return names;
}

juce::Array<juce::Identifier> GetWidgetTypes (const juce::Identifier& library)
{
    if (auto* factory = GetCustomFactory())
    {
        auto types = factory->GetWidgetTypes (library);

        if (! types.isEmpty())
            return types;
    }

    return Ids::BuiltInWidgetTypes (library);
}

} // namespace Corvane::PlexaLayout::Interface
