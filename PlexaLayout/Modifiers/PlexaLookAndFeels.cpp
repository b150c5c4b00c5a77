/*
 * Holds two modifiers, each of which owns an image look-and-feel, installs it on its widget and
 * fills it from the node's attributes. The slider modifier sets a thumb image and size, and the
 * knob modifier loads a series of knob frames. Both register with the resource manager's image
 * loader on construction and unregister on destruction. On destruction each clears the widget's
 * look-and-feel only while it is still its own, so the widget does not keep a pointer to the
 * destroyed object. SetWidget installs the look-and-feel first and then replays every attribute,
 * so a widget bound late still receives the full state.
 */
#include "Modifiers/PlexaLookAndFeels.h"

#include "Modifiers/FrameNames.h"
#include "PropertyComponents/Choice.h"
#include "PropertyComponents/String.h"
#include "ResourceManager.h"
#include "ValueForms.h"

namespace Corvane::PlexaLayout::Modifiers
{

namespace
{
const juce::Identifier sliderImagePath ("SliderImagePath"), sliderImageName ("SliderImageName"),
    sliderWidth ("SliderWidth"), sliderHeight ("SliderHeight");

const juce::Identifier knobImagePath ("KnobImagePath"), knobImageName ("KnobImageName"), knobType ("KnobType"),
    firstFrame ("FirstFrame"), lastFrame ("LastFrame"), numFrames ("NumFrames"), frameIndexes ("FrameIndexes"),
    alphaThreshold ("AlphaThreshold");

// Shared by the FirstFrame, LastFrame and NumFrames rows.
const juce::String frameRangeHelp ("Insert an integer value. It is used when KnobType is continuous");

// Does nothing without a resource manager or an image loader, and Unregister below does the same.
void Register (ResourceManager* resourceManager, Plexa::ImageLoader::Listener* listener)
{
    if (resourceManager != nullptr)
        if (auto* loader = resourceManager->GetImageLoader())
            loader->AddListener (listener);
}

void Unregister (ResourceManager* resourceManager, Plexa::ImageLoader::Listener* listener)
{
    if (resourceManager != nullptr)
        if (auto* loader = resourceManager->GetImageLoader())
            loader->RemoveListener (listener);
}

void Install (juce::Component* widget, juce::LookAndFeel& lookAndFeel)
{
    // Set only when it differs, so the widget is told of the change once.
    if (widget != nullptr && &widget->getLookAndFeel() != &lookAndFeel)
        widget->setLookAndFeel (&lookAndFeel);
}
} // namespace

//==============================================================================
PlexaSliderLookAndFeel::PlexaSliderLookAndFeel (juce::ValueTree modifierNode, ResourceManager* resourceManagerToUse)
    : Base (std::move (modifierNode), resourceManagerToUse),
      lookAndFeel (std::make_unique<Plexa::SliderImageLookAndFeel>())
{
    // Numbers are stored as text and read with ValueForms::ToInt when applied.
    SetDefaultProperty (sliderImagePath, "");
    SetDefaultProperty (sliderImageName, "");
    SetDefaultProperty (sliderWidth, "30");
    SetDefaultProperty (sliderHeight, "30");
    // Registered after the defaults are written.
    Register (resourceManager, this);
}

PlexaSliderLookAndFeel::~PlexaSliderLookAndFeel()
{
    Unregister (resourceManager, this);

    // A look-and-feel set on the widget by someone else is left in place.
    if (widget != nullptr && &widget->getLookAndFeel() == lookAndFeel.get())
        widget->setLookAndFeel (nullptr);
}

// A null widget skips installation, but the attributes are still replayed into the look-and-feel.
void PlexaSliderLookAndFeel::SetWidget (juce::Component* newWidget)
{
    widget = newWidget;
    Install (widget, *lookAndFeel);
    ApplyAllProperties();
}

void PlexaSliderLookAndFeel::valueTreePropertyChanged (juce::ValueTree& changedNode, const juce::Identifier& attribute)
{
    if (changedNode != node)
        return;

    // A change to either the path or the name reloads the thumb image.
    if (attribute == sliderImagePath || attribute == sliderImageName)
        LoadImage();
    else if (attribute == sliderWidth || attribute == sliderHeight)
        ApplySize();
}

void PlexaSliderLookAndFeel::ApplySize()
{
    // With the defaults this reads "30" and "30" as a 30 by 30 thumb.
    lookAndFeel->SetThumbSize (ValueForms::ToInt (node[sliderWidth]), ValueForms::ToInt (node[sliderHeight]));

    if (widget != nullptr)
    {
        widget->resized();   // the drag extent follows the thumb size
        widget->repaint();
    }
}

void PlexaSliderLookAndFeel::LoadImage()
{
    // A folder "Knobs" and name "Thumb.png" with the extension ".png" give "Knobs/Thumb.png".
    const auto name = ImageFileName (node[sliderImagePath].toString(), node[sliderImageName].toString(), extension);
    lookAndFeel->SetThumbImage (FetchImage (resourceManager, name));

    if (widget != nullptr)
        widget->repaint();
}

PropertyComponents::Base* PlexaSliderLookAndFeel::CreatePropertyComponent (const juce::ValueTree& modifierNode,
                                                                           const juce::Identifier& attribute)
{
    // Only the path row carries help text.
    return new PropertyComponents::String (modifierNode, attribute,
                                           attribute == sliderImagePath ? juce::String ("Use a relative path")
                                                                        : juce::String());
}

//==============================================================================
PlexaKnobLookAndFeel::PlexaKnobLookAndFeel (juce::ValueTree modifierNode, ResourceManager* resourceManagerToUse)
    : Base (std::move (modifierNode), resourceManagerToUse),
      lookAndFeel (std::make_unique<Plexa::KnobImageLookAndFeel>())
{
    SetDefaultProperty (knobImagePath, "");
    SetDefaultProperty (knobImageName, "");
    // KnobType 0 reads as false in LoadFrames, which picks the continuous range. This matches
    // index 0 of the choice row below.
    SetDefaultProperty (knobType, 0);
    SetDefaultProperty (firstFrame, "0");
    SetDefaultProperty (lastFrame, "1");
    SetDefaultProperty (numFrames, "2");
    SetDefaultProperty (frameIndexes, "0 1");
    // Stored as the double value of the float 0.9f.
    SetDefaultProperty (alphaThreshold, (double) 0.9f);
    // Runs before any widget is bound, so the repaint at its end is skipped here.
    LoadFrames();
    Register (resourceManager, this);
}

PlexaKnobLookAndFeel::~PlexaKnobLookAndFeel()
{
    Unregister (resourceManager, this);

    if (widget != nullptr && &widget->getLookAndFeel() == lookAndFeel.get())
        widget->setLookAndFeel (nullptr);
}

void PlexaKnobLookAndFeel::SetWidget (juce::Component* newWidget)
{
    widget = newWidget;
    Install (widget, *lookAndFeel);
    ApplyAllProperties();
}

// Any attribute change of this node reloads every frame.
void PlexaKnobLookAndFeel::valueTreePropertyChanged (juce::ValueTree& changedNode, const juce::Identifier&)
{
    if (changedNode == node)
        LoadFrames();
}

void PlexaKnobLookAndFeel::LoadFrames()
{
    // A value that is not a finite number leaves the previous threshold in force.
    if (const auto threshold = ValueForms::ToFiniteDouble (node[alphaThreshold], alphaThreshold))
        lookAndFeel->SetAlphaThreshold ((float) *threshold);

    // Without a valid pattern no frames are loaded, but the widget is still repainted.
    const auto pattern = ParseKnobFrameName (node[knobImagePath].toString(), node[knobImageName].toString(), extension);

    if (pattern.has_value())
    {
        // Frames come from the resources only: without a loader through the image cache, never
        // from files relative to the working folder.
        const Plexa::ImageSource fetch = [this] (const juce::String& name) { return FetchImage (resourceManager, name); };

        // A true KnobType uses the listed indexes; false uses FirstFrame, LastFrame and NumFrames.
        if (ValueForms::ToBool (node[knobType]))
        {
            const auto indexes = ParseFrameIndexes (node[frameIndexes].toString());

            // More than maxKnobFrames (1024) indexes are logged and refused, and the frames
            // already loaded are kept.
            if (indexes.size() > maxKnobFrames)
                juce::Logger::writeToLog ("Layout: \"FrameIndexes\" names more than " + juce::String (maxKnobFrames)
                                          + " frames; the frames stay as they were");
            else
                lookAndFeel->LoadFramesByIndex (pattern->path, pattern->base, extension, fetch, indexes, pattern->format);
        }
        else
        {
            const auto count = ValueForms::ToInt (node[numFrames]);

            // Checked against the same limit before any image is fetched.
            if (count > maxKnobFrames)
                juce::Logger::writeToLog ("Layout: \"NumFrames\" of " + juce::String (count) + " is more than "
                                          + juce::String (maxKnobFrames) + "; the frames stay as they were");
            else
                lookAndFeel->LoadFrameRange (pattern->path, pattern->base, extension, fetch,
                                             ValueForms::ToInt (node[firstFrame]), ValueForms::ToInt (node[lastFrame]),
                                             count, pattern->format);
        }
    }

    if (widget != nullptr)
        widget->repaint();
}

PropertyComponents::Base* PlexaKnobLookAndFeel::CreatePropertyComponent (const juce::ValueTree& modifierNode,
                                                                         const juce::Identifier& attribute)
{
    // Index 0 is "continuous" and index 1 is "stateful", which line up with the false and true
    // readings in LoadFrames.
    if (attribute == knobType)
        return new PropertyComponents::Choice (modifierNode, attribute, { "continuous", "stateful" },
                                               "If continuous, the knob will use FirstFrame LastFrame NumFrames. "
                                               "If stateful, FrameIndexes will be used instead");

    juce::String help;

    if (attribute == knobImagePath)
        help = "Image path has to be relative";
    else if (attribute == knobImageName)
        help = "Image filename has to be <filename_XX.png> where XX has to be a 2 digits number referring to the frame number";
    else if (attribute == firstFrame || attribute == lastFrame || attribute == numFrames)
        help = frameRangeHelp;
    else if (attribute == frameIndexes)
        help = "Insert int indexes using space separators (ie: 20 37 60). Used when KnobType is stateful";

    // Every attribute other than KnobType is a text row, with the help chosen above or none.
    return new PropertyComponents::String (modifierNode, attribute, help);
}

} // namespace Corvane::PlexaLayout::Modifiers
