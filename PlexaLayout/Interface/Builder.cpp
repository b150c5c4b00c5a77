#include "Interface/Builder.h"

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

#include <cstring>
#include <limits>

namespace Corvane::PlexaLayout::Interface
{

namespace
{
template <typename WrapperType>
Wrappers::Base* Make (const juce::ValueTree& node, ResourceManager* resourceManager)
{
    return new WrapperType (node, resourceManager);
}

using WrapperMaker = Wrappers::Base* (*) (const juce::ValueTree&, ResourceManager*);

struct WidgetType
{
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

Builder::Builder (juce::Component* parentComponent, juce::ValueTree panelNode)
    : parent (parentComponent), panel (std::move (panelNode))
{
}

Builder::~Builder()
{
    resources = nullptr;

    while (! wrappers.isEmpty())
        wrappers.removeLast();

    panel = {};
}

void Builder::Build()
{
    if (! panel.isValid())
    {
        juce::Logger::writeToLog ("Layout: ERROR: no panel to build");
        return;
    }

    for (int i = 0; i < panel.getNumChildren(); ++i)
    {
        const auto child = panel.getChild (i);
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

    if (parent != nullptr)
        parent->setBounds (parent->getX(), parent->getY(),
                           ValueForms::ToInt (panel[Identifiers::Width]),
                           ValueForms::ToInt (panel[Identifiers::Height]));
}

Wrappers::Base* Builder::FindWrapper (const juce::String& id) const
{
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
    if (auto* factory = GetCustomFactory())
        if (auto* wrapper = factory->CreateWrapper (widgetNode, resourceManager))
            return wrapper;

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

    const auto type = modifierNode.getType();

    if (type == Identifiers::PlexaKnobLookAndFeel)
        return new Modifiers::PlexaKnobLookAndFeel (modifierNode, resourceManager);

    if (type == Identifiers::PlexaSliderLookAndFeel)
        return new Modifiers::PlexaSliderLookAndFeel (modifierNode, resourceManager);

    if (type == Identifiers::PlexaDynamicSlider)
        return new Modifiers::PlexaDynamicSlider (modifierNode, resourceManager);

    return nullptr;
}

namespace
{
// The framework's XML reader and its tree conversion recurse once per nesting level, so a
// hostile document could exhaust the stack. This counts the deepest nesting of element tags,
// erring towards too deep (a ">" inside an attribute value looks like an open tag).
int NestingDepth (const char* text)
{
    int depth = 0, deepest = 0;
    bool inOpenTag = false;
    char previous = 0;

    // Bytewise: every character that matters here is ASCII.
    for (auto* p = text; *p != 0; ++p)
    {
        const auto c = *p;

        if (c == '<')
        {
            const auto next = *(p + 1);

            if (next == '/')
                depth = juce::jmax (0, depth - 1);
            else if (next != '!' && next != '?')
            {
                deepest = juce::jmax (deepest, ++depth);
                inOpenTag = true;
            }
        }
        else if (c == '>')
        {
            if (inOpenTag && previous == '/')
                depth = juce::jmax (0, depth - 1);

            inOpenTag = false;
        }

        previous = c;
    }

    return deepest;
}
// Well-formed UTF-8 only: no overlong forms, surrogates or values past U+10FFFF. JUCE 7.0.5
// sizes a copy of UTF-8 text by its decoded characters but copies its bytes, so an overlong
// form in a document overran the heap.
bool IsStrictUtf8 (const unsigned char* p, size_t size)
{
    for (size_t i = 0; i < size;)
    {
        const auto c = p[i];

        if (c < 0x80) { ++i; continue; }

        int extra = 0;
        unsigned char low = 0x80, high = 0xbf;

        if (c >= 0xc2 && c <= 0xdf)       extra = 1;
        else if (c == 0xe0)               { extra = 2; low = 0xa0; }
        else if (c == 0xed)               { extra = 2; high = 0x9f; }
        else if (c >= 0xe1 && c <= 0xef)  extra = 2;
        else if (c == 0xf0)               { extra = 3; low = 0x90; }
        else if (c >= 0xf1 && c <= 0xf3)  extra = 3;
        else if (c == 0xf4)               { extra = 3; high = 0x8f; }
        else                              return false;

        if (size - i <= static_cast<size_t> (extra))
            return false;

        if (p[i + 1] < low || p[i + 1] > high)
            return false;

        for (int k = 2; k <= extra; ++k)
            if ((p[i + static_cast<size_t> (k)] & 0xc0) != 0x80)
                return false;

        i += static_cast<size_t> (extra) + 1;
    }

    return true;
}

// JUCE 7.0.5's XML reader loops for ever on a processing instruction followed by text inside an
// element ("<a><?p?>x</a>"), and document type declarations can define entities that it expands
// into such markup. Layouts use neither: the declaration "<?xml ...?>" before the document element
// is the only processing instruction taken. Returns what is refused, or nothing.
juce::String FindUnsupportedMarkup (const char* text)
{
    static constexpr char doctype[] = "<!doctype";

    for (auto* p = text; *p != 0; ++p)
    {
        size_t k = 0;

        while (k < sizeof (doctype) - 1 && p[k] != 0 && (p[k] | 0x20) == doctype[k])
            ++k;

        if (k == sizeof (doctype) - 1)
            return "a document type declaration";
    }

    bool inDocumentElement = false;

    for (auto* p = text; *p != 0; ++p)
    {
        if (*p != '<')
            continue;

        const auto next = *(p + 1);

        if (next == '?' && inDocumentElement)
            return "a processing instruction inside the document element";

        if (next != '?' && next != '!')
            inDocumentElement = true;
    }

    return {};
}
} // namespace

juce::String Builder::FindDocumentProblem (const void* data, size_t size)
{
    const auto* bytes = static_cast<const char*> (data);

    // The framework walks text as UTF-8 and steps past the end of a malformed sequence.
    if (size > static_cast<size_t> (std::numeric_limits<int>::max())
        || (size > 0 && ! IsStrictUtf8 (reinterpret_cast<const unsigned char*> (bytes), size)))
        return "is not UTF-8 text";

    // The scans below stop at a zero byte, which the framework's text ends at as well.
    const juce::String text (juce::CharPointer_UTF8 (size > 0 ? bytes : ""), juce::CharPointer_UTF8 (size > 0 ? bytes + size : ""));
    const auto* terminated = text.toRawUTF8();

    if (const auto refused = FindUnsupportedMarkup (terminated); refused.isNotEmpty())
        return "holds " + refused;

    if (NestingDepth (terminated) > maxDocumentDepth)
        return "is nested deeper than " + juce::String (maxDocumentDepth) + " levels";

    return {};
}

std::unique_ptr<juce::XmlElement> Builder::ParseXml (const void* data, size_t size, const juce::String& nameForLog)
{
    if (const auto problem = FindDocumentProblem (data, size); problem.isNotEmpty())
    {
        juce::Logger::writeToLog ("Layout: ERROR: \"" + nameForLog + "\" " + problem);
        return {};
    }

    const auto* bytes = static_cast<const char*> (data);
    juce::XmlDocument document (size > 0 ? juce::String::fromUTF8 (bytes, static_cast<int> (size)) : juce::String());
    auto element = document.getDocumentElement();

    if (element == nullptr)
        juce::Logger::writeToLog ("Layout: ERROR: \"" + nameForLog + "\" is not a layout document: "
                                  + document.getLastParseError());

    return element;
}

std::unique_ptr<juce::XmlElement> Builder::ParseXml (const juce::String& xmlText, const juce::String& nameForLog)
{
    return ParseXml (xmlText.toRawUTF8(), xmlText.getNumBytesAsUTF8(), nameForLog);
}

juce::ValueTree Builder::ParseDocument (const void* data, size_t size, const juce::String& nameForLog)
{
    const auto element = ParseXml (data, size, nameForLog);
    return element != nullptr ? juce::ValueTree::fromXml (*element) : juce::ValueTree();
}

juce::ValueTree Builder::ParseDocument (const juce::String& xmlText, const juce::String& nameForLog)
{
    const auto element = ParseXml (xmlText, nameForLog);
    return element != nullptr ? juce::ValueTree::fromXml (*element) : juce::ValueTree();
}

std::unique_ptr<juce::Drawable> Builder::ParseSvg (const void* data, size_t size, const juce::String& nameForLog)
{
    const auto element = ParseXml (data, size, nameForLog);

    if (element == nullptr)
        return {};

    auto drawable = juce::Drawable::createFromSVG (*element);

    if (drawable == nullptr)
        juce::Logger::writeToLog ("Layout: ERROR: \"" + nameForLog + "\" is not an SVG picture");

    return drawable;
}


} // namespace Corvane::PlexaLayout::Interface
