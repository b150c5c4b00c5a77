// Feeds arbitrary bytes to the reader of every device model's message structures. Any input must
// give a status, never a fault; what a reader accepts must write back to the same bytes' worth of
// value: its computed size, and a second read of that encoding giving the same memory image.

#include "../shared/AllDeviceMessages.h"
#include "DeviceMessages.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

using namespace corvane::shared;

namespace
{
template <typename T>
void ReadAs (const std::uint8_t* data, std::size_t size)
{
    // Decode targets on the heap, as the middleware makes them: some are over 100 KB.
    auto value = MakeMessage<T>();
    Deserializer deserializer { data, size, 0 };
    const auto status = deserializer.Read (*value);

    if (deserializer.index > size)
        __builtin_trap();

    if (! status.ok())
        return;

    const auto encodedSize = Encoding<T>::Size (*value);
    std::vector<std::uint8_t> buffer (encodedSize);
    Serializer serializer { buffer.data(), buffer.size(), 0 };

    if (! serializer.Write (*value).ok() || serializer.index != encodedSize)
        __builtin_trap();

    auto again = MakeMessage<T>();
    Deserializer second { buffer.data(), buffer.size(), 0 };

    if (! second.Read (*again).ok() || second.index != encodedSize || std::memcmp (value.get(), again.get(), sizeof (T)) != 0)
        __builtin_trap();
}

template <typename... T>
void ReadAsNth (testing::TypeList<T...>, std::size_t which, const std::uint8_t* data, std::size_t size)
{
    std::size_t index = 0;
    ((index++ == which ? ReadAs<T> (data, size) : void()), ...);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;

    // The first byte picks the structure; the rest is its input.
    ReadAsNth (testing::AllDeviceMessages {}, data[0] % testing::AllDeviceMessages::size, data + 1, size - 1);
    return 0;
}
