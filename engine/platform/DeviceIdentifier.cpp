/*
 * Looks the identifier up in three steps: a cache in memory, the file in the data folder, then a
 * new random value that is stored there. A file that fails the format check counts as missing and
 * is replaced. One mutex covers the whole lookup, and the cache remembers which folder its value
 * came from.
 */
#include "engine/platform/DeviceIdentifier.h"

#include <fcntl.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <stdexcept>
#include <system_error>

#include "engine/platform/AppPaths.h"
#include "engine/platform/AtomicFile.h"

namespace Engine {
namespace {

constexpr const char* kFileName = "device-id";
constexpr std::size_t kDigits = 32;

struct Cache {
    std::mutex mutex;
    std::filesystem::path folder;  // the data folder `value` belongs to
    std::string value;
};

Cache& TheCache() {
    static Cache c;
    return c;
}

bool IsValid(const std::string& text) {
    return text.size() == kDigits && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

// The stored value, or empty when the file is missing or does not hold exactly 32 lower-case hex digits.
std::string ReadStored(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return {};
    }
    // Read one byte more than a valid file holds, so that trailing content makes it invalid.
    std::string text(kDigits + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // A short file makes read fail, but gcount still tells how many bytes came. 32 digits plus a
    // newline give 33 bytes and are rejected.
    text.resize(static_cast<std::size_t>(in.gcount()));
    return IsValid(text) ? text : std::string();
}

std::string MakeValue() {
    // Two digits per byte: 16 bytes give 32 digits.
    std::array<unsigned char, kDigits / 2> bytes{};
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
        throw std::runtime_error("Device identifier: the random source failed");
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string value;
    value.reserve(kDigits);
    for (unsigned char b : bytes) {
        // High half first: 0xa7 becomes "a7".
        value.push_back(kHex[b >> 4]);
        value.push_back(kHex[b & 0x0f]);
    }
    return value;
}

}  // namespace

std::string DeviceIdentifier::Get() {
    const std::filesystem::path folder = AppPaths::DataFolder();
    Cache& cache = TheCache();
    // Held through reading and writing, so that two first callers cannot each make a different
    // value.
    std::lock_guard lock(cache.mutex);
    // A changed data folder misses here, and that folder's own file is consulted.
    if (!cache.value.empty() && cache.folder == folder) {
        return cache.value;
    }
    const std::filesystem::path file = folder / kFileName;
    std::string value = ReadStored(file);
    if (value.empty()) {
        value = MakeValue();
        // Stored before it is cached: if the write throws, the cache stays as it was and the value
        // is never handed out.
        AtomicFile::Write(file, value, "Cannot store the device identifier file");
    }
    cache.folder = folder;
    cache.value = value;
    return value;
}

}  // namespace Engine
