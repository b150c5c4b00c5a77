#pragma once

// The compact byte encoding of every device message, queued payload and notification payload.
//
// Every value opens with one prefix byte; multi-byte payloads are little-endian. A structure is
// described once, as data: a static Members() that lists its encoded members in wire order as
// member pointers. One generic routine (Encoding<T>) walks that list to compute the size, write
// and read the structure; nothing is hand-written per structure.
//
//     struct ByteTriplet
//     {
//         std::uint8_t first = 0, second = 0, third = 0;
//
//         static constexpr auto Members()
//         {
//             return std::make_tuple (&ByteTriplet::first, &ByteTriplet::second, &ByteTriplet::third);
//         }
//     };
//
// How a member travels follows from its type:
//   unsigned integers and one-byte enums     smallest unsigned form (0x00-0x7F, 0x80-0x83)
//   signed integers                          smallest signed form (fixints, 0x84-0x87)
//   bool                                     0x00 or 0x01
//   float / double                           0x88 / 0x89 and the IEEE bytes
//   std::array of integers (any width)       byte block 0xBC holding the array's memory image
//   std::array of anything else              array 0xBA with a complete value per element
//   std::string                              string 0xBD
//   std::vector<T>                           array 0xBA of variable length (a list)
//   a type with Members()                    structure 0xB9 with its member count
// EncodeAs<W> (&T::member) sends a member as type W where its memory type differs from the wire
// type (an int that travels unsigned). The message id that starts every message in memory is not
// listed in Members(): it travels in the message header.
//
// Wire order is the order of the list, whatever the order in memory. Scalars are loaded and
// stored through memcpy, so byte-packed records may be described like any other (keep their
// members to scalars, byte blocks and other packed records).
//
// Readers never read past the Deserializer's size, and never reserve memory from a count or a
// length that came from the input.

#include "ErrorStatus.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#if ! defined(__BYTE_ORDER__) || __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
 #error "The codec copies multi-byte values and byte blocks as memory images: it needs a little-endian host"
#endif

namespace corvane::shared
{

/** The prefix bytes of the encoding. */
namespace Prefix
{
    inline constexpr std::uint8_t PositiveFixIntMax = 0x7F;
    inline constexpr std::uint8_t UInt8 = 0x80;
    inline constexpr std::uint8_t UInt16 = 0x81;
    inline constexpr std::uint8_t UInt32 = 0x82;
    inline constexpr std::uint8_t UInt64 = 0x83;
    inline constexpr std::uint8_t Int8 = 0x84;
    inline constexpr std::uint8_t Int16 = 0x85;
    inline constexpr std::uint8_t Int32 = 0x86;
    inline constexpr std::uint8_t Int64 = 0x87;
    inline constexpr std::uint8_t Float32 = 0x88;
    inline constexpr std::uint8_t Float64 = 0x89;
    inline constexpr std::uint8_t Structure = 0xB9;
    inline constexpr std::uint8_t Array = 0xBA;
    inline constexpr std::uint8_t ByteBlock = 0xBC;
    inline constexpr std::uint8_t String = 0xBD;
    inline constexpr std::uint8_t NegativeFixIntMin = 0xC0;
} // namespace Prefix

/** The encoded size of a value with this prefix, counting the prefix and its fixed payload but
    not the contents of containers.
*/
constexpr std::size_t BaseEncodingSize (std::uint8_t prefix)
{
    if (prefix <= Prefix::PositiveFixIntMax)  return 1;
    if (prefix >= Prefix::NegativeFixIntMin)  return 1;

    switch (prefix)
    {
        case Prefix::UInt8:   case Prefix::Int8:                        return 2;
        case Prefix::UInt16:  case Prefix::Int16:                       return 3;
        case Prefix::UInt32:  case Prefix::Int32:  case Prefix::Float32: return 5;
        case Prefix::UInt64:  case Prefix::Int64:  case Prefix::Float64: return 9;
        default: break;
    }

    return prefix <= 0xB4 ? 0 : 1;
}

template <typename T, typename Enable = void>
struct Encoding;

/** Writer state around a caller's buffer. Write<T> checks the whole value against the capacity
    first and writes nothing when it does not fit; the Put* steps below it are unchecked.
*/
struct Serializer
{
    std::uint8_t* data = nullptr;
    std::size_t capacity = 0;
    std::size_t index = 0;

    template <typename T>
    ErrorStatus Write (const T& value);

    void PutByte (std::uint8_t byte) noexcept        { data[index++] = byte; }

    void PutBytes (const void* source, std::size_t count) noexcept
    {
        if (count > 0)
            std::memcpy (data + index, source, count);

        index += count;
    }

    template <typename Scalar>
    void PutLittleEndian (Scalar value) noexcept     { PutBytes (&value, sizeof (value)); }
};

/** Reader state over untrusted input. Every Take* step checks the bytes left first. */
struct Deserializer
{
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::size_t index = 0;

    template <typename T>
    ErrorStatus Read (T& destination);

    std::size_t Remaining() const noexcept            { return index < size ? size - index : 0; }

    ErrorStatus TakeByte (std::uint8_t& byte) noexcept
    {
        if (Remaining() < 1)
            return ErrorStatus::ReadLimitReached;

        byte = data[index++];
        return ErrorStatus::NoError;
    }

    ErrorStatus TakeBytes (void* destination, std::size_t count) noexcept
    {
        if (Remaining() < count)
            return ErrorStatus::ReadLimitReached;

        if (count > 0)
            std::memcpy (destination, data + index, count);

        index += count;
        return ErrorStatus::NoError;
    }

    template <typename Scalar>
    ErrorStatus TakeLittleEndian (Scalar& value) noexcept { return TakeBytes (&value, sizeof (value)); }
};

//==============================================================================
/** Sends a member as the wire type W where its memory type differs. */
template <typename W, typename Class, typename Member>
struct EncodedAs
{
    Member Class::*member;
};

template <typename W, typename Class, typename Member>
constexpr EncodedAs<W, Class, Member> EncodeAs (Member Class::*member)
{
    return { member };
}

/** Where a structure's description comes from: its own Members(), or a specialisation
    Description<T> with a static Members() for a type that cannot carry one.
*/
template <typename T, typename = void>
struct Description {};

template <typename T>
struct Description<T, std::void_t<decltype (T::Members())>>
{
    static constexpr auto Members() { return T::Members(); }
};

namespace detail
{
    template <typename T, typename = void>
    struct IsDescribed : std::false_type {};

    template <typename T>
    struct IsDescribed<T, std::void_t<decltype (Description<T>::Members())>> : std::true_type {};

    template <typename T>
    struct IsStdArray : std::false_type {};

    template <typename E, std::size_t N>
    struct IsStdArray<std::array<E, N>> : std::true_type {};

    template <typename T>
    struct IsStdVector : std::false_type {};

    template <typename E, typename A>
    struct IsStdVector<std::vector<E, A>> : std::true_type {};

    template <typename T>
    inline constexpr bool isPlainInteger = std::is_integral_v<T> && ! std::is_same_v<T, bool>;

    template <typename T>
    inline constexpr bool isScalar = std::is_arithmetic_v<T> || std::is_enum_v<T>;

    // Unsigned values ---------------------------------------------------------
    constexpr std::size_t UnsignedSize (std::uint64_t value) noexcept
    {
        if (value <= Prefix::PositiveFixIntMax)   return 1;
        if (value <= 0xFFu)                        return 2;
        if (value <= 0xFFFFu)                      return 3;
        if (value <= 0xFFFFFFFFu)                  return 5;
        return 9;
    }

    inline void WriteUnsigned (Serializer& s, std::uint64_t value) noexcept
    {
        if (value <= Prefix::PositiveFixIntMax)
        {
            s.PutByte (static_cast<std::uint8_t> (value));
        }
        else if (value <= 0xFFu)
        {
            s.PutByte (Prefix::UInt8);
            s.PutByte (static_cast<std::uint8_t> (value));
        }
        else if (value <= 0xFFFFu)
        {
            s.PutByte (Prefix::UInt16);
            s.PutLittleEndian (static_cast<std::uint16_t> (value));
        }
        else if (value <= 0xFFFFFFFFu)
        {
            s.PutByte (Prefix::UInt32);
            s.PutLittleEndian (static_cast<std::uint32_t> (value));
        }
        else
        {
            s.PutByte (Prefix::UInt64);
            s.PutLittleEndian (value);
        }
    }

    /** Reads an unsigned value whose widest accepted form is widestPrefix (0x80 to 0x83). */
    inline ErrorStatus ReadUnsigned (Deserializer& d, std::uint64_t& value, std::uint8_t widestPrefix) noexcept
    {
        std::uint8_t prefix = 0;

        if (auto status = d.TakeByte (prefix); ! status.ok())
            return status;

        if (prefix <= Prefix::PositiveFixIntMax)
        {
            value = prefix;
            return ErrorStatus::NoError;
        }

        if (prefix < Prefix::UInt8 || prefix > widestPrefix)
            return ErrorStatus::UnexpectedEncodingType;

        switch (prefix)
        {
            case Prefix::UInt8:  { std::uint8_t v = 0;  auto st = d.TakeLittleEndian (v); value = v; return st; }
            case Prefix::UInt16: { std::uint16_t v = 0; auto st = d.TakeLittleEndian (v); value = v; return st; }
            case Prefix::UInt32: { std::uint32_t v = 0; auto st = d.TakeLittleEndian (v); value = v; return st; }
            default:             { std::uint64_t v = 0; auto st = d.TakeLittleEndian (v); value = v; return st; }
        }
    }

    /** Counts and lengths: any unsigned form. */
    inline ErrorStatus ReadCount (Deserializer& d, std::uint64_t& count) noexcept
    {
        return ReadUnsigned (d, count, Prefix::UInt64);
    }

    /** Reads the prefix and requires it to be the expected one. */
    inline ErrorStatus ExpectPrefix (Deserializer& d, std::uint8_t expected) noexcept
    {
        std::uint8_t prefix = 0;

        if (auto status = d.TakeByte (prefix); ! status.ok())
            return status;

        return prefix == expected ? ErrorStatus::NoError : ErrorStatus::UnexpectedEncodingType;
    }

    // Signed values -----------------------------------------------------------
    constexpr std::size_t SignedSize (std::int64_t value) noexcept
    {
        if (value >= -64 && value <= 127)                return 1;
        if (value >= -128 && value <= -65)               return 2;
        if (value >= std::numeric_limits<std::int16_t>::min() && value <= std::numeric_limits<std::int16_t>::max())
            return 3;
        if (value >= std::numeric_limits<std::int32_t>::min() && value <= std::numeric_limits<std::int32_t>::max())
            return 5;
        return 9;
    }

    inline void WriteSigned (Serializer& s, std::int64_t value) noexcept
    {
        switch (SignedSize (value))
        {
            case 1:
                s.PutByte (static_cast<std::uint8_t> (value));
                break;
            case 2:
                s.PutByte (Prefix::Int8);
                s.PutByte (static_cast<std::uint8_t> (value));
                break;
            case 3:
                s.PutByte (Prefix::Int16);
                s.PutLittleEndian (static_cast<std::int16_t> (value));
                break;
            case 5:
                s.PutByte (Prefix::Int32);
                s.PutLittleEndian (static_cast<std::int32_t> (value));
                break;
            default:
                s.PutByte (Prefix::Int64);
                s.PutLittleEndian (value);
                break;
        }
    }

    /** Reads a signed value whose widest accepted form is widestPrefix (0x84 to 0x87). */
    inline ErrorStatus ReadSigned (Deserializer& d, std::int64_t& value, std::uint8_t widestPrefix) noexcept
    {
        std::uint8_t prefix = 0;

        if (auto status = d.TakeByte (prefix); ! status.ok())
            return status;

        if (prefix <= Prefix::PositiveFixIntMax || prefix >= Prefix::NegativeFixIntMin)
        {
            value = static_cast<std::int8_t> (prefix);
            return ErrorStatus::NoError;
        }

        if (prefix < Prefix::Int8 || prefix > widestPrefix)
            return ErrorStatus::UnexpectedEncodingType;

        switch (prefix)
        {
            case Prefix::Int8:  { std::int8_t v = 0;  auto st = d.TakeLittleEndian (v); value = v; return st; }
            case Prefix::Int16: { std::int16_t v = 0; auto st = d.TakeLittleEndian (v); value = v; return st; }
            case Prefix::Int32: { std::int32_t v = 0; auto st = d.TakeLittleEndian (v); value = v; return st; }
            default:            { std::int64_t v = 0; auto st = d.TakeLittleEndian (v); value = v; return st; }
        }
    }

    template <typename T>
    constexpr std::uint8_t WidestUnsignedPrefix()
    {
        static_assert (sizeof (T) == 1 || sizeof (T) == 2 || sizeof (T) == 4 || sizeof (T) == 8);
        return sizeof (T) == 1 ? Prefix::UInt8 : sizeof (T) == 2 ? Prefix::UInt16 : sizeof (T) == 4 ? Prefix::UInt32 : Prefix::UInt64;
    }

    template <typename T>
    constexpr std::uint8_t WidestSignedPrefix()
    {
        static_assert (sizeof (T) == 1 || sizeof (T) == 2 || sizeof (T) == 4 || sizeof (T) == 8);
        return sizeof (T) == 1 ? Prefix::Int8 : sizeof (T) == 2 ? Prefix::Int16 : sizeof (T) == 4 ? Prefix::Int32 : Prefix::Int64;
    }

    // Members of a structure --------------------------------------------------
    template <typename Descriptor>
    struct MemberTraits;

    template <typename Class, typename Member>
    struct MemberTraits<Member Class::*>
    {
        using Wire = Member;
    };

    template <typename W, typename Class, typename Member>
    struct MemberTraits<EncodedAs<W, Class, Member>>
    {
        using Wire = W;
    };

    // Scalars go through memcpy so that members of byte-packed records are never accessed
    // through a misaligned reference.
    template <typename Member, typename Class>
    Member LoadScalar (const Class& object, Member Class::*member) noexcept
    {
        Member value;
        std::memcpy (&value, &(object.*member), sizeof (Member));
        return value;
    }

    template <typename Member, typename Class>
    void StoreScalar (Class& object, Member Class::*member, const Member& value) noexcept
    {
        std::memcpy (&(object.*member), &value, sizeof (Member));
    }

    template <typename Class, typename Member>
    std::size_t MemberSize (const Class& object, Member Class::*member)
    {
        if constexpr (isScalar<Member>)
            return Encoding<Member>::Size (LoadScalar (object, member));
        else
            return Encoding<Member>::Size (object.*member);
    }

    template <typename W, typename Class, typename Member>
    std::size_t MemberSize (const Class& object, EncodedAs<W, Class, Member> descriptor)
    {
        return Encoding<W>::Size (static_cast<W> (LoadScalar (object, descriptor.member)));
    }

    template <typename Class, typename Member>
    void MemberWrite (Serializer& s, const Class& object, Member Class::*member)
    {
        if constexpr (isScalar<Member>)
            Encoding<Member>::Write (s, LoadScalar (object, member));
        else
            Encoding<Member>::Write (s, object.*member);
    }

    template <typename W, typename Class, typename Member>
    void MemberWrite (Serializer& s, const Class& object, EncodedAs<W, Class, Member> descriptor)
    {
        Encoding<W>::Write (s, static_cast<W> (LoadScalar (object, descriptor.member)));
    }

    template <typename Class, typename Member>
    ErrorStatus MemberRead (Deserializer& d, Class& object, Member Class::*member)
    {
        if constexpr (isScalar<Member>)
        {
            Member value {};
            auto status = Encoding<Member>::Read (d, value);

            if (status.ok())
                StoreScalar (object, member, value);

            return status;
        }
        else
        {
            return Encoding<Member>::Read (d, object.*member);
        }
    }

    template <typename W, typename Class, typename Member>
    ErrorStatus MemberRead (Deserializer& d, Class& object, EncodedAs<W, Class, Member> descriptor)
    {
        W value {};
        auto status = Encoding<W>::Read (d, value);

        if (status.ok())
            StoreScalar (object, descriptor.member, static_cast<Member> (value));

        return status;
    }

    template <typename T, typename = void>
    struct HasFixedSize : std::false_type {};

    template <typename T>
    struct HasFixedSize<T, std::enable_if_t<Encoding<T>::isFixedSize>> : std::true_type {};

    /** The constant encoded size of a type whose size never depends on its value, else 0. */
    template <typename T>
    constexpr std::size_t FixedSizeOf()
    {
        if constexpr (HasFixedSize<T>::value)
            return Encoding<T>::fixedSize;
        else
            return 0;
    }
} // namespace detail

//==============================================================================
// Scalars

template <typename T>
struct Encoding<T, std::enable_if_t<detail::isPlainInteger<T> && std::is_unsigned_v<T>>>
{
    static constexpr bool isFixedSize = false;

    static constexpr std::size_t Size (T value) noexcept  { return detail::UnsignedSize (value); }
    static void Write (Serializer& s, T value) noexcept    { detail::WriteUnsigned (s, value); }

    static ErrorStatus Read (Deserializer& d, T& value) noexcept
    {
        std::uint64_t wide = 0;
        auto status = detail::ReadUnsigned (d, wide, detail::WidestUnsignedPrefix<T>());

        if (status.ok())
            value = static_cast<T> (wide);

        return status;
    }
};

template <typename T>
struct Encoding<T, std::enable_if_t<detail::isPlainInteger<T> && std::is_signed_v<T>>>
{
    static constexpr bool isFixedSize = false;

    static constexpr std::size_t Size (T value) noexcept  { return detail::SignedSize (value); }
    static void Write (Serializer& s, T value) noexcept    { detail::WriteSigned (s, value); }

    static ErrorStatus Read (Deserializer& d, T& value) noexcept
    {
        std::int64_t wide = 0;
        auto status = detail::ReadSigned (d, wide, detail::WidestSignedPrefix<T>());

        if (status.ok())
            value = static_cast<T> (wide);

        return status;
    }
};

/** Enumerations travel as their (unsigned) underlying integer. */
template <typename T>
struct Encoding<T, std::enable_if_t<std::is_enum_v<T>>>
{
    using Underlying = std::underlying_type_t<T>;
    static_assert (std::is_unsigned_v<Underlying>, "enumerations travel as unsigned integers");

    static constexpr bool isFixedSize = false;

    static constexpr std::size_t Size (T value) noexcept  { return Encoding<Underlying>::Size (static_cast<Underlying> (value)); }
    static void Write (Serializer& s, T value) noexcept    { Encoding<Underlying>::Write (s, static_cast<Underlying> (value)); }

    static ErrorStatus Read (Deserializer& d, T& value) noexcept
    {
        Underlying raw {};
        auto status = Encoding<Underlying>::Read (d, raw);

        if (status.ok())
            value = static_cast<T> (raw);

        return status;
    }
};

template <>
struct Encoding<bool>
{
    static constexpr bool isFixedSize = true;
    static constexpr std::size_t fixedSize = 1;

    static constexpr std::size_t Size (bool) noexcept      { return fixedSize; }
    static void Write (Serializer& s, bool value) noexcept  { s.PutByte (value ? 0x01 : 0x00); }

    static ErrorStatus Read (Deserializer& d, bool& value) noexcept
    {
        std::uint8_t byte = 0;

        if (auto status = d.TakeByte (byte); ! status.ok())
            return status;

        if (byte > 0x01)
            return ErrorStatus::UnexpectedEncodingType;

        value = byte == 0x01;
        return ErrorStatus::NoError;
    }
};

template <typename T, std::uint8_t PrefixByte>
struct FloatEncoding
{
    static constexpr bool isFixedSize = true;
    static constexpr std::size_t fixedSize = 1 + sizeof (T);

    static constexpr std::size_t Size (T) noexcept { return fixedSize; }

    static void Write (Serializer& s, T value) noexcept
    {
        s.PutByte (PrefixByte);
        s.PutLittleEndian (value);
    }

    static ErrorStatus Read (Deserializer& d, T& value) noexcept
    {
        if (auto status = detail::ExpectPrefix (d, PrefixByte); ! status.ok())
            return status;

        return d.TakeLittleEndian (value);
    }
};

template <> struct Encoding<float>  : FloatEncoding<float, Prefix::Float32> {};
template <> struct Encoding<double> : FloatEncoding<double, Prefix::Float64> {};

//==============================================================================
// Containers

/** A fixed array of integers: a byte block holding the array's memory image. */
template <typename E, std::size_t N>
struct Encoding<std::array<E, N>, std::enable_if_t<detail::isPlainInteger<E>>>
{
    static constexpr std::size_t byteLength = N * sizeof (E);
    static constexpr bool isFixedSize = true;
    static constexpr std::size_t fixedSize = 1 + detail::UnsignedSize (byteLength) + byteLength;

    static constexpr std::size_t Size (const std::array<E, N>&) noexcept { return fixedSize; }

    static void Write (Serializer& s, const std::array<E, N>& block) noexcept
    {
        s.PutByte (Prefix::ByteBlock);
        detail::WriteUnsigned (s, byteLength);
        s.PutBytes (block.data(), byteLength);
    }

    static ErrorStatus Read (Deserializer& d, std::array<E, N>& block) noexcept
    {
        if (auto status = detail::ExpectPrefix (d, Prefix::ByteBlock); ! status.ok())
            return status;

        std::uint64_t length = 0;

        if (auto status = detail::ReadCount (d, length); ! status.ok())
            return status;

        if (length != byteLength)
            return ErrorStatus::InvalidContainerLength;

        return d.TakeBytes (block.data(), byteLength);
    }
};

/** A fixed array of anything but integers: an array value, each element complete with its prefix. */
template <typename E, std::size_t N>
struct Encoding<std::array<E, N>, std::enable_if_t<! detail::isPlainInteger<E>>>
{
    static constexpr bool isFixedSize = detail::HasFixedSize<E>::value;
    static constexpr std::size_t headerSize = 1 + detail::UnsignedSize (N);
    static constexpr std::size_t fixedSize = isFixedSize ? headerSize + N * detail::FixedSizeOf<E>() : 0;

    static std::size_t Size (const std::array<E, N>& elements)
    {
        if constexpr (isFixedSize)
        {
            return fixedSize;
        }
        else
        {
            std::size_t total = headerSize;

            for (const auto& element : elements)
                total += Encoding<E>::Size (element);

            return total;
        }
    }

    static void Write (Serializer& s, const std::array<E, N>& elements)
    {
        s.PutByte (Prefix::Array);
        detail::WriteUnsigned (s, N);

        for (const auto& element : elements)
            Encoding<E>::Write (s, element);
    }

    static ErrorStatus Read (Deserializer& d, std::array<E, N>& elements)
    {
        if (auto status = detail::ExpectPrefix (d, Prefix::Array); ! status.ok())
            return status;

        std::uint64_t count = 0;

        if (auto status = detail::ReadCount (d, count); ! status.ok())
            return status;

        if (count != N)
            return ErrorStatus::InvalidContainerLength;

        for (auto& element : elements)
            if (auto status = Encoding<E>::Read (d, element); ! status.ok())
                return status;

        return ErrorStatus::NoError;
    }
};

template <>
struct Encoding<std::string>
{
    static constexpr bool isFixedSize = false;

    static std::size_t Size (const std::string& text) noexcept
    {
        return 1 + detail::UnsignedSize (text.size()) + text.size();
    }

    static void Write (Serializer& s, const std::string& text) noexcept
    {
        s.PutByte (Prefix::String);
        detail::WriteUnsigned (s, text.size());
        s.PutBytes (text.data(), text.size());
    }

    static ErrorStatus Read (Deserializer& d, std::string& text)
    {
        if (auto status = detail::ExpectPrefix (d, Prefix::String); ! status.ok())
            return status;

        std::uint64_t length = 0;

        if (auto status = detail::ReadCount (d, length); ! status.ok())
            return status;

        // The length is untrusted: it is checked against the input before anything is allocated.
        if (length > d.Remaining())
            return ErrorStatus::ReadLimitReached;

        text.assign (reinterpret_cast<const char*> (d.data + d.index), static_cast<std::size_t> (length));
        d.index += static_cast<std::size_t> (length);
        return ErrorStatus::NoError;
    }
};

/** A list of variable length. */
template <typename E, typename A>
struct Encoding<std::vector<E, A>>
{
    static constexpr bool isFixedSize = false;

    static std::size_t Size (const std::vector<E, A>& elements)
    {
        std::size_t total = 1 + detail::UnsignedSize (elements.size());

        for (const auto& element : elements)
            total += Encoding<E>::Size (element);

        return total;
    }

    /** The count and the elements; the caller has written the array prefix. */
    static void WritePayload (Serializer& s, const std::vector<E, A>& elements)
    {
        detail::WriteUnsigned (s, elements.size());

        for (const auto& element : elements)
            Encoding<E>::Write (s, element);
    }

    static void Write (Serializer& s, const std::vector<E, A>& elements)
    {
        s.PutByte (Prefix::Array);
        WritePayload (s, elements);
    }

    /** The count and the elements, after the array prefix. The list is cleared first; on the first
        bad element the read stops and the list keeps the elements before it. The count is never
        used to reserve memory: every element must be present in the input to be appended.
    */
    static ErrorStatus ReadPayload (Deserializer& d, std::vector<E, A>& elements)
    {
        std::uint64_t count = 0;

        if (auto status = detail::ReadCount (d, count); ! status.ok())
            return status;

        elements.clear();

        for (std::uint64_t i = 0; i < count; ++i)
        {
            E element {};

            if (auto status = Encoding<E>::Read (d, element); ! status.ok())
                return status;

            elements.push_back (std::move (element));
        }

        return ErrorStatus::NoError;
    }

    static ErrorStatus Read (Deserializer& d, std::vector<E, A>& elements)
    {
        if (auto status = detail::ExpectPrefix (d, Prefix::Array); ! status.ok())
            return status;

        return ReadPayload (d, elements);
    }
};

//==============================================================================
/** A described structure: 0xB9, its member count, then its members in wire order. */
template <typename T>
struct Encoding<T, std::enable_if_t<detail::IsDescribed<T>::value>>
{
    using MemberList = decltype (Description<T>::Members());

    static constexpr std::size_t memberCount = std::tuple_size_v<MemberList>;
    static constexpr std::size_t headerSize = 1 + detail::UnsignedSize (memberCount);

private:
    template <typename... Descriptors>
    static constexpr bool AllMembersFixed (std::tuple<Descriptors...>*)
    {
        return (detail::HasFixedSize<typename detail::MemberTraits<Descriptors>::Wire>::value && ...);
    }

    template <typename... Descriptors>
    static constexpr std::size_t FixedMembersSize (std::tuple<Descriptors...>*)
    {
        return (std::size_t { 0 } + ... + detail::FixedSizeOf<typename detail::MemberTraits<Descriptors>::Wire>());
    }

public:
    static constexpr bool isFixedSize = AllMembersFixed (static_cast<MemberList*> (nullptr));

    static std::size_t Size (const T& value)
    {
        if constexpr (isFixedSize)
            return fixedSize;
        else
            return headerSize + std::apply ([&] (auto... member) { return (std::size_t { 0 } + ... + detail::MemberSize (value, member)); },
                                            Description<T>::Members());
    }

    /** The members only; the caller has written the prefix and the member count. */
    static void WritePayload (Serializer& s, const T& value)
    {
        std::apply ([&] (auto... member) { (detail::MemberWrite (s, value, member), ...); },
                    Description<T>::Members());
    }

    static void Write (Serializer& s, const T& value)
    {
        s.PutByte (Prefix::Structure);
        detail::WriteUnsigned (s, memberCount);
        WritePayload (s, value);
    }

    /** The member count and the members, after the prefix. */
    static ErrorStatus ReadPayload (Deserializer& d, T& value)
    {
        std::uint64_t count = 0;

        if (auto status = detail::ReadCount (d, count); ! status.ok())
            return status;

        if (count != memberCount)
            return ErrorStatus::InvalidMemberCount;

        ErrorStatus status;
        std::apply ([&] (auto... member) { (void) ((status = detail::MemberRead (d, value, member)).ok() && ...); },
                    Description<T>::Members());
        return status;
    }

    static ErrorStatus Read (Deserializer& d, T& value)
    {
        if (auto status = detail::ExpectPrefix (d, Prefix::Structure); ! status.ok())
            return status;

        return ReadPayload (d, value);
    }

    static constexpr std::size_t fixedSize = isFixedSize ? headerSize + FixedMembersSize (static_cast<MemberList*> (nullptr)) : 0;
};

//==============================================================================
template <typename T>
ErrorStatus Serializer::Write (const T& value)
{
    const auto size = Encoding<T>::Size (value);

    if (index > capacity || size > capacity - index)
        return ErrorStatus::WriteLimitReached;

    Encoding<T>::Write (*this, value);
    return ErrorStatus::NoError;
}

template <typename T>
ErrorStatus Deserializer::Read (T& destination)
{
    return Encoding<T>::Read (*this, destination);
}

} // namespace corvane::shared
