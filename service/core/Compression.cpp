#include "service/core/Compression.h"

#include "service/core/ApiEncryption.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <span>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace Tavrisk::Api {

namespace {

namespace fs = std::filesystem;

// Entries are copied in chunks of this size.
constexpr std::size_t kCopyBuffer = 4096;
// Scan data is the user's alone.
constexpr mode_t kFileMode = 0600;
constexpr mode_t kFolderMode = 0700;

// ---- Small RAII holders ----

class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    ~FileDescriptor() { Reset(); }
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.Release()) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        if (this != &other) {
            Reset(other.Release());
        }
        return *this;
    }
    int Get() const { return fd_; }
    int Release() { return std::exchange(fd_, -1); }
    void Reset(int fd = -1) {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = fd;
    }

private:
    int fd_;
};

struct ArchiveDiscard {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct EntryClose {
    void operator()(zip_file_t* entry) const { zip_fclose(entry); }
};
struct SourceFree {
    void operator()(zip_source_t* source) const { zip_source_free(source); }
};
using Archive = std::unique_ptr<zip_t, ArchiveDiscard>;
using Entry = std::unique_ptr<zip_file_t, EntryClose>;
using Source = std::unique_ptr<zip_source_t, SourceFree>;

[[noreturn]] void ThrowSystem(const std::string& what, const fs::path& path, int error) {
    throw fs::filesystem_error(what, path, std::error_code(error, std::generic_category()));
}

// A name fit for an error message: printable, and short.
std::string Shown(std::string_view name) {
    std::string shown;
    for (char c : name.substr(0, 120)) {
        shown += (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) ? '?' : c;
    }
    if (name.size() > 120) {
        shown += "...";
    }
    return "\"" + shown + "\"";
}

// ---- Raw names from the central directory ----

std::uint64_t Le(std::span<const std::uint8_t> data, std::size_t at, int bytes) {
    std::uint64_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) {
        value = (value << 8) | data[at + static_cast<std::size_t>(i)];
    }
    return value;
}

bool HasSignature(std::span<const std::uint8_t> data, std::uint64_t at, std::uint32_t signature) {
    return at + 4 <= data.size() && Le(data, static_cast<std::size_t>(at), 4) == signature;
}

// libzip hands names out as C strings and turns a NUL inside a name into a blank, so the names are read here
// from the central directory as stored, only to refuse the ones that carry a NUL.
std::vector<std::string> StoredNames(std::span<const std::uint8_t> zip) {
    const ArchiveError damaged("The archive's central directory is damaged.");
    constexpr std::uint32_t kEnd = 0x06054b50, kEnd64 = 0x06064b50, kLocator64 = 0x07064b50,
                            kCentral = 0x02014b50;
    if (zip.size() < 22) {
        throw damaged;
    }
    std::size_t end = zip.size() - 22;
    const std::size_t lowest = zip.size() >= 22 + 0xFFFF ? zip.size() - 22 - 0xFFFF : 0;
    while (!HasSignature(zip, end, kEnd)) {
        if (end == lowest) {
            throw damaged;
        }
        --end;
    }
    std::uint64_t count = Le(zip, end + 10, 2);
    std::uint64_t size = Le(zip, end + 12, 4);
    std::uint64_t offset = Le(zip, end + 16, 4);
    std::uint64_t record = end;
    if (count == 0xFFFF || size == 0xFFFFFFFF || offset == 0xFFFFFFFF) {
        if (end < 20 || !HasSignature(zip, end - 20, kLocator64)) {
            throw damaged;
        }
        record = Le(zip, end - 20 + 8, 8);
        if (record + 56 > zip.size() || !HasSignature(zip, record, kEnd64)) {
            throw damaged;
        }
        count = Le(zip, static_cast<std::size_t>(record + 32), 8);
        size = Le(zip, static_cast<std::size_t>(record + 40), 8);
        offset = Le(zip, static_cast<std::size_t>(record + 48), 8);
    }
    std::vector<std::string> names;
    if (count == 0) {
        return names;
    }
    // An archive with data in front of it records offsets from its own start.
    std::uint64_t at = offset;
    if (!HasSignature(zip, at, kCentral) && size <= record) {
        at = record - size;
    }
    for (std::uint64_t i = 0; i < count; ++i) {
        if (at + 46 > zip.size() || !HasSignature(zip, at, kCentral)) {
            throw damaged;
        }
        const auto p = static_cast<std::size_t>(at);
        const std::size_t nameLength = Le(zip, p + 28, 2);
        const std::size_t extraLength = Le(zip, p + 30, 2);
        const std::size_t commentLength = Le(zip, p + 32, 2);
        if (p + 46 + nameLength > zip.size()) {
            throw damaged;
        }
        names.emplace_back(reinterpret_cast<const char*>(zip.data() + p + 46), nameLength);
        at += 46 + nameLength + extraLength + commentLength;
    }
    return names;
}

// ---- Names ----

// The folders and file name of an entry below the target folder, or a refusal.
std::vector<std::string> SafeComponents(std::string_view stored, std::string_view name,
                                        const fs::path& target) {
    const auto refuse = [&](const std::string& why) {
        return ArchiveEntryRefused("Archive entry " + Shown(name) + " is refused: " + why);
    };
    if (stored.find('\0') != std::string_view::npos) {
        throw refuse("its name carries a NUL.");
    }
    std::string text(name);
    for (char& c : text) {
        if (c == '\\') {
            c = '/';
        }
    }
    if (text.empty()) {
        throw refuse("its name is empty.");
    }
    if (text.front() == '/') {
        throw refuse("its name is absolute.");
    }
    std::vector<std::string> components;
    std::size_t start = 0;
    bool first = true;
    while (start <= text.size()) {
        std::size_t slash = text.find('/', start);
        if (slash == std::string::npos) {
            slash = text.size();
        }
        const std::string component = text.substr(start, slash - start);
        start = slash + 1;
        if (component.empty() || component == ".") {
            continue;
        }
        // "C:/evil" or "C:evil" name a drive, another place than the folder wherever the archive is unpacked.
        const bool drive =
            component.size() >= 2 && component[1] == ':' &&
            ((component[0] >= 'A' && component[0] <= 'Z') || (component[0] >= 'a' && component[0] <= 'z'));
        if (first && drive) {
            throw refuse("its name carries a drive or root name.");
        }
        first = false;
        if (component == "..") {
            if (components.empty()) {
                throw refuse("its name climbs above the target folder.");
            }
            components.pop_back();
            continue;
        }
        if (component.size() > NAME_MAX) {
            throw refuse("a component of its name is too long.");
        }
        components.push_back(component);
    }
    if (components.empty()) {
        throw refuse("its name names the target folder itself.");
    }
    std::size_t length = target.native().size();
    for (const std::string& component : components) {
        length += 1 + component.size();
    }
    if (length >= PATH_MAX) {
        throw refuse("its path would be too long.");
    }
    return components;
}

// ---- Writing ----

// Opens (making when missing) the folder `name` inside `parent` without following a link.
FileDescriptor OpenFolder(int parent, const std::string& name, const fs::path& shown,
                          std::string_view entry) {
    if (::mkdirat(parent, name.c_str(), kFolderMode) != 0 && errno != EEXIST) {
        ThrowSystem("Cannot make a folder for archive entry " + Shown(entry), shown, errno);
    }
    FileDescriptor folder(::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (folder.Get() < 0) {
        const int error = errno;
        struct stat info {};
        if (::fstatat(parent, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode)) {
            throw ArchiveEntryRefused("Archive entry " + Shown(entry) +
                                      " is refused: a folder on its path is a link.");
        }
        ThrowSystem("Cannot open a folder for archive entry " + Shown(entry), shown, error);
    }
    return folder;
}

// Removes the temporary file unless it was renamed into place.
class TemporaryFile {
public:
    TemporaryFile(int folder, const fs::path& shown) : folder_(folder) {
        static std::atomic<unsigned> counter{0};
        for (int attempt = 0; attempt < 100; ++attempt) {
            name_ = ".unpack-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".component";
            fd_.Reset(::openat(folder, name_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                               kFileMode));
            if (fd_.Get() >= 0) {
                return;
            }
            if (errno != EEXIST) {
                break;
            }
        }
        ThrowSystem("Cannot create a file", shown, errno);
    }
    ~TemporaryFile() {
        fd_.Reset();
        if (!placed_) {
            ::unlinkat(folder_, name_.c_str(), 0);
        }
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    void Write(const std::uint8_t* data, std::size_t length, const fs::path& shown) {
        while (length > 0) {
            const ssize_t done = ::write(fd_.Get(), data, length);
            if (done < 0) {
                if (errno == EINTR) {
                    continue;
                }
                ThrowSystem("Cannot write a file", shown, errno);
            }
            data += done;
            length -= static_cast<std::size_t>(done);
        }
    }

    // Closes the file and renames it over `finalName` (a file or link of that name is replaced, not
    // followed).
    void Place(const std::string& finalName, const fs::path& shown) {
        if (::close(fd_.Release()) != 0) {
            ThrowSystem("Cannot write a file", shown, errno);
        }
        if (::renameat(folder_, name_.c_str(), folder_, finalName.c_str()) != 0) {
            ThrowSystem("Cannot replace a file", shown, errno);
        }
        placed_ = true;
    }

private:
    int folder_;
    std::string name_;
    FileDescriptor fd_;
    bool placed_ = false;
};

void WriteEntry(zip_t* archive, zip_uint64_t index, std::string_view name,
                const std::vector<std::string>& components, int targetFolder, const fs::path& target) {
    fs::path shown = target;
    FileDescriptor held;  // the innermost folder opened so far (none: the target itself)
    int folder = targetFolder;
    for (std::size_t i = 0; i + 1 < components.size(); ++i) {
        shown /= components[i];
        held = OpenFolder(folder, components[i], shown, name);
        folder = held.Get();
    }
    shown /= components.back();

    Entry entry(zip_fopen_index(archive, index, 0));
    if (!entry) {
        throw ArchiveError("Archive entry " + Shown(name) + " cannot be read: " + zip_strerror(archive));
    }
    TemporaryFile file(folder, shown);
    std::uint8_t buffer[kCopyBuffer];
    while (true) {
        const zip_int64_t got = zip_fread(entry.get(), buffer, sizeof buffer);
        if (got < 0) {
            throw ArchiveError("Archive entry " + Shown(name) +
                               " is damaged: " + zip_file_strerror(entry.get()));
        }
        if (got == 0) {
            break;
        }
        file.Write(buffer, static_cast<std::size_t>(got), shown);
    }
    file.Place(components.back(), shown);
}

void Unpack(std::span<const std::uint8_t> zip, const fs::path& target) {
    zip_error_t error;
    zip_error_init(&error);
    Source source(zip_source_buffer_create(zip.data(), zip.size(), 0, &error));
    if (!source) {
        zip_error_fini(&error);
        throw std::bad_alloc();
    }
    Archive archive(zip_open_from_source(source.get(), ZIP_RDONLY | ZIP_CHECKCONS, &error));
    if (!archive) {
        const std::string why = zip_error_strerror(&error);
        zip_error_fini(&error);
        throw ArchiveError("The package is not a readable ZIP archive: " + why);
    }
    zip_error_fini(&error);
    source.release();  // the archive owns it now

    const std::vector<std::string> stored = StoredNames(zip);
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    if (count < 0 || static_cast<std::uint64_t>(count) != stored.size()) {
        throw ArchiveError("The archive's central directory is damaged.");
    }

    fs::create_directories(target);
    FileDescriptor targetFolder(::open(target.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (targetFolder.Get() < 0) {
        ThrowSystem("Cannot open the target folder", target, errno);
    }
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        const char* name = zip_get_name(archive.get(), index, ZIP_FL_ENC_RAW);
        if (name == nullptr) {
            throw ArchiveError("Archive entry " + std::to_string(i) +
                               " is damaged: " + zip_strerror(archive.get()));
        }
        const std::string_view text(name);
        if (!text.empty() && (text.back() == '/' || text.back() == '\\')) {
            continue;  // a folder entry; folders are made as files need them
        }
        const std::vector<std::string> components = SafeComponents(stored[index], text, target);
        WriteEntry(archive.get(), index, text, components, targetFolder.Get(), target);
    }
}

}  // namespace

void Compression::DecryptDecompressFolder(const fs::path& inputFile, std::string_view encodedKey,
                                          std::string_view encodedIV, const fs::path& targetDir) {
    std::vector<std::uint8_t> plain;
    {
        std::ifstream package(inputFile, std::ios::binary);
        if (!package) {
            ThrowSystem("Cannot open the package file", inputFile, errno ? errno : ENOENT);
        }
        plain = Encryption::Decrypt(package, encodedKey, encodedIV);
    }
    Unpack(plain, targetDir);
}

}  // namespace Tavrisk::Api
