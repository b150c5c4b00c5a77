// Feeds arbitrary bytes to the readers of what arrives from a speaker: the header, the common
// messages and the connected-device list. Any input must give a status, never a fault.

#include "Encoding.h"
#include "MessageHeader.h"
#include "Messages.h"

#include <cstddef>
#include <cstdint>

using namespace corvane::shared;

namespace
{
template <typename T>
void ReadAs (const std::uint8_t* data, std::size_t size)
{
    T value {};
    Deserializer deserializer { data, size, 0 };
    const auto status = deserializer.Read (value);

    if (deserializer.index > size)
        __builtin_trap();

    // What was read must write back within its own computed size.
    if (status.ok())
    {
        std::uint8_t buffer[512];
        const auto encodedSize = Encoding<T>::Size (value);

        if (encodedSize <= sizeof (buffer))
        {
            Serializer serializer { buffer, sizeof (buffer), 0 };

            if (! serializer.Write (value).ok() || serializer.index != encodedSize)
                __builtin_trap();
        }
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;

    // The first byte picks the reader; the rest is its input.
    switch (data[0] % 6)
    {
        case 0: ReadAs<MessageHeader> (data + 1, size - 1); break;
        case 1: ReadAs<msg::BoardIdentity> (data + 1, size - 1); break;
        case 2: ReadAs<connected_device_list> (data + 1, size - 1); break;
        case 3: ReadAs<msg::Restart> (data + 1, size - 1); break;
        case 4: ReadAs<msg::AckEx> (data + 1, size - 1); break;
        default: ReadAs<msg::Nak> (data + 1, size - 1); break;
    }

    return 0;
}
