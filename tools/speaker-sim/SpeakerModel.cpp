/*
 * Builds the table of managed speaker models from each family's generated message structures. The
 * Family template binds one family's structure types. Its static functions make the default state
 * bodies, build and parse the DSP asset, calibration and mute/dim messages, and list the SET
 * rules. makeModel packs those functions, as plain function pointers, together with the model's
 * ids into a SpeakerModel. models() keeps one static table and find_speaker_model searches it by
 * device code. The three Cadrin codes share one family and differ only in product id.
 */
#include "SpeakerModel.h"

#include "DeviceMessages.h"

#include <algorithm>
#include <type_traits>

namespace calyra::sim
{

namespace
{
namespace cs = corvane::shared;

// Sizes the buffer from the structure's own encoded size, so nothing is left over. An encode
// failure yields an empty body, which looks the same as a header-only message.
template <typename T>
Bytes encodeBody (const T& value)
{
    Bytes body (cs::Encoding<T>::Size (value));
    cs::Serializer writer { body.data(), body.size(), 0 };

    if (! writer.Write (value).ok())
        return {};

    return body;
}

/** Decodes a whole body into a fresh, zero-filled structure; null when it does not decode or
    leaves bytes over.
*/
template <typename T>
std::unique_ptr<T> decodeBody (const Bytes& body)
{
    // Extra bytes are a rejection too: a body one byte longer than the structure decodes but
    // leaves reader.index short of body.size(), so the result is null.
    auto value = cs::MakeMessage<T>();
    cs::Deserializer reader { body.data(), body.size(), 0 };

    if (! reader.Read (*value).ok() || reader.index != body.size())
        return nullptr;

    return value;
}

// Serves as SetRule::accepts; the decoded value is thrown away and only whether the whole body
// decodes counts.
template <typename T>
bool accepts (const Bytes& body)
{
    return decodeBody<T> (body) != nullptr;
}

// The accepts check of the Identify rule: only an empty body passes, so a header with any body is
// not an identify.
bool acceptsHeaderOnly (const Bytes& body) { return body.empty(); }

// Builds one EQ filter; every field not set here keeps the value of a default-constructed
// cs::Filter.
cs::Filter filter (float frequency, float gain, float q)
{
    cs::Filter f;
    f.frequency = frequency;
    f.gain_db = gain;
    f.q = q;
    return f;
}

// Settings a speaker could plausibly hold when it leaves the factory.
template <typename Settings>
void fillCommonSettings (Settings& s)
{
    s.dim_attenuation_db = -20.0f;
    s.input_delay_ms = 0.0f;
    s.low_filter = filter (100.0f, 0.0f, 0.7f);
    s.mid_filter = filter (1000.0f, 0.0f, 0.7f);
    s.high_filter = filter (8000.0f, 0.0f, 0.7f);
    s.active_preset = 0;
    s.active_voice = 0;
    s.remote_function_button = { 0, 1, 2, 3 };
    s.remote_voice_button = { 0, 1, 2, 3 };
}

// Only the Cadrin settings get the auto-standby fields; the Gavet and Dolvek overloads set their
// own desk filters instead.
void fillSettings (cs::Cadrin::Settings& s)
{
    fillCommonSettings (s);
    s.hpf_frequency = 40.0f;
    s.desk_filter = filter (200.0f, -2.0f, 1.0f);
    s.auto_standby_enable = 1;
    s.auto_standby_timeout_min = 30;
}

void fillSettings (cs::Gavet::Settings& s)
{
    fillCommonSettings (s);
    s.hpf_frequency = 35.0f;
    s.desk_filter1 = filter (180.0f, -2.0f, 1.0f);
    s.desk_filter2 = filter (2500.0f, 1.0f, 1.4f);
}

void fillSettings (cs::Dolvek::Settings& s)
{
    fillCommonSettings (s);
    s.lf_ext_frequency = 30.0f;
    s.desk_filter1 = filter (160.0f, -2.0f, 1.0f);
    s.desk_filter2 = filter (3000.0f, 1.0f, 1.4f);
}

// float_values is touched only for the Cadrin and Gavet structures, and the if constexpr keeps
// this template compiling for Dolvek. Entry i gets i * 0.5, so the values run 0, 0.5, 1.0 and so
// on.
template <typename SystemState>
void fillSystemState (SystemState& state)
{
    state.byte_value = 1;
    state.float_value = 36.5f;
    state.word_value = 0x00010002;

    if constexpr (std::is_same_v<SystemState, cs::Cadrin::msg::device::SystemState>
                  || std::is_same_v<SystemState, cs::Gavet::msg::device::SystemState>)
        for (std::size_t i = 0; i < state.float_values.size(); ++i)
            state.float_values[i] = static_cast<float> (i) * 0.5f;
}

/** The structures of one family; void where the family has no such message. */
template <typename SystemStateT, typename GlobalSettingsT, typename CalibrationCommandT, typename CalibrationStateT,
          typename UiStateT, typename TrimSettingsT, typename DspTweakT, typename DspAssetT, typename DspAssetRequestT,
          typename AudioMuteDimT>
struct Family
{
    using SystemState = SystemStateT;
    using GlobalSettings = GlobalSettingsT;
    using CalibrationCommand = CalibrationCommandT;
    using CalibrationState = CalibrationStateT;
    using UiState = UiStateT;
    using TrimSettings = TrimSettingsT;
    using DspTweak = DspTweakT;
    using DspAsset = DspAssetT;
    using DspAssetRequest = DspAssetRequestT;
    using AudioMuteDim = AudioMuteDimT;

    // The starting state of a speaker, keyed by message id; a plain GET is answered from it and
    // SETs overwrite it. Restart and BoardIdentity use the shared structures for every family, and
    // setVersionLocked later rewrites the firmware_version written here. DSP assets are not in
    // this map: dspAssetBody makes them on request.
    static std::map<std::uint16_t, Bytes> defaultBodies()
    {
        std::map<std::uint16_t, Bytes> bodies;

        auto restart = cs::MakeMessage<cs::msg::Restart>();
        bodies[cs::msg::Restart::id] = encodeBody (*restart);

        auto identity = cs::MakeMessage<cs::msg::BoardIdentity>();
        identity->value32 = 0x00C0FFEE;
        identity->first_version = { 1, 0, 0 };
        identity->firmware_version = { 1, 4, 2 };
        identity->value64 = 0x0123456789ABCDEFull;
        bodies[cs::msg::BoardIdentity::id] = encodeBody (*identity);

        auto systemState = cs::MakeMessage<SystemState>();
        fillSystemState (*systemState);
        bodies[SystemState::id] = encodeBody (*systemState);

        auto settings = cs::MakeMessage<GlobalSettings>();
        fillSettings (settings->settings);
        bodies[GlobalSettings::id] = encodeBody (*settings);

        bodies[CalibrationState::id] = encodeBody (*cs::MakeMessage<CalibrationState>());
        bodies[UiState::id] = encodeBody (*cs::MakeMessage<UiState>());
        bodies[AudioMuteDim::id] = encodeBody (*cs::MakeMessage<AudioMuteDim>());

        // Dolvek passes void for these two types, so its map simply has no trim or DSP-tweak entry
        // and a GET for them finds nothing.
        if constexpr (! std::is_void_v<TrimSettings>)
            bodies[TrimSettings::id] = encodeBody (*cs::MakeMessage<TrimSettings>());

        if constexpr (! std::is_void_v<DspTweak>)
            bodies[DspTweak::id] = encodeBody (*cs::MakeMessage<DspTweak>());

        return bodies;
    }

    // Fills every value as index + i / 8192, which makes each asset tell its index and position
    // apart. For index 2, entry 4096 holds 2.5.
    static Bytes dspAssetBody (std::uint8_t index)
    {
        auto asset = cs::MakeMessage<DspAsset>();
        asset->asset.index = index;
        asset->asset.value32 = 8193;

        for (std::size_t i = 0; i < asset->asset.values.size(); ++i)
            asset->asset.values[i] = static_cast<float> (index) + static_cast<float> (i) / 8192.0f;

        return encodeBody (*asset);
    }

    static Bytes dspAssetBodyWith (std::uint8_t index, const std::vector<float>& values)
    {
        auto asset = cs::MakeMessage<DspAsset>();
        asset->asset.index = index;

        // Clips the count to the structure's array. Slots past the count keep the zero fill from
        // MakeMessage, and an empty vector gives a count of 0, which storeUncalibratedAssets
        // relies on.
        const auto count = std::min (values.size(), asset->asset.values.size());
        asset->asset.value32 = static_cast<std::uint32_t> (count);
        std::copy_n (values.begin(), count, asset->asset.values.begin());
        return encodeBody (*asset);
    }

    // Decodes the whole body; host and index are written only on success and stay untouched when
    // it fails.
    static bool parseDspAssetRequest (const Bytes& body, std::uint8_t& host, std::uint8_t& index)
    {
        const auto request = decodeBody<DspAssetRequest> (body);

        if (request == nullptr)
            return false;

        host = request->host;
        index = request->index;
        return true;
    }

    // Reads only the index of an uploaded asset, so handleSet can file the raw body under it.
    static bool dspAssetIndex (const Bytes& body, std::uint8_t& index)
    {
        const auto asset = decodeBody<DspAsset> (body);

        if (asset == nullptr)
            return false;

        index = asset->asset.index;
        return true;
    }

    // The command enum is narrowed to a byte; on failure command and second are left as the caller
    // set them.
    static bool parseCalibrationCommand (const Bytes& body, std::uint8_t& command, std::uint8_t& second)
    {
        const auto request = decodeBody<CalibrationCommand> (body);

        if (request == nullptr)
            return false;

        command = static_cast<std::uint8_t> (request->command);
        second = request->second;
        return true;
    }

    // The body of an unsolicited calibration-state message; both the scripted and the procedure
    // calibration build their steps through this.
    static Bytes calibrationStateBody (std::uint8_t point, std::uint8_t state)
    {
        auto message = cs::MakeMessage<CalibrationState>();
        message->point = point;
        message->state = state;
        return encodeBody (*message);
    }

    static Bytes muteDimBody (bool mute, bool dim)
    {
        auto message = cs::MakeMessage<AudioMuteDim>();
        message->mute = mute;
        message->dim = dim;
        return encodeBody (*message);
    }

    /** The SET requests of the model; setDspAssetsId is the header id its asset upload goes under. */
    static std::vector<SetRule> setRules (std::uint16_t setDspAssetsId, std::uint16_t identifyId)
    {
        // The order counts, because handleSet applies the first rule whose id matches and whose
        // body decodes. For Gavet, 0x010B is both the asset upload and the DSP tweak: a body that
        // decodes as a DspAsset is stored as an asset, and any other body is tried against
        // DspTweak next. The LED and audio rules check against the Cadrin structures for every
        // family. Identify has stateId 0 because it stores nothing.
        std::vector<SetRule> rules {
            { 0x0001, SetEffect::Restart, cs::msg::Restart::id, &accepts<cs::msg::Restart> },
            { 0x0101, SetEffect::Store, GlobalSettings::id, &accepts<GlobalSettings> },
            { identifyId, SetEffect::Identify, 0, &acceptsHeaderOnly },
            { 0x0102, SetEffect::Store, 0x0102, &accepts<cs::Cadrin::msg::ui::Led> },
            { 0x0108, SetEffect::Store, 0x0108, &accepts<cs::Cadrin::msg::audio::AudioControl> },
            { 0x0109, SetEffect::Store, 0x0109, &accepts<cs::Cadrin::msg::audio::AudioLevel> },
            { 0x0105, SetEffect::Calibrate, 0x0105, &accepts<CalibrationCommand> },
            { AudioMuteDim::id, SetEffect::Store, AudioMuteDim::id, &accepts<AudioMuteDim> },
            { setDspAssetsId, SetEffect::StoreDspAsset, DspAsset::id, &accepts<DspAsset> },
        };

        if constexpr (! std::is_void_v<TrimSettings>)
            rules.push_back ({ 0x010A, SetEffect::Store, TrimSettings::id, &accepts<TrimSettings> });

        // The DSP parameter travels in the Gavet layout for 137-139 as well.
        if constexpr (! std::is_void_v<DspTweak>)
            rules.push_back ({ 0x010B, SetEffect::Store, 0x010B, &accepts<DspTweak> });

        return rules;
    }
};

namespace C = cs::Cadrin::msg;
namespace G = cs::Gavet::msg;
namespace D = cs::Dolvek::msg;

using CadrinFamily = Family<C::device::SystemState, C::device::GlobalSettings, C::audio::CalibrationCommand,
                            C::audio::CalibrationState, C::ui::UiState, C::device::TrimSettings, G::audio::DspTweak,
                            C::audio::DspAsset, C::audio::DspAssetRequest, C::audio::AudioMuteDim>;
using GavetFamily = Family<G::device::SystemState, G::device::GlobalSettings, G::audio::CalibrationCommand,
                           G::audio::CalibrationState, G::ui::UiState, G::device::TrimSettings, G::audio::DspTweak,
                           G::audio::DspAsset, G::audio::DspAssetRequest, G::audio::AudioMuteDim>;
using DolvekFamily = Family<D::device::SystemState, D::device::GlobalSettings, D::audio::CalibrationCommand,
                            D::audio::CalibrationState, D::ui::UiState, void, void, D::audio::DspAsset,
                            D::audio::DspAssetRequest, D::audio::AudioMuteDim>;

// The braces fill SpeakerModel by field order, so this list must follow the declaration in
// SpeakerModel.h field for field.
template <typename F>
SpeakerModel makeModel (int deviceCode, const char* name, int productId, std::uint8_t hostCode, std::uint8_t channel,
                        std::uint16_t setDspAssetsId, std::uint16_t identifyId, std::vector<std::uint16_t> answers)
{
    return { deviceCode,
             name,
             productId,
             hostCode,
             channel,
             F::DspAssetRequest::id,
             F::DspAsset::id,
             F::AudioMuteDim::id,
             std::move (answers),
             F::setRules (setDspAssetsId, identifyId),
             &F::defaultBodies,
             &F::dspAssetBody,
             &F::dspAssetBodyWith,
             &F::parseDspAssetRequest,
             &F::dspAssetIndex,
             &F::parseCalibrationCommand,
             &F::calibrationStateBody,
             &F::muteDimBody };
}

// A function-local static, built on its first call. The pointers that find_speaker_model hands out
// stay valid for the life of the program. Dolvek's asset upload id is 0x0000, the plain GET id.
// handleFrame answers a body that decodes as a Request, and any other body with id 0 reaches
// handleSet, where it can match the DspAsset rule.
const std::vector<SpeakerModel>& models()
{
    // Host codes, channels of unsolicited messages (the channel of the model's settings commands)
    // and the ids the host's command tables use for each model.
    static const std::vector<SpeakerModel> all {
        makeModel<CadrinFamily> (137, "Cadrin", 0x70, 0x0B, 3, 0x0103, 0x010E, { 0x0001, 0x0002, 0x0100, 0x0101, 0x0106, 0x0107, 0x010A, 0x010F }),
        makeModel<CadrinFamily> (138, "Cadrin", 0x72, 0x0B, 3, 0x0103, 0x010E, { 0x0001, 0x0002, 0x0100, 0x0101, 0x0106, 0x0107, 0x010A, 0x010F }),
        makeModel<CadrinFamily> (139, "Cadrin", 0x74, 0x0B, 3, 0x0103, 0x010E, { 0x0001, 0x0002, 0x0100, 0x0101, 0x0106, 0x0107, 0x010A, 0x010F }),
        makeModel<GavetFamily> (191, "Gavet", 0xC8, 0x0B, 3, 0x010B, 0x010F, { 0x0001, 0x0002, 0x0100, 0x0101, 0x0106, 0x0107, 0x010A, 0x010B, 0x0110 }),
        makeModel<DolvekFamily> (182, "Dolvek", 0xBE, 0x0F, 9, 0x0000, 0x010E, { 0x0001, 0x0002, 0x0100, 0x0101, 0x0106, 0x0107, 0x010F }),
    };
    return all;
}
} // namespace

// Returns the first entry with the code, and null for any code not in the table; SpeakerSim::start
// reports that null as a failure.
const SpeakerModel* find_speaker_model (int deviceCode)
{
    for (const auto& model : models())
        if (model.deviceCode == deviceCode)
            return &model;

    return nullptr;
}

} // namespace calyra::sim
