// EnumHelper: the texts attached to enumeration members (message titles, web addresses, preference keys,
// header names, status texts).
//
// An enumeration takes part by offering, where argument-dependent lookup finds it (a hidden friend of the
// class that nests the enumeration, or a function in the enumeration's own namespace), a constexpr function
//
//     std::span<const EnumHelper::Member<E>> EnumMembers(E);
//
// that lists each member once with its name and its text (none when the member has no text). Any layer can
// give its own enumerations texts this way; nothing here needs to know them. The tables are constants, so
// every function here may be called from any thread.
#pragma once

#include <concepts>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

namespace EnumHelper {

// One member of an enumeration: its value, its name as written in the code, and its attached text.
template <class E>
struct Member {
    E value;
    std::string_view name;
    std::optional<std::string_view> text;
};

// An enumeration that lists its members through `EnumMembers`.
template <class E>
concept Described = std::is_enum_v<E> && requires(E e) {
    { EnumMembers(e) } -> std::convertible_to<std::span<const Member<E>>>;
};

// Every member of `E`, in the order of its declaration.
template <Described E>
constexpr std::span<const Member<E>> Members() {
    return EnumMembers(E{});
}

// The name of the member with this value; none for a value that no member has.
template <Described E>
constexpr std::optional<std::string_view> EnumName(E value) {
    for (const Member<E>& m : Members<E>()) {
        if (m.value == value) {
            return m.name;
        }
    }
    return std::nullopt;
}

// The text attached to the member with this value; none when no member has the value, or when the value does
// not carry exactly one text (no text, or two members of the same value that both carry one).
template <Described E>
constexpr std::optional<std::string_view> EnumText(E value) {
    std::optional<std::string_view> found;
    int texts = 0;
    for (const Member<E>& m : Members<E>()) {
        if (m.value == value && m.text.has_value()) {
            found = m.text;
            ++texts;
        }
    }
    return texts == 1 ? found : std::nullopt;
}

// The text attached to `value`. Throws std::invalid_argument for a value that is not a named member or whose
// member does not carry exactly one text.
template <Described E>
std::string ToEnumString(E value) {
    if (std::optional<std::string_view> text = EnumText(value)) {
        return std::string(*text);
    }
    const auto number = static_cast<std::int64_t>(static_cast<std::underlying_type_t<E>>(value));
    if (std::optional<std::string_view> name = EnumName(value)) {
        throw std::invalid_argument("Enumeration member " + std::string(*name) + " (" +
                                    std::to_string(number) + ") does not carry exactly one text");
    }
    throw std::invalid_argument("Enumeration value " + std::to_string(number) + " is not a named member");
}

}  // namespace EnumHelper
