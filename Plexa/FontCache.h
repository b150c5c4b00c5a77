#pragma once

#include "Resources.h"

#include <juce_graphics/juce_graphics.h>

namespace Corvane::Plexa
{

/**
    Fonts by their specification text, as layouts and the application write it: a typeface name,
    a height and the style words "bold", "italic" and "underlined", in any order, separated by
    commas, semicolons or white space; a name may be quoted with single quotes. A name that is a
    font file in the resources ("Fonts/Roboto-Regular.ttf") is loaded from there, so the program's
    fonts need not be installed. Each specification is built once, each font file read once.
    Message thread only.
*/
class FontCache : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<FontCache>;

    /** What a specification asks for. */
    struct FontKey
    {
        juce::String name;
        float height = 10.0f;
        int flags = 0;   // juce::Font::bold, italic and underlined

        bool operator== (const FontKey& other) const noexcept;
        bool operator!= (const FontKey& other) const noexcept   { return ! operator== (other); }
    };

    struct FontKeyHash
    {
        int generateHash (const FontKey& key, int upperLimit) const noexcept;
    };

    explicit FontCache (Resources::Ptr resourcesToUse);
    ~FontCache() override;

    /** The font this text asks for; any text gives some font. */
    juce::Font GetFont (const juce::String& specification);

    /** Reads a specification into its key. */
    static FontKey ParseSpecification (const juce::String& specification);

    /** True when the platform's font engine can open the data as a font with a character map. */
    static bool IsUsableFontData (const void* data, size_t size);

    /** True when the typeface can draw text: a typeface without any glyph would render nothing. */
    static bool HasGlyphs (juce::Typeface& typeface);

private:
    juce::Typeface::Ptr FindTypeface (const juce::String& name);

    Resources::Ptr resources;
    juce::HashMap<FontKey, juce::Font, FontKeyHash> fonts;
    juce::HashMap<juce::String, juce::Typeface::Ptr> typefaces;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FontCache)
};

} // namespace Corvane::Plexa
