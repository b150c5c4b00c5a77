/*
 * Wraps an image button whose normal, over and down images, hit-test alpha threshold, toggle and
 * radio settings follow the widget node; a small subclass of the framework's button can ignore the
 * right mouse button. Images are fetched through the resource manager whenever an image path or
 * the threshold changes, and again whenever the image loader reports a reload. The wrapper
 * registers with the loader only after the first full replay and leaves it before the button is
 * destroyed.
 */
#include "Wrappers/Juce/ImageButton.h"

#include "Identifiers.h"
#include "PropertyComponents/Checkbox.h"
#include "PropertyComponents/String.h"
#include "ValueForms.h"

namespace Corvane::PlexaLayout::Wrappers::Juce
{

RightClickAwareImageButton::RightClickAwareImageButton (const juce::String& name)
    : juce::ImageButton (name)
{
}

void RightClickAwareImageButton::mouseDown (const juce::MouseEvent& event)
{
    // While right clicks are disabled, a press with the right button never reaches the framework's
    // button, so it neither arms nor clicks it.
    if (! rightClickEnabled && event.mods.isRightButtonDown())
        return;

    juce::ImageButton::mouseDown (event);
}

void RightClickAwareImageButton::mouseUp (const juce::MouseEvent& event)
{
    // The release is filtered the same way, so a right-button press and release are dropped
    // together.
    if (! rightClickEnabled && event.mods.isRightButtonDown())
        return;

    juce::ImageButton::mouseUp (event);
}

ImageButton::ImageButton (juce::ValueTree widgetNode, ResourceManager* resourceManagerToUse)
    : Base (std::move (widgetNode), resourceManagerToUse),
      button (std::make_unique<RightClickAwareImageButton>())
{
    // 0 leaves right clicks off, 1 makes a click toggle the button, and 0.3 means pixels with
    // lower alpha do not count as hits.
    SetDefaultProperty (Identifiers::EnableRightClick, 0);
    SetDefaultProperty (Identifiers::ButtonNormalImage, "");
    SetDefaultProperty (Identifiers::ButtonOverImage, "");
    SetDefaultProperty (Identifiers::ButtonDownImage, "");
    SetDefaultProperty (Identifiers::ButtonClickingToggleState, 1);
    SetDefaultProperty (Identifiers::RadioGroupId, 0);
    SetDefaultProperty (Identifiers::RadioGroupValue, 0);
    SetDefaultProperty (Identifiers::TriggerMode, false);
    SetDefaultProperty (Identifiers::AlphaThreshold, 0.3);
    ApplyAllProperties();

    // Registered after ApplyAllProperties, so the replay loads the images once and later loads
    // come from edits or reloads.
    if (resourceManager != nullptr)
        if (auto* loader = resourceManager->GetImageLoader())
            loader->AddListener (this);
}

ImageButton::~ImageButton()
{
    if (resourceManager != nullptr)
        if (auto* loader = resourceManager->GetImageLoader())
            loader->RemoveListener (this);

    // The button is released here, once the loader can no longer call LoadImages and before the
    // base destructor runs.
    button = nullptr;
}

void ImageButton::valueTreePropertyChanged (juce::ValueTree& changedNode, const juce::Identifier& attribute)
{
    Base::valueTreePropertyChanged (changedNode, attribute);

    if (changedNode != node)
        return;

    if (attribute == Identifiers::EnableRightClick)
        button->rightClickEnabled = ValueForms::ToBool (node[attribute]);
    else if (attribute == Identifiers::ButtonNormalImage || attribute == Identifiers::ButtonOverImage
             || attribute == Identifiers::ButtonDownImage || attribute == Identifiers::AlphaThreshold)
        LoadImages();
    else if (attribute == Identifiers::ButtonClickingToggleState)
        button->setClickingTogglesState (ValueForms::ToBool (node[attribute]));
    else if (attribute == Identifiers::RadioGroupId)
        button->setRadioGroupId (ValueForms::ToInt (node[attribute]), juce::dontSendNotification);
    else if (attribute == Identifiers::RadioGroupValue)
        button->getProperties().set (Identifiers::Value, ValueForms::ToInt (node[attribute]));
    else if (attribute == Identifiers::TriggerMode)
        button->getProperties().set (Identifiers::Trigger, ValueForms::ToBool (node[attribute]));
}

void ImageButton::LoadImages()
{
    const auto normalPath = node[Identifiers::ButtonNormalImage].toString();
    const auto overPath = node[Identifiers::ButtonOverImage].toString();
    const auto downPath = node[Identifiers::ButtonDownImage].toString();
    const auto threshold = ValueForms::ToAlphaThreshold (node[Identifiers::AlphaThreshold]);

    // An empty path keeps what the button has: normal keeps its image, over follows normal, down
    // keeps the image the button would show pressed before this update.
    const auto normal = normalPath.isNotEmpty() ? FetchImage (resourceManager, normalPath) : button->getNormalImage();
    const auto over = overPath.isNotEmpty() ? FetchImage (resourceManager, overPath) : normal;
    const auto down = downPath.isNotEmpty() ? FetchImage (resourceManager, downPath) : button->getDownImage();

    // The button is not resized to the image, images scale with the button and keep their
    // proportions, and each is drawn at full opacity with no overlay colour. A path whose image is
    // missing gives a null image for that state.
    button->setImages (false, true, true,
                       normal, 1.0f, juce::Colours::transparentBlack,
                       over, 1.0f, juce::Colours::transparentBlack,
                       down, 1.0f, juce::Colours::transparentBlack,
                       threshold);
}

PropertyComponents::Base* ImageButton::CreatePropertyComponent (const juce::ValueTree& widgetNode,
                                                                const juce::Identifier& attribute)
{
    // Right click, toggle on click and trigger mode get checkboxes; radio group, radio value and
    // threshold fall to the base as text.
    if (attribute == Identifiers::EnableRightClick || attribute == Identifiers::ButtonClickingToggleState
        || attribute == Identifiers::TriggerMode)
        return new PropertyComponents::Checkbox (widgetNode, attribute, {});

    if (attribute == Identifiers::ButtonNormalImage || attribute == Identifiers::ButtonOverImage
        || attribute == Identifiers::ButtonDownImage)
        return new PropertyComponents::String (widgetNode, attribute, "Use an absolute path");

    return Base::CreatePropertyComponent (widgetNode, attribute);
}

} // namespace Corvane::PlexaLayout::Wrappers::Juce
