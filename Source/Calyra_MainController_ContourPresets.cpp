// The contour-preset combo boxes: a chosen preset goes into the speaker's settings and to the
// speaker, and the view finds which preset, if any, the speaker's settings match.

#include "Calyra_MainController.h"

#include <cmath>

namespace Corvane::Products::Calyra::Controllers
{

namespace
{
    using Filter = corvane::shared::Filter;

    // Aggregate initialisation, so the order frequency, gain, q must match the field order of
    // Filter.
    Filter ToFilter (const ContourPresetFilter& filter)
    {
        return { filter.frequency, filter.gain, filter.q };
    }

    // Overloads chosen by the family tag type, so the generic lambda in ApplyContourPreset reaches
    // the preset table of the speaker's family.
    ContourPreset FindPreset (HW::CadrinFamily, int itemId)   { return FindCadrinContourPreset (itemId); }
    ContourPreset FindPreset (HW::GavetFamily, int itemId)    { return FindGavetContourPreset (itemId); }
    ContourPreset FindPreset (HW::DolvekFamily, int itemId)   { return FindDolvekContourPreset (itemId); }

    // The frequency after the input delay: the high-pass filter, or Dolvek's low-frequency extension.
    float& ExtensionFrequency (Main::CadrinSettings& settings)   { return settings.hpf_frequency; }
    float& ExtensionFrequency (Main::GavetSettings& settings)    { return settings.hpf_frequency; }
    // Dolvek's record holds this frequency under its low-frequency extension field.
    float& ExtensionFrequency (Main::DolvekSettings& settings)   { return settings.lf_ext_frequency; }

    // The desk filter: one in the Cadrin record, two in the others.
    void CopyDesk (const ContourPreset& preset, Main::CadrinSettings& settings)
    {
        settings.desk_filter = ToFilter (preset.desk);
    }

    // Used for the Gavet and Dolvek records; the Cadrin record takes the non-template overload,
    // which overload resolution prefers.
    template <typename Settings>
    void CopyDesk (const ContourPreset& preset, Settings& settings)
    {
        settings.desk_filter1 = ToFilter (preset.desk);
        settings.desk_filter2 = ToFilter (preset.desk2);
    }

    bool DeskMatches (const ContourPreset& preset, const Main::CadrinSettings& settings)
    {
        return Main::EqualTruncated3 (ToFilter (preset.desk), settings.desk_filter);
    }

    template <typename Settings>
    bool DeskMatches (const ContourPreset& preset, const Settings& settings)
    {
        return Main::EqualTruncated3 (ToFilter (preset.desk), settings.desk_filter1)
               && Main::EqualTruncated3 (ToFilter (preset.desk2), settings.desk_filter2);
    }

    // Settings are taken by value because ExtensionFrequency binds a non-const reference.
    template <typename Settings>
    bool Matches (const ContourPreset& preset, Settings settings)
    {
        // Example: preset 0 against active 1 agrees, because neither is 2. Preset 2 against active
        // 1 disagrees. Preset 2 against active 2 agrees.
        const auto deskAgrees = (preset.preset != 2 && settings.active_preset != 2) || preset.preset == settings.active_preset;

        // The high-pass or extension frequency is compared exactly, not truncated, while every
        // filter field is compared to three decimals.
        return static_cast<float> (preset.hpf) == ExtensionFrequency (settings)
               && Main::EqualTruncated3 (ToFilter (preset.low), settings.low_filter)
               && DeskMatches (preset, settings)
               && Main::EqualTruncated3 (ToFilter (preset.mid), settings.mid_filter)
               && Main::EqualTruncated3 (ToFilter (preset.high), settings.high_filter)
               && deskAgrees;
    }

    /** The value cut (not rounded) to three decimals, in 32-bit floats as the speaker stores it. */
    float Truncated3 (float value)
    {
        // Example: 1.23456 becomes 1234.56, then 1234, then 1.234. Truncation goes toward zero, so
        // -1.2345 becomes -1.234.
        return std::trunc (value * 1000.0f) / 1000.0f;
    }

    bool EqualTruncated (float a, float b)
    {
        // A NaN on either side never matches, not even another NaN.
        return ! std::isnan (a) && ! std::isnan (b) && Truncated3 (a) == Truncated3 (b);
    }
} // namespace

void Main::ApplyContourPreset (juce::var itemId, const HW::DeviceInfo& device)
{
    if (! device.IsValid())
        return;

    HW::WithFamily (device.deviceCode, [&] (auto family)
    {
        using Family = decltype (family);
        const auto preset = FindPreset (family, static_cast<int> (itemId));

        // A negative index means the item id names no preset of this family, and nothing is sent.
        if (preset.index < 0)
            return;

        // The record starts from the speaker's current settings, so every field the preset does
        // not set is sent unchanged.
        auto settings = deviceManager->GetCurrentSettings<Family> (device);

        // A calibrated speaker keeps its room correction unless the desk preset is chosen.
        if (settings.active_preset != 1 || preset.preset == 2)
            settings.active_preset = static_cast<std::uint8_t> (preset.preset);

        ExtensionFrequency (settings) = static_cast<float> (preset.hpf);
        settings.low_filter = ToFilter (preset.low);
        settings.mid_filter = ToFilter (preset.mid);
        settings.high_filter = ToFilter (preset.high);
        CopyDesk (preset, settings);

        deviceManager->PushLinkableSettings (device, settings);
    });
}

bool Main::PresetMatchesSettings (const ContourPreset& preset, const CadrinSettings& settings)   { return Matches (preset, settings); }
bool Main::PresetMatchesSettings (const ContourPreset& preset, const GavetSettings& settings)    { return Matches (preset, settings); }
bool Main::PresetMatchesSettings (const ContourPreset& preset, const DolvekSettings& settings)   { return Matches (preset, settings); }

bool Main::EqualTruncated3 (const corvane::shared::Filter& a, const corvane::shared::Filter& b)
{
    // Filters are equal only when frequency, gain and q all match to three decimals.
    return EqualTruncated (a.frequency, b.frequency) && EqualTruncated (a.gain_db, b.gain_db) && EqualTruncated (a.q, b.q);
}

} // namespace Corvane::Products::Calyra::Controllers
