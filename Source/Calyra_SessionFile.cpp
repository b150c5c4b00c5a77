/*
 * Reads, checks, writes and compares session files. A session is an XML root CALYRA_SESSION with
 * FileVersion 1, a METADATA child holding the two device strings and three toggles, and a SETTINGS
 * child holding one element per side. Reading runs Parse (size limit, guarded XML parse, text
 * elements dropped) and then Check. Check refuses the whole session at the first bad type,
 * version, missing child or value, before any side is read into a family record. Writing goes the
 * other way through ToValueTree and the family writers, and SameContent and ToJson compare and
 * present a Content.
 */
#include "Calyra_SessionFile.h"

#include "Calyra_AppStateIds.h"
#include "Calyra_DeviceManager.h"

#include <Interface/GuardedXmlReader.h>

#include <cctype>
#include <cmath>
#include <iterator>
#include <string>
#include <type_traits>
#include <utility>

namespace Corvane::Products::Calyra::SessionFile
{

namespace
{

// The reader and the writer share these names, so a written session reads back.
const juce::Identifier sessionType { "CALYRA_SESSION" };
const juce::Identifier fileVersion { "FileVersion" };
const juce::Identifier metadataType { "METADATA" };
const juce::Identifier settingsType { "SETTINGS" };

// The toggles in the order they are checked and applied.
const juce::Identifier* const toggleKeys[] = { &AppStateIds::LinkToggleState, &AppStateIds::LockDelayL,
                                               &AppStateIds::LockDelayR };

template <typename Family>
using Manager = FamilyDeviceManager<Family>;

//==============================================================================
// Values. The family readers convert whatever text they find and check nothing, so a value
// that must not reach a speaker is caught here, before any of the session is applied.

/** Sign, digits with at most one decimal point, an optional exponent: all of the text. */
bool IsDecimalNumber (const std::string& text)
{
    // The text is walked once: an optional sign, integer digits, then an optional fraction. digits
    // counts both parts, so ".5" and "5." pass and "." fails.
    size_t i = 0, digits = 0;

    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;

    for (; i < text.size() && std::isdigit ((unsigned char) text[i]); ++i)
        ++digits;

    if (i < text.size() && text[i] == '.')
        for (++i; i < text.size() && std::isdigit ((unsigned char) text[i]); ++i)
            ++digits;

    if (digits == 0)
        return false;

    // An exponent needs at least one digit, so "1e" and "1e+" fail and "1e-3" passes.
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E'))
    {
        size_t exponentDigits = 0;

        if (++i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;

        for (; i < text.size() && std::isdigit ((unsigned char) text[i]); ++i)
            ++exponentDigits;

        if (exponentDigits == 0)
            return false;
    }

    // Any character left over, such as a space or a unit, fails the check.
    return i == text.size();
}

/** Digits only, at most the highest value. (The readers take a byte's leading integer, so "1e2"
    would be read as 1: only plain digits mean what they say.) */
bool IsByteUpTo (const std::string& text, int highest)
{
    // Empty text fails; up to 16 characters are allowed, so leading zeros as in "001" still read
    // as 1.
    if (text.empty() || text.size() > 16)
        return false;

    int value = 0;

    for (const auto c : text)
    {
        if (! std::isdigit ((unsigned char) c))
            return false;

        // For highest 3, "12" fails at its second digit (12 > 3), while "03" passes as 3.
        value = value * 10 + (c - '0');

        if (value > highest)   // before it could wrap round to something small
            return false;
    }

    return true;
}

/** Numbers and text stand for themselves; binary data, arrays and objects never do. */
bool IsPlainValue (const juce::var& value)
{
    // Void, arrays, objects, methods and binary blocks all fail.
    return value.isString() || value.isInt() || value.isInt64() || value.isDouble() || value.isBool();
}

/** A float field as the family reader takes it: finite in double and in float, and frequencies
    and Q above 0, the input delay not below 0. */
bool IsGoodFloat (const juce::String& key, const juce::String& text)
{
    // The text must first be a plain decimal, so "inf", "nan", hex and text with units are refused
    // before conversion.
    if (! IsDecimalNumber (text.toStdString()))
        return false;

    const auto value = text.getDoubleValue();
    // The float is checked as well: 1e300 is finite as a double but becomes infinity as a float,
    // and 1e-50 is above 0 as a double but becomes 0.0f.
    const auto applied = static_cast<float> (value);

    if (! std::isfinite (value) || ! std::isfinite (applied))
        return false;

    if (key.endsWith ("frequency") || key.endsWith (".q"))
        return value > 0.0 && applied > 0.0f;

    if (key == "input_delay_ms")
        return value >= 0.0;

    return true;
}

/** The highest value of a byte field: presets 0 to 2, remote functions 0 to 3, voices within the
    family's list, switches 0 or 1, anything else a byte. */
int HighestByte (const juce::String& key, int voiceCount)
{
    if (key == "active_preset")                      return 2;
    if (key == "auto_standby_enable")                return 1;
    if (key.startsWith ("remote_function_button"))   return 3;
    // With 12 voices the highest index is 11; with no voices it is -1, and then every value of
    // these keys fails.
    if (key == "active_voice" || key.startsWith ("remote_voice_button"))
        return voiceCount - 1;

    return 255;
}

/** "key=text" of the element's first bad value among the family's keys, or empty. */
template <typename Family>
juce::String FindBadSettingsValue (const juce::ValueTree& element)
{
    // The family's keys and their kinds come from the family's own writer.
    const auto keys = Manager<Family>::SettingsToValueTree ("Keys", Manager<Family>::DefaultSettings());
    const auto voiceCount = static_cast<int> (Manager<Family>::GetVoiceNames (false).size());

    // Only the family's own keys are checked; other properties are ignored, and a key the element
    // lacks is skipped.
    for (int i = 0; i < keys.getNumProperties(); ++i)
    {
        const auto key = keys.getPropertyName (i);

        if (! element.hasProperty (key))
            continue;

        const auto& value = element.getProperty (key);
        const auto text = value.toString();
        // A key whose default value is a double is a float field; every other key is a byte field
        // with its own upper limit.
        const auto good = IsPlainValue (value)
                       && (keys.getProperty (key).isDouble() ? IsGoodFloat (key.toString(), text)
                                                             : IsByteUpTo (text.toStdString(), HighestByte (key.toString(), voiceCount)));

        if (! good)
            return key.toString() + "=" + text;
    }

    return {};
}

//==============================================================================
// Families by device code.

std::int32_t DeviceCode (const juce::String& deviceText)
{
    // The family is chosen by this device code alone.
    HW::DeviceInfo device;
    device.FromString (deviceText);
    return device.deviceCode;
}

/** The first bad value of the side's element, by the family of the side's speaker, or empty. */
juce::String FindBadSideValue (const juce::String& deviceText, const juce::ValueTree& element)
{
    juce::String bad;

    // A side without an element yields no complaint.
    if (element.isValid())
        HW::WithFamily (DeviceCode (deviceText), [&] (auto family) { bad = FindBadSettingsValue<decltype (family)> (element); });

    return bad;
}

/** The side's record read by the family of the side's speaker; empty without one or without an
    element. */
SideSettings ReadSide (const juce::String& deviceText, const juce::ValueTree& element)
{
    SideSettings settings;

    if (element.isValid())
        HW::WithFamily (DeviceCode (deviceText), [&] (auto family)
        {
            // Check calls this only after both sides passed FindBadSideValue.
            settings = Manager<decltype (family)>::SettingsFromValueTree (element);
        });

    return settings;
}

// content carries what was read before the refusal, such as the device strings when a value is
// bad.
Verdict Refuse (Refusal refusal, const juce::String& logLine, Content content = {})
{
    Verdict verdict;
    verdict.refusal = refusal;
    verdict.logLine = logLine;
    verdict.content = std::move (content);
    return verdict;
}

// Value trees have no text elements; text inside the document is of no meaning here.
void DropTextElements (juce::XmlElement& element)
{
    element.deleteAllTextElements();

    // Recursing into each child removes text at every depth before ValueTree::fromXml sees it.
    for (auto* child : element.getChildIterator())
        DropTextElements (*child);
}

bool SameRecordTrees (const juce::ValueTree& a, const juce::ValueTree& b)
{
    // Trees match only with the same properties in the same order, the same double or non-double
    // kind for each, and equal values; non-double values are compared as ints.
    if (a.getNumProperties() != b.getNumProperties())
        return false;

    for (int i = 0; i < a.getNumProperties(); ++i)
    {
        const auto key = a.getPropertyName (i);
        const auto& va = a.getProperty (key);
        const auto& vb = b.getProperty (key);

        if (key != b.getPropertyName (i) || va.isDouble() != vb.isDouble())
            return false;

        // Exactly: the framework's own comparison of doubles allows an epsilon.
        if (va.isDouble() ? static_cast<double> (va) != static_cast<double> (vb)
                          : static_cast<int> (va) != static_cast<int> (vb))
            return false;
    }

    return true;
}

juce::String FamilyName (const SideSettings& settings)
{
    // Gives the family name of the record held, or an empty name for an empty side.
    return std::visit ([] (const auto& record) -> juce::String
    {
        using Record = std::decay_t<decltype (record)>;

        if constexpr (std::is_same_v<Record, HW::CadrinFamily::Settings>)      return HW::CadrinFamily::name;
        else if constexpr (std::is_same_v<Record, HW::GavetFamily::Settings>)  return HW::GavetFamily::name;
        else if constexpr (std::is_same_v<Record, HW::DolvekFamily::Settings>) return HW::DolvekFamily::name;
        else                                                                   return {};
    }, settings);
}

juce::var SideToJson (const SideSettings& settings)
{
    // An empty side becomes a void var, which JSON shows as null.
    if (std::holds_alternative<std::monostate> (settings))
        return {};

    auto* object = new juce::DynamicObject();
    object->setProperty ("family", FamilyName (settings));

    const auto tree = SettingsToValueTree ("Settings", settings);

    // The record's fields are copied flat beside "family", in the order the family writer produced
    // them.
    for (int i = 0; i < tree.getNumProperties(); ++i)
        object->setProperty (tree.getPropertyName (i), tree.getProperty (tree.getPropertyName (i)));

    return juce::var (object);
}

} // namespace

//==============================================================================
Verdict Check (const juce::ValueTree& session)
{
    // The checks run in order (type, version, metadata, settings, values), so the first one that
    // fails decides the Refusal and the log line.
    if (! session.isValid() || session.getType() != sessionType)
        return Refuse (Refusal::type, "Unsupported session file type: " + session.getType().toString());

    // A missing FileVersion is refused just like any value other than 1.
    if (! session.hasProperty (fileVersion) || static_cast<int> (session.getProperty (fileVersion)) != 1)
        return Refuse (Refusal::version, "Unsupported session file version: " + session.getProperty (fileVersion).toString());

    const auto metadata = session.getChildWithName (metadataType);

    if (! metadata.isValid())
        return Refuse (Refusal::metadata, "Could not find metadata in session file");

    const auto settings = session.getChildWithName (settingsType);

    if (! settings.isValid())
        return Refuse (Refusal::settings, "Could not find settings in session file");

    Content content;
    // A missing device property leaves the field as Content had it.
    content.deviceL = metadata.getProperty (AppStateIds::CurrentDeviceL, content.deviceL).toString();
    content.deviceR = metadata.getProperty (AppStateIds::CurrentDeviceR, content.deviceR).toString();

    juce::var* const toggles[] = { &content.linkToggle, &content.lockDelayL, &content.lockDelayR };

    for (size_t i = 0; i < std::size (toggleKeys); ++i)
    {
        const auto& key = *toggleKeys[i];

        // A missing toggle stays void, which ToValueTree later leaves out and SameContent tells
        // apart from a stored 0.
        if (! metadata.hasProperty (key))
            continue;

        const auto& value = metadata.getProperty (key);

        // Only digit texts worth 0 or 1 pass, such as "0", "1" or "001"; a bool true becomes "1"
        // and passes.
        if (! IsPlainValue (value) || ! IsByteUpTo (value.toString().toStdString(), 1))
            return Refuse (Refusal::value, "ERROR: Unsupported session value: " + key.toString() + "=" + value.toString(), content);

        *toggles[i] = value.toString().getIntValue() != 0;
    }

    const auto elementL = settings.getChildWithName (AppStateIds::DeviceSettingsL);
    const auto elementR = settings.getChildWithName (AppStateIds::DeviceSettingsR);

    // Both sides are checked before either is read, so a bad right side refuses the session before
    // the left is read.
    for (const auto& [device, element] : { std::pair { content.deviceL, elementL }, std::pair { content.deviceR, elementR } })
        if (const auto bad = FindBadSideValue (device, element); bad.isNotEmpty())
            return Refuse (Refusal::value, "ERROR: Unsupported session value: " + bad, content);

    // Reading happens only now that every value has passed; a side without an element stays empty.
    content.settingsL = ReadSide (content.deviceL, elementL);
    content.settingsR = ReadSide (content.deviceR, elementR);

    // This verdict keeps its default refusal, unlike every return through Refuse.
    Verdict verdict;
    verdict.content = std::move (content);
    return verdict;
}

Document Parse (const void* data, size_t size, const juce::String& nameForLog)
{
    // Each refusal here returns an invalid tree with a log line, which CheckDocument turns into
    // Refusal::unreadable.
    const auto refuse = [&nameForLog] (const juce::String& problem)
    {
        return Document { {}, "ERROR: Session file " + nameForLog + " " + problem };
    };

    // Oversized data is refused before it reaches the XML reader.
    if (size > static_cast<size_t> (maxFileBytes))
        return refuse ("is larger than " + juce::String (maxFileBytes) + " bytes");

    auto read = PlexaLayout::Interface::GuardedXmlReader::Parse (data, size);

    // The guarded reader can refuse input on its own grounds, logged as given, or fail to parse
    // it, in which case its parse error is appended.
    if (read.refusal.isNotEmpty())
        return refuse (read.refusal);

    if (read.element == nullptr)
        return refuse ("is not XML: " + read.parseError);

    DropTextElements (*read.element);
    return { juce::ValueTree::fromXml (*read.element), {} };
}

Document ParseFile (const juce::File& file)
{
    const auto name = file.getFullPathName();

    // The size is asked first, so a file that is too large is never opened.
    if (file.getSize() > maxFileBytes)
        return { {}, "ERROR: Session file " + name + " is larger than " + juce::String (maxFileBytes) + " bytes" };

    juce::FileInputStream stream (file);

    // A directory is refused here even if the stream opened.
    if (! stream.openedOk() || file.isDirectory())
        return { {}, "ERROR: Session file " + name + " could not be read" };

    // One byte more than allowed, so a file that grew since its size was asked is still caught.
    juce::MemoryBlock bytes;
    stream.readIntoMemoryBlock (bytes, maxFileBytes + 1);
    return Parse (bytes.getData(), bytes.getSize(), name);
}

namespace
{
Verdict CheckDocument (const Document& document)
{
    // A document without a tree already carries its log line, which becomes the unreadable
    // refusal.
    return document.tree.isValid() ? Check (document.tree) : Refuse (Refusal::unreadable, document.logLine);
}
} // namespace

// Read and ReadFile differ only in where the bytes come from.
Verdict Read (const void* data, size_t size, const juce::String& nameForLog)
{
    return CheckDocument (Parse (data, size, nameForLog));
}

Verdict ReadFile (const juce::File& file)
{
    return CheckDocument (ParseFile (file));
}

//==============================================================================
juce::ValueTree SettingsToValueTree (const juce::Identifier& type, const SideSettings& settings)
{
    // Each record type goes to its family's writer; an empty side gives an invalid tree, which
    // callers skip.
    return std::visit ([&type] (const auto& record) -> juce::ValueTree
    {
        using Record = std::decay_t<decltype (record)>;

        if constexpr (std::is_same_v<Record, std::monostate>)
            return {};
        else if constexpr (std::is_same_v<Record, HW::CadrinFamily::Settings>)
            return Manager<HW::CadrinFamily>::SettingsToValueTree (type, record);
        else if constexpr (std::is_same_v<Record, HW::GavetFamily::Settings>)
            return Manager<HW::GavetFamily>::SettingsToValueTree (type, record);
        else
            return Manager<HW::DolvekFamily>::SettingsToValueTree (type, record);
    }, settings);
}

juce::ValueTree EmptySession()
{
    juce::ValueTree root (sessionType);
    // Version 1 is the only version Check accepts.
    root.setProperty (fileVersion, 1, nullptr);
    return root;
}

juce::ValueTree ToValueTree (const Content& content)
{
    auto root = EmptySession();

    juce::ValueTree metadata (metadataType);
    metadata.setProperty (AppStateIds::CurrentDeviceL, content.deviceL, nullptr);
    metadata.setProperty (AppStateIds::CurrentDeviceR, content.deviceR, nullptr);

    const juce::var* const toggles[] = { &content.linkToggle, &content.lockDelayL, &content.lockDelayR };

    // Void toggles are left out, so they read back void.
    for (size_t i = 0; i < std::size (toggleKeys); ++i)
        if (! toggles[i]->isVoid())
            metadata.setProperty (*toggleKeys[i], *toggles[i], nullptr);

    juce::ValueTree settings (settingsType);

    // Only a side with a record gets an element, and Check reads a side without one as empty.
    if (auto left = SettingsToValueTree (AppStateIds::DeviceSettingsL, content.settingsL); left.isValid())
        settings.appendChild (left, nullptr);

    if (auto right = SettingsToValueTree (AppStateIds::DeviceSettingsR, content.settingsR); right.isValid())
        settings.appendChild (right, nullptr);

    // Metadata is placed before settings, though Check finds both by name.
    root.appendChild (metadata, nullptr);
    root.appendChild (settings, nullptr);
    return root;
}

juce::String ToText (const juce::ValueTree& session)
{
    const auto xml = session.createXml();
    // An invalid tree gives no XML and so an empty text; WriteFile reports the same case as false.
    return xml != nullptr ? xml->toString() : juce::String();
}

bool WriteFile (const juce::ValueTree& session, const juce::File& file)
{
    const auto xml = session.createXml();
    return xml != nullptr && xml->writeTo (file);
}

//==============================================================================
bool SameContent (const Content& a, const Content& b)
{
    const auto sameToggle = [] (const juce::var& x, const juce::var& y)
    {
        // A void toggle differs from any set one, and set toggles compare by text, so true and 1
        // are equal.
        return x.isVoid() == y.isVoid() && x.toString() == y.toString();
    };

    return a.deviceL == b.deviceL && a.deviceR == b.deviceR
        && sameToggle (a.linkToggle, b.linkToggle) && sameToggle (a.lockDelayL, b.lockDelayL)
        && sameToggle (a.lockDelayR, b.lockDelayR)
        && a.settingsL.index() == b.settingsL.index() && a.settingsR.index() == b.settingsR.index()
        && SameRecordTrees (SettingsToValueTree ("L", a.settingsL), SettingsToValueTree ("L", b.settingsL))
        && SameRecordTrees (SettingsToValueTree ("R", a.settingsR), SettingsToValueTree ("R", b.settingsR));
}

juce::var ToJson (const Content& content)
{
    // Each side appears as an object with its family name, or as null when empty, and void toggles
    // also appear as null.
    auto* object = new juce::DynamicObject();
    object->setProperty (AppStateIds::CurrentDeviceL, content.deviceL);
    object->setProperty (AppStateIds::CurrentDeviceR, content.deviceR);
    object->setProperty (AppStateIds::LinkToggleState, content.linkToggle);
    object->setProperty (AppStateIds::LockDelayL, content.lockDelayL);
    object->setProperty (AppStateIds::LockDelayR, content.lockDelayR);
    object->setProperty (AppStateIds::DeviceSettingsL, SideToJson (content.settingsL));
    object->setProperty (AppStateIds::DeviceSettingsR, SideToJson (content.settingsR));
    return juce::var (object);
}

} // namespace Corvane::Products::Calyra::SessionFile
