#pragma once

#include "ResourceManager.h"
#include "Interface/CustomFactory.h"
#include "Interface/GuardedXmlReader.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Corvane::PlexaLayout::Interface
{

/**
    Builds one panel: one wrapper and one widget per widget node of the panel's layout tree,
    added to the parent component in document order; then finds the widgets by their "Id".
    Also the resource manager through which the wrappers reach images, fonts and resources.
    Message thread only.
*/
class Builder : public ResourceManager
{
public:
    /** Nothing is built yet; the parent is not owned. */
    Builder (juce::Component* parent, juce::ValueTree panel);

    /** Deletes the wrappers, last built first; their widgets leave the parent. */
    ~Builder() override;

    void SetImageLoader (Plexa::ImageLoader* loader) noexcept   { imageLoader = loader; }
    void SetResources (Plexa::Resources::Ptr newResources)      { resources = std::move (newResources); }
    void SetImageCache (Plexa::ImageCache* cache) noexcept      { imageCache = cache; }
    void SetFontCache (Plexa::FontCache* cache) noexcept        { fontCache = cache; }

    Plexa::ImageLoader* GetImageLoader() override                { return imageLoader; }
    Plexa::Resources::Ptr GetResources() override                { return resources; }
    Plexa::ImageCache* GetImageCache() override                  { return imageCache; }
    Plexa::FontCache* GetFontCache() override                    { return fontCache; }
    OpenGLImageConverter* GetOpenGLImageConverter() override     { return converter; }

    /** Makes the widgets of the panel node's children and sizes the parent to the panel. */
    void Build();

    /** The widget of the first node whose "Id" equals the id, or null. */
    juce::Component* FindComponent (const juce::String& id) const;

    /** FindComponent as the wanted class; null when missing or of another class. */
    template <typename ComponentType>
    ComponentType* FindComponentAs (const juce::String& id) const
    {
        return dynamic_cast<ComponentType*> (FindComponent (id));
    }

    /** The live widget node of the first node whose "Id" equals the id, or an invalid tree. */
    juce::ValueTree GetTree (const juce::String& id) const;

    /** The first child of that type under the widget node with the id, or an invalid tree. */
    juce::ValueTree GetProperty (const juce::String& id, const juce::String& childType) const;

    /** The wrappers made so far, in build order. */
    const juce::OwnedArray<Wrappers::Base>& GetWrappers() const noexcept   { return wrappers; }

    /** A new wrapper for the node (factory first, then the widget-type table), or null. */
    static Wrappers::Base* CreateWrapper (const juce::ValueTree& widgetNode, ResourceManager* resourceManager);

    /** A new modifier for the node (factory first, then the built-in modifiers), or null. */
    static Modifiers::Base* CreateModifier (const juce::ValueTree& modifierNode, ResourceManager* resourceManager);

    /** Parses a layout document; an invalid tree (and a log line) when it is not XML. */
    static juce::ValueTree ParseDocument (const juce::String& xmlText, const juce::String& nameForLog);

    /** The same from the document's bytes as read from the resources: bytes that are not UTF-8
        are refused before they become text (the framework's text conversion overruns on them). */
    static juce::ValueTree ParseDocument (const void* data, size_t size, const juce::String& nameForLog);

    /** What makes the document's UTF-8 bytes unsafe for the framework's XML parser (malformed
        UTF-8, markup it mishandles, too deep a nesting), or an empty text when they may be parsed.
        Every XML document the program reads passes this check first. */
    static juce::String FindDocumentProblem (const void* data, size_t size);

    /** Every XML the program reads passes here: the checks against the framework's parser
        faults (bytes that are not UTF-8, markup it loops on, nesting that exhausts the stack),
        then the parse. Null (and a log line) for anything refused. */
    static std::unique_ptr<juce::XmlElement> ParseXml (const void* data, size_t size, const juce::String& nameForLog);
    static std::unique_ptr<juce::XmlElement> ParseXml (const juce::String& xmlText, const juce::String& nameForLog);

    /** An SVG picture from its file's bytes through the same checks; null (and a log line) when
        refused. */
    static std::unique_ptr<juce::Drawable> ParseSvg (const void* data, size_t size, const juce::String& nameForLog);

    /** Deeper documents are refused before they are parsed (a panel needs three levels). */
    static constexpr int maxDocumentDepth = GuardedXmlReader::maxDepth;

private:
    Wrappers::Base* FindWrapper (const juce::String& id) const;

    juce::Component* parent;
    juce::ValueTree panel;
    juce::OwnedArray<Wrappers::Base> wrappers;
    Plexa::ImageLoader* imageLoader = nullptr;
    Plexa::Resources::Ptr resources;
    Plexa::ImageCache* imageCache = nullptr;
    Plexa::FontCache* fontCache = nullptr;
    OpenGLImageConverter* converter = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Builder)
};

} // namespace Corvane::PlexaLayout::Interface
