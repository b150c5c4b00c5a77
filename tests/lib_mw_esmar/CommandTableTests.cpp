// The per-model tables, row by row against the models' documented command words, request
// parameters, SET payload structures, routing rules and notification payloads.

#include "command_tables.h"
#include "common.h"
#include "DeviceMessages.h"
#include "payload_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace
{
namespace cs = corvane::shared;

// One GET row of a model: the table key, the channel and request id the built word must decode to,
// and the message id the reply carries. The host field is not stored per row; it is checked
// against the model's host. Most rows have request id 0, while some carry one, such as Cadrin key
// 8 with request 0x010D answered by 0x010C.
struct ExpectedGet
{
    int key;
    int channel;
    int requestId;
    int replyId;
};

// One SET row. It has no reply id, and the whole word is compared with command_word built from
// this channel, the model's host and this request id, narrowed to 8, 8 and 16 bits.
struct ExpectedSet
{
    int key;
    int channel;
    int requestId;
};

// All device codes of one model share every expectation, so 137, 138 and 139 are each built and
// checked against the same rows. The host field is what host_code_of must return, and it is the
// host field of every GET word.
struct ExpectedModel
{
    std::vector<int> devices;
    int host;
    std::vector<ExpectedGet> gets;   // only the keys with a command; every other key reads as zero
    // A key missing here must give a SET word of 0. If a key were listed twice, the later row
    // would win, since the test copies rows into a map by key.
    std::vector<ExpectedSet> sets;
};

// Kept apart because the three Cadrin device codes share it. Keys such as 1, 2 and 9, and every
// key from 17 up, have no GET row here, so they must read as zero.
const std::vector<ExpectedGet> cadrinGets { { 0, 1, 0, 0x0002 }, { 3, 1, 0, 0x0001 }, { 4, 3, 0, 0x0101 },
                                            { 5, 3, 0, 0x0100 }, { 6, 3, 0, 0x0106 }, { 7, 3, 0, 0x010A },
                                            { 8, 5, 0x010D, 0x010C }, { 10, 7, 0, 0x0107 }, { 16, 3, 0, 0x010F } };
// Every SET key from 0 to 10 has a command here, and keys 11 to 25 must read as zero.
const std::vector<ExpectedSet> cadrinSets { { 0, 1, 0x0001 }, { 1, 3, 0x0101 }, { 2, 3, 0x0103 }, { 3, 3, 0x010A },
                                            { 4, 3, 0x010E }, { 5, 7, 0x0102 }, { 6, 5, 0x0108 }, { 7, 5, 0x0109 },
                                            { 8, 5, 0x010B }, { 9, 3, 0x0105 }, { 10, 3, 0x010F } };

// Built on first call as a function-local static and returned by reference, so every test shares
// one copy of the seven models.
const std::vector<ExpectedModel>& expectedModels()
{
    // Hosts differ by model: 0x0B for four of them, then 0x0F for 182, 0x0D for 187 and 0x10 for
    // 129. Model 129 has no GET key 0; instead keys 1 (channel 1) and 2 (channel 12) are both
    // answered by 0x0002.
    static const std::vector<ExpectedModel> models {
        { { 137, 138, 139 }, 0x0B, cadrinGets, cadrinSets },
        { { 191 },
          0x0B,
          { { 0, 1, 0, 0x0002 }, { 3, 1, 0, 0x0001 }, { 4, 3, 0, 0x0101 }, { 5, 3, 0, 0x0100 }, { 6, 3, 0, 0x0106 },
            { 7, 3, 0, 0x010A }, { 8, 5, 0x010E, 0x010D }, { 9, 5, 0, 0x010B }, { 10, 7, 0, 0x0107 }, { 16, 3, 0, 0x0110 } },
          { { 0, 1, 0x0001 }, { 1, 3, 0x0101 }, { 2, 5, 0x010B }, { 3, 3, 0x010A }, { 4, 3, 0x010F }, { 5, 7, 0x0102 },
            { 6, 5, 0x0108 }, { 7, 5, 0x0109 }, { 8, 5, 0x010B }, { 9, 3, 0x0105 }, { 10, 3, 0x0110 } } },
        { { 182 },
          0x0F,
          { { 0, 1, 0, 0x0002 }, { 3, 1, 0, 0x0001 }, { 4, 9, 0, 0x0101 }, { 5, 9, 0, 0x0100 }, { 6, 9, 0, 0x0106 },
            { 8, 7, 0x010D, 0x010C }, { 10, 3, 0, 0x0107 }, { 16, 9, 0, 0x010F } },
          { { 0, 1, 0x0001 }, { 1, 9, 0x0101 }, { 4, 9, 0x010E }, { 5, 3, 0x0102 }, { 6, 11, 0x0108 }, { 7, 11, 0x0109 },
            { 9, 9, 0x0105 }, { 10, 9, 0x010F } } },
        { { 183 },
          0x0B,
          { { 0, 1, 0, 0x0002 }, { 3, 1, 0, 0x0001 }, { 4, 3, 0, 0x0102 }, { 8, 5, 0x0104, 0x0103 }, { 11, 5, 0, 0x0105 },
            { 13, 1, 0, 0x0006 }, { 14, 5, 0x0203, 0x0204 }, { 15, 3, 0, 0x0202 } },
          { { 0, 1, 0x0001 }, { 1, 3, 0x0102 }, { 2, 3, 0x0103 }, { 5, 3, 0x0100 }, { 11, 3, 0x0105 }, { 12, 1, 0x0205 } } },
        { { 187 },
          0x0D,
          { { 0, 1, 0, 0x0002 }, { 3, 1, 0, 0x0001 }, { 15, 5, 0, 0x010C }, { 30, 7, 0, 0x0103 }, { 31, 9, 0, 0x010F } },
          { { 0, 1, 0x0001 }, { 5, 3, 0x0109 }, { 25, 7, 0x0100 } } },
        { { 199 },
          0x0B,
          { { 0, 1, 0, 0x0002 }, { 3, 1, 0, 0x0001 }, { 4, 3, 0, 0x0306 }, { 10, 9, 0, 0x0204 }, { 17, 7, 0, 0x0500 },
            { 18, 3, 0, 0x0301 }, { 19, 3, 0x0300, 0x0303 }, { 20, 3, 0x0300, 0x0304 }, { 21, 3, 0, 0x0400 },
            { 22, 3, 0, 0x0401 }, { 29, 3, 0, 0x0307 }, { 32, 3, 0, 0x0308 } },
          { { 0, 1, 0x0001 }, { 1, 3, 0x0306 }, { 5, 9, 0x0200 }, { 13, 7, 0x0500 }, { 14, 3, 0x0303 }, { 15, 3, 0x0301 },
            { 16, 3, 0x0402 }, { 17, 7, 0x0403 }, { 24, 3, 0x0305 } } },
        { { 129 },
          0x10,
          { { 1, 1, 0, 0x0002 }, { 2, 12, 0, 0x0002 }, { 3, 1, 0, 0x0001 }, { 4, 3, 0, 0x0206 }, { 10, 14, 0, 0x0105 },
            { 17, 7, 0, 0x0403 }, { 18, 3, 0, 0x0201 }, { 19, 3, 0x0200, 0x0203 }, { 20, 3, 0x0200, 0x0204 },
            { 23, 3, 0, 0x0300 }, { 24, 7, 0, 0x0401 }, { 25, 7, 0, 0x0402 }, { 26, 7, 0, 0x0404 }, { 27, 7, 0, 0x0405 },
            { 28, 7, 0, 0x0406 } },
          { { 0, 1, 0x0001 }, { 1, 3, 0x0206 }, { 5, 14, 0x0100 }, { 13, 7, 0x0403 }, { 14, 3, 0x0203 }, { 15, 3, 0x0201 },
            { 18, 14, 0x0102 }, { 19, 7, 0x0400 }, { 20, 7, 0x0402 }, { 21, 7, 0x0404 }, { 22, 7, 0x0405 },
            { 23, 7, 0x0406 }, { 24, 3, 0x0205 } } },
    };

    return models;
}

// For each device of each model, walks GET keys 0 to 32 and SET keys 0 to 25. These are the
// highest keys any model lists (GET 32 for 199, SET 25 for 187), so each listed row is checked and
// each unlisted key in range is proven zero.
TEST (CommandTables, EveryKeyOfEveryModelCarriesItsDocumentedWord)
{
    for (const auto& model : expectedModels())
    {
        for (const int device : model.devices)
        {
            // Built per device code, not per model, so each Cadrin code must produce the same rows
            // on its own.
            const auto tables = build_command_tables (device);
            // The device code is streamed into the failure message; the key loops below use
            // SCOPED_TRACE for the same purpose.
            EXPECT_EQ (host_code_of (device), model.host) << device;

            // Indexed by key so that the walk over every key can tell listed keys from unlisted
            // ones with one lookup.
            std::map<int, ExpectedGet> gets;
            for (const auto& row : model.gets)
                gets[row.key] = row;

            for (int key = 0; key <= 32; ++key)
            {
                // A key with no command must come back as an all-zero entry. The second test shows
                // that this lookup leaves the table's size unchanged.
                const auto entry = tables.get_command (key);
                const auto found = gets.find (key);
                // Adds the device and key to every failure reported until this iteration ends.
                SCOPED_TRACE ("device " + std::to_string (device) + " GET key " + std::to_string (key));

                // An unlisted key must have neither a word nor a reply id.
                if (found == gets.end())
                {
                    EXPECT_EQ (entry.word, 0u);
                    EXPECT_EQ (entry.reply_id, 0);
                    continue;
                }

                // The GET word is taken apart into channel, host and request id, so a failure
                // points at the wrong field. For example, Cadrin key 8 must decode to channel 5,
                // host 0x0B and request 0x010D, with reply 0x010C.
                EXPECT_EQ (word_channel (entry.word), found->second.channel);
                EXPECT_EQ (word_host (entry.word), model.host);
                EXPECT_EQ (word_request_id (entry.word), found->second.requestId);
                EXPECT_EQ (entry.reply_id, found->second.replyId);
            }

            std::map<int, ExpectedSet> sets;
            for (const auto& row : model.sets)
                sets[row.key] = row;

            // SET keys stop at 25, so a SET key above 25 would go unchecked.
            for (int key = 0; key <= 25; ++key)
            {
                // set_command gives the bare word, which is 0 for a key with no SET command.
                const auto word = tables.set_command (key);
                const auto found = sets.find (key);
                SCOPED_TRACE ("device " + std::to_string (device) + " SET key " + std::to_string (key));

                if (found == sets.end())
                {
                    EXPECT_EQ (word, 0u);
                    continue;
                }

                // The whole word is compared against one built from the row's channel, the model
                // host and the row's request id. For example, Cadrin key 5 must equal
                // command_word(7, 0x0B, 0x0102).
                EXPECT_EQ (word, command_word (static_cast<std::uint8_t> (found->second.channel), static_cast<std::uint8_t> (model.host),
                                               static_cast<std::uint16_t> (found->second.requestId)));
            }
        }
    }
}

// Codes next to the known ones (136 and 140 on either side of the Cadrin range 137 to 139, 184
// after 183) and the extremes 0 and 255 belong to no model. They must get no rows, host -1 and no
// routing.
TEST (CommandTables, DeviceCodesOutsideEveryModelHaveEmptyTables)
{
    for (const int device : { 0, 125, 136, 140, 184, 255 })
    {
        const auto tables = build_command_tables (device);
        EXPECT_TRUE (tables.get.empty()) << device;
        EXPECT_TRUE (tables.set.empty()) << device;
        EXPECT_EQ (host_code_of (device), -1) << device;
        EXPECT_FALSE (is_routed_device (device)) << device;
    }

    // Looking a key up never adds it.
    const auto tables = build_command_tables (137);
    // The size is taken before looking up key 31, for which Cadrin has no GET row, so a lookup
    // that inserted a default entry would show up as growth.
    const auto before = tables.get.size();
    EXPECT_EQ (tables.get_command (31).word, 0u);
    EXPECT_EQ (tables.get.size(), before);
}

// Which GET requests send parameters. Each non-none case is a key whose GET row in expectedModels
// carries a request id: 183 key 8; 137, 139, 182 and 191 at key 8; 129 and 199 at keys 19 and 20.
// The none cases cover a key with no row, a row with request id 0 (137 key 4) and an unknown
// device (125).
TEST (CommandTables, RequestParametersByModelAndKey)
{
    struct Case
    {
        int device;
        int key;
        request_parameters expected;
    };

    const Case cases[] = {
        { 183, 8, request_parameters::one_word },        { 137, 8, request_parameters::one_byte },
        { 139, 8, request_parameters::one_byte },        { 182, 8, request_parameters::one_byte },
        { 191, 8, request_parameters::one_byte },        { 129, 19, request_parameters::byte_then_short },
        { 129, 20, request_parameters::byte_then_short }, { 199, 19, request_parameters::byte_then_short },
        { 199, 20, request_parameters::byte_then_short }, { 137, 19, request_parameters::none },
        { 129, 8, request_parameters::none },            { 187, 8, request_parameters::none },
        { 137, 4, request_parameters::none },            { 125, 8, request_parameters::none },
    };

    for (const auto& c : cases)
        EXPECT_EQ (get_request_parameters (c.device, c.key), c.expected) << c.device << " key " << c.key;
}

// For each model's SET key, find_set_decode names the structure its payload is read into. Several
// models borrow another family's structure: 137 key 8 reads a Gavet DspTweak, and 191 key 3 reads
// a Cadrin TrimSettings.
TEST (CommandTables, SetPayloadsDecodeIntoTheModelsStructures)
{
    struct Case
    {
        int device;
        int key;
        const message_kind* expected;   // null: two bare numbers
    };

    // 138 and 139 appear only at keys 2 and 3, which is enough to show that the Cadrin codes share
    // one decode list. Key 24 of 199 and key 24 of 129 are the only rows without a structure.
    const Case listed[] = {
        { 137, 0, &kind_of<cs::msg::Restart>() },
        { 137, 1, &kind_of<cs::Cadrin::msg::device::GlobalSettings>() },
        { 138, 2, &kind_of<cs::Cadrin::msg::audio::DspAsset>() },
        { 139, 3, &kind_of<cs::Cadrin::msg::device::TrimSettings>() },
        { 137, 4, &kind_of<cs::Cadrin::msg::device::Identify>() },
        { 137, 5, &kind_of<cs::Cadrin::msg::ui::Led>() },
        { 137, 6, &kind_of<cs::Cadrin::msg::audio::AudioControl>() },
        { 137, 7, &kind_of<cs::Cadrin::msg::audio::AudioLevel>() },
        { 137, 8, &kind_of<cs::Gavet::msg::audio::DspTweak>() },
        { 137, 9, &kind_of<cs::Cadrin::msg::audio::CalibrationCommand>() },
        { 137, 10, &kind_of<cs::Cadrin::msg::audio::AudioMuteDim>() },
        { 191, 1, &kind_of<cs::Gavet::msg::device::GlobalSettings>() },
        { 191, 2, &kind_of<cs::Gavet::msg::audio::DspAsset>() },
        { 191, 3, &kind_of<cs::Cadrin::msg::device::TrimSettings>() },
        { 191, 4, &kind_of<cs::Gavet::msg::device::Identify>() },
        { 191, 8, &kind_of<cs::Gavet::msg::audio::DspTweak>() },
        { 191, 9, &kind_of<cs::Gavet::msg::audio::CalibrationCommand>() },
        { 191, 10, &kind_of<cs::Gavet::msg::audio::AudioMuteDim>() },
        { 182, 1, &kind_of<cs::Dolvek::msg::device::GlobalSettings>() },
        { 182, 2, &kind_of<cs::Cadrin::msg::audio::DspAsset>() },
        { 182, 4, &kind_of<cs::Cadrin::msg::device::Identify>() },
        { 182, 9, &kind_of<cs::Dolvek::msg::audio::CalibrationCommand>() },
        { 182, 10, &kind_of<cs::Cadrin::msg::audio::AudioMuteDim>() },
        { 183, 1, &kind_of<cs::Esmar::msg::device::GlobalSettings>() },
        { 183, 2, &kind_of<cs::Esmar::msg::DspAsset>() },
        { 183, 5, &kind_of<cs::Esmar::msg::device::Led>() },
        { 183, 11, &kind_of<cs::Esmar::msg::AssetData>() },
        { 183, 12, &kind_of<cs::Esmar::msg::device::FactoryReset>() },
        { 187, 0, &kind_of<cs::msg::Restart>() },
        { 187, 5, &kind_of<cs::Folrin::msg::ui::Led>() },
        { 187, 25, &kind_of<cs::Folrin::msg::Config>() },
        { 199, 1, &kind_of<cs::Hestor::msg::GlobalSettings>() },
        { 199, 5, &kind_of<cs::Hestor::msg::ui::Led>() },
        { 199, 13, &kind_of<cs::Hestor::msg::audio::Bypass>() },
        { 199, 14, &kind_of<cs::Hestor::msg::Preset>() },
        { 199, 15, &kind_of<cs::Hestor::msg::ActivePreset>() },
        { 199, 16, &kind_of<cs::Hestor::msg::test::GpioOutRaw>() },
        { 199, 17, &kind_of<cs::Hestor::msg::UsbRecordSource>() },
        { 199, 24, nullptr },
        { 129, 1, &kind_of<cs::Bovin::msg::GlobalSettings>() },
        { 129, 5, &kind_of<cs::Bovin::msg::ui::Led>() },
        { 129, 13, &kind_of<cs::Bovin::msg::audio::Bypass>() },
        { 129, 14, &kind_of<cs::Bovin::msg::Preset>() },
        { 129, 15, &kind_of<cs::Bovin::msg::ActivePreset>() },
        { 129, 18, &kind_of<cs::Bovin::msg::DisplayText>() },
        { 129, 19, &kind_of<cs::Bovin::msg::audio::AudioVolume>() },
        { 129, 20, &kind_of<cs::Bovin::msg::audio::BypassKind>() },
        { 129, 21, &kind_of<cs::Bovin::msg::audio::DryWet>() },
        { 129, 22, &kind_of<cs::Bovin::msg::audio::GroundLift>() },
        { 129, 23, &kind_of<cs::Bovin::msg::audio::Routing>() },
        { 129, 24, nullptr },
    };

    for (const auto& c : listed)
    {
        const auto* entry = find_set_decode (c.device, c.key);
        // ASSERT ends the whole test at the first missing entry, because entry is dereferenced on
        // the next lines.
        ASSERT_NE (entry, nullptr) << c.device << " key " << c.key;
        EXPECT_EQ (entry->kind, c.expected) << c.device << " key " << c.key;
        // two_numbers must be set exactly when there is no structure, so no entry may have both or
        // neither.
        EXPECT_EQ (entry->two_numbers, c.expected == nullptr) << c.device << " key " << c.key;
    }

    // Keys a model's list does not name are never sent by its send thread.
    const std::pair<int, int> unlisted[] = { { 137, 11 }, { 137, 12 }, { 182, 3 }, { 182, 8 }, { 183, 3 },
                                             { 187, 1 },  { 199, 18 }, { 129, 16 }, { 125, 0 } };

    // The last pair is device 125, which has no model, so even key 0, which every model lists, has
    // no entry.
    for (const auto& [device, key] : unlisted)
        EXPECT_EQ (find_set_decode (device, key), nullptr) << device << " key " << key;
}

//==============================================================================
struct ExpectedRoute
{
    // The message id of the incoming reply or notification; when the row has a structure, that
    // structure must carry the same id.
    int id;
    const message_kind* kind;
    routing_rule rule;
    // The GET key this message answers, or -1 where no key does. For example, 183's 0x0103 row has
    // key 8, and 183's GET key 8 in expectedModels replies with 0x0103.
    int getKey;
    // The notification code the rule raises, or 0 for none. The non-zero codes are the ones
    // NotificationDecodeTable looks up, such as 26 for every GlobalSettings.
    int notification;
};

// The three rows most models route alike: Restart answering GET key 3, BoardIdentity answering key
// 0, and Nak decoded with no key or notification.
std::vector<ExpectedRoute> common_routes()
{
    return { { 0x0001, &kind_of<cs::msg::Restart>(), routing_rule::reply, 3, 0 },
             { 0x0002, &kind_of<cs::msg::BoardIdentity>(), routing_rule::reply, 0, 0 },
             { 0x0003, &kind_of<cs::msg::Nak>(), routing_rule::decode_only, -1, 0 } };
}

// Takes the model's own rows by value and appends them after the common three. Model 129 writes
// all its rows out instead, because its BoardIdentity row uses the board_identity rule and key 1.
std::vector<ExpectedRoute> with_common (std::vector<ExpectedRoute> rows)
{
    auto all = common_routes();
    all.insert (all.end(), rows.begin(), rows.end());
    return all;
}

// Each model's routing table must hold exactly the listed rows. The size check rules out extra
// rows, and the lookups rule out missing or different ones.
TEST (RoutingTables, EveryRowOfEveryModel)
{
    using R = routing_rule;

    const std::vector<std::pair<std::vector<int>, std::vector<ExpectedRoute>>> models {
        { { 183 },
          with_common ({ { 0x0006, &kind_of<cs::msg::AckEx>(), R::reply, 13, 0 },
                         { 0x0101, &kind_of<cs::Esmar::msg::ui::PushButton>(), R::notify_if_unsolicited, -1, 15 },
                         { 0x0102, &kind_of<cs::Esmar::msg::device::GlobalSettings>(), R::reply_or_notify, 4, 26 },
                         { 0x0103, &kind_of<cs::Esmar::msg::DspAsset>(), R::reply, 8, 0 },
                         { 0x0105, &kind_of<cs::Esmar::msg::AssetData>(), R::reply, 11, 0 },
                         { 0x0202, &kind_of<cs::Esmar::msg::device::VoltageMonitors>(), R::reply, 15, 0 },
                         { 0x0204, &kind_of<cs::Esmar::msg::audio::Meters>(), R::reply_if_answer, 14, 0 } }) },
        { { 137, 138, 139 },
          with_common ({ { 0x0100, &kind_of<cs::Cadrin::msg::device::SystemState>(), R::reply_then_notify, 5, 20 },
                         { 0x0101, &kind_of<cs::Cadrin::msg::device::GlobalSettings>(), R::reply_or_notify, 4, 26 },
                         { 0x0106, &kind_of<cs::Cadrin::msg::audio::CalibrationState>(), R::reply_then_notify, 6, 19 },
                         { 0x0107, &kind_of<cs::Cadrin::msg::ui::UiState>(), R::reply, 10, 0 },
                         { 0x010A, &kind_of<cs::Cadrin::msg::device::TrimSettings>(), R::reply, 7, 0 },
                         { 0x010C, &kind_of<cs::Cadrin::msg::audio::DspAsset>(), R::reply, 8, 0 },
                         { 0x010F, &kind_of<cs::Cadrin::msg::audio::AudioMuteDim>(), R::reply_then_notify, 16, 17 } }) },
        { { 191 },
          with_common ({ { 0x0100, &kind_of<cs::Gavet::msg::device::SystemState>(), R::reply_then_notify, 5, 20 },
                         { 0x0101, &kind_of<cs::Gavet::msg::device::GlobalSettings>(), R::reply_or_notify, 4, 26 },
                         { 0x0106, &kind_of<cs::Gavet::msg::audio::CalibrationState>(), R::reply_then_notify, 6, 19 },
                         { 0x0107, &kind_of<cs::Gavet::msg::ui::UiState>(), R::reply, 10, 0 },
                         { 0x010A, &kind_of<cs::Gavet::msg::device::TrimSettings>(), R::reply, 7, 0 },
                         { 0x010B, &kind_of<cs::Gavet::msg::audio::DspTweak>(), R::reply, 9, 0 },
                         { 0x010D, &kind_of<cs::Gavet::msg::audio::DspAsset>(), R::reply, 8, 0 },
                         { 0x0110, &kind_of<cs::Gavet::msg::audio::AudioMuteDim>(), R::reply_then_notify, 16, 17 } }) },
        { { 182 },
          with_common ({ { 0x0100, &kind_of<cs::Dolvek::msg::device::SystemState>(), R::reply_then_notify, 5, 20 },
                         { 0x0101, &kind_of<cs::Dolvek::msg::device::GlobalSettings>(), R::reply_or_notify, 4, 26 },
                         { 0x0106, &kind_of<cs::Dolvek::msg::audio::CalibrationState>(), R::reply_then_notify, 6, 19 },
                         { 0x0107, &kind_of<cs::Dolvek::msg::ui::UiState>(), R::reply, 10, 0 },
                         { 0x010C, &kind_of<cs::Dolvek::msg::audio::DspAsset>(), R::reply, 8, 0 },
                         { 0x010F, &kind_of<cs::Dolvek::msg::audio::AudioMuteDim>(), R::reply_then_notify, 16, 17 } }) },
        { { 199 },
          with_common ({ { 0x0005, &kind_of<cs::msg::Ack>(), R::reply, 12, 0 },
                         { 0x0204, &kind_of<cs::Hestor::msg::ui::UiState>(), R::reply, 10, 0 },
                         { 0x0301, &kind_of<cs::Hestor::msg::ActivePreset>(), R::reply, 18, 0 },
                         { 0x0303, &kind_of<cs::Hestor::msg::Preset>(), R::reply, 19, 0 },
                         { 0x0304, &kind_of<cs::Hestor::msg::PresetBase>(), R::reply_or_notify, 20, 18 },
                         { 0x0306, &kind_of<cs::Hestor::msg::GlobalSettings>(), R::reply_or_notify, 4, 26 },
                         { 0x0307, &kind_of<cs::Hestor::msg::CurrentMode>(), R::reply_or_notify, 29, 27 },
                         { 0x0308, &kind_of<cs::Hestor::msg::audio::InputLevel>(), R::reply, 32, 0 },
                         { 0x0400, &kind_of<cs::Hestor::msg::test::AdcRaw>(), R::reply, 21, 0 },
                         { 0x0401, &kind_of<cs::Hestor::msg::test::GpioInRaw>(), R::reply, 22, 0 },
                         { 0x0500, &kind_of<cs::Hestor::msg::audio::Bypass>(), R::reply, 17, 0 } }) },
        { { 129 },
          { { 0x0001, &kind_of<cs::msg::Restart>(), R::reply, 3, 0 },
            { 0x0002, &kind_of<cs::msg::BoardIdentity>(), R::board_identity, 1, 0 },
            { 0x0003, &kind_of<cs::msg::Nak>(), R::decode_only, -1, 0 },
            { 0x0005, &kind_of<cs::msg::Ack>(), R::reply, 12, 0 },
            { 0x0105, &kind_of<cs::Abrel::panel::msg::UiState>(), R::reply, 10, 0 },
            { 0x0201, &kind_of<cs::Bovin::msg::ActivePreset>(), R::reply, 18, 0 },
            { 0x0203, &kind_of<cs::Bovin::msg::Preset>(), R::reply, 19, 0 },
            { 0x0204, &kind_of<cs::Bovin::msg::PresetBase>(), R::reply_or_notify, 20, 18 },
            { 0x0206, &kind_of<cs::Bovin::msg::GlobalSettings>(), R::reply_or_notify, 4, 26 },
            { 0x0300, &kind_of<cs::Bovin::msg::ExtControllerRaw>(), R::reply, 23, 0 },
            { 0x0401, &kind_of<cs::Bovin::msg::audio::VolumesState>(), R::reply, 24, 0 },
            { 0x0402, &kind_of<cs::Bovin::msg::audio::BypassKind>(), R::reply, 25, 0 },
            { 0x0403, &kind_of<cs::Bovin::msg::audio::Bypass>(), R::reply, 17, 0 },
            { 0x0404, &kind_of<cs::Bovin::msg::audio::DryWet>(), R::reply, 26, 0 },
            { 0x0405, &kind_of<cs::Bovin::msg::audio::GroundLift>(), R::reply, 27, 0 },
            { 0x0406, &kind_of<cs::Bovin::msg::audio::Routing>(), R::reply, 28, 0 } } },
        { { 187 },
          with_common ({ { 0x0103, &kind_of<cs::Folrin::msg::audio::Diagnostic>(), R::reply, 30, 0 },
                         { 0x0107, &kind_of<cs::Folrin::msg::ui::Encoder>(), R::notify_if_unsolicited, -1, 16 },
                         { 0x0108, &kind_of<cs::Folrin::msg::ui::Pushbutton>(), R::notify_if_unsolicited, -1, 15 },
                         { 0x010C, &kind_of<cs::Folrin::msg::ui::VoltageMonitors>(), R::reply, 15, 0 },
                         { 0x010F, nullptr, R::mark_if_answer, 31, 0 } }) },
    };

    for (const auto& [devices, rows] : models)
    {
        for (const int device : devices)
        {
            // The size is checked first, so an extra row fails even though no lookup below would
            // reach it.
            EXPECT_EQ (routing_rows_of (device).size(), rows.size()) << device;

            for (const auto& expected : rows)
            {
                const auto* row = find_routing_row (device, static_cast<std::uint16_t> (expected.id));
                // Stops the test here rather than read fields through a null row.
                ASSERT_NE (row, nullptr) << device << " id " << expected.id;
                EXPECT_EQ (row->kind, expected.kind) << device << " id " << expected.id;
                EXPECT_EQ (row->rule, expected.rule) << device << " id " << expected.id;
                EXPECT_EQ (row->get_key, expected.getKey) << device << " id " << expected.id;
                EXPECT_EQ (row->notification, expected.notification) << device << " id " << expected.id;

                // Rows without a structure, such as 187's 0x010F, which is only marked, skip the
                // id check.
                if (row->kind != nullptr)
                {
                    EXPECT_EQ (row->kind->id, expected.id) << "the structure carries the routed id";
                }
            }
        }
    }

    // Dropped without a trace: Ack by the managed speakers and Esmar, AckEx outside Esmar, TrimSettings of Dolvek.
    const std::pair<int, int> dropped[] = { { 137, 0x0005 }, { 183, 0x0005 }, { 137, 0x0006 }, { 191, 0x0006 }, { 182, 0x0006 },
                                            { 199, 0x0006 }, { 129, 0x0006 }, { 187, 0x0006 }, { 182, 0x010A }, { 125, 0x0001 },
                                            { 137, 0x0000 } };

    // The last two pairs go beyond the rules named above: id 0 routes nowhere, and unknown device
    // 125 has no row even for the common id 0x0001.
    for (const auto& [device, id] : dropped)
        EXPECT_EQ (find_routing_row (device, static_cast<std::uint16_t> (id)), nullptr) << device << " id " << id;
}

// Maps each device's notification code to its payload structure. The codes match the notification
// column of RoutingTables: 137 code 17 reads a Cadrin AudioMuteDim, the structure whose 0x010F row
// raises 17.
TEST (NotificationDecodeTable, PayloadStructuresByDeviceAndCode)
{
    struct Case
    {
        int device;
        int code;
        const message_kind* expected;
    };

    // A code that a route raises can still have no payload here: 183's PushButton row raises 15,
    // yet 183 code 15 maps to no structure.
    const Case cases[] = {
        { 129, 18, &kind_of<cs::Bovin::msg::PresetBase>() },
        { 129, 26, &kind_of<cs::Bovin::msg::GlobalSettings>() },
        { 137, 17, &kind_of<cs::Cadrin::msg::audio::AudioMuteDim>() },
        { 138, 19, &kind_of<cs::Cadrin::msg::audio::CalibrationState>() },
        { 139, 20, &kind_of<cs::Cadrin::msg::device::SystemState>() },
        { 137, 26, &kind_of<cs::Cadrin::msg::device::GlobalSettings>() },
        { 182, 17, &kind_of<cs::Dolvek::msg::audio::AudioMuteDim>() },
        { 182, 19, &kind_of<cs::Dolvek::msg::audio::CalibrationState>() },
        { 182, 20, &kind_of<cs::Dolvek::msg::device::SystemState>() },
        { 182, 26, &kind_of<cs::Dolvek::msg::device::GlobalSettings>() },
        { 183, 26, &kind_of<cs::Esmar::msg::device::GlobalSettings>() },
        { 187, 15, &kind_of<cs::Folrin::msg::ui::Pushbutton>() },
        { 187, 16, &kind_of<cs::Folrin::msg::ui::Encoder>() },
        { 191, 17, &kind_of<cs::Gavet::msg::audio::AudioMuteDim>() },
        { 191, 19, &kind_of<cs::Gavet::msg::audio::CalibrationState>() },
        { 191, 20, &kind_of<cs::Gavet::msg::device::SystemState>() },
        { 191, 26, &kind_of<cs::Gavet::msg::device::GlobalSettings>() },
        { 199, 18, &kind_of<cs::Hestor::msg::PresetBase>() },
        { 199, 26, &kind_of<cs::Hestor::msg::GlobalSettings>() },
        { 199, 27, &kind_of<cs::Hestor::msg::CurrentMode>() },
        // No payload for the receiver.
        { 183, 15, nullptr }, { 137, 24, nullptr }, { 137, 25, nullptr }, { 125, 26, nullptr }, { 137, 3, nullptr },
        { 191, 18, nullptr },
    };

    for (const auto& c : cases)
        EXPECT_EQ (find_notification_kind (c.device, c.code), c.expected) << c.device << " code " << c.code;

    // Device 0, which has no tables, still carries a device list, as does every model code. Of the
    // codes shown, only 125 lacks one.
    for (const int device : { 0, 129, 137, 138, 139, 182, 183, 187, 191, 199 })
        EXPECT_TRUE (notification_carries_device_list (device)) << device;

    EXPECT_FALSE (notification_carries_device_list (125));
}


} // namespace

//==============================================================================
// The GET replies copied to the caller, per model: every GET name against every model's list.
TEST (ReplyCopyLists, EveryModelsListAndNothingElse)
{
    // The Cadrin list. Gavet adds GET_DSP_PARAMETER, and Dolvek drops GET_TRIM_SETTINGS, in line
    // with 182 having no GET key 7 and no 0x010A route.
    const std::vector<std::string> speaker { "GET_BOARD_IDENTITY", "GET_BOOT_MODE", "GET_GLOBAL_SETTINGS", "GET_SYSTEM_STATE",
                                             "GET_CALIBRATION_STATE", "GET_TRIM_SETTINGS", "GET_DSP_ASSETS", "GET_UI_STATE",
                                             "GET_ACK", "GET_ACK_EX", "GET_AUDIO_MUTE_DIM" };
    auto gavet = speaker;
    gavet.push_back ("GET_DSP_PARAMETER");
    auto dolvek = speaker;
    // The name must be present in speaker, because erase takes the iterator std::find returns and
    // the end iterator cannot be erased.
    dolvek.erase (std::find (dolvek.begin(), dolvek.end(), "GET_TRIM_SETTINGS"));

    // The last group lists codes with no model; its empty list means no GET reply is copied for
    // any of them.
    const std::vector<std::pair<std::vector<int>, std::vector<std::string>>> lists {
        { { 137, 138, 139 }, speaker },
        { { 191 }, gavet },
        { { 182 }, dolvek },
        { { 183 }, { "GET_BOARD_IDENTITY", "GET_BOOT_MODE", "GET_GLOBAL_SETTINGS", "GET_DSP_ASSETS", "GET_ASSET_DATA", "GET_ACK",
                     "GET_ACK_EX", "GET_METERS", "GET_VOLTAGE_MONITORS" } },
        { { 187 }, { "GET_BOARD_IDENTITY", "GET_BOOT_MODE", "GET_VOLTAGE_MONITORS", "GET_DIAGNOSTIC", "GET_AUTH_CHIP_STATUS" } },
        { { 199 }, { "GET_BOARD_IDENTITY", "GET_BOOT_MODE", "GET_GLOBAL_SETTINGS", "GET_UI_STATE", "GET_AUDIO_BYPASS_STATE",
                     "GET_ACTIVE_PRESET", "GET_PRESET_INCLUSIVE", "GET_PRESET_BASE", "GET_RAW_ADC", "GET_RAW_GPIO",
                     "GET_CURRENT_MODE", "GET_INPUT_LEVEL" } },
        { { 129 }, { "GET_MASTER_BOARD_IDENTITY", "GET_SLAVE_BOARD_IDENTITY", "GET_BOOT_MODE", "GET_GLOBAL_SETTINGS", "GET_UI_STATE",
                     "GET_AUDIO_BYPASS_STATE", "GET_ACTIVE_PRESET", "GET_PRESET_INCLUSIVE", "GET_PRESET_BASE",
                     "GET_EXT_CONTROL_RAW", "GET_AUDIO_VOLUMES", "GET_AUDIO_BYPASS_KIND", "GET_AUDIO_DRY_WET",
                     "GET_AUDIO_GND_LIFT", "GET_AUDIO_ROUTING" } },
        { { 0, 130, 140, 181, 190, 255 }, {} },
    };

    for (const auto& [devices, copied] : lists)
    {
        for (const int device : devices)
        {
            // Walks the names in get_command_names, so each of them is checked for each device. A
            // listed string that is absent from get_command_names is never checked.
            for (const auto& [key, name] : get_command_names)
            {
                const bool listed = std::find (copied.begin(), copied.end(), name) != copied.end();
                EXPECT_EQ (reply_is_copied (device, name), listed) << device << " " << name;
            }

            // A SET name must not be copied for any device, whatever the lists hold.
            EXPECT_FALSE (reply_is_copied (device, "SET_LED")) << device;
        }
    }
}

// A thread reuses its payload block: whatever one encoding wrote, the next buffer starts zero-filled,
// and a buffer made while another lives gets a block of its own.
TEST (PayloadBuffer, EveryBufferStartsZeroFilledAndAlignedEvenWhenItsBlockIsReused)
{
    // Checks all payload_buffer::size bytes, not just the bytes an encoding wrote.
    const auto allZero = [] (const payload_buffer& buffer) {
        return std::all_of (buffer.data(), buffer.data() + payload_buffer::size, [] (std::uint8_t b) { return b == 0; });
    };

    const std::uint8_t* writtenBlock = nullptr;

    {
        payload_buffer first;
        ASSERT_NE (first.data(), nullptr);
        // The 32-byte alignment is checked on the first block only; the later buffers are compared
        // by address.
        EXPECT_EQ (reinterpret_cast<std::uintptr_t> (first.data()) % 32, 0u);
        EXPECT_EQ (first.writer().capacity, payload_buffer::size);
        EXPECT_TRUE (allZero (first));

        // 5000 bytes of 0xA5 dirty the block, so the zero check on the next buffer shows the block
        // was cleared rather than merely new.
        const std::vector<std::uint8_t> bytes (5000, 0xA5);
        first.writer().PutBytes (bytes.data(), bytes.size());
        // Only the address is kept; it is compared after first is destroyed and never read
        // through.
        writtenBlock = first.data();
    }

    payload_buffer again;
    // The same address shows the block went back for reuse when first was destroyed.
    ASSERT_EQ (again.data(), writtenBlock);
    EXPECT_EQ (again.writer().index, 0u);
    EXPECT_TRUE (allZero (again));
    // A byte is written while again is still alive, so nested is made while that block is in use.
    again.writer().PutByte (0x5A);

    payload_buffer nested;
    ASSERT_NE (nested.data(), nullptr);
    // nested must get a different block, because again holds the reused one.
    EXPECT_NE (nested.data(), again.data());
    EXPECT_TRUE (allZero (nested));
}
