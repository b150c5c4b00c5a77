#include "FontCache.h"

#include <cmath>
#include <limits>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace Corvane::Plexa
{

bool FontCache::FontKey::operator== (const FontKey& other) const noexcept
{
    return name == other.name && height == other.height && flags == other.flags;
}

int FontCache::FontKeyHash::generateHash (const FontKey& key, int upperLimit) const noexcept
{
    const auto combined = static_cast<juce::uint32> (key.name.hashCode())
                          ^ (static_cast<juce::uint32> (juce::String (key.height).hashCode()) * 31u)
                          ^ static_cast<juce::uint32> (key.flags);
    return static_cast<int> (combined % static_cast<juce::uint32> (juce::jmax (1, upperLimit)));
}

FontCache::FontCache (Resources::Ptr resourcesToUse)
    : resources (std::move (resourcesToUse))
{
}

FontCache::~FontCache()
{
    fonts.clear();
    typefaces.clear();
}

FontCache::FontKey FontCache::ParseSpecification (const juce::String& specification)
{
    FontKey key;

    juce::StringArray tokens;
    tokens.addTokens (specification, ",; \t\r\n", "'");

    for (auto token : tokens)
    {
        token = token.trim();

        // Adjacent separators (", " after a quoted name) leave empty tokens; they say nothing.
        if (token.isEmpty())
            continue;

        const auto number = token.getFloatValue();

        if (number != 0.0f && std::isfinite (number))
            key.height = number;
        else if (token == "bold")
            key.flags |= juce::Font::bold;
        else if (token == "italic")
            key.flags |= juce::Font::italic;
        else if (token == "underlined")
            key.flags |= juce::Font::underlined;
        else
            key.name = token.trimCharactersAtStart ("'").trimCharactersAtEnd ("'");
    }

    // The words count anywhere, in any case: "Fonts/Roboto-Bold.ttf" is bold too.
    if (specification.containsIgnoreCase ("bold"))
        key.flags |= juce::Font::bold;

    if (specification.containsIgnoreCase ("italic"))
        key.flags |= juce::Font::italic;

    if (specification.containsIgnoreCase ("underlined"))
        key.flags |= juce::Font::underlined;

    return key;
}

bool FontCache::IsUsableFontData (const void* data, size_t size)
{
    // JUCE 7.0.5 on Linux dereferences a null face when FreeType cannot open the data, or when the
    // font has no character map, so such data must never reach Typeface::createSystemTypefaceFor.
    if (data == nullptr || size == 0 || size > static_cast<size_t> (std::numeric_limits<FT_Long>::max()))
        return false;

    FT_Library library = nullptr;

    if (FT_Init_FreeType (&library) != 0)
        return false;

    FT_Face face = nullptr;
    const auto opened = FT_New_Memory_Face (library, static_cast<const FT_Byte*> (data), static_cast<FT_Long> (size), 0, &face) == 0;
    const auto usable = opened && face != nullptr && face->num_charmaps > 0 && face->charmaps != nullptr && face->num_glyphs > 0;

    if (face != nullptr)
        FT_Done_Face (face);

    FT_Done_FreeType (library);
    return usable;
}

bool FontCache::HasGlyphs (juce::Typeface& typeface)
{
    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    typeface.getGlyphPositions ("AaHg0", glyphs, offsets);
    return ! glyphs.isEmpty();
}

juce::Typeface::Ptr FontCache::FindTypeface (const juce::String& name)
{
    if (typefaces.contains (name))
        return typefaces[name];

    if (resources == nullptr)
        return nullptr;

    auto stream = resources->GetStream (name);

    if (stream == nullptr)
        return nullptr;

    juce::MemoryBlock data;
    stream->readIntoMemoryBlock (data);

    // Data the platform cannot use is not cached: the font falls back to a system family.
    if (! IsUsableFontData (data.getData(), data.getSize()))
        return nullptr;

    auto typeface = juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());

    if (typeface == nullptr || ! HasGlyphs (*typeface))
        return nullptr;

    typefaces.set (name, typeface);
    return typeface;
}

juce::Font FontCache::GetFont (const juce::String& specification)
{
    const auto key = ParseSpecification (specification);

    if (fonts.contains (key))
        return fonts[key];

    juce::Font font (key.height, key.flags);

    if (key.name.isNotEmpty())
    {
        // A font file decides its own weight and slant, so the style flags are not applied to it.
        if (auto typeface = FindTypeface (key.name))
            font = juce::Font (typeface).withHeight (key.height);
        else
            font = juce::Font (key.name, key.height, key.flags);
    }

    fonts.set (key, font);
    return font;
}

} // namespace Corvane::Plexa
