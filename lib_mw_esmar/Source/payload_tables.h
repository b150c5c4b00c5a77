#pragma once

// The per-model payload tables of command execution and notification queueing: which structure's
// writer encodes a notification payload or a SET payload, which request parameters a GET stores,
// and which GET replies are copied to the caller. Data, walked by one routine each.

#include "lib_records.h"

#include "Encoding.h"

#include <cstddef>
#include <cstdint>
#include <string>

/** The zero-filled, 32-byte aligned 0x40000-byte buffer of one encoding; empty when memory is short.

    Each thread keeps one block for its next buffer: a notification or a command encodes a few
    bytes, and a fresh 256 KB block for each one (mapped, faulted in and zeroed page by page) costs
    far more than the encoding. What a buffer's writer filled is zeroed again when it ends, so the
    next one starts zero-filled as well. Write only through writer(). */
class payload_buffer
{
public:
    static constexpr std::size_t size = 0x40000;

    payload_buffer();
    ~payload_buffer();

    payload_buffer (const payload_buffer&) = delete;
    payload_buffer& operator= (const payload_buffer&) = delete;

    std::uint8_t* data() const { return bytes; }

    /** The one writer of this buffer (capacity 0 when memory was short). */
    corvane::shared::Serializer& writer() { return serializer; }

private:
    std::uint8_t* bytes = nullptr;
    corvane::shared::Serializer serializer;
};

/** How one structure travels: its writer over the caller's pointer, and its size in memory. */
struct structure_writer
{
    void (*write) (corvane::shared::Serializer&, const void*) = nullptr;
    std::size_t size = 0;
};

/** A SET payload: a structure, or (SET_SWAP_PRESETS of 199 and 129) two bare 32-bit numbers. */
struct set_payload
{
    const char* command;
    structure_writer writer;
    bool twoNumbers = false;
};

/** Cadrin, Dolvek and Gavet: the speakers the application manages. */
bool is_managed_speaker (int device);

/** The nine device codes whose commands the middleware serves. */
bool is_served_device (int device);

/** Writes a notification's payload (its data, by the model's structure); nothing for an unlisted pair. */
void write_notification_payload (corvane::shared::Serializer& serializer, const lib_notification& notification);

/** The model's payload of a SET command, or null. */
const set_payload* find_set_payload (int device, const std::string& command);

/** Writes the request parameters; an unlisted combination writes nothing (an empty value). */
void write_request_values (corvane::shared::Serializer& serializer, int device, const std::string& command, int count,
                           const int* parameters);

/** True when the model's GET reply of the command is copied to the caller. */
bool reply_is_copied (int device, const std::string& command);
