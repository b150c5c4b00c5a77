// The frame parser: one received frame becomes a reply row, a notification, both or nothing, as
// the device model's routing table says.

#include "threads.h"

#include "command_tables.h"
#include "ProductNames.h"
#include "common.h"
#include "DeviceMessages.h"
#include "hdlc.h"
#include "platform/thread_name.h"

#include <optional>
#include <utility>

namespace cs = corvane::shared;

namespace
{
// Log rows from this file carry this path as their source file, except the two Folrin message ids
// chosen below, which carry the short name "threads".
constexpr const char* threadsSourceFile = "lib_mw_esmar/Source/threads";
constexpr const char* parserFunction = "parser_thread";

/** The reply row's insert, bound; none after a logged failure. */
std::optional<reused_statement> prepare_reply (const char* file, int device, const std::string& serialNumber, int getKey,
                                               int channel, const void* image, std::size_t imageSize)
{
    // get_command_names maps the routing row's key to a table name; an unknown key stores nothing
    // and, unlike the failures below, logs nothing either.
    const auto name = get_command_names.find (getKey);

    if (name == get_command_names.end())
        return std::nullopt;

    // With an image, the decoded message goes into the value column as a blob; without one, the
    // row only records that a reply arrived on that channel.
    const std::string columns = image != nullptr ? " (device, serial_number, type, header_channel, value) values(? , ? , ? , ? , ? ); "
                                                 : " (device, serial_number, type, header_channel) values(? , ? , ? , ? ); ";
    reused_statement insert (get_database(), "INSERT INTO " + name->second + columns);

    if (insert.get() == nullptr)
    {
        MW_INSERT_CALLBACK (file, parserFunction, "sqlite3_prepare_v2() error " + database_error_message(), 0);
        return std::nullopt;
    }

    // The binds stop at the first failure through &&; column 3 is always ROW_GET_REPLY, so every
    // row inserted here is a reply row whatever the routing rule.
    const bool bound = bind_int_parameter (insert.get(), 1, device) == SQLITE_OK
                       && bind_text_parameter (insert.get(), 2, serialNumber.c_str()) == SQLITE_OK
                       && bind_int_parameter (insert.get(), 3, ROW_GET_REPLY) == SQLITE_OK
                       && bind_int_parameter (insert.get(), 4, channel) == SQLITE_OK
                       && (image == nullptr
                           || bind_blob_parameter (insert.get(), 5, image, static_cast<int> (imageSize)) == SQLITE_OK);

    if (! bound)
    {
        MW_INSERT_CALLBACK (file, parserFunction, "sqlite3_bind() error " + database_error_message(), 0);
        return std::nullopt;
    }

    return insert;
}

// Steps the prepared insert once; only SQLITE_DONE counts as stored, and only reply_then_notify
// uses the result, to decide whether to notify.
bool store_reply (const char* file, const reused_statement& insert)
{
    if (step_statement (insert.get()) == SQLITE_DONE)
        return true;

    MW_INSERT_CALLBACK (file, parserFunction, "sqlite3_step() error " + database_error_message(), 0);
    return false;
}
} // namespace

// Checks that the device is registered, unstuffs the HDLC frame, checks its CRC, decodes the
// header, looks up the model's routing row and then stores a reply row, raises a notification,
// does both or neither.
void parse_frame (int device, const std::string& serial_number, const std::vector<std::uint8_t>& frame)
{
    // Asked silently, so that a dropped frame leaves one log row.
    if (find_device_row (device, serial_number) != device_row::present)
    {
        MW_INSERT_CALLBACK (threadsSourceFile, parserFunction, "sqlite3_step() " + database_error_message(), 0);
        return;
    }

    std::vector<std::uint8_t> unstuffed (frame.size(), 0);
    int length = static_cast<int> (frame.size());

    // An empty frame or a failed unstuffing drops the frame without a log row.
    if (frame.empty() || hdlc_unstuff (unstuffed.data(), frame.data(), length) != 0)
        return;

    // A CRC failure logs the result's name and the length, at progress 30.
    if (const int result = check_crc (unstuffed.data(), static_cast<std::size_t> (length)); result != RESULTLIST_OK)
    {
        MW_INSERT_CALLBACK (threadsSourceFile, parserFunction,
                            "check_crc() error " + result_name (result) + " counter " + std::to_string (length), 30);
        return;
    }

    // The decoder sees the message alone, never the check sequence or anything past it.
    cs::Deserializer reader { unstuffed.data(), static_cast<std::size_t> (length - 2), 0 };
    cs::MessageHeader header;
    (void) reader.Read (header);   // a header that does not decode keeps id 0, which no model routes

    // No routing row for this model and message id means the message is ignored without a log row.
    const auto* row = find_routing_row (device, header.GetMessageId());

    if (row == nullptr)
        return;

    // A frame whose channel equals this model's host code is taken as the answer to a request; any
    // other channel marks it unsolicited, and the rules below pick between storing and notifying
    // on that.
    const int channel = header.GetChannel();
    const bool isAnswer = channel == host_code_of (device);
    const bool baseNameOnly = is_device_folrin (device) && (row->id == 0x0103 || row->id == 0x010F);
    const char* file = baseNameOnly ? "threads" : threadsSourceFile;

    // No body is decoded here: the insert is prepared even for unsolicited frames, so a bad bind
    // still logs, but only an answer is stepped.
    if (row->rule == routing_rule::mark_if_answer)
    {
        const auto insert = prepare_reply (file, device, serial_number, row->get_key, channel, nullptr, 0);

        if (insert && isAnswer)
            store_reply (file, *insert);

        return;
    }

    // message holds the decoded body for the rest of this call; both the blob bind and the
    // notification point into it rather than copying it.
    auto message = make_message (*row->kind);

    // A body that does not decode is not a reply: the application would show and write it back.
    if (const auto status = row->kind->read (reader, message.get()); ! status.ok())
    {
        MW_INSERT_CALLBACK (file, parserFunction, "deserializer.Read() error " + std::string (cs::ErrorStatus::GetText (status)), 0);
        return;
    }

    // The notification carries a pointer to the decoded message, and lib_notification's copies
    // keep only that pointer.
    const auto notify = [&] {
        insert_notification (lib_notification (device, serial_number, row->notification, message.get()));
    };

    // The blob's size is the message kind's fixed size, not the number of bytes read from the
    // frame.
    const auto prepare = [&] (int getKey) {
        return prepare_reply (file, device, serial_number, getKey, channel, message.get(), row->kind->size);
    };

    switch (row->rule)
    {
        case routing_rule::reply:
            if (const auto insert = prepare (row->get_key))
                store_reply (file, *insert);
            break;

        case routing_rule::board_identity:
        {
            // Board 0 goes to get key 1 and any other board to key 2, so the two boards'
            // identities land in different tables.
            const bool master = static_cast<const cs::msg::BoardIdentity*> (message.get())->board == 0;

            if (const auto insert = prepare (master ? 1 : 2))
                store_reply (file, *insert);
            break;
        }

        // The insert is prepared either way, but an answer is stored and an unsolicited frame only
        // notifies; if preparing fails, neither happens.
        case routing_rule::reply_or_notify:
            if (const auto insert = prepare (row->get_key))
            {
                if (isAnswer)
                    store_reply (file, *insert);
                else
                    notify();
            }
            break;

        // Notifies only after the row is stored, so a failed prepare or step suppresses the
        // notification.
        case routing_rule::reply_then_notify:
            if (const auto insert = prepare (row->get_key); insert && store_reply (file, *insert))
                notify();
            break;

        case routing_rule::reply_if_answer:
            if (const auto insert = prepare (row->get_key); insert && isAnswer)
                store_reply (file, *insert);
            break;

        // An answer is decoded and then dropped here.
        case routing_rule::notify_if_unsolicited:
            if (! isAnswer)
                notify();
            break;

        // decode_only still decodes the body, so a decode failure is logged; mark_if_answer
        // returned earlier and cannot reach this switch.
        case routing_rule::decode_only:
        case routing_rule::mark_if_answer:
            break;
    }
}

//==============================================================================
frame_parser_queue::frame_parser_queue (int deviceCode, std::string serial, std::size_t maximumFrames)
    : device (deviceCode), serialNumber (std::move (serial)), capacity (maximumFrames > 0 ? maximumFrames : 1)
{
    // If the thread cannot start, worker stays unjoinable and push parses each frame on the
    // caller's thread instead; a maximumFrames of 0 was raised to 1 so the queue can always hold
    // the newest frame.
    try
    {
        // The lambda captures this; the destructor joins the thread before any member is
        // destroyed, so the worker never runs on a dead queue.
        worker = std::thread ([this] {
            set_current_thread_name ("mw_parser");
            run();
        });
    }
    catch (...)
    {
        MW_INSERT_CALLBACK (threadsSourceFile, parserFunction, "std::thread(parser_thread) error", 0);
    }
}

// Setting stopping under the lock before notifying keeps the worker from missing the wake-up
// between its predicate check and its wait; frames still queued are discarded, not parsed.
frame_parser_queue::~frame_parser_queue()
{
    {
        std::lock_guard<std::mutex> lock (mutex);
        stopping = true;
    }

    wake.notify_all();

    if (worker.joinable())
        worker.join();
}

void frame_parser_queue::push (std::vector<std::uint8_t> frame)
{
    // Without a worker, frames are parsed synchronously and never queued, so none are dropped.
    if (! worker.joinable())
    {
        parse_frame (device, serialNumber, frame);
        return;
    }

    bool overflowed = false;

    {
        std::lock_guard<std::mutex> lock (mutex);

        // When full, the oldest frame is discarded so the newest always gets in; with capacity 1
        // and one frame waiting, the waiting frame is dropped and the count rises by one.
        if (frames.size() >= capacity)
        {
            frames.pop_front();
            ++droppedFrames;
            overflowed = true;
        }

        frames.push_back (std::move (frame));
    }

    // The notification comes after the lock is released, so the woken worker does not block on it
    // at once.
    wake.notify_one();

    // The overflow log is written outside the lock, so logging cannot stall push or the worker.
    if (overflowed)
        MW_INSERT_CALLBACK (threadsSourceFile, parserFunction,
                            "parser queue full, oldest frame dropped (" + std::string (Corvane::HW::GetProductName (device)) + "," + serialNumber + ")", 0);
}

// Counts frames lost to overflow since construction; it is never reset.
std::size_t frame_parser_queue::dropped() const
{
    std::lock_guard<std::mutex> lock (mutex);
    return droppedFrames;
}

// Each frame is taken under the lock and parsed outside it, so push can queue new frames while one
// is being parsed.
void frame_parser_queue::run()
{
    for (;;)
    {
        std::vector<std::uint8_t> frame;

        {
            std::unique_lock<std::mutex> lock (mutex);
            wake.wait (lock, [this] { return stopping || ! frames.empty(); });

            // Stopping wins over queued frames: the loop exits even when frames remain.
            if (stopping)
                return;

            frame = std::move (frames.front());
            frames.pop_front();
        }

        parse_frame (device, serialNumber, frame);
    }
}
