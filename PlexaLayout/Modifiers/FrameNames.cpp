/*
 * Turns a folder and a frame or image name from layout attributes into a frame-name pattern, a
 * list of frame numbers, or a single image file name.
 */
#include "Modifiers/FrameNames.h"

#include "WholeNumbers.h"

namespace Corvane::PlexaLayout::Modifiers
{

namespace
{
juce::String WithSlash (const juce::String& folder)
{
    // An empty folder stays empty, so that ParseKnobFrameName can reject it.
    return folder.isNotEmpty() && ! folder.endsWith ("/") ? folder + "/" : folder;
}
} // namespace

std::optional<KnobFramePattern> ParseKnobFrameName (const juce::String& folder, const juce::String& name,
                                                    const juce::String& extension)
{
    const auto path = WithSlash (folder);
    // Only the first occurrence of the extension is removed: "Gain_00.png" with ".png" gives
    // "Gain_00".
    const auto stem = name.replaceFirstOccurrenceOf (extension, {});

    juce::StringArray tokens;
    tokens.addTokens (stem, "_", {});

    if (tokens.size() < 2 || path.isEmpty() || tokens[0].isEmpty())
        return std::nullopt;

    // "Gain_00" splits into "Gain" and "00", so digits is 2 and the format is "%02d". The base is
    // the first token, so "My_Knob_00" yields the base "My".
    const auto digits = tokens[tokens.size() - 1].length();

    // A width past nine digits makes the format's number longer than any frame name needs.
    if (digits > maxFrameDigits)
        return std::nullopt;

    return KnobFramePattern { path, tokens[0], "%0" + juce::String (digits) + "d" };
}

juce::Array<int> ParseFrameIndexes (const juce::String& text)
{
    juce::StringArray tokens;
    // The double quote is the quote character, so quoted text stays one token.
    tokens.addTokens (text, " \n\r\t", "\"");

    juce::Array<int> numbers;

    // Every token adds one entry, so the count of numbers equals the count of tokens.
    for (const auto& token : tokens)
        numbers.add (Plexa::ReadInt (token));

    return numbers;
}

juce::String ImageFileName (const juce::String& folder, const juce::String& name, const juce::String& extension)
{
    return WithSlash (folder) + name.replaceFirstOccurrenceOf (extension, {}) + extension;
}

} // namespace Corvane::PlexaLayout::Modifiers
