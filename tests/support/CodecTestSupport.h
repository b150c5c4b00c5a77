#pragma once

// Small helpers for codec tests: encode a value into an exact byte vector, decode from a heap
// copy of exactly the given bytes (so a read past the end is caught by the address sanitizer).

#include "Encoding.h"

#include <algorithm>

#include <cstdint>
#include <memory>
#include <vector>

namespace corvane::shared::testing
{

using Bytes = std::vector<std::uint8_t>;

template <typename T>
Bytes Encode (const T& value)
{
    Bytes buffer (Encoding<T>::Size (value));
    Serializer serializer { buffer.data(), buffer.size(), 0 };
    const auto status = serializer.Write (value);

    if (! status.ok() || serializer.index != buffer.size())
        return {};

    return buffer;
}

template <typename T>
ErrorStatus Decode (const Bytes& bytes, T& destination, std::size_t* consumed = nullptr)
{
    // An exact-size heap copy: no slack after the input for a faulty reader to hide in.
    auto exact = std::make_unique<std::uint8_t[]> (bytes.size() + (bytes.empty() ? 1 : 0));
    std::copy (bytes.begin(), bytes.end(), exact.get());

    Deserializer deserializer { exact.get(), bytes.size(), 0 };
    const auto status = deserializer.Read (destination);

    if (consumed != nullptr)
        *consumed = deserializer.index;

    return status;
}

} // namespace corvane::shared::testing
