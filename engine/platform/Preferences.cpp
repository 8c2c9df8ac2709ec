/*
 * Keeps the preferences as one JSON object in memory and writes the whole object back after a
 * change. The accessors reach it through Values, which reads the file when nothing is cached or
 * the data folder has changed. Setters alter the cached object first and then call Write, so a
 * failed write leaves the change in memory. Reload and the static reset drop the cache and do not
 * touch the file.
 */
#include "engine/platform/Preferences.h"

#include <fcntl.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <mutex>
#include <optional>
#include <sstream>
#include <system_error>

#include "engine/async/Dispatcher.h"
#include "engine/core/Log.h"
#include "engine/core/StaticState.h"
#include "engine/platform/AppPaths.h"
#include "engine/platform/AtomicFile.h"

namespace Engine {
namespace {

using Json = nlohmann::json;

constexpr const char* kFileName = "preferences.json";

struct Store {
    std::filesystem::path folder;  // the data folder `values` was read from
    std::optional<Json> values;    // empty until read
};

Store& TheStore() {
    static Store store;
    static std::once_flag registered;
    // Registered once, on first use. It only empties the optional, so the next access reads the
    // file again.
    std::call_once(registered, [] { StaticState::Register([] { TheStore().values.reset(); }); });
    return store;
}

Json ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return Json::object();  // missing: nothing stored yet
    }
    std::ostringstream text;
    text << in.rdbuf();
    Json parsed = Json::parse(text.str(), nullptr, /*allow_exceptions=*/false);
    // With exceptions off, a syntax error yields a discarded value, which is not an object either;
    // this one test also catches valid JSON of another shape, such as "[1]".
    if (!parsed.is_object()) {
        Log::Write("Preferences file is damaged; starting empty");
        return Json::object();
    }
    return parsed;
}

// The cached values of the current data folder, read on first use.
Json& Values(const std::filesystem::path& folder) {
    assert(Dispatcher::IsMainThread());
    Store& store = TheStore();
    // Changes are written as they are made, so switching folders can simply replace the cache.
    if (!store.values || store.folder != folder) {
        store.values = ReadFile(folder / kFileName);
        store.folder = folder;
    }
    return *store.values;
}

Json& Values() {
    return Values(AppPaths::DataFolder());
}

void Write() {
    // Asked for once, so that the values and the path written to belong to the same folder.
    const std::filesystem::path folder = AppPaths::DataFolder();
    AtomicFile::Write(folder / kFileName, Values(folder).dump(2) + "\n", "Cannot write the preferences file");
}

}  // namespace

void Preferences::SetString(const std::string& key, const std::string& value) {
    Values()[key] = value;
    Write();
}

std::string Preferences::GetString(const std::string& key, const std::string& defaultValue) {
    const Json& values = Values();
    auto it = values.find(key);
    // The kind is tested first, because get would throw on a value that is not text.
    return it != values.end() && it->is_string() ? it->get<std::string>() : defaultValue;
}

void Preferences::SetInt(const std::string& key, int value) {
    Values()[key] = value;
    Write();
}

int Preferences::GetInt(const std::string& key, int defaultValue) {
    const Json& values = Values();
    auto it = values.find(key);
    if (it == values.end()) {
        return defaultValue;
    }
    // Must come before the signed test, which is also true for unsigned numbers:
    // 18446744073709551615 read as int64 would turn into -1 and pass the range check. Here
    // 3000000000 gives the default.
    if (it->is_number_unsigned()) {
        const auto v = it->get<std::uint64_t>();
        return v <= static_cast<std::uint64_t>(std::numeric_limits<int>::max()) ? static_cast<int>(v)
                                                                                : defaultValue;
    }
    // Negative numbers from the file arrive here, as does a value SetInt stored in this run,
    // whatever its sign.
    if (it->is_number_integer()) {
        const auto v = it->get<std::int64_t>();
        return v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max()
                   ? static_cast<int>(v)
                   : defaultValue;
    }
    // Text, booleans, null and fractions end here; even 2.0 counts as a fraction.
    return defaultValue;
}

bool Preferences::HasKey(const std::string& key) {
    // True for a value of either kind, so a getter may still return its default.
    return Values().contains(key);
}

void Preferences::DeleteKey(const std::string& key) {
    // erase returns the number of keys removed; an absent key causes no write.
    if (Values().erase(key) > 0) {
        Write();
    }
}

void Preferences::DeleteAll() {
    Values() = Json::object();
    Write();
}

void Preferences::Save() {
    Write();
}

void Preferences::Reload() {
    // Asserted here because this goes to the store directly and not through Values.
    assert(Dispatcher::IsMainThread());
    TheStore().values.reset();
}

}  // namespace Engine
