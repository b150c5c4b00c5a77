#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace Corvane::PlexaLayout::Interface
{

/**
    The one way the program turns untrusted bytes into XML: layouts, SVG pictures, settings and
    session files all pass here. JUCE 7.0.5's parser misbehaves on some input (it overruns on
    malformed UTF-8, loops on a processing instruction inside an element, expands entities without
    limit and recurses once per nesting level), so such documents are refused before it sees them.
    Free of state; any thread.
*/
struct GuardedXmlReader
{
    /** What came of reading one document. */
    struct Result
    {
        std::unique_ptr<juce::XmlElement> element;   // the document element, or null
        juce::String refusal;      // why the bytes never reached the parser ("is not UTF-8 text", ...)
        juce::String parseError;   // the parser's complaint when it found no document element
    };

    /** What makes the UTF-8 bytes unsafe for the framework's XML parser, or an empty text when
        they may be parsed. */
    static juce::String FindProblem (const void* data, size_t size);

    /** The checks, then the parse of the whole document. */
    static Result Parse (const void* data, size_t size);

    /** Deeper documents are refused before they are parsed. */
    static constexpr int maxDepth = 64;
};

} // namespace Corvane::PlexaLayout::Interface
