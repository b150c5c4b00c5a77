/*
 * Shows one image from the resource manager in an image component that draws textures stored for
 * OpenGL upright. The wrapper loads the image when the path changes, switches between centred and
 * stretched placement, and can hand the image to an OpenGL converter, showing the converted image
 * only when the answer carries the ticket of the latest request. It registers with the converter
 * and the image loader, and with the node through the base.
 */
#include "Wrappers/Juce/ImageComponent.h"

#include "Identifiers.h"
#include "PropertyComponents/Choice.h"
#include "PropertyComponents/String.h"
#include "ValueForms.h"

namespace Corvane::PlexaLayout::Wrappers::Juce
{

OpenGLAwareImageComponent::OpenGLAwareImageComponent (const juce::String& name)
    : juce::ImageComponent (name)
{
}

void OpenGLAwareImageComponent::paint (juce::Graphics& g)
{
    const auto picture = getImage();

    // Nothing is drawn for a null image, so a missing file leaves the area empty.
    if (! picture.isValid())
        return;

    // OpenGL textures are stored bottom row first.
    const auto flip = Plexa::IsOpenGLImage (picture);
    // Mirrors vertically about the component's height: with height 100, y 0 maps to 100 and y 100
    // to 0. The mirror is its own inverse, so adding it a second time after drawing restores the
    // context.
    const auto flipTransform = juce::AffineTransform (1.0f, 0.0f, 0.0f, 0.0f, -1.0f, static_cast<float> (getHeight()));

    if (flip)
        g.addTransform (flipTransform);

    // Full opacity, whatever the context held before.
    g.setOpacity (1.0f);
    g.drawImage (picture, getLocalBounds().toFloat(), getImagePlacement());

    if (flip)
        g.addTransform (flipTransform);
}

ImageComponent::ImageComponent (juce::ValueTree widgetNode, ResourceManager* resourceManagerToUse)
    : Base (std::move (widgetNode), resourceManagerToUse),
      component (std::make_unique<OpenGLAwareImageComponent>())
{
    component->setImagePlacement (juce::RectanglePlacement::centred);

    if (resourceManager != nullptr)
        if (auto* converter = resourceManager->GetOpenGLImageConverter())
            converter->AddListener (this);

    SetDefaultProperty (Identifiers::ImagePath, "");
    // DrawingMode 0 keeps the centred placement set above.
    SetDefaultProperty (Identifiers::DrawingMode, 0);
    ApplyAllProperties();

    if (resourceManager != nullptr)
        if (auto* loader = resourceManager->GetImageLoader())
            loader->AddListener (this);
}

ImageComponent::~ImageComponent()
{
    if (resourceManager != nullptr)
    {
        if (auto* converter = resourceManager->GetOpenGLImageConverter())
            converter->RemoveListener (this);

        if (auto* loader = resourceManager->GetImageLoader())
            loader->RemoveListener (this);
    }

    // Released after both listeners are gone and before the base destructor runs.
    component = nullptr;
}

void ImageComponent::valueTreePropertyChanged (juce::ValueTree& changedNode, const juce::Identifier& attribute)
{
    Base::valueTreePropertyChanged (changedNode, attribute);

    if (changedNode != node)
        return;

    if (attribute == Identifiers::ImagePath)
    {
        LoadImage();
    }
    else if (attribute == Identifiers::DrawingMode)
    {
        // Only 1 stretches; 0, 2 or unreadable text all centre the image.
        component->setImagePlacement (ValueForms::ToInt (node[attribute]) == 1 ? juce::RectanglePlacement::stretchToFit
                                                                                : juce::RectanglePlacement::centred);
        component->repaint();
    }
}

void ImageComponent::LoadImage()
{
    // Cleared first, so an empty path or a missing manager leaves no image rather than the
    // previous one.
    component->setImage ({});
    const auto path = node[Identifiers::ImagePath].toString();

    if (path.isEmpty() || resourceManager == nullptr)
        return;

    const auto image = FetchImage (resourceManager, path);
    component->setImage (image);

    // Conversion is requested only when a converter exists and openGLConversion is set; the newest
    // request's ticket is kept so that answers can be matched to it.
    if (auto* converter = resourceManager->GetOpenGLImageConverter(); converter != nullptr && openGLConversion)
        pendingTicket = converter->QueueConversion (image);
}

void ImageComponent::ImageConverted (juce::Image image, juce::int64 ticket)
{
    // An answer replaces the shown image only when it carries the latest ticket; a zero ticket is
    // never accepted, and answers to earlier requests are dropped.
    if (ticket != 0 && ticket == pendingTicket)
        component->setImage (image);
}

PropertyComponents::Base* ImageComponent::CreatePropertyComponent (const juce::ValueTree& widgetNode,
                                                                   const juce::Identifier& attribute)
{
    if (attribute == Identifiers::ImagePath)
        return new PropertyComponents::String (widgetNode, attribute, "Use a relative path");

    if (attribute == Identifiers::DrawingMode)
        return new PropertyComponents::Choice (widgetNode, attribute, { "Centred", "StretchToFit" }, {});

    return Base::CreatePropertyComponent (widgetNode, attribute);
}

} // namespace Corvane::PlexaLayout::Wrappers::Juce
