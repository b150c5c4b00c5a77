/*
 * Binds a layout node's LED meter attributes to a held toolkit LedMeterPeak. The LED counts and
 * the eight on/off images are table-driven: each table pairs an attribute name with a setter
 * member pointer, so writing defaults and handling changes walk the same entries. Other attributes
 * go through an if-else chain. Images load by path from the resource manager's image cache, and
 * LedPositions is parsed as a whitespace-separated list. Checkbox and Mode rows are built here;
 * every other row comes from Base.
 */
#include "Wrappers/Plexa/LedMeterPeakWrapper.h"

#include "PropertyComponents/Checkbox.h"
#include "PropertyComponents/Choice.h"
#include "ValueForms.h"
#include "Wrappers/Plexa/MeterRanges.h"

namespace Corvane::PlexaLayout::Wrappers::Plexa
{

namespace
{
using Led = ::Corvane::Plexa::LedMeterPeak;

const juce::Identifier vertical ("Vertical"), radial ("Radial"), ledPositions ("LedPositions"), ledWidth ("LedWidth"),
    ledHeight ("LedHeight"), mode ("Mode"), rangeIdentifier ("RangeIdentifier"), startRadiansAngle ("StartRadiansAngle"),
    endRadiansAngle ("EndRadiansAngle"), onlyFullLeds ("OnlyFullLeds");

// The Mode row shows these five names, and the chosen integer goes to SetMode unchanged.
const juce::StringArray modeNames { "Meter", "GRMeter", "Stereo", "StereoSpan", "BipolarMeter" };

// The four groups' counts and images, in the order their defaults are written.
struct CountAttribute
{
    juce::Identifier name;
    // Pointer to the LedMeterPeak setter that takes the count, called on the held widget as
    // (widget.*set) (n).
    void (Led::*set) (int);
};

const CountAttribute counts[] = {
    { "NumGreenLeds", &Led::SetNumGreenLeds },
    { "NumYellowLeds", &Led::SetNumYellowLeds },
    { "NumOrangeLeds", &Led::SetNumOrangeLeds },
    { "NumRedLeds", &Led::SetNumRedLeds },
};

struct ImageAttribute
{
    juce::Identifier name;
    void (Led::*set) (const juce::Image&);
};

const ImageAttribute images[] = {
    { "OffGreenImage", &Led::SetOffGreenImage },   { "OnGreenImage", &Led::SetOnGreenImage },
    { "OffYellowImage", &Led::SetOffYellowImage }, { "OnYellowImage", &Led::SetOnYellowImage },
    { "OffOrangeImage", &Led::SetOffOrangeImage }, { "OnOrangeImage", &Led::SetOnOrangeImage },
    { "OffRedImage", &Led::SetOffRedImage },       { "OnRedImage", &Led::SetOnRedImage },
};
} // namespace

LedMeterPeakWrapper::LedMeterPeakWrapper (juce::ValueTree widgetNode, ResourceManager* resourceManagerToUse)
    : Base (std::move (widgetNode), resourceManagerToUse)
{
    // The defaults give a vertical, non-radial meter with zero LEDs in each group, no images or
    // positions, and OnlyFullLeds on.
    SetDefaultProperty (vertical, true);
    SetDefaultProperty (radial, false);

    for (const auto& count : counts)
        SetDefaultProperty (count.name, 0);

    for (const auto& image : images)
        SetDefaultProperty (image.name, "");

    SetDefaultProperty (ledPositions, "");
    SetDefaultProperty (ledWidth, 0);
    SetDefaultProperty (ledHeight, 0);
    SetDefaultProperty (mode, 0);
    SetDefaultProperty (rangeIdentifier, "");
    SetDefaultProperty (startRadiansAngle, 130);
    SetDefaultProperty (endRadiansAngle, 410);
    SetDefaultProperty (onlyFullLeds, true);
    ApplyAllProperties();
}

LedMeterPeakWrapper::~LedMeterPeakWrapper() = default;

void LedMeterPeakWrapper::valueTreePropertyChanged (juce::ValueTree& changedNode, const juce::Identifier& attribute)
{
    Base::valueTreePropertyChanged (changedNode, attribute);

    if (changedNode != node)
        return;

    // Read once; every branch below converts this same value.
    const auto value = node[attribute];

    // The table lookups come first and return on a match, so a count or image attribute never
    // reaches the chain below.
    for (const auto& count : counts)
        if (attribute == count.name)
            return (widget.*count.set) (ValueForms::ToInt (value));

    for (const auto& image : images)
        if (attribute == image.name)
        {
            // Loaded from the image cache by path; with no resource manager or no cache, the image
            // also stays as it is.
            const auto path = value.toString();

            // An empty path keeps the image there is.
            if (path.isNotEmpty() && resourceManager != nullptr)
                if (auto* cache = resourceManager->GetImageCache())
                    (widget.*image.set) (cache->GetImage (path));

            return;
        }

    // Each remaining attribute maps to one setter; positions are re-parsed from the node rather
    // than taken from value.
    if (attribute == vertical)            widget.SetVertical (ValueForms::ToBool (value));
    else if (attribute == radial)         widget.SetRadial (ValueForms::ToBool (value));
    else if (attribute == ledPositions)   ApplyPositions();
    else if (attribute == ledWidth)       widget.SetLedWidth (ValueForms::ToInt (value));
    else if (attribute == ledHeight)      widget.SetLedHeight (ValueForms::ToInt (value));
    else if (attribute == mode)           widget.SetMode (ValueForms::ToInt (value));
    else if (attribute == rangeIdentifier) widget.SetRangeIdentifier (value.toString());
    else if (attribute == startRadiansAngle) widget.SetStartAngle (ValueForms::ToInt (value));
    else if (attribute == endRadiansAngle) widget.SetEndAngle (ValueForms::ToInt (value));
    else if (attribute == onlyFullLeds)   widget.SetOnlyFullLeds (ValueForms::ToBool (value));
}

void LedMeterPeakWrapper::ApplyPositions()
{
    const auto text = node[ledPositions].toString();

    // An empty list keeps the positions there are.
    if (text.isEmpty())
        return;

    juce::StringArray tokens;
    // Splits on spaces, tabs and line breaks, with double quotes as quote characters: "10 20 30"
    // sets LEDs 0, 1 and 2 to 10, 20 and 30.
    tokens.addTokens (text, " \n\r\t", "\"");

    // The meter ignores indices past its LED limit, so a huge list cannot grow it without end.
    for (int i = 0; i < juce::jmin (tokens.size(), Led::maxLeds); ++i)
    {
        // resized runs after each position is set, so the layout follows every change.
        widget.SetLedPosition (i, ValueForms::ToInt (tokens[i]));
        widget.resized();
    }
}

PropertyComponents::Base* LedMeterPeakWrapper::CreatePropertyComponent (const juce::ValueTree& widgetNode,
                                                                        const juce::Identifier& attribute)
{
    // Only the three booleans and Mode get their own rows; counts, images, sizes and angles use
    // Base's row.
    if (IsOneOf (attribute, { vertical, radial, onlyFullLeds }))
        return new PropertyComponents::Checkbox (widgetNode, attribute, {});

    if (attribute == mode)
        return new PropertyComponents::Choice (widgetNode, attribute, modeNames, {});

    return Base::CreatePropertyComponent (widgetNode, attribute);
}

} // namespace Corvane::PlexaLayout::Wrappers::Plexa
