#include "Interface/GuardedXmlReader.h"

#include <limits>

namespace Corvane::PlexaLayout::Interface
{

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
// into such markup (or into themselves, without limit). The program's documents use neither: the
// declaration "<?xml ...?>" before the document element is the only processing instruction taken.
// Returns what is refused, or nothing.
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

    // JUCE 7.0.5 steps one character past a hexadecimal character reference that ends where the
    // text does ("&#x", "&#x1F"), wherever it stands: such a document is cut short anyway.
    for (auto* p = text; *p != 0; ++p)
    {
        if (p[0] != '&' || p[1] != '#' || (p[2] | 0x20) != 'x')
            continue;

        auto* digits = p + 3;

        while (juce::CharacterFunctions::getHexDigitValue (static_cast<juce::juce_wchar> (*digits)) >= 0)
            ++digits;

        if (*digits == 0)
            return "a character reference cut short by the end of the text";
    }

    return {};
}
} // namespace

juce::String GuardedXmlReader::FindProblem (const void* data, size_t size)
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

    if (NestingDepth (terminated) > maxDepth)
        return "is nested deeper than " + juce::String (maxDepth) + " levels";

    return {};
}

GuardedXmlReader::Result GuardedXmlReader::Parse (const void* data, size_t size)
{
    Result result;
    result.refusal = FindProblem (data, size);

    if (result.refusal.isNotEmpty())
        return result;

    const auto* bytes = static_cast<const char*> (data);
    juce::XmlDocument document (size > 0 ? juce::String::fromUTF8 (bytes, static_cast<int> (size)) : juce::String());
    result.element = document.getDocumentElement();

    if (result.element == nullptr)
        result.parseError = document.getLastParseError();

    return result;
}

} // namespace Corvane::PlexaLayout::Interface
