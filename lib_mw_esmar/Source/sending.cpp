// The device side of the command queue: one waiting request row becomes one frame on the
// device's serial port. Building the frame needs no port; only the write takes the port lock.

#include "common.h"

#include "command_tables.h"
#include "DeviceMessages.h"
#include "hdlc.h"
#include "payload_tables.h"
#include "platform/SerialPort.h"

#include <cstdarg>
#include <cstring>
#include <map>
#include <mutex>

namespace cs = corvane::shared;

namespace
{
// The body, message and frame buffers of frame_message are each this long and zero-filled on every
// call, so an encoded body, the header plus body, and the finished frame must each fit in it.
constexpr std::size_t bufferSize = 0x40000;

/** Header and body into a message, then the message into a frame. An empty body kind with bare
    set sends the header alone with word 0.
*/
int frame_message (std::uint16_t messageId, std::uint8_t channel, std::uint8_t host, const message_kind* kind,
                   const void* body, bool bare, std::vector<std::uint8_t>& frame)
{
    std::vector<std::uint8_t> bodyBytes;
    std::size_t bodyLength = 0;

    // With bare set, or with no kind, bodyLength stays 0 and the message is the header alone; a
    // null kind without bare still builds a full header that declares length 0.
    if (! bare && kind != nullptr)
    {
        // The body's size goes into the header, so the body is encoded first.
        bodyBytes.assign (bufferSize, 0);
        cs::Serializer bodyWriter { bodyBytes.data(), bodyBytes.size(), 0 };

        if (! kind->write (bodyWriter, body).ok())
            return RESULTLIST_ERROR_HDLC;

        // The serializer's index advances as the body is written, so after writing it is the
        // body's byte count.
        bodyLength = bodyWriter.index;
    }

    std::vector<std::uint8_t> message (bufferSize, 0);
    cs::Serializer writer { message.data(), message.size(), 0 };

    const auto header = bare ? cs::MessageHeader::Bare (messageId, channel)
                             : cs::MessageHeader (messageId, static_cast<std::uint32_t> (bodyLength), channel, host);

    // The free space is tested as capacity minus index rather than index plus length, which cannot
    // overflow, so PutBytes below always fits.
    if (! writer.Write (header).ok() || writer.capacity - writer.index < bodyLength)
        return RESULTLIST_ERROR_HDLC;

    writer.PutBytes (bodyBytes.data(), bodyLength);

    std::vector<std::uint8_t> frameBuffer (bufferSize, 0);
    int frameLength = 0;

    // The frame is built from the first writer.index bytes of the message and is bounded by the
    // frame buffer's size; a non-OK result is passed up unchanged and frame is left as the caller
    // had it.
    if (const int result = add_hdlc_layer (message.data(), frameBuffer.data(), static_cast<int> (writer.index), frameLength,
                                           frameBuffer.size());
        result != RESULTLIST_OK)
        return result;

    // Only the used prefix is kept, so the caller gets a vector whose size is the exact frame
    // length.
    frame.assign (frameBuffer.begin(), frameBuffer.begin() + frameLength);
    return RESULTLIST_OK;
}

// A linear search by command name; a name that is not in set_command_names yields -1, which
// build_set_frame then passes to find_set_decode as the key.
int set_key_of (const std::string& name)
{
    for (const auto& [key, setName] : set_command_names)
        if (setName == name)
            return key;

    return -1;
}

// progress is passed through as the callback's last argument; every failure maps to
// RESULTLIST_ERROR_DB.
int prepare_logged (const char* function, const std::string& sql, sqlite3_stmt** slot, int progress)
{
    if (prepare_statement (get_database(), sql, slot) == SQLITE_OK)
        return RESULTLIST_OK;

    MW_INSERT_CALLBACK (commonSourceFile, function, "sqlite3_prepare_v2() error " + database_error_message(), progress);
    return RESULTLIST_ERROR_DB;
}

/** Prepares a statement of one device's queue with the device code bound to ?1 and the serial
    number to ?2: a serial number is data, never part of the statement's text. The send thread
    resets these statements between ticks, which keeps the bindings.
*/
int prepare_device_statement (const char* function, const std::string& sql, int device, const std::string& serialNumber,
                              sqlite3_stmt** slot, int progress)
{
    if (prepare_logged (function, sql, slot, progress) != RESULTLIST_OK)
        return RESULTLIST_ERROR_DB;

    // When binding fails, *slot still holds the prepared statement, and the caller is left to
    // finalise it.
    if (bind_int_parameter (*slot, 1, device) != SQLITE_OK || bind_text_parameter (*slot, 2, serialNumber.c_str()) != SQLITE_OK)
    {
        MW_INSERT_CALLBACK (commonSourceFile, function, "sqlite3_bind() error " + database_error_message(), progress);
        return RESULTLIST_ERROR_DB;
    }

    return RESULTLIST_OK;
}

/** The oldest request row of one type, and its removal: the same row, by its rowid. */
int prepare_request_queue (const char* function, int device, const std::string& serialNumber, const std::string& name,
                           mw_row_type requestType, sqlite3_stmt** select, sqlite3_stmt** remove)
{
    // Both statements share this condition, so the DELETE removes exactly the row that the SELECT
    // returns first. The request type is written into the text, while the device and serial number
    // are bound.
    const auto rows = " WHERE device = ?1 AND serial_number = ?2 AND type=" + std::to_string (requestType);

    if (prepare_device_statement (function, "SELECT * FROM " + name + rows + " ORDER BY rowid; ", device, serialNumber, select, 65)
        != RESULTLIST_OK)
        return RESULTLIST_ERROR_DB;

    // Only the single lowest-rowid match is deleted, so stepping this after a send retires one
    // request and leaves later ones queued.
    return prepare_device_statement (function,
                                     "DELETE FROM " + name + " WHERE rowid = (SELECT MIN(rowid) FROM " + name + rows + ");",
                                     device, serialNumber, remove, 75);
}

/** The has-error statement of one send: prepared and bound, or null after a logged failure. */
sqlite3_stmt* prepare_mark_failed (int device, const std::string& serialNumber, const char* function)
{
    sqlite3_stmt* mark = nullptr;

    if (prepare_statement (get_database(), "UPDATE devices set has_error=2 WHERE device=? AND serial_number=?;", &mark) != SQLITE_OK)
    {
        // On any failure the statement is finalised here and null is returned, so callers only
        // ever hold a fully bound statement or nothing.
        MW_INSERT_CALLBACK (commonSourceFile, function, "sqlite3_prepare_v2() error " + database_error_message(), 0);
        sqlite3_finalize (mark);
        return nullptr;
    }

    if (bind_int_parameter (mark, 1, device) != SQLITE_OK || bind_text_parameter (mark, 2, serialNumber.c_str()) != SQLITE_OK)
    {
        MW_INSERT_CALLBACK (commonSourceFile, function, "sqlite3_bind() error " + database_error_message(), 0);
        sqlite3_finalize (mark);
        return nullptr;
    }

    return mark;
}

/** A frame that cannot be built is refused: logged, its row retired so it is not tried again. */
int refuse_unframeable (int result, sqlite3_stmt* remove, const std::string& name, const char* function)
{
    // A failed removal is logged, but the build result is still what is returned. A null remove
    // skips the removal.
    MW_INSERT_CALLBACK (commonSourceFile, function, "add_hdlc_layer(" + name + ") error " + result_name (result), 0);

    if (remove != nullptr && step_statement (remove) != SQLITE_DONE)
        MW_INSERT_CALLBACK (commonSourceFile, function, "sqlite3_step(delete_stmt) error " + database_error_message(), 0);

    return result;
}

// Per serial number, the SET_RESTART frames that were written in full; the shown code only ever
// increments them.
struct written_restart_counts
{
    std::mutex mutex;
    std::map<std::string, std::uint64_t> counts;
};

written_restart_counts& restart_counts()
{
    static written_restart_counts instance;
    return instance;
}
} // namespace

void count_written_restart (const std::string& serial_number)
{
    auto& written = restart_counts();
    std::lock_guard<std::mutex> lock (written.mutex);
    // operator[] creates a zero count on the first restart of a serial number.
    ++written.counts[serial_number];
}

std::uint64_t written_restarts (const std::string& serial_number)
{
    auto& written = restart_counts();
    std::lock_guard<std::mutex> lock (written.mutex);
    const auto found = written.counts.find (serial_number);
    // find, not operator[], so asking about an unknown serial number returns 0 without adding an
    // entry.
    return found != written.counts.end() ? found->second : 0;
}

//==============================================================================
int prepare_get (int device, std::string serial_number, std::string name, sqlite3_stmt** select, sqlite3_stmt** remove)
{
    return prepare_request_queue ("prepare_get", device, serial_number, name, ROW_GET_REQUEST, select, remove);
}

int prepare_set (int device, std::string serial_number, std::string name, sqlite3_stmt** select, sqlite3_stmt** remove,
                 sqlite3_stmt** insert)
{
    static constexpr const char* function = "prepare_set";

    // If the insert then fails to prepare, select and remove stay prepared in their slots.
    if (prepare_request_queue (function, device, serial_number, name, ROW_SET_REQUEST, select, remove) != RESULTLIST_OK)
        return RESULTLIST_ERROR_DB;

    // The done row carries the bound device and serial number, with its type fixed in the text.
    return prepare_device_statement (function,
                                     "INSERT INTO " + name + " (device,serial_number,type) values (?1,?2,"
                                         + std::to_string (ROW_SET_DONE) + "); ",
                                     device, serial_number, insert, 75);
}

//==============================================================================
int build_request_frame (int device, std::uint8_t header_channel, std::uint8_t host_code, std::uint16_t request_id,
                         std::uint16_t reply_id, const std::string& name, int count, const int* parameters,
                         std::vector<std::uint8_t>& frame)
{
    static constexpr const char* function = "send_request_command";
    // Cleared first, so every early OK return hands back an empty frame, which write_frame treats
    // as nothing to send.
    frame.clear();

    if (! is_routed_device (device))
        return RESULTLIST_OK;

    // The body chosen by model and request id, and how many parameters it needs (-1: none checked).
    const auto countMatches = [&] (int required) {
        // On a mismatch the caller returns OK with no frame. For example, a DspAssetRequest with
        // count 0 is logged and builds nothing, and send_request_command still deletes its row.
        if (count == required)
            return true;

        MW_INSERT_CALLBACK (commonSourceFile, function,
                            "wrong count " + std::to_string (count) + ", result " + result_name (RESULTLIST_OK), 0);
        return false;
    };

    const auto send = [&] (const auto& body) {
        using Body = std::decay_t<decltype (body)>;
        return frame_message (request_id, header_channel, host_code, &kind_of<Body>(), &body, false, frame);
    };

    // Reads parameters[i] without a bound check; send_request_command always passes a two-element
    // array, and a null array reads as 0.
    const auto parameter = [parameters] (int i) { return static_cast<std::uint32_t> (parameters != nullptr ? parameters[i] : 0); };

    // A request id of 0 sends a generic Request carrying reply_id for any routed model, before any
    // model check.
    if (request_id == 0)
        return send (cs::msg::Request (reply_id, host_code));

    if (is_device_esmar (device) && request_id == cs::Esmar::msg::DspAssetRequest::id)
        return countMatches (1) ? send (cs::Esmar::msg::DspAssetRequest (host_code, parameter (0))) : RESULTLIST_OK;

    if (is_device_esmar (device) && request_id == cs::Esmar::msg::audio::MetersRequest::id)
        return send (cs::Esmar::msg::audio::MetersRequest (host_code));

    // Cadrin and Dolvek on 0x010D and Gavet on 0x010E all get the Cadrin body. The parameter is
    // cut to 8 bits, so 300 is sent as 44.
    if (((is_device_cadrin (device) || is_device_dolvek (device)) && request_id == 0x010D)
        || (is_device_gavet (device) && request_id == 0x010E))
        return countMatches (1)
                   ? send (cs::Cadrin::msg::audio::DspAssetRequest (host_code, static_cast<std::uint8_t> (parameter (0))))
                   : RESULTLIST_OK;

    // Both models share the Bovin PresetRequest body, with request_id passed inside it. The name
    // must be one of the two preset names, and the inclusive flag is taken from it; other names
    // build nothing.
    if ((is_device_hestor (device) && request_id == 0x0300) || (is_device_bovin (device) && request_id == 0x0200))
    {
        const bool inclusive = name == "GET_PRESET_INCLUSIVE";

        if (! inclusive && name != "GET_PRESET_BASE")
            return RESULTLIST_OK;

        if (! countMatches (2))
            return RESULTLIST_OK;

        return send (cs::Bovin::msg::PresetRequest (request_id, host_code, parameter (0), parameter (1), inclusive));
    }

    // Any other combination of model and id builds no frame and is reported as OK.
    return RESULTLIST_OK;
}

int build_set_frame (int device, std::uint8_t header_channel, std::uint16_t request_id, std::uint8_t host_code,
                     const std::string& name, int count, const void* structure, std::uint32_t first, std::uint32_t second,
                     std::vector<std::uint8_t>& frame)
{
    frame.clear();

    const auto* entry = find_set_decode (device, set_key_of (name));
    int result = RESULTLIST_OK;

    // An unknown name or device, or a count of 0 or less, gets the four-byte placeholder frame:
    // flag, two zero bytes, flag.
    if (entry == nullptr || count <= 0)
    {
        // An empty message still travels as a frame of its own: flags around the check sequence.
        frame = { hdlc_flag, 0x00, 0x00, hdlc_flag };
        return RESULTLIST_OK;
    }

    // Because this comes after the entry and count test, SET_IDENTIFY still needs a table entry
    // and a positive count. It then sends the bare header and ignores structure.
    if (name == "SET_IDENTIFY" && is_managed_speaker (device))
        return frame_message (request_id, header_channel, host_code, nullptr, nullptr, true, frame);

    if (entry->two_numbers)
    {
        // Keeps the low 16 bits of each number, so 0x00012345 becomes 0x2345. Hestor gets its own
        // body; every other device gets the Bovin one.
        const auto low = [] (std::uint32_t v) { return static_cast<std::uint16_t> (v & 0xFFFFu); };

        if (is_device_hestor (device))
        {
            const cs::Hestor::msg::SwapPresets swap (low (first), low (second));
            result = frame_message (request_id, header_channel, host_code, &kind_of<cs::Hestor::msg::SwapPresets>(), &swap, false, frame);
        }
        else
        {
            const cs::Bovin::msg::SwapPresets swap (low (first), low (second));
            result = frame_message (request_id, header_channel, host_code, &kind_of<cs::Bovin::msg::SwapPresets>(), &swap, false, frame);
        }

        return result;
    }

    // A one-structure entry given two numbers lands here, because send_set_command leaves
    // structure null when count is 2 or more, so the placeholder is sent.
    if (structure == nullptr)
    {
        frame = { hdlc_flag, 0x00, 0x00, hdlc_flag };
        return RESULTLIST_OK;
    }

    // structure must point at the type that entry->kind writes, because kind->write reads it as
    // that type.
    return frame_message (request_id, header_channel, host_code, entry->kind, structure, false, frame);
}

int write_frame (int device, const std::string& serial_number, const std::vector<std::uint8_t>& frame, sqlite3_stmt* mark_failed,
                 const char* function)
{
    // Nothing to write counts as a complete write.
    if (frame.empty())
        return RESULTLIST_OK;

    // The port and the mutex are looked up separately, each under the registry lock; the
    // shared_ptr copies keep both alive even if the serial number is erased meanwhile.
    const auto port = find_serial_port (serial_number);
    const auto lock = find_port_mutex (serial_number);

    int written = -1;
    // This text is what gets logged when the port or its mutex is missing.
    std::string failure = "Port is not open";

    if (port != nullptr && lock != nullptr)
    {
        // The per-port mutex serialises writes to one port; the registry lock is not held during
        // the write.
        std::lock_guard<std::mutex> guard (*lock);
        written = port->write (frame.data(), static_cast<std::uint32_t> (frame.size()));

        // The error text is read while the lock is still held, so it describes this write. A short
        // or negative count both count as failure.
        if (written != static_cast<int> (frame.size()))
            failure = port->lastError();
    }

    if (written == static_cast<int> (frame.size()))
        return RESULTLIST_OK;

    // has_error is set to 2 for this device's row. The request row is not removed, so it stays
    // queued.
    if (mark_failed != nullptr && step_statement (mark_failed) != SQLITE_DONE)
        MW_INSERT_CALLBACK (commonSourceFile, function,
                            "sqlite3_step(update_has_error_devices_stmt) error " + database_error_message(), 0);

    MW_INSERT_CALLBACK (commonSourceFile, function, failure, 0);

    // The application hears of the failed device now, as it does of a failed read.
    insert_notification (lib_notification (device, serial_number, NOTIFICATION_SP_BLOCKING_WRITE_ERROR, nullptr));
    return RESULTLIST_ERROR_SP_BLOCKING_WRITE;
}

//==============================================================================
int send_request_command (int device, std::string serial_number, std::uint8_t header_channel, std::uint8_t host_code,
                          std::uint16_t request_id, std::uint16_t reply_id, sqlite3_stmt* remove, std::string name,
                          int count, ...)
{
    static constexpr const char* function = "send_request_command";

    // At most two ints are read; arguments beyond count, and any beyond two, are ignored.
    int parameters[2] = {};
    va_list arguments;
    va_start (arguments, count);

    for (int i = 0; i < count && i < 2; ++i)
        parameters[i] = va_arg (arguments, int);

    va_end (arguments);

    sqlite3_stmt* mark = prepare_mark_failed (device, serial_number, function);
    finalize_on_exit finalizer ({ &mark });

    std::vector<std::uint8_t> frame;
    const int built = build_request_frame (device, header_channel, host_code, request_id, reply_id, name, count, parameters, frame);

    // This test comes after building, so a statement failure discards the frame that was just
    // built.
    if (mark == nullptr)
        return RESULTLIST_ERROR_DB;

    // A frame that cannot be built retires its row through refuse_unframeable.
    if (built != RESULTLIST_OK)
        return refuse_unframeable (built, remove, name, function);

    if (const int result = write_frame (device, serial_number, frame, mark, function); result != RESULTLIST_OK)
        return result;

    // Reached after a complete write or an empty frame; remove must be a prepared statement here.
    if (step_statement (remove) != SQLITE_DONE)
    {
        MW_INSERT_CALLBACK (commonSourceFile, function, "sqlite3_step(delete_stmt) error " + database_error_message(), 0);
        return RESULTLIST_ERROR_DB;
    }

    return RESULTLIST_OK;
}

int send_set_command (int device, std::string serial_number, std::uint8_t header_channel, std::uint16_t request_id,
                      std::uint8_t host_code, sqlite3_stmt* remove, sqlite3_stmt* insert, std::string name, int count, ...)
{
    static constexpr const char* function = "send_set_command";

    const void* structure = nullptr;
    std::uint32_t first = 0, second = 0;

    va_list arguments;
    va_start (arguments, count);

    // count 1 reads one pointer, and 2 or more reads two uint32 values. Callers must pass exactly
    // those types.
    if (count == 1)
        structure = va_arg (arguments, const void*);
    else if (count >= 2)
    {
        first = va_arg (arguments, std::uint32_t);
        second = va_arg (arguments, std::uint32_t);
    }

    va_end (arguments);

    sqlite3_stmt* mark = prepare_mark_failed (device, serial_number, function);
    finalize_on_exit finalizer ({ &mark });

    // Unlike the request path, a statement failure is caught here before any frame is built.
    if (mark == nullptr)
        return RESULTLIST_ERROR_DB;

    std::vector<std::uint8_t> frame;

    if (const int built = build_set_frame (device, header_channel, request_id, host_code, name, count, structure, first, second, frame);
        built != RESULTLIST_OK)
        return refuse_unframeable (built, remove, name, function);

    if (const int result = write_frame (device, serial_number, frame, mark, function); result != RESULTLIST_OK)
        return result;

    // Counted right after the write and before the row removal, so a restart whose delete fails is
    // still counted.
    if (name == "SET_RESTART")
        count_written_restart (serial_number);

    if (step_statement (remove) != SQLITE_DONE)
    {
        MW_INSERT_CALLBACK (commonSourceFile, function, "sqlite3_step(delete_stmt) error " + database_error_message(), 0);
        return RESULTLIST_ERROR_DB;
    }

    // The done row is inserted only after the removal succeeded, so a failed delete leaves no done
    // row.
    if (step_statement (insert) != SQLITE_DONE)
    {
        MW_INSERT_CALLBACK (commonSourceFile, function, "sqlite3_step(insert_stmt) error " + database_error_message(), 0);
        return RESULTLIST_ERROR_DB;
    }

    return RESULTLIST_OK;
}
