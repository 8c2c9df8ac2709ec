// ConstantMap: a small read-only map fixed at compile time (message bodies, anchor points).
//
// Its entries keep the order in which they were written. Being a constant, it exists before any code runs,
// never changes, and may be read from any thread. A lookup of a missing key throws std::out_of_range, as a
// lookup in a map of the standard library does.
#pragma once

#include <array>
#include <cstddef>
#include <stdexcept>

namespace Tavrisk {

template <class Key, class Stored>
struct ConstantMapEntry {
    Key key;
    Stored value;
};

// `Stored` is what the table holds (a string view of a literal, a vector); `Value` is what a lookup hands
// back (an owned string), made from the stored value.
template <class Key, class Stored, std::size_t N, class Value = Stored>
class ConstantMap {
public:
    using Entry = ConstantMapEntry<Key, Stored>;

    constexpr ConstantMap() requires(N == 0) = default;
    constexpr explicit ConstantMap(const std::array<Entry, N>& entries) : entries_(entries) {}

    // The value of `key`; throws std::out_of_range when the map has no entry for it.
    Value at(Key key) const {
        for (const Entry& e : entries_) {
            if (e.key == key) {
                return Value(e.value);
            }
        }
        throw std::out_of_range("ConstantMap: no entry for the key");
    }
    // Same as `at`: reading never adds an entry.
    Value operator[](Key key) const { return at(key); }

    constexpr bool contains(Key key) const {
        for (const Entry& e : entries_) {
            if (e.key == key) {
                return true;
            }
        }
        return false;
    }
    constexpr std::size_t size() const { return N; }
    constexpr bool empty() const { return N == 0; }
    constexpr auto begin() const { return entries_.begin(); }
    constexpr auto end() const { return entries_.end(); }

private:
    std::array<Entry, N> entries_{};
};

// Builds a map whose size is the number of entries written, so that no entry can be left out by a wrong
// count:
//     MakeConstantMap<Key, Stored, Value>({{k1, v1}, {k2, v2}})
template <class Key, class Stored, class Value = Stored, std::size_t N>
constexpr ConstantMap<Key, Stored, N, Value> MakeConstantMap(
    const ConstantMapEntry<Key, Stored> (&entries)[N]) {
    std::array<ConstantMapEntry<Key, Stored>, N> a{};
    for (std::size_t i = 0; i < N; ++i) {
        for (std::size_t j = 0; j < i; ++j) {
            if (entries[j].key == entries[i].key) {
                // In a constant's initialiser this stops the build.
                throw std::logic_error("ConstantMap: a key is written twice");
            }
        }
        a[i] = entries[i];
    }
    return ConstantMap<Key, Stored, N, Value>(a);
}

}  // namespace Tavrisk
