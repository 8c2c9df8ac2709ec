/*
 * Gives a stable 32-digit lower-case hex identifier kept in a file in the app's data folder. A
 * call answers from the process-wide cache if it can, then from the file, and otherwise draws a
 * random value, stores it and only then caches it. A missing, unreadable or malformed file counts
 * as no identifier and is replaced, while a failing random source or write throws.
 */
#include "engine/DeviceIdentifier.h"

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

#include "engine/AppPaths.h"

namespace Engine {
namespace {

constexpr const char* kFileName = "device-id";
constexpr std::size_t kDigits = 32;

struct Cache {
    std::mutex mutex;
    // Get compares this with the current data folder, so a changed folder leads to a fresh read
    // instead of the old folder's value.
    std::filesystem::path folder;  // the data folder `value` belongs to
    std::string value;
};

Cache& TheCache() {
    static Cache c;
    return c;
}

// Takes the error number as an argument because the callers' clean-up calls can overwrite errno
// before this runs.
[[noreturn]] void Fail(const char* what, const std::filesystem::path& path, int error) {
    throw std::filesystem::filesystem_error(what, path, std::error_code(error, std::generic_category()));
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
    // A file shorter than the buffer sets the stream's fail state without throwing; gcount still
    // tells how many bytes arrived. A valid value followed by a newline gives 33 bytes and is
    // rejected.
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    return IsValid(text) ? text : std::string();
}

std::string MakeValue() {
    std::array<unsigned char, kDigits / 2> bytes{};
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
        throw std::runtime_error("Device identifier: the random source failed");
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string value;
    value.reserve(kDigits);
    for (unsigned char b : bytes) {
        // High half first, two digits a byte: 0x3f becomes "3f", so 16 bytes fill the 32 digits.
        value.push_back(kHex[b >> 4]);
        value.push_back(kHex[b & 0x0f]);
    }
    return value;
}

// Writes the value beside the target and renames it into place, so a reader never sees a partial file.
void WriteAtomically(const std::filesystem::path& file, const std::string& value) {
    std::string temp = (file.parent_path() / (file.filename().string() + ".XXXXXX")).string();
    // mkstemp replaces the X's inside `temp`, so the later unlink and rename use the name really
    // created.
    const int fd = ::mkstemp(temp.data());  // mode 0600
    if (fd < 0) {
        Fail("Cannot create the device identifier file", temp, errno);
    }
    std::size_t written = 0;
    while (written < value.size()) {
        const ssize_t n = ::write(fd, value.data() + written, value.size() - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            ::unlink(temp.c_str());
            Fail("Cannot write the device identifier file", temp, error);
        }
        written += static_cast<std::size_t>(n);
    }
    // Synced before the rename, so that the final name does not come to stand for contents not yet
    // on disk.
    if (::fchmod(fd, 0600) != 0 || ::fsync(fd) != 0) {
        const int error = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        Fail("Cannot write the device identifier file", temp, error);
    }
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temp.c_str());
        Fail("Cannot write the device identifier file", temp, error);
    }
    if (::rename(temp.c_str(), file.c_str()) != 0) {
        const int error = errno;
        ::unlink(temp.c_str());
        Fail("Cannot store the device identifier file", file, error);
    }
}

}  // namespace

std::string DeviceIdentifier::Get() {
    const std::filesystem::path folder = AppPaths::DataFolder();
    Cache& cache = TheCache();
    // Held through the file work too, so threads that ask first at the same moment get one value
    // instead of each making their own.
    std::lock_guard lock(cache.mutex);
    if (!cache.value.empty() && cache.folder == folder) {
        return cache.value;
    }
    const std::filesystem::path file = folder / kFileName;
    std::string value = ReadStored(file);
    if (value.empty()) {
        value = MakeValue();
        WriteAtomically(file, value);
    }
    cache.folder = folder;
    cache.value = value;
    return value;
}

}  // namespace Engine
