#pragma once

// The messages every device model shares, the generic request body, the connected-device list
// and the factory for zero-filled message structures.

#include "Encoding.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

namespace corvane::shared
{

/** Makes a message structure on the heap, zero-filled (padding included, because replies and
    notifications carry a structure's memory image) and then constructed, so its message id is
    set. Large structures (presets, DSP assets) are always made this way, never on a stack.
*/
template <typename T, typename... Args>
std::unique_ptr<T> MakeMessage (Args&&... args)
{
    static_assert (alignof (T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "over-aligned messages need an aligned allocation");

    void* memory = ::operator new (sizeof (T));
    std::memset (memory, 0, sizeof (T));

    // Keep the zeros: the compiler takes stores made before a constructor runs as dead (GCC's
    // lifetime DSE) and would drop the memset of a structure that has a constructor, leaving its
    // padding as whatever the allocator returned.
    asm volatile ("" : : "r" (memory) : "memory");

    try
    {
        return std::unique_ptr<T> (new (memory) T (std::forward<Args> (args)...));
    }
    catch (...)
    {
        ::operator delete (memory);
        throw;
    }
}

/** True for a message structure whose memory image may be stored and copied as it stands (reply
    rows and notifications carry images): trivially copyable, standard layout, and starting with
    its uint16 message id.
*/
template <typename T>
constexpr bool IsMessageImage()
{
    if constexpr (std::is_trivially_copyable_v<T> && std::is_standard_layout_v<T>)
        return std::is_same_v<decltype (T::message_id), std::uint16_t> && offsetof (T, message_id) == 0;
    else
        return false;
}

/** A record with no members: encodes as B9 00. */
struct EmptyRecord
{
    static constexpr auto Members() { return std::tuple<>(); }
};

namespace msg
{
    /** Body of every plain GET request: which reply is wanted, from which model. */
    struct Request
    {
        static constexpr std::uint16_t id = 0;

        std::uint16_t message_id = id;
        std::uint16_t reply_id = 0;
        std::uint8_t host = 0;

        Request() = default;
        Request (std::uint16_t replyId, std::uint8_t hostCode) noexcept : reply_id (replyId), host (hostCode) {}

        static constexpr auto Members() { return std::make_tuple (&Request::reply_id, &Request::host); }
    };

    struct Restart
    {
        static constexpr std::uint16_t id = 0x0001;

        std::uint16_t message_id = id;
        std::uint8_t mode = 0;

        static constexpr auto Members() { return std::make_tuple (&Restart::mode); }
    };

    struct BoardVersion
    {
        std::uint16_t major = 0;
        std::uint8_t minor = 0;
        std::uint8_t patch = 0;

        static constexpr auto Members()
        {
            return std::make_tuple (&BoardVersion::major, &BoardVersion::minor, &BoardVersion::patch);
        }
    };

    /** Who a board is and which firmware it runs; only the firmware version is interpreted. */
    struct BoardIdentity
    {
        static constexpr std::uint16_t id = 0x0002;

        std::uint16_t message_id = id;
        std::uint8_t board = 0;
        std::uint32_t value32 = 0;
        BoardVersion first_version;
        BoardVersion firmware_version;
        std::array<std::uint8_t, 20> bytes20 {};
        std::uint64_t value64 = 0;
        bool flag = false;

        static constexpr auto Members()
        {
            return std::make_tuple (&BoardIdentity::board, &BoardIdentity::value32, &BoardIdentity::first_version,
                                    &BoardIdentity::firmware_version, &BoardIdentity::bytes20, &BoardIdentity::value64,
                                    &BoardIdentity::flag);
        }
    };

    struct Nak : EmptyRecord
    {
        static constexpr std::uint16_t id = 0x0003;
        std::uint16_t message_id = id;
    };

    struct Ack : EmptyRecord
    {
        static constexpr std::uint16_t id = 0x0005;
        std::uint16_t message_id = id;
    };

    struct AckEx
    {
        static constexpr std::uint16_t id = 0x0006;

        std::uint16_t message_id = id;
        std::uint16_t first = 6;
        std::uint32_t second = 0;

        static constexpr auto Members() { return std::make_tuple (&AckEx::first, &AckEx::second); }
    };
} // namespace msg

static_assert (IsMessageImage<msg::Request>() && IsMessageImage<msg::Restart>() && IsMessageImage<msg::BoardIdentity>()
               && IsMessageImage<msg::Nak>() && IsMessageImage<msg::Ack>() && IsMessageImage<msg::AckEx>());

/** One speaker found on USB: the element of the list that notification 2 carries. */
struct connected_device
{
    int device = 0;
    std::string serial_number;

    // The device code is an int in memory but travels in the unsigned forms.
    static constexpr auto Members()
    {
        return std::make_tuple (EncodeAs<std::uint32_t> (&connected_device::device), &connected_device::serial_number);
    }

    bool operator== (const connected_device& other) const
    {
        return device == other.device && serial_number == other.serial_number;
    }
};

using connected_device_list = std::vector<connected_device>;

} // namespace corvane::shared
