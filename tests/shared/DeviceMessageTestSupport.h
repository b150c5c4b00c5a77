#pragma once

// Helpers for the device message tests: a filler that puts varied values into every encoded
// member (walking the same member descriptions as the codec), and comparison of memory images.

#include "AllDeviceMessages.h"
#include "CodecTestSupport.h"
#include "DeviceMessages.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <tuple>
#include <type_traits>
#include <vector>

namespace corvane::shared::testing
{

/** Puts values into every encoded member: random values whose integers spread over every
    encoded width, or (widest) the values that take the most bytes.
*/
class MemberFiller
{
public:
    enum class Mode
    {
        random,
        widest
    };

    explicit MemberFiller (std::uint32_t seed, Mode fillMode = Mode::random) : random (seed), mode (fillMode) {}

    template <typename T>
    void Fill (T& value)
    {
        if constexpr (std::is_same_v<T, bool>)
        {
            value = mode == Mode::widest || (random() & 1u) != 0;
        }
        else if constexpr (std::is_enum_v<T>)
        {
            std::underlying_type_t<T> raw {};
            Fill (raw);
            value = static_cast<T> (raw);
        }
        else if constexpr (std::is_integral_v<T>)
        {
            value = Integer<T>();
        }
        else if constexpr (std::is_floating_point_v<T>)
        {
            value = static_cast<T> (std::uniform_real_distribution<double> (-20000.0, 20000.0) (random));
        }
        else if constexpr (detail::IsStdArray<T>::value)
        {
            for (auto& element : value)
                Fill (element);
        }
        else
        {
            static_assert (detail::IsDescribed<T>::value, "only described structures can be filled");
            std::apply ([&] (auto... member) { (FillMember (value, member), ...); }, Description<T>::Members());
        }
    }

private:
    template <typename T>
    T Integer()
    {
        using Limits = std::numeric_limits<T>;

        if (mode == Mode::widest)
            return std::is_signed_v<T> ? Limits::min() : Limits::max();

        // Pick a width first, so that every encoded form turns up.
        const auto bits = std::array<int, 5> { 6, 8, 16, 32, 64 }[random() % 5];
        const auto span = std::min (bits, static_cast<int> (sizeof (T) * 8));
        auto raw = (static_cast<std::uint64_t> (random()) << 32) | random();

        if (span < 64)
            raw &= (std::uint64_t { 1 } << span) - 1;

        T result;
        std::memcpy (&result, &raw, sizeof (T));   // low bytes: sign bits may make a signed value negative
        return result;
    }

    // Scalars go through memcpy, as in the codec, so packed records are filled safely.
    template <typename Class, typename Member>
    void FillMember (Class& object, Member Class::*member)
    {
        if constexpr (detail::isScalar<Member>)
        {
            Member value {};
            Fill (value);
            detail::StoreScalar (object, member, value);
        }
        else
        {
            Fill (object.*member);
        }
    }

    template <typename W, typename Class, typename Member>
    void FillMember (Class& object, EncodedAs<W, Class, Member> descriptor)
    {
        W value {};
        Fill (value);
        detail::StoreScalar (object, descriptor.member, static_cast<Member> (value));
    }

    std::mt19937 random;
    Mode mode;
};

/** Where to cut an encoding of `size` bytes for a truncation sweep: everywhere when it is short;
    else every cut within 256 bytes of either end and about 256 cuts spread between (a full sweep
    of the 160 KB asset would take minutes under the sanitizers).
*/
inline std::vector<std::size_t> TruncationPoints (std::size_t size)
{
    constexpr std::size_t fullSweep = 4096, edge = 256;
    const auto stride = std::max<std::size_t> (1, size / 256);
    std::vector<std::size_t> cuts;

    for (std::size_t cut = 0; cut < size; ++cut)
        if (size <= fullSweep || cut < edge || cut + edge >= size || cut % stride == 0)
            cuts.push_back (cut);

    return cuts;
}

template <typename T>
bool SameImage (const T& a, const T& b)
{
    return std::memcmp (&a, &b, sizeof (T)) == 0;
}

template <typename T>
std::unique_ptr<T> MakeFilled (std::uint32_t seed, MemberFiller::Mode mode = MemberFiller::Mode::random)
{
    auto message = MakeMessage<T>();
    MemberFiller (seed, mode).Fill (*message);
    return message;
}

} // namespace corvane::shared::testing
