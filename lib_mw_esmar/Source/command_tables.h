#pragma once

// The per-model data of the device link: command words of the send thread, the request
// parameters a GET carries, the structures a stored SET payload decodes into, the routing table
// of the frame parser, and the structures queued notification payloads decode into. One table
// per model; the threads walk them with one routine each.

#include "Messages.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

//==============================================================================
/** How one message structure is made, read and written without knowing its type. */
struct message_kind
{
    std::uint16_t id = 0;                 ///< the message id the structure is made with
    std::size_t size = 0;                 ///< its size in memory: the length of a reply image
    void* (*make)() = nullptr;            ///< zero-filled and constructed, on the heap
    void (*destroy) (void*) = nullptr;
    corvane::shared::ErrorStatus (*read) (corvane::shared::Deserializer&, void*) = nullptr;
    corvane::shared::ErrorStatus (*write) (corvane::shared::Serializer&, const void*) = nullptr;
    std::size_t (*encoded_size) (const void*) = nullptr;
};

using message_ptr = std::unique_ptr<void, void (*) (void*)>;

/** A fresh instance of the kind: zero-filled, its message id set. */
message_ptr make_message (const message_kind& kind);

template <typename T>
const message_kind& kind_of()
{
    static_assert (corvane::shared::IsMessageImage<T>(), "replies and notifications carry memory images");

    static const message_kind kind {
        T::id,
        sizeof (T),
        [] { return static_cast<void*> (corvane::shared::MakeMessage<T>().release()); },
        [] (void* p) { delete static_cast<T*> (p); },
        [] (corvane::shared::Deserializer& d, void* p) { return d.Read (*static_cast<T*> (p)); },
        [] (corvane::shared::Serializer& s, const void* p) { return s.Write (*static_cast<const T*> (p)); },
        [] (const void* p) { return corvane::shared::Encoding<T>::Size (*static_cast<const T*> (p)); },
    };

    return kind;
}

//==============================================================================
// Command words: header channel in bits 0-7, host code in bits 8-15, request id in bits 16-31.

constexpr std::uint32_t command_word (std::uint8_t channel, std::uint8_t host, std::uint16_t request_id)
{
    return static_cast<std::uint32_t> (channel) | (static_cast<std::uint32_t> (host) << 8)
           | (static_cast<std::uint32_t> (request_id) << 16);
}

constexpr std::uint8_t word_channel (std::uint32_t word)      { return static_cast<std::uint8_t> (word & 0xFFu); }
constexpr std::uint8_t word_host (std::uint32_t word)         { return static_cast<std::uint8_t> ((word >> 8) & 0xFFu); }
constexpr std::uint16_t word_request_id (std::uint32_t word)  { return static_cast<std::uint16_t> (word >> 16); }

struct get_entry
{
    std::uint32_t word = 0;
    std::uint16_t reply_id = 0;
};

/** One device's GET and SET command tables; never changed once built. */
struct command_tables
{
    std::unordered_map<int, get_entry> get;
    std::unordered_map<int, std::uint32_t> set;

    /** The entry of a key; all zero for a key the model does not list. */
    get_entry get_command (int key) const;
    std::uint32_t set_command (int key) const;
};

/** The tables of the device code's model; empty for a device code outside every model. */
command_tables build_command_tables (int device);

/** The host code of the device code's model; -1 outside every model. */
int host_code_of (int device);

/** The nine device codes whose queues a send thread serves. */
bool is_routed_device (int device);

//==============================================================================
/** What a GET request carries in its row's value, read back by the send thread. */
enum class request_parameters
{
    none,
    one_byte,        // an unsigned 8-bit value
    one_word,        // an unsigned 32-bit value
    byte_then_short  // an unsigned 8-bit value, then an unsigned 16-bit value
};

request_parameters get_request_parameters (int device, int get_key);

//==============================================================================
/** The structure a stored SET payload is decoded into before it is sent again. */
struct set_decode_entry
{
    const message_kind* kind = nullptr;   ///< null for the two bare numbers of SET_SWAP_PRESETS
    bool two_numbers = false;
};

/** Null when the model's decode table does not list the key: such a row is never sent. */
const set_decode_entry* find_set_decode (int device, int set_key);

//==============================================================================
/** What the parser does with a decoded message. */
enum class routing_rule
{
    reply,                  // a reply row, whatever the channel
    reply_or_notify,        // an answer: a reply row; otherwise a notification only
    reply_then_notify,      // a reply row and, once stored, a notification
    reply_if_answer,        // a reply row for an answer; otherwise nothing
    notify_if_unsolicited,  // a notification for an unsolicited message; otherwise nothing
    decode_only,            // nothing
    mark_if_answer,         // no body: a reply row without value for an answer
    board_identity          // a reply row under the master or slave key by the board member (129)
};

struct routing_row
{
    std::uint16_t id = 0;
    const message_kind* kind = nullptr;   ///< null only for mark_if_answer
    routing_rule rule = routing_rule::decode_only;
    int get_key = -1;                     ///< -1: no reply row
    int notification = 0;                 ///< 0: no notification
};

/** The row of a received message id; null when the model routes nothing for it. */
const routing_row* find_routing_row (int device, std::uint16_t message_id);

/** Every routing row of a device code's model (tests walk them). */
const std::vector<routing_row>& routing_rows_of (int device);

//==============================================================================
/** The structure a queued notification's payload decodes into; null when the pair carries no
    payload for the receiver. Notification 2 (the connected-device list) is not in this table.
*/
const message_kind* find_notification_kind (int device, int notification);

/** True for the device codes whose notification 2 carries the connected-device list. */
bool notification_carries_device_list (int device);

