// RecordRoundTrip: what the record tests share: a table of JSON bodies read into a record and written
// back, and the typed test that every record passes (a default record writes only its value-type members,
// a record with every member set writes its keys in order, and both read back equal).
//
// A test file gives ExpectationOf<R>() for each of its records (RECORD_EXPECTATION, or
// RECORD_EXPECTATION_NESTED for records whose nesting must be cut short) and instantiates the typed test with
//   INSTANTIATE_TYPED_TEST_SUITE_P(Prefix, RecordRoundTripTest, TypesOfItsRecords, RecordNames);
// Main thread only.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "service/records/JsonBinding.h"

namespace RecordRoundTrip {

namespace JB = Tavrisk::JsonBinding;

// Fill nests records through pointers and lists this deep at the most.
constexpr int kEveryLevel = std::numeric_limits<int>::max();

struct Expectation {
    // What a record fresh from its constructor writes: its value-type members only; nullptr where writing
    // it fails because its required Id is empty.
    const char* defaults;
    // The keys, in order, of a record whose every member is set.
    std::vector<std::string> keys;
    // How many levels of nested records the fully set record gets; records that name each other in a cycle
    // need a bound for the tree to end.
    int nestedLevels = kEveryLevel;
};

// Given by each test file for each record it instantiates the typed test with.
template <class R>
Expectation ExpectationOf();

// A value unlike the constructor's for every member kind, varied by `seed` so that members differ. Nested
// records and lists get one filled element each, `levels` deep; below that they stay empty.
template <class T>
void Fill(T& value, int seed, int levels = kEveryLevel) {
    if constexpr (JB::Detail::IsOptional<T>::value) {
        using V = typename T::value_type;
        if constexpr (JB::Detail::IsSharedPtr<V>::value || JB::Detail::IsVector<V>::value) {
            if (levels == 0) {
                return;
            }
        }
        V inner{};
        Fill(inner, seed, levels);
        value = std::move(inner);
    } else if constexpr (JB::Detail::IsSharedPtr<T>::value) {
        if (levels == 0) {
            return;
        }
        auto record = std::make_shared<typename T::element_type>();
        Fill(*record, seed, levels - 1);
        value = std::move(record);
    } else if constexpr (JB::Detail::IsVector<T>::value) {
        if (levels == 0) {
            return;
        }
        typename T::value_type item{};
        Fill(item, seed, levels);
        value.push_back(std::move(item));
    } else if constexpr (std::is_same_v<T, std::string>) {
        value = "text " + std::to_string(seed);
    } else if constexpr (std::is_same_v<T, bool>) {
        value = true;
    } else if constexpr (std::is_enum_v<T>) {
        value = static_cast<T>(1);
    } else if constexpr (std::is_arithmetic_v<T>) {
        value = static_cast<T>(seed + 1);
    } else if constexpr (std::is_same_v<T, Tavrisk::DateTimeOffset>) {
        value = Tavrisk::DateTimeOffset(2023, 5, 4, 10, 11, seed % 60, -150);
    } else if constexpr (std::is_same_v<T, Tavrisk::DateTime>) {
        // Of no time zone, so that it reads back the same in any zone.
        value = Tavrisk::DateTime(2023, 5, 4, 10, 11, seed % 60);
    } else if constexpr (std::is_same_v<T, JB::ExtensionData>) {
        value["extra"] = JB::Value::array({1, "two", nullptr});
    } else {
        static_assert(JB::IsRecord<T>, "a member kind this test does not fill");
        JB::Detail::ForEachMember(JB::TableOf<T>().members, [&](const auto& m, std::size_t i) {
            Fill(value.*m.member, static_cast<int>(i), levels);
        });
    }
}

inline std::vector<std::string> KeysOf(const JB::Value& json) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : json.items()) {
        keys.push_back(key);
    }
    return keys;
}

// The path where writing `value` fails, or "(written)" when it does not.
inline std::string FailurePathOfWriting(const auto& value) {
    try {
        (void)JB::Write(value);
    } catch (const Tavrisk::JsonBindingException& e) {
        return e.Path();
    }
    return "(written)";
}

// Names each typed instance after its record: "CadroScan".
class RecordNames {
public:
    template <class R>
    static std::string GetName(int) {
        return JB::TypeName<R>().substr(std::string("Tavrisk::").size());
    }
};

// ---------------------------------------------------------------------------------------------------------------
// Case tables
// ---------------------------------------------------------------------------------------------------------------

// Reads a body into R (as a nested record is read) and writes what was read.
template <class R>
std::string ReadThenWrite(const JB::Value& json) {
    return JB::Dump(JB::Write(JB::Read<std::shared_ptr<R>>(json)));
}

struct BindingCase {
    const char* name;
    std::function<std::string(const JB::Value&)> readAndWrite;
    const char* input;
    // What the record read writes back; none when the reading must fail.
    std::optional<std::string> written;
    // For a failure: the path that the error names.
    const char* failurePath = "";
};

inline void RunCases(const std::vector<BindingCase>& cases) {
    for (const BindingCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.written) {
            try {
                c.readAndWrite(JB::Parse(c.input));
                ADD_FAILURE() << "reading did not fail";
            } catch (const Tavrisk::JsonBindingException& e) {
                EXPECT_EQ(e.Path(), c.failurePath) << e.what();
            }
            continue;
        }
        EXPECT_EQ(c.readAndWrite(JB::Parse(c.input)), *c.written);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// The typed test
// ---------------------------------------------------------------------------------------------------------------

template <class R>
class RecordRoundTripTest : public testing::Test {};

TYPED_TEST_SUITE_P(RecordRoundTripTest);

TYPED_TEST_P(RecordRoundTripTest, DefaultRecordWritesOnlyItsValueMembersAndReadsBackEqual) {
    const TypeParam record;
    const char* defaults = ExpectationOf<TypeParam>().defaults;
    if (defaults == nullptr) {
        EXPECT_EQ(FailurePathOfWriting(record), "Id");
        EXPECT_THROW(JB::Read<TypeParam>(JB::Parse("{}")), Tavrisk::JsonBindingException);
        return;
    }
    const JB::Value written = JB::Write(record);
    EXPECT_EQ(JB::Dump(written), defaults);
    EXPECT_EQ(JB::Read<TypeParam>(JB::Parse(JB::Dump(written))), record);
}

TYPED_TEST_P(RecordRoundTripTest, FullRecordWritesEveryKeyInOrderAndReadsBackEqual) {
    TypeParam record;
    Fill(record, 0, ExpectationOf<TypeParam>().nestedLevels);
    const JB::Value written = JB::Write(record);
    EXPECT_EQ(KeysOf(written), ExpectationOf<TypeParam>().keys);
    const auto read = JB::Read<std::shared_ptr<TypeParam>>(JB::Parse(JB::Dump(written)));
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, record);
    EXPECT_NE(*read, TypeParam{});
}

REGISTER_TYPED_TEST_SUITE_P(RecordRoundTripTest, DefaultRecordWritesOnlyItsValueMembersAndReadsBackEqual,
                            FullRecordWritesEveryKeyInOrderAndReadsBackEqual);

}  // namespace RecordRoundTrip

#define RECORD_EXPECTATION(Type, defaults, ...) \
    RECORD_EXPECTATION_NESTED(Type, ::RecordRoundTrip::kEveryLevel, defaults, __VA_ARGS__)

// As RECORD_EXPECTATION, with the fully set record nested `levels` deep.
#define RECORD_EXPECTATION_NESTED(Type, levels, defaults, ...)                       \
    template <>                                                                      \
    ::RecordRoundTrip::Expectation RecordRoundTrip::ExpectationOf<Tavrisk::Type>() { \
        return {defaults, std::vector<std::string>{__VA_ARGS__}, levels};            \
    }
