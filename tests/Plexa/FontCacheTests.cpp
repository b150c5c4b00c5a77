#include "FontCache.h"
#include "JuceTestSupport.h"

#include <gtest/gtest.h>

using Corvane::Plexa::FontCache;
using Corvane::Plexa::Resources;
using calyra::testing::ScratchFolder;

namespace
{
// Each test that copies a font needs the fonts-roboto-unhinted files at this path, and Add fails
// the test with the missing file's path.
const juce::File robotoFolder ("/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF");

// A resource folder holding the given Roboto files under Fonts/.
struct FontFolder
{
    ScratchFolder folder;
    // Each FontCache under test reads through this object, so Add and Remove after the cache is
    // built change what it can still find.
    Resources::Ptr resources { new Resources() };

    explicit FontFolder (std::initializer_list<const char*> fonts)
    {
        for (const auto* font : fonts)
            Add (font, font);

        resources->AddLocation (folder.Get());
    }

    // Copies fileName from the Roboto folder into Fonts/ as asName, so a font can appear under
    // another name. ASSERT_TRUE here returns only from this helper, not from the calling test.
    void Add (const juce::String& fileName, const juce::String& asName) const
    {
        const auto source = robotoFolder.getChildFile (fileName);
        ASSERT_TRUE (source.existsAsFile()) << "fonts-roboto-unhinted is needed: " << source.getFullPathName();
        folder.Get().getChildFile ("Fonts").createDirectory();
        ASSERT_TRUE (source.copyFileTo (folder.Get().getChildFile ("Fonts/" + asName)));
    }

    void Remove (const juce::String& name) const   { folder.Get().getChildFile ("Fonts/" + name).deleteFile(); }
};
} // namespace

// Height defaults to 10 and flags to 0. A number, with or without px, sets the height, and bold,
// italic or underlined set flags. Another token or a quoted phrase is the name. The last name and
// height win, so "Arial 12 Helvetica 14" gives Helvetica at 14. "0" and "inf" stay names, and a
// name holding Bold or Italic also sets that flag.
TEST (FontSpecification, ReadsNameHeightAndStyle)
{
    constexpr int bold = juce::Font::bold, italic = juce::Font::italic, underlined = juce::Font::underlined;

    struct Case
    {
        const char* specification;
        const char* name;
        float height;
        int flags;
    };

    const Case cases[] {
        { "", "", 10.0f, 0 },
        { " \t\r\n", "", 10.0f, 0 },
        { "12 bold", "", 12.0f, bold },
        { "bold 12", "", 12.0f, bold },
        { "12,bold", "", 12.0f, bold },
        { "bold,12", "", 12.0f, bold },
        { "14px underlined", "", 14.0f, underlined },
        { "12.5; Arial", "Arial", 12.5f, 0 },
        { "Fonts/Roboto-Regular.ttf", "Fonts/Roboto-Regular.ttf", 10.0f, 0 },
        { "'Fonts/Roboto-Regular.ttf' 16", "Fonts/Roboto-Regular.ttf", 16.0f, 0 },
        // An empty token between the comma and the blank says nothing: the name stays.
        { "'Fonts/Roboto-Regular.ttf', 16", "Fonts/Roboto-Regular.ttf", 16.0f, 0 },
        { "'Fonts/Roboto-Regular.ttf' ,, ;16", "Fonts/Roboto-Regular.ttf", 16.0f, 0 },
        { "Fonts/Roboto-Bold.ttf", "Fonts/Roboto-Bold.ttf", 10.0f, bold },
        { "Italic", "Italic", 10.0f, italic },
        { "'My Font' 11 italic bold", "My Font", 11.0f, bold | italic },
        { "Arial 12 Helvetica 14", "Helvetica", 14.0f, 0 },
        { "0", "0", 10.0f, 0 },
        { "inf 12", "inf", 12.0f, 0 },
    };

    for (const auto& test : cases)
    {
        SCOPED_TRACE (test.specification);
        const auto key = FontCache::ParseSpecification (test.specification);
        EXPECT_EQ (key.name, test.name);
        EXPECT_EQ (key.height, test.height);
        EXPECT_EQ (key.flags, test.flags);
    }

    // Written in either order, separated by a blank or a comma: the same key.
    EXPECT_EQ (FontCache::ParseSpecification ("12 bold"), FontCache::ParseSpecification ("bold,12"));
    EXPECT_NE (FontCache::ParseSpecification ("12 bold"), FontCache::ParseSpecification ("12 italic"));
}

// With no resources, an empty specification gives the default sans-serif face at height 10, plain.
// A style-only specification still sets height and bold.
TEST (FontCache, AnEmptySpecificationGivesTheDefaultTypeface)
{
    FontCache cache (nullptr);
    const auto font = cache.GetFont ("");
    EXPECT_EQ (font.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
    EXPECT_EQ (font.getHeight(), 10.0f);
    EXPECT_EQ (font.getStyleFlags(), juce::Font::plain);

    const auto bold = cache.GetFont ("bold, 12");
    EXPECT_EQ (bold.getHeight(), 12.0f);
    EXPECT_TRUE (bold.isBold());
}

TEST (FontCache, AFontFileIsReadOnceAndUsedAtEveryHeight)
{
    FontFolder fonts { "Roboto-Regular.ttf" };
    FontCache cache (fonts.resources);

    const auto first = cache.GetFont ("Fonts/Roboto-Regular.ttf");
    EXPECT_EQ (first.getTypefaceName(), "Roboto");
    EXPECT_EQ (first.getHeight(), 10.0f);

    // With the file gone, fonts of other keys still come from the typeface already read.
    fonts.Remove ("Roboto-Regular.ttf");

    // The first two texts parse to one new key of height 16, and the third is the first key again.
    // All must share the typeface read before the file was removed.
    for (const auto* specification : { "'Fonts/Roboto-Regular.ttf' 16", "'Fonts/Roboto-Regular.ttf', 16", "Fonts/Roboto-Regular.ttf" })
    {
        SCOPED_TRACE (specification);
        const auto font = cache.GetFont (specification);
        EXPECT_EQ (font.getTypefacePtr(), first.getTypefacePtr());
    }

    EXPECT_EQ (cache.GetFont ("'Fonts/Roboto-Regular.ttf', 16").getHeight(), 16.0f);
}

TEST (FontCache, TheFontFileDecidesItsStyle)
{
    FontFolder fonts { "Roboto-Bold.ttf" };
    FontCache cache (fonts.resources);

    // The parser marks this name bold from the word in it. The Bold typeface style then shows the
    // face comes from the file itself.
    EXPECT_EQ (FontCache::ParseSpecification ("Fonts/Roboto-Bold.ttf").flags, juce::Font::bold);
    const auto font = cache.GetFont ("Fonts/Roboto-Bold.ttf");
    EXPECT_EQ (font.getTypefaceName(), "Roboto");
    EXPECT_EQ (font.getTypefaceStyle(), "Bold");
}

TEST (FontCache, UnusableFontDataFallsBackToASystemFamily)
{
    ScratchFolder folder;
    folder.Write ("Fonts/Broken.ttf", "these bytes are no font");
    Resources::Ptr resources (new Resources());
    resources->AddLocation (folder.Get());

    const juce::String junk ("these bytes are no font");
    // Arbitrary bytes and a null pointer with size 0 are rejected, and a real TrueType file is
    // accepted.
    EXPECT_FALSE (FontCache::IsUsableFontData (junk.toRawUTF8(), junk.getNumBytesAsUTF8()));
    EXPECT_FALSE (FontCache::IsUsableFontData (nullptr, 0));

    juce::MemoryBlock roboto;
    ASSERT_TRUE (robotoFolder.getChildFile ("Roboto-Regular.ttf").loadFileAsData (roboto));
    EXPECT_TRUE (FontCache::IsUsableFontData (roboto.getData(), roboto.getSize()));

    // A font cut short: FreeType may still open its header, but the font cache must not fail.
    folder.Write ("Fonts/Cut.ttf", roboto.getData(), 64);

    FontCache cache (resources);
    const auto font = cache.GetFont ("Fonts/Broken.ttf 14");
    // The fallback keeps the asked name as its typeface name and the asked height of 14. It still
    // has a typeface with glyphs, so text measures wider than zero.
    EXPECT_EQ (font.getTypefaceName(), "Fonts/Broken.ttf");
    EXPECT_EQ (font.getHeight(), 14.0f);
    ASSERT_NE (font.getTypefacePtr(), nullptr);
    EXPECT_TRUE (FontCache::HasGlyphs (*font.getTypefacePtr()));
    EXPECT_GT (font.getStringWidthFloat ("Calyra"), 0.0f);

    const auto cut = cache.GetFont ("Fonts/Cut.ttf");
    ASSERT_NE (cut.getTypefacePtr(), nullptr);
    EXPECT_TRUE (FontCache::HasGlyphs (*cut.getTypefacePtr()));
}

TEST (FontCache, AMissingFontFileIsLookedUpAgainForANewKey)
{
    FontFolder fonts {};
    FontCache cache (fonts.resources);

    // No file is found, so the font carries the bare name as its typeface name.
    const auto missing = cache.GetFont ("Fonts/Late.ttf");
    EXPECT_EQ (missing.getTypefaceName(), "Fonts/Late.ttf");

    fonts.Add ("Roboto-Regular.ttf", "Late.ttf");
    // A new key makes the cache look for the file again, and now it finds the Roboto copy.
    EXPECT_EQ (cache.GetFont ("Fonts/Late.ttf 12").getTypefaceName(), "Roboto");

    // The key asked for before keeps the font cached for it.
    EXPECT_EQ (cache.GetFont ("Fonts/Late.ttf").getTypefaceName(), "Fonts/Late.ttf");
}
