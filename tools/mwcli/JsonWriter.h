#pragma once

// Prints message structures as JSON for the command-line tools: a structure becomes the array of
// its encoded members in wire order (the codec's description has no member names), scalars their
// values, texts quoted strings.

#include "DeviceMessages.h"

#include <cmath>
#include <cstring>
#include <cstdio>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

namespace calyra::mwcli
{

inline std::string json_string (const std::string& text)
{
    std::string out = "\"";

    for (const unsigned char c : text)
    {
        switch (c)
        {
            case '"':  out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20)
                {
                    char escaped[8];
                    std::snprintf (escaped, sizeof (escaped), "\\u%04x", c);
                    out += escaped;
                }
                else
                {
                    out += static_cast<char> (c);
                }
        }
    }

    return out + "\"";
}

template <typename T>
std::string to_json (const T& value);

namespace detail
{
    template <typename T, typename = void>
    struct HasMembers : std::false_type {};

    template <typename T>
    struct HasMembers<T, std::void_t<decltype (corvane::shared::Description<T>::Members())>> : std::true_type {};

    template <typename T>
    struct IsArray : std::false_type {};

    template <typename E, std::size_t N>
    struct IsArray<std::array<E, N>> : std::true_type {};

    template <typename T>
    struct IsVector : std::false_type {};

    template <typename E, typename A>
    struct IsVector<std::vector<E, A>> : std::true_type {};

    template <typename Class, typename Member>
    std::string member_json (const Class& object, Member Class::*member)
    {
        if constexpr (std::is_trivially_copyable_v<Member>)
        {
            // Packed records may hold members at unaligned addresses: read a copy.
            Member copy;
            std::memcpy (static_cast<void*> (&copy), static_cast<const void*> (&(object.*member)), sizeof (Member));
            return to_json (copy);
        }
        else
        {
            return to_json (object.*member);
        }
    }

    template <typename W, typename Class, typename Member>
    std::string member_json (const Class& object, corvane::shared::EncodedAs<W, Class, Member> descriptor)
    {
        return member_json (object, descriptor.member);
    }

    template <typename Range>
    std::string range_json (const Range& range)
    {
        std::string out = "[";
        bool first = true;

        for (const auto& element : range)
        {
            out += (first ? "" : ",") + to_json (element);
            first = false;
        }

        return out + "]";
    }
} // namespace detail

template <typename T>
std::string to_json (const T& value)
{
    if constexpr (std::is_same_v<T, bool>)
        return value ? "true" : "false";
    else if constexpr (std::is_enum_v<T>)
        return std::to_string (static_cast<long long> (value));
    else if constexpr (std::is_integral_v<T>)
        return std::to_string (value);
    else if constexpr (std::is_floating_point_v<T>)
    {
        if (! std::isfinite (value))
            return "null";

        char text[32];
        std::snprintf (text, sizeof (text), "%.9g", static_cast<double> (value));
        return text;
    }
    else if constexpr (std::is_same_v<T, std::string>)
        return json_string (value);
    else if constexpr (detail::IsArray<T>::value || detail::IsVector<T>::value)
        return detail::range_json (value);
    else if constexpr (detail::HasMembers<T>::value)
    {
        std::string out = "[";
        bool first = true;

        std::apply ([&] (auto... members) { ((out += (first ? "" : ","), out += detail::member_json (value, members), first = false), ...); },
                    corvane::shared::Description<T>::Members());
        return out + "]";
    }
    else
    {
        static_assert (sizeof (T) == 0, "no JSON form for this type");
        return {};
    }
}

} // namespace calyra::mwcli
