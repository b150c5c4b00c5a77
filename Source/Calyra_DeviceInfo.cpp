/*
 * Parses, compares, stores and hashes speaker descriptors. A descriptor is stored as the text
 * code|serial|version. ToVar writes it, and FromString splits it with SplitStoredForm, reads the
 * code with LeadingNumber and passes the version field to FWVersion::Parse, which checks the whole
 * text with HasVersionForm first. Equality, order and hash never look at the firmware version.
 */
#include "Calyra_DeviceInfo.h"

#include <algorithm>
#include <iterator>
#include <limits>

namespace Corvane::HW
{

namespace
{
    bool IsDigit (char c) noexcept   { return c >= '0' && c <= '9'; }

    // The whole text is \d+(\.\d+){2,}. Checked by hand rather than with std::regex, whose
    // recursion can overflow the stack on a long text from a session or settings file.
    bool HasVersionForm (const std::string& text) noexcept
    {
        // Counts the dots that close a run of digits; a dot at the start or right after another
        // dot fails at once.
        auto fields = 0;
        auto digitsInField = 0;

        for (auto c : text)
        {
            if (IsDigit (c))
            {
                ++digitsInField;
            }
            else if (c == '.' && digitsInField > 0)
            {
                ++fields;
                digitsInField = 0;
            }
            else
            {
                return false;
            }
        }

        // The last field needs digits too, so "1.2." and an empty text fail; "1.2.3" ends with two
        // fields closed plus one open, which makes three.
        return digitsInField > 0 && fields + 1 >= 3;
    }

    // Splits at each bar outside double quotes; the quotes stay in the tokens, empty tokens
    // count, and an empty text has none.
    std::vector<std::string> SplitStoredForm (const std::string& text)
    {
        std::vector<std::string> tokens;

        if (text.empty())
            return tokens;

        std::string current;
        auto quoted = false;

        for (auto c : text)
        {
            // The quote is toggled before the bar test and stays in the token, so a|"b|c"|d gives
            // a, "b|c" and d; an unclosed quote swallows every later bar.
            if (c == '"')
                quoted = ! quoted;

            if (c == '|' && ! quoted)
            {
                tokens.push_back (std::move (current));
                current.clear();
            }
            else
            {
                current += c;
            }
        }

        // The last token is pushed even when empty, so "a|" gives two tokens and "||" three.
        tokens.push_back (std::move (current));
        return tokens;
    }

    constexpr std::uint64_t fnvOffsetBasis = 0xCBF29CE484222325ull;
    constexpr std::uint64_t fnvPrime = 0x100000001B3ull;

    std::uint64_t Fnv1a (const unsigned char* bytes, size_t size) noexcept
    {
        auto hash = fnvOffsetBasis;

        for (size_t i = 0; i < size; ++i)
        {
            hash ^= bytes[i];
            hash *= fnvPrime;
        }

        return hash;
    }
} // namespace

std::int32_t LeadingNumber (const std::string& text) noexcept
{
    size_t i = 0;

    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;

    auto negative = false;

    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';

    // The ceiling sits one past INT32_MAX so a minus sign can reach INT32_MIN, and clamping inside
    // the loop keeps long digit runs from overflowing 64 bits.
    constexpr std::int64_t limit = static_cast<std::int64_t> (std::numeric_limits<std::int32_t>::max()) + 1;
    std::int64_t value = 0;

    for (; i < text.size() && IsDigit (text[i]); ++i)
        value = std::min (value * 10 + (text[i] - '0'), limit);

    if (negative)
        return static_cast<std::int32_t> (-value);

    // Positive values clamp one lower: "99999999999" gives 2147483647, "-99999999999" gives
    // -2147483648, and no digits gives 0.
    return static_cast<std::int32_t> (std::min (value, limit - 1));
}

//==============================================================================
FWVersion::FWVersion (const std::string& versionText)
{
    Parse (versionText);
}

void FWVersion::Parse (const std::string& versionText)
{
    // The text is kept even when invalid, so the log and ToVar still show what was reported.
    text = juce::String (versionText);
    valid = HasVersionForm (versionText);

    // An invalid text leaves major, minor and patch as they were, which is zero for a new version.
    if (! valid)
        return;

    const auto firstDot = versionText.find ('.');
    const auto secondDot = versionText.find ('.', firstDot + 1);
    const auto lastDot = versionText.rfind ('.');

    major = LeadingNumber (versionText.substr (0, firstDot));
    minor = LeadingNumber (versionText.substr (firstDot + 1, secondDot - firstDot - 1));
    patch = LeadingNumber (versionText.substr (lastDot + 1));
}

int FWVersion::Compare (const FWVersion& other) const noexcept
{
    // Text and valid are ignored, so two invalid versions compare equal, as do "1.2.3" and
    // "01.2.3".
    if (major != other.major)   return major < other.major ? -1 : 1;
    if (minor != other.minor)   return minor < other.minor ? -1 : 1;
    if (patch != other.patch)   return patch < other.patch ? -1 : 1;
    return 0;
}

//==============================================================================
DeviceInfo::DeviceInfo (std::int32_t code, std::string serial)
    : deviceCode (code), serialNumber (std::move (serial))
{
}

bool DeviceInfo::IsValid() const noexcept
{
    return deviceCode != 0 && ! serialNumber.empty();
}

bool DeviceInfo::operator== (const DeviceInfo& other) const noexcept
{
    return deviceCode == other.deviceCode && serialNumber == other.serialNumber;
}

bool DeviceInfo::operator< (const DeviceInfo& other) const noexcept
{
    // Compared as unsigned, negative codes sort after every positive one.
    const auto code = static_cast<std::uint32_t> (deviceCode);
    const auto otherCode = static_cast<std::uint32_t> (other.deviceCode);

    if (code != otherCode)
        return code < otherCode;

    // Serials are compared only by their leading number, so "812A" and "812B" are equivalent here
    // while operator== tells them apart.
    return LeadingNumber (serialNumber) < LeadingNumber (other.serialNumber);
}

juce::String DeviceInfo::ToString() const
{
    if (! IsValid())
        return "Null device";

    return juce::String ("device[ ") + GetProductName (deviceCode) + ", " + juce::String (serialNumber)
           + ", " + fwVersion.text + " ]";
}

juce::var DeviceInfo::ToVar() const
{
    // An empty version text still writes the last bar; FromString then sees three tokens and
    // parses the empty version as invalid.
    return juce::var (juce::String (deviceCode) + "|" + juce::String (serialNumber) + "|" + fwVersion.text);
}

DeviceInfo DeviceInfo::FromVar (const juce::var& value)
{
    DeviceInfo device;

    // A void var leaves every field at its default, which IsValid rejects.
    if (! value.isVoid())
        device.FromString (value);

    return device;
}

void DeviceInfo::FromString (juce::var value)
{
    const auto tokens = SplitStoredForm (value.toString().toStdString());

    // Any other count, including zero tokens from an empty text, leaves the descriptor as it was.
    if (tokens.size() != 2 && tokens.size() != 3)
        return;

    deviceCode = LeadingNumber (tokens[0]);
    // A code token without a leading number reads as 0, which IsValid rejects; the serial token
    // keeps any quotes.
    serialNumber = tokens[1];

    // With two tokens the existing firmware version is kept.
    if (tokens.size() == 3)
        fwVersion.Parse (tokens[2]);
}

//==============================================================================
juce::String DeviceListToString (const std::vector<DeviceInfo>& devices)
{
    juce::String text;

    for (const auto& device : devices)
        text << device.ToString() << "\n";

    return text;
}

const char* GetCalibrationStateName (int calibrationState) noexcept
{
    static const char* const names[] = { "OFF", "STEADY", "READY", "MEASURE", "COMPUTE", "ERROR", "SUCCESS" };
    // Only the low byte counts: 0x105 reads as ERROR, while -1 becomes 0xFF and, like every value
    // from 7 to 255, gives INVALID.
    const auto state = static_cast<unsigned int> (calibrationState) & 0xFFu;

    return state < std::size (names) ? names[state] : "INVALID";
}

} // namespace Corvane::HW

std::size_t std::hash<Corvane::HW::DeviceInfo>::operator() (const Corvane::HW::DeviceInfo& device) const noexcept
{
    static_assert (sizeof (std::size_t) == sizeof (std::uint64_t), "the descriptor hash is 64 bits wide");

    const auto code = static_cast<std::uint32_t> (device.deviceCode);
    // The shifts fix a little-endian byte order whatever the platform's.
    const unsigned char codeBytes[] = { static_cast<unsigned char> (code),
                                        static_cast<unsigned char> (code >> 8),
                                        static_cast<unsigned char> (code >> 16),
                                        static_cast<unsigned char> (code >> 24) };

    // The version is left out so that descriptors equal under operator== always hash alike.
    return Corvane::HW::Fnv1a (codeBytes, sizeof (codeBytes))
         ^ Corvane::HW::Fnv1a (reinterpret_cast<const unsigned char*> (device.serialNumber.data()), device.serialNumber.size());
}
