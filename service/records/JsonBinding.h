// JsonBinding: the one JSON reader and writer of every service record, on nlohmann::ordered_json.
//
// A record is a plain struct of the namespace Tavrisk that declares its members once, after the struct, with
// TAVRISK_JSON_RECORD: each member with its JSON key and its rule. Read and Write walk that table:
//   - writing: members in table order; an empty text, list, nested record or optional is left out; members of
//     value type (numbers, bools, date-times, enumerations) are always written; enumerations as their
//     numbers; date-times as ISO 8601 text; no indentation.
//   - reading: a JSON member binds to the member whose key matches exactly, else to the first whose key
//   matches
//     regardless of (ASCII) letter case; unknown members are skipped, or kept by an extension member; an
//     absent member keeps the constructor's value; JSON null is taken by texts, lists and optionals and
//     refused for value types and nested records; JSON of another shape fails (no strings into numbers or the
//     like); an integer member refuses a number with a fraction or exponent and one beyond its range.
//   - rules: Rule::Required (present and not null when read, never null when written), Rule::NullAllowed (a
//     nested record that reads null as empty and writes empty as null).
//   - limits: more than 64 nested objects and arrays fail reading and writing; a record graph that loops back
//     on itself fails writing instead of recursing.
// Every failure is a JsonBindingException naming the path of the member ("Items[2].Size").
//
// Member types: std::optional<std::string> (text), std::int32_t, std::int64_t, float, bool, enumerations,
// DateTime, DateTimeOffset, std::optional of those, std::shared_ptr<Record> (nested record),
// std::optional<std::vector<E>> (list; a record list holds std::shared_ptr elements and a text list
// std::optional<std::string> elements, either of which may be null), JsonBinding::Value (any JSON) and
// JsonBinding::ExtensionData. Records that name each other in cycles only need their declarations visible
// where they are read or written.
//
// Records compare equal member by member, nested records by value (the operator== below), so that a record
// read back from what it wrote can be checked against the original.
//
// Every function may be called from any thread; calls share nothing.
#pragma once

#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <deque>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/core/TypeTraits.h"
#include "engine/http/TextRules.h"
#include "service/records/DateTime.h"
#include "service/records/DateTimeOffset.h"

namespace Tavrisk {

// A JSON text or value that does not bind to the expected type, or a value that cannot be written.
class JsonBindingException : public std::runtime_error {
public:
    JsonBindingException(const std::string& reason, std::string path);
    // The member where it failed: "" for the top level, else like "Items[2].Size".
    const std::string& Path() const noexcept { return *path_; }

private:
    std::shared_ptr<const std::string> path_;
};

namespace JsonBinding {

using Value = nlohmann::ordered_json;
// Further members of an object under their own keys, in the order they were read or added.
using ExtensionData = Value::object_t;

// The deepest nesting of objects and arrays that is read or written.
inline constexpr int MaxDepth = 64;

enum class Rule {
    Default,
    // Must be present and not null when read; always written, and writing fails when it is empty.
    Required,
    // A nested record that reads JSON null as empty and is written as null when empty.
    NullAllowed,
};

// ---------------------------------------------------------------------------------------------------------------
// Declaring records
// ---------------------------------------------------------------------------------------------------------------

template <class R, class M>
struct MemberEntry {
    std::string_view key;
    M R::*member;
    Rule rule;
};

template <class R>
struct ExtensionEntry {
    ExtensionData R::*member;
};

template <class R, class... Entries>
struct RecordTable {
    std::string_view name;
    std::tuple<Entries...> members;
};

template <class R, class M>
constexpr MemberEntry<R, M> Member(std::string_view key, M R::*member, Rule rule = Rule::Default) {
    return {key, member, rule};
}

template <class R>
constexpr ExtensionEntry<R> Extension(ExtensionData R::*member) {
    return {member};
}

template <class R, class... Entries>
constexpr RecordTable<R, Entries...> Record(std::string_view name, Entries... entries) {
    return {name, std::tuple<Entries...>(entries...)};
}

// The record's table, found by argument-dependent lookup of the function that TAVRISK_JSON_RECORD defines.
template <class R>
concept IsRecord = std::is_class_v<R> && requires(const R* r) {
    TavriskJsonRecord(r);
};

template <class R>
constexpr auto TableOf() {
    return TavriskJsonRecord(static_cast<const R*>(nullptr));
}

// ---------------------------------------------------------------------------------------------------------------
// Reading and writing
// ---------------------------------------------------------------------------------------------------------------

// Binds a whole JSON value to T: a record by value, std::shared_ptr<Record>, a list, a text, a number, ...
// JSON null gives the empty value of a T that has one (an empty shared_ptr or optional) and fails otherwise.
template <class T>
T Read(const Value& json);
// The same, taking the texts out of `json` rather than copying them (for a large body: one copy at a time).
template <class T>
T Read(Value&& json);

// The JSON value of `value`; an empty shared_ptr or optional gives JSON null.
template <class T>
Value Write(const T& value);

// Parses JSON text, refusing more than MaxDepth nested containers and trailing content. A text that holds no
// value (empty, or only white space and a byte-order mark) gives JSON null, like the text "null".
Value Parse(std::string_view text);
Value Parse(std::istream& in);
// The same for a text in pieces (a body as it was read), each piece let go once the parser is past it and a
// long text decoded straight into its member, so that the body is not held beside what is made of it.
Value Parse(std::deque<std::string> pieces);

// Compact JSON text; fails for a text that is not valid UTF-8.
std::string Dump(const Value& value);

// The namespace-qualified name of T for messages: "Tavrisk::UserDto", "std::vector<Tavrisk::CadroScan>";
// std::shared_ptr and std::optional are left out, being how this code spells a value that may be absent.
template <class T>
std::string TypeName();

// Member-by-member equality, nested records by value; a pair of records met again while they are being
// compared (a cycle) counts as equal.
template <class R>
bool Equal(const R& a, const R& b);

// ---------------------------------------------------------------------------------------------------------------
// Implementation
// ---------------------------------------------------------------------------------------------------------------

namespace Detail {

using Engine::IsOptional;
using Engine::IsSharedPtr;
using Engine::IsVector;

// A C++ type that can hold "no value".
template <class T>
inline constexpr bool kNullable = IsOptional<T>::value || IsSharedPtr<T>::value;

// A member of this type takes JSON null under Rule::Default: optionals (texts, lists, optional values) do,
// nested records do not.
template <class T>
inline constexpr bool kNullByDefault = IsOptional<T>::value;

class Context {
public:
    void Push(std::string_view key) { path_.emplace_back(key); }
    void PushIndex(std::size_t index);
    void Pop() { path_.pop_back(); }
    // Counts one more nested object or array; fails past MaxDepth.
    void Enter();
    void Leave() { --depth_; }
    [[noreturn]] void Fail(const std::string& reason) const;

    // Records on the way down while writing, to refuse a graph that loops back.
    bool IsWriting(const void* record) const;
    void BeginWriting(const void* record) { writing_.push_back(record); }
    void EndWriting() { writing_.pop_back(); }

    // Whether the value being read may be taken apart (Read of an rvalue).
    bool Movable() const { return movable_; }
    void SetMovable() { movable_ = true; }

private:
    std::vector<std::string> path_;
    std::vector<const void*> writing_;
    int depth_ = 0;
    bool movable_ = false;
};

std::string Demangle(const std::type_info& type);
const char* KindOf(const Value& json);
using Engine::Http::TextRules::EqualsNoCase;
// Fails when `json` nests deeper than the context allows.
void CheckDepth(const Value& json, Context& ctx);
void ReadInteger(const Value& json, std::int64_t min, std::int64_t max, std::int64_t& out, Context& ctx);
void ReadUnsigned(const Value& json, std::uint64_t max, std::uint64_t& out, Context& ctx);
float ReadFloat(const Value& json, Context& ctx);
Value WriteFloat(float value, Context& ctx);
Value WriteDouble(double value, Context& ctx);

// Pairs of records being compared, for cycles.
bool BeginComparing(const void* a, const void* b);
void EndComparing();

template <class T>
void ReadValue(const Value& json, T& out, Context& ctx, bool acceptNull);
template <class T>
Value WriteValue(const T& value, Context& ctx);
template <class R>
void ReadRecord(const Value& json, R& out, Context& ctx);
template <class R>
Value WriteRecord(const R& record, Context& ctx);

template <class T>
bool IsEmpty(const T& value) {
    if constexpr (kNullable<T>) {
        return !value;
    } else {
        return false;
    }
}

template <class Entry>
struct IsExtension : std::false_type {};
template <class R>
struct IsExtension<ExtensionEntry<R>> : std::true_type {};

template <class Tuple, class F, std::size_t... I>
void ForEachMember(const Tuple& members, F&& f, std::index_sequence<I...>) {
    (f(std::get<I>(members), I), ...);
}

template <class Tuple, class F>
void ForEachMember(const Tuple& members, F&& f) {
    ForEachMember(members, f, std::make_index_sequence<std::tuple_size_v<Tuple>>{});
}

// The index of the member a JSON key binds to: exact match first, then regardless of letter case; -1 for
// none.
template <class R>
int FindMember(std::string_view key) {
    static constexpr auto table = TableOf<R>();
    int exact = -1;
    int folded = -1;
    ForEachMember(table.members, [&](const auto& m, std::size_t i) {
        if constexpr (!IsExtension<std::decay_t<decltype(m)>>::value) {
            if (exact < 0 && m.key == key) {
                exact = static_cast<int>(i);
            } else if (folded < 0 && EqualsNoCase(m.key, key)) {
                folded = static_cast<int>(i);
            }
        }
    });
    return exact >= 0 ? exact : folded;
}

template <class T>
void ReadEnum(const Value& json, T& out, Context& ctx) {
    using U = std::underlying_type_t<T>;
    if constexpr (std::is_signed_v<U>) {
        std::int64_t v = 0;
        ReadInteger(json, std::numeric_limits<U>::min(), std::numeric_limits<U>::max(), v, ctx);
        out = static_cast<T>(v);
    } else {
        std::uint64_t v = 0;
        ReadUnsigned(json, std::numeric_limits<U>::max(), v, ctx);
        out = static_cast<T>(v);
    }
}

template <class T>
void ReadValue(const Value& json, T& out, Context& ctx, bool acceptNull) {
    if constexpr (std::is_same_v<T, Value>) {
        CheckDepth(json, ctx);
        if (ctx.Movable()) {
            out = std::move(const_cast<Value&>(json));
        } else {
            out = json;
        }
        return;
    } else {
        if (json.is_null()) {
            if constexpr (kNullable<T>) {
                if (acceptNull) {
                    out = T{};
                    return;
                }
            }
            ctx.Fail("JSON null is not accepted for a member of type " + TypeName<T>() + ".");
        }
        if constexpr (IsOptional<T>::value) {
            typename T::value_type value{};
            ReadValue(json, value, ctx, false);
            out = std::move(value);
        } else if constexpr (IsSharedPtr<T>::value) {
            auto record = std::make_shared<typename T::element_type>();
            ReadRecord(json, *record, ctx);
            out = std::move(record);
        } else if constexpr (IsVector<T>::value) {
            if (!json.is_array()) {
                ctx.Fail(std::string("Expected a JSON array, found ") + KindOf(json) + ".");
            }
            ctx.Enter();
            T items;
            items.reserve(json.size());
            for (std::size_t i = 0; i < json.size(); ++i) {
                ctx.PushIndex(i);
                typename T::value_type item{};
                ReadValue(json[i], item, ctx, true);
                items.push_back(std::move(item));
                ctx.Pop();
            }
            ctx.Leave();
            out = std::move(items);
        } else if constexpr (std::is_same_v<T, std::string>) {
            if (!json.is_string()) {
                ctx.Fail(std::string("Expected a JSON string, found ") + KindOf(json) + ".");
            }
            if (ctx.Movable()) {
                // The root was handed over as an rvalue, so nothing of it is const.
                out = std::move(const_cast<Value&>(json).get_ref<std::string&>());
            } else {
                out = json.get_ref<const std::string&>();
            }
        } else if constexpr (std::is_same_v<T, bool>) {
            if (!json.is_boolean()) {
                ctx.Fail(std::string("Expected true or false, found ") + KindOf(json) + ".");
            }
            out = json.get<bool>();
        } else if constexpr (std::is_enum_v<T>) {
            ReadEnum(json, out, ctx);
        } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
            std::int64_t v = 0;
            ReadInteger(json, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), v, ctx);
            out = static_cast<T>(v);
        } else if constexpr (std::is_integral_v<T>) {
            std::uint64_t v = 0;
            ReadUnsigned(json, std::numeric_limits<T>::max(), v, ctx);
            out = static_cast<T>(v);
        } else if constexpr (std::is_same_v<T, float>) {
            out = ReadFloat(json, ctx);
        } else if constexpr (std::is_same_v<T, double>) {
            if (!json.is_number()) {
                ctx.Fail(std::string("Expected a JSON number, found ") + KindOf(json) + ".");
            }
            out = json.get<double>();
        } else if constexpr (std::is_same_v<T, DateTime> || std::is_same_v<T, DateTimeOffset>) {
            if (!json.is_string()) {
                ctx.Fail(std::string("Expected a date-time text, found ") + KindOf(json) + ".");
            }
            try {
                out = T::ParseIso8601(json.get_ref<const std::string&>());
            } catch (const std::exception& e) {
                ctx.Fail(std::string("Could not read a date-time: ") + e.what() + ".");
            }
        } else if constexpr (std::is_same_v<T, ExtensionData>) {
            if (!json.is_object()) {
                ctx.Fail(std::string("Expected a JSON object, found ") + KindOf(json) + ".");
            }
            CheckDepth(json, ctx);
            out = json.get_ref<const ExtensionData&>();
        } else {
            static_assert(IsRecord<T>,
                          "not a type the JSON binding knows; declare it with TAVRISK_JSON_RECORD");
            ReadRecord(json, out, ctx);
        }
    }
}

template <class R>
void ReadRecord(const Value& json, R& out, Context& ctx) {
    static constexpr auto table = TableOf<R>();
    constexpr std::size_t count = std::tuple_size_v<decltype(table.members)>;
    if (!json.is_object()) {
        ctx.Fail("Expected a JSON object for " + std::string(table.name) + ", found " + KindOf(json) + ".");
    }
    ctx.Enter();
    std::array<bool, count> seen{};
    for (const auto& item : json.items()) {
        // Named, not a structured binding: clang 14 cannot capture bindings in the lambdas below.
        const auto& key = item.key();
        const auto& value = item.value();
        const int index = FindMember<R>(key);
        ctx.Push(key);
        if (index < 0) {
            ForEachMember(table.members, [&](const auto& m, std::size_t) {
                if constexpr (IsExtension<std::decay_t<decltype(m)>>::value) {
                    CheckDepth(value, ctx);
                    (out.*m.member)[key] = value;
                }
            });
        } else {
            ForEachMember(table.members, [&](const auto& m, std::size_t i) {
                if constexpr (!IsExtension<std::decay_t<decltype(m)>>::value) {
                    if (static_cast<int>(i) == index) {
                        using M = std::decay_t<decltype(out.*m.member)>;
                        if (m.rule == Rule::Required && value.is_null()) {
                            ctx.Fail("Required member '" + std::string(m.key) + "' is null.");
                        }
                        const bool acceptNull =
                            m.rule == Rule::NullAllowed || (m.rule == Rule::Default && kNullByDefault<M>);
                        ReadValue(value, out.*m.member, ctx, acceptNull);
                        seen[i] = true;
                    }
                }
            });
        }
        ctx.Pop();
    }
    ForEachMember(table.members, [&](const auto& m, std::size_t i) {
        if constexpr (!IsExtension<std::decay_t<decltype(m)>>::value) {
            if (m.rule == Rule::Required && !seen[i]) {
                ctx.Fail("Required member '" + std::string(m.key) + "' of " + std::string(table.name) +
                         " is missing.");
            }
        }
    });
    ctx.Leave();
}

template <class T>
Value WriteValue(const T& value, Context& ctx) {
    if constexpr (std::is_same_v<T, Value>) {
        CheckDepth(value, ctx);
        return value;
    } else if constexpr (IsOptional<T>::value) {
        return value ? WriteValue(*value, ctx) : Value(nullptr);
    } else if constexpr (IsSharedPtr<T>::value) {
        if (!value) {
            return Value(nullptr);
        }
        if (ctx.IsWriting(value.get())) {
            ctx.Fail("Self-referencing loop detected for a record of type " +
                     TypeName<typename T::element_type>() + ".");
        }
        ctx.BeginWriting(value.get());
        Value json = WriteRecord(*value, ctx);
        ctx.EndWriting();
        return json;
    } else if constexpr (IsVector<T>::value) {
        ctx.Enter();
        Value json = Value::array();
        for (std::size_t i = 0; i < value.size(); ++i) {
            ctx.PushIndex(i);
            json.push_back(WriteValue(value[i], ctx));
            ctx.Pop();
        }
        ctx.Leave();
        return json;
    } else if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, bool>) {
        return Value(value);
    } else if constexpr (std::is_enum_v<T>) {
        return Value(static_cast<std::underlying_type_t<T>>(value));
    } else if constexpr (std::is_integral_v<T>) {
        return Value(value);
    } else if constexpr (std::is_same_v<T, float>) {
        return WriteFloat(value, ctx);
    } else if constexpr (std::is_same_v<T, double>) {
        return WriteDouble(value, ctx);
    } else if constexpr (std::is_same_v<T, DateTime> || std::is_same_v<T, DateTimeOffset>) {
        return Value(value.ToIso8601());
    } else if constexpr (std::is_same_v<T, ExtensionData>) {
        Value json(value);
        CheckDepth(json, ctx);
        return json;
    } else {
        static_assert(IsRecord<T>, "not a type the JSON binding knows; declare it with TAVRISK_JSON_RECORD");
        return WriteRecord(value, ctx);
    }
}

template <class R>
Value WriteRecord(const R& record, Context& ctx) {
    static constexpr auto table = TableOf<R>();
    ctx.Enter();
    Value json = Value::object();
    ForEachMember(table.members, [&](const auto& m, std::size_t) {
        if constexpr (IsExtension<std::decay_t<decltype(m)>>::value) {
            for (const auto& [key, value] : record.*m.member) {
                ctx.Push(key);
                if (FindMember<R>(key) >= 0) {
                    // It would bind to that member when read back.
                    ctx.Fail("The further member '" + key + "' clashes with a declared member.");
                }
                CheckDepth(value, ctx);
                json[key] = value;
                ctx.Pop();
            }
        } else {
            const auto& value = record.*m.member;
            ctx.Push(m.key);
            if (IsEmpty(value)) {
                if (m.rule == Rule::Required) {
                    ctx.Fail("Required member '" + std::string(m.key) + "' is empty.");
                }
                if (m.rule == Rule::NullAllowed) {
                    json[std::string(m.key)] = nullptr;
                }
            } else {
                json[std::string(m.key)] = WriteValue(value, ctx);
            }
            ctx.Pop();
        }
    });
    ctx.Leave();
    return json;
}

template <class T>
bool ValueEqual(const T& a, const T& b) {
    if constexpr (IsSharedPtr<T>::value) {
        if (a.get() == b.get()) {
            return true;
        }
        if (!a || !b) {
            return false;
        }
        if (!BeginComparing(a.get(), b.get())) {
            return true;
        }
        const bool equal = ValueEqual(*a, *b);
        EndComparing();
        return equal;
    } else if constexpr (IsOptional<T>::value) {
        if (!a || !b) {
            return !a && !b;
        }
        return ValueEqual(*a, *b);
    } else if constexpr (IsVector<T>::value) {
        if (a.size() != b.size()) {
            return false;
        }
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (!ValueEqual(a[i], b[i])) {
                return false;
            }
        }
        return true;
    } else if constexpr (IsRecord<T>) {
        static constexpr auto table = TableOf<T>();
        bool equal = true;
        ForEachMember(table.members, [&](const auto& m, std::size_t) {
            equal = equal && ValueEqual(a.*m.member, b.*m.member);
        });
        return equal;
    } else {
        return a == b;
    }
}

}  // namespace Detail

template <class T>
T Read(const Value& json) {
    Detail::Context ctx;
    T out{};
    Detail::ReadValue(json, out, ctx, true);
    return out;
}

template <class T>
T Read(Value&& json) {
    Detail::Context ctx;
    ctx.SetMovable();
    T out{};
    Detail::ReadValue(json, out, ctx, true);
    return out;
}

template <class T>
Value Write(const T& value) {
    Detail::Context ctx;
    return Detail::WriteValue(value, ctx);
}

template <class T>
std::string TypeName() {
    if constexpr (Detail::IsOptional<T>::value) {
        return TypeName<typename T::value_type>();
    } else if constexpr (Detail::IsSharedPtr<T>::value) {
        return TypeName<typename T::element_type>();
    } else if constexpr (Detail::IsVector<T>::value) {
        return "std::vector<" + TypeName<typename T::value_type>() + ">";
    } else if constexpr (std::is_same_v<T, std::string>) {
        return "std::string";
    } else if constexpr (std::is_same_v<T, Value>) {
        return "nlohmann::ordered_json";
    } else if constexpr (IsRecord<T>) {
        return std::string(TableOf<T>().name);
    } else {
        return Detail::Demangle(typeid(T));
    }
}

template <class R>
bool Equal(const R& a, const R& b) {
    return Detail::ValueEqual(a, b);
}

}  // namespace JsonBinding

// Records compare by value (see JsonBinding::Equal); found by argument-dependent lookup for every record of
// this namespace (records belong to the namespace Tavrisk itself, not to one nested in it).
template <class R>
requires JsonBinding::IsRecord<R>
bool operator==(const R& a, const R& b) {
    return JsonBinding::Equal(a, b);
}

}  // namespace Tavrisk

// Declares the JSON table of the record Type of the namespace Tavrisk; write it after the struct, in the same
// namespace, listing the members in the order of the record's table:
//   TAVRISK_JSON_RECORD(GeneratedAccessToken,
//                       TAVRISK_JSON_KEYED(AccessToken, "access_token"),
//                       TAVRISK_JSON_MEMBER(Id, ::Tavrisk::JsonBinding::Rule::Required))
#define TAVRISK_JSON_RECORD(Type, ...)                                               \
    inline constexpr auto TavriskJsonRecord(const Type*) {                           \
        using Self = Type;                                                           \
        return ::Tavrisk::JsonBinding::Record<Type>("Tavrisk::" #Type, __VA_ARGS__); \
    }

// A member under its own name as the key, with an optional rule.
#define TAVRISK_JSON_MEMBER(name, ...) \
    ::Tavrisk::JsonBinding::Member(#name, &Self::name __VA_OPT__(, ) __VA_ARGS__)
// A member under a key of its own, with an optional rule.
#define TAVRISK_JSON_KEYED(name, key, ...) \
    ::Tavrisk::JsonBinding::Member(key, &Self::name __VA_OPT__(, ) __VA_ARGS__)
// The member that keeps every JSON member that matches no other, and writes them after the others.
#define TAVRISK_JSON_EXTENSION(name) ::Tavrisk::JsonBinding::Extension(&Self::name)
