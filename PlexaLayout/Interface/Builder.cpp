/*
 * Turns the children of one panel node into wrapped widgets. CreateWrapper asks the installed
 * custom factory first and then the widget-type table; Build keeps each wrapper it gets, adds its
 * widget to the parent and then sizes the parent to the panel. The Find and Get methods look
 * wrappers up by their node's Id. CreateModifier resolves modifier nodes the same way, factory
 * first. The static parsers send every XML or SVG document through GuardedXmlReader before the
 * framework parses it and log each refusal. ParseSvg also trims path tails the framework reader
 * mishandles and refuses pictures whose bounds are out of range.
 */
#include "Interface/Builder.h"
#include "Interface/GuardedXmlReader.h"

#include "Identifiers.h"
#include "ValueForms.h"
#include "Wrappers/Base.h"
#include "Modifiers/Base.h"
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

#include <cmath>


namespace Corvane::PlexaLayout::Interface
{

namespace
{
// Each instantiation is a plain function with one signature, so the table can hold it as a
// WrapperMaker pointer; the caller owns the returned wrapper, and Build hands it to its
// OwnedArray.
template <typename WrapperType>
Wrappers::Base* Make (const juce::ValueTree& node, ResourceManager* resourceManager)
{
    return new WrapperType (node, resourceManager);
}

using WrapperMaker = Wrappers::Base* (*) (const juce::ValueTree&, ResourceManager*);

struct WidgetType
{
    // A reference to the extern constant rather than a copy: the address is fixed at static
    // initialisation, and the comparison only happens later, when a wrapper is created.
    const juce::Identifier& type;
    WrapperMaker make;
};

// In the order the node type is compared. Toolkit widget types without a wrapper yet are skipped
// like unknown ones.
const WidgetType widgetTypes[] = {
    { Identifiers::ImageComponent,  Make<Wrappers::Juce::ImageComponent> },
    { Identifiers::ComboBox,        Make<Wrappers::Juce::ComboBox> },
    { Identifiers::HyperlinkButton, Make<Wrappers::Juce::HyperlinkButton> },
    { Identifiers::ImageButton,     Make<Wrappers::Juce::ImageButton> },
    { Identifiers::Label,           Make<Wrappers::Juce::Label> },
    { Identifiers::Slider,          Make<Wrappers::Juce::Slider> },
    { Identifiers::TextButton,      Make<Wrappers::Juce::TextButton> },
    { Identifiers::ToggleButton,    Make<Wrappers::Juce::ToggleButton> },

    // Toolkit controls.
    { Identifiers::PlexaImageButton,     Make<Wrappers::Plexa::ImageButton> },
    { Identifiers::PlexaLambdaButton,    Make<Wrappers::Plexa::LambdaButton> },
    { Identifiers::PlexaLambdaComponent, Make<Wrappers::Plexa::LambdaComponent> },
    { Identifiers::PlexaLambdaSlider,    Make<Wrappers::Plexa::LambdaSlider> },
    { Identifiers::PlexaKnob,            Make<Wrappers::Plexa::Knob> },
    { Identifiers::PlexaSlider,          Make<Wrappers::Plexa::Slider> },
    { Identifiers::PlexaCentredLabel,    Make<Wrappers::Plexa::CentredLabel> },
    { Identifiers::PlexaDragButton,      Make<Wrappers::Plexa::DragButton> },
    { Identifiers::PlexaMultipleStatesImageButton, Make<Wrappers::Plexa::MultipleStatesImageButton> },
    { Identifiers::PlexaComboBox,        Make<Wrappers::Plexa::PlexaComboBox> },

    // Meters and displays.
    { Identifiers::PlexaAnalogMeter,       Make<Wrappers::Plexa::AnalogMeter> },
    { Identifiers::PlexaLedMeterPeak,      Make<Wrappers::Plexa::LedMeterPeakWrapper> },
    { Identifiers::PlexaMeterPeak,         Make<Wrappers::Plexa::MeterPeak> },
    { Identifiers::PlexaLambdaMeter,       Make<Wrappers::Plexa::LambdaMeter> },
    { Identifiers::PlexaRotatableKnob,     Make<Wrappers::Plexa::RotatableKnob> },
    { Identifiers::PlexaTunerOscilloscope, Make<Wrappers::Plexa::TunerOscilloscope> },
    { Identifiers::PlexaTunerSeismograph,  Make<Wrappers::Plexa::TunerSeismograph> },
    { Identifiers::PlexaSlicerButton,      Make<Wrappers::Plexa::SlicerButton> },
    { Identifiers::PlexaSlicerSlider,      Make<Wrappers::Plexa::SlicerSlider> },
    { Identifiers::PlexaDelayGraph,        Make<Wrappers::Plexa::DelayGraph> },
    { Identifiers::PlexaWaveDisplayer,     Make<Wrappers::Plexa::WaveDisplayer> },
};
} // namespace

// The parent may be null: Build then still makes every wrapper, so lookups by id work, but places
// and sizes nothing.
Builder::Builder (juce::Component* parentComponent, juce::ValueTree panelNode)
    : parent (parentComponent), panel (std::move (panelNode))
{
}

Builder::~Builder()
{
    resources = nullptr;

    // removeLast deletes each wrapper it takes off, so the wrappers go in reverse build order.
    while (! wrappers.isEmpty())
        wrappers.removeLast();

    panel = {};
}

void Builder::Build()
{
    // Without a valid panel nothing is made and the parent keeps its size.
    if (! panel.isValid())
    {
        juce::Logger::writeToLog ("Layout: ERROR: no panel to build");
        return;
    }

    // The child index, not the count of wrappers made, goes to AddToParent, so a skipped node
    // still uses up its position: with an unknown node at index 1, the node at index 2 is added
    // with index 2.
    for (int i = 0; i < panel.getNumChildren(); ++i)
    {
        const auto child = panel.getChild (i);
        // The builder itself is the resource manager, and it owns the wrappers, so the images,
        // fonts and caches they reach through it stay available for their whole life.
        auto* wrapper = CreateWrapper (child, this);

        if (wrapper == nullptr)
        {
            juce::Logger::writeToLog ("Layout: unknown widget type \"" + child.getType().toString() + "\" (id \""
                                      + child[Identifiers::Id].toString() + "\") skipped");
            continue;
        }

        wrappers.add (wrapper);

        if (parent != nullptr)
            wrapper->AddToParent (parent, i);
    }

    // Only the size comes from the panel node; the parent's current x and y are passed back
    // unchanged.
    if (parent != nullptr)
        parent->setBounds (parent->getX(), parent->getY(),
                           ValueForms::ToInt (panel[Identifiers::Width]),
                           ValueForms::ToInt (panel[Identifiers::Height]));
}

Wrappers::Base* Builder::FindWrapper (const juce::String& id) const
{
    // A linear scan in build order comparing the Id property as text, so the first match wins.
    for (auto* wrapper : wrappers)
        if (wrapper->GetTree()[Identifiers::Id].toString() == id)
            return wrapper;

    return nullptr;
}

juce::Component* Builder::FindComponent (const juce::String& id) const
{
    if (auto* wrapper = FindWrapper (id))
        return wrapper->GetComponent();

    return nullptr;
}

juce::ValueTree Builder::GetTree (const juce::String& id) const
{
    if (auto* wrapper = FindWrapper (id))
        return wrapper->GetTree();

    return {};
}

juce::ValueTree Builder::GetProperty (const juce::String& id, const juce::String& childType) const
{
    // An empty text is no identifier at all.
    if (childType.isEmpty())
        return {};

    if (auto* wrapper = FindWrapper (id))
        return wrapper->GetTree().getChildWithName (juce::Identifier (childType));

    return {};
}

Wrappers::Base* Builder::CreateWrapper (const juce::ValueTree& widgetNode, ResourceManager* resourceManager)
{
    // A factory answering null falls through to the built-in table, so an application can add
    // types without having to handle the built-in ones.
    if (auto* factory = GetCustomFactory())
        if (auto* wrapper = factory->CreateWrapper (widgetNode, resourceManager))
            return wrapper;

    // The type is matched against each entry in table order; with no match the result is null,
    // which Build logs and skips.
    for (const auto& entry : widgetTypes)
        if (widgetNode.getType() == entry.type)
            return entry.make (widgetNode, resourceManager);

    return nullptr;
}

Modifiers::Base* Builder::CreateModifier (const juce::ValueTree& modifierNode, ResourceManager* resourceManager)
{
    if (auto* factory = GetCustomFactory())
        if (auto* modifier = factory->CreateModifier (modifierNode, resourceManager))
            return modifier;

    // Only three built-in modifier types exist; anything else the factory did not take yields
    // null.
    const auto type = modifierNode.getType();

    if (type == Identifiers::PlexaKnobLookAndFeel)
        return new Modifiers::PlexaKnobLookAndFeel (modifierNode, resourceManager);

    if (type == Identifiers::PlexaSliderLookAndFeel)
        return new Modifiers::PlexaSliderLookAndFeel (modifierNode, resourceManager);

    if (type == Identifiers::PlexaDynamicSlider)
        return new Modifiers::PlexaDynamicSlider (modifierNode, resourceManager);

    return nullptr;
}

juce::String Builder::FindDocumentProblem (const void* data, size_t size)
{
    return GuardedXmlReader::FindProblem (data, size);
}

std::unique_ptr<juce::XmlElement> Builder::ParseXml (const void* data, size_t size, const juce::String& nameForLog)
{
    // A refused document never reaches the parser. An overlong UTF-8 sequence, for example, gives
    // the log line: Layout: ERROR: "name" is not UTF-8 text.
    auto read = GuardedXmlReader::Parse (data, size);

    // A refusal and a parse error are logged differently; only the second carries the framework's
    // own error text.
    if (read.refusal.isNotEmpty())
        juce::Logger::writeToLog ("Layout: ERROR: \"" + nameForLog + "\" " + read.refusal);
    else if (read.element == nullptr)
        juce::Logger::writeToLog ("Layout: ERROR: \"" + nameForLog + "\" is not a layout document: " + read.parseError);

    // Null on either failure path, after one log line.
    return std::move (read.element);
}

std::unique_ptr<juce::XmlElement> Builder::ParseXml (const juce::String& xmlText, const juce::String& nameForLog)
{
    // The text is converted back to UTF-8 bytes so that the markup and nesting checks apply to it
    // too; getNumBytesAsUTF8 leaves out the terminating zero.
    return ParseXml (xmlText.toRawUTF8(), xmlText.getNumBytesAsUTF8(), nameForLog);
}

juce::ValueTree Builder::ParseDocument (const void* data, size_t size, const juce::String& nameForLog)
{
    const auto element = ParseXml (data, size, nameForLog);
    // A failed parse yields an invalid tree, which callers can test with isValid, as Build does
    // with its panel.
    return element != nullptr ? juce::ValueTree::fromXml (*element) : juce::ValueTree();
}

juce::ValueTree Builder::ParseDocument (const juce::String& xmlText, const juce::String& nameForLog)
{
    const auto element = ParseXml (xmlText, nameForLog);
    return element != nullptr ? juce::ValueTree::fromXml (*element) : juce::ValueTree();
}

namespace
{
// The framework's path reader (7.0.5) steps past the end of a path whose last command is a
// horizontal or vertical line still waiting for a number: "M0 0 H", or "H5 " with a separator
// after the number, as an editor's trailing newline gives. Such a tail draws nothing: it is cut.
void TrimPathTails (juce::XmlElement& element)
{
    // Only elements that carry a d attribute are rewritten; every child is still visited below.
    if (element.hasAttribute ("d"))
    {
        auto path = element.getStringAttribute ("d");
        const auto original = path;

        // Whitespace as the reader itself knows it (trimEnd shares its definition, vertical tab included).
        const auto endsInATail = [] (const juce::String& text)
        {
            // Only a trailing comma or an H or V command letter counts as a tail.
            return text.isNotEmpty() && juce::String (",HhVv").containsChar (text.getLastCharacter());
        };

        // Trailing whitespace, commas and H or V letters are peeled off repeatedly, for example
        // "M0 0 H5, V \n" becomes "M0 0 H5, V", then "M0 0 H5,", then "M0 0 H5".
        for (path = path.trimEnd(); endsInATail (path);)
            path = path.dropLastCharacters (1).trimEnd();

        // The attribute is written back only when trimming changed it.
        if (path != original)
            element.setAttribute ("d", path);
    }

    // The reader in front refused documents nested deeper than a panel ever is.
    for (auto* child : element.getChildIterator())
        TrimPathTails (*child);
}
} // namespace

std::unique_ptr<juce::Drawable> Builder::ParseSvg (const void* data, size_t size, const juce::String& nameForLog)
{
    const auto element = ParseXml (data, size, nameForLog);

    if (element == nullptr)
        return {};

    // Trimming must come before createFromSVG, since the framework's path reader runs inside that
    // call.
    TrimPathTails (*element);
    // Null when the element is not an SVG picture the framework can build.
    auto drawable = juce::Drawable::createFromSVG (*element);

    if (drawable == nullptr)
    {
        juce::Logger::writeToLog ("Layout: ERROR: \"" + nameForLog + "\" is not an SVG picture");
        return {};
    }

    // A picture is drawn scaled into its box: coordinates far beyond any screen make that scale
    // overflow the framework's integer clip arithmetic, so such a picture is refused, not drawn.
    constexpr float maxExtent = 1.0e6f;
    const auto bounds = drawable->getDrawableBounds();
    const auto within = [&] (float value)   { return std::isfinite (value) && std::abs (value) <= maxExtent; };

    // All four edges are tested, so a picture spanning 0 to 2,000,000 is refused on its right edge
    // alone; NaN or infinite bounds fail isfinite and are refused as well.
    if (! (within (bounds.getX()) && within (bounds.getY()) && within (bounds.getRight()) && within (bounds.getBottom())))
    {
        juce::Logger::writeToLog ("Layout: ERROR: \"" + nameForLog + "\" has coordinates out of range");
        return {};
    }

    return drawable;
}


} // namespace Corvane::PlexaLayout::Interface
