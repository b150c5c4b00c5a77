#pragma once

#include "Calyra_DeviceInfo.h"
#include "Calyra_SpeakerFamilies.h"

#include <juce_data_structures/juce_data_structures.h>

#include <variant>

namespace Corvane::Products::Calyra::SessionFile
{

/**
    Session files (".corses"): the pair's speakers, the link and delay-lock toggles and each side's
    settings, as XML. This is the file side alone, free of the controller and the user interface:
    the main controller, the fuzzer and the session-check tool all read through it.

    A session file is untrusted. Reading refuses, in this order: a file that cannot be read or is
    not safe XML; another root element; another "FileVersion"; no "METADATA"; no "SETTINGS"; and,
    after the caller's check of the speaker models, the first value that must not reach a speaker.
    Nothing here keeps state; any thread.
*/

/** The check that refused a session, in the order the checks run. */
enum class Refusal
{
    none,
    unreadable,   // too large, not UTF-8, markup the parser mishandles, or not XML
    type,         // the root element is not "CALYRA_SESSION"
    version,      // "FileVersion" absent or not 1
    metadata,     // no "METADATA"
    settings,     // no "SETTINGS"
    value         // a toggle or settings value that must not be applied
};

/** One side's settings record, of the family of the side's speaker in the file; empty for a side
    without a managed speaker or without a settings element. */
using SideSettings = std::variant<std::monostate, HW::CadrinFamily::Settings, HW::GavetFamily::Settings,
                                  HW::DolvekFamily::Settings>;

/** What a session holds. */
struct Content
{
    juce::String deviceL { "0||" };   // the speakers as device texts, code|serial|version
    juce::String deviceR { "0||" };
    juce::var linkToggle;             // the toggles; void when the file has none
    juce::var lockDelayL;
    juce::var lockDelayR;
    SideSettings settingsL;
    SideSettings settingsR;
};

/** The outcome of reading: the content, or the check that refused it with its log line. */
struct Verdict
{
    Refusal refusal = Refusal::none;
    juce::String logLine;

    /** Complete when nothing was refused. A value refusal comes after the caller's check of the
        speaker models, so the devices and toggles are filled for it as well. */
    Content content;

    bool IsAccepted() const noexcept   { return refusal == Refusal::none; }
};

/** A session is a few kilobytes; larger files are refused unread. */
constexpr juce::int64 maxFileBytes = 1 << 20;

/** A session document turned into a tree, or the log line of why it could not be. */
struct Document
{
    juce::ValueTree tree;     // invalid when refused
    juce::String logLine;
};

/** The document's bytes through the guarded XML reading, as a tree. */
Document Parse (const void* data, size_t size, const juce::String& nameForLog);

/** The file, read only up to maxFileBytes, then Parse. */
Document ParseFile (const juce::File& file);

/** The checks of a session tree. */
Verdict Check (const juce::ValueTree& session);

/** Parse, then Check. */
Verdict Read (const void* data, size_t size, const juce::String& nameForLog);

/** ParseFile, then Check. */
Verdict ReadFile (const juce::File& file);

/** The session tree of the content: root, "METADATA" (devices, then the toggles present) and
    "SETTINGS" with each side's settings element written by its family. */
juce::ValueTree ToValueTree (const Content& content);

/** A session tree with the root alone: what is saved when no managed speaker is selected. */
juce::ValueTree EmptySession();

/** The document text as it is saved: declaration, CR LF line ends, attributes wrapped at 60. */
juce::String ToText (const juce::ValueTree& session);

/** Writes through a temporary file that then replaces the target; false when that failed. */
bool WriteFile (const juce::ValueTree& session, const juce::File& file);

/** The settings tree of a record, under the element name given, in the family's key order. */
juce::ValueTree SettingsToValueTree (const juce::Identifier& type, const SideSettings& settings);

/** Same devices, toggles and records: every mapped field equal, floats exactly. */
bool SameContent (const Content& a, const Content& b);

/** The content as one JSON object (for the session-check tool). */
juce::var ToJson (const Content& content);

} // namespace Corvane::Products::Calyra::SessionFile
