#include "service/core/Compression.h"

#include "service/core/ApiEncryption.h"
#include "service/core/PackageSettings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <istream>
#include <memory>
#include <span>
#include <streambuf>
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

// Whether `length` bytes from `at` lie inside `data`. Written so that no sum can wrap, whatever offsets an
// archive claims.
bool Fits(std::span<const std::uint8_t> data, std::uint64_t at, std::uint64_t length) {
    return at <= data.size() && length <= data.size() - at;
}

bool HasSignature(std::span<const std::uint8_t> data, std::uint64_t at, std::uint32_t signature) {
    return Fits(data, at, 4) && Le(data, static_cast<std::size_t>(at), 4) == signature;
}

// libzip hands names out as C strings and turns a NUL inside a name into a blank, so the names are read here
// from the central directory as stored, only to refuse the ones that carry a NUL. The end record nearest the
// end of the archive is taken (as a reader scanning backwards finds it); an archive whose records do not hold
// together, such as one whose comment hides a second end record, is refused as damaged rather than read two
// ways.
std::vector<std::string> StoredNames(std::span<const std::uint8_t> zip) {
    const ArchiveError damaged("The archive's central directory is damaged.");
    constexpr std::uint32_t kEnd = 0x06054b50, kEnd64 = 0x06064b50, kLocator64 = 0x07064b50,
                            kCentral = 0x02014b50;
    constexpr std::uint64_t kEndSize = 22, kLocatorSize = 20, kEnd64Size = 56, kCentralSize = 46;
    if (zip.size() < kEndSize) {
        throw damaged;
    }
    std::uint64_t end = zip.size() - kEndSize;
    const std::uint64_t lowest = zip.size() >= kEndSize + 0xFFFF ? zip.size() - kEndSize - 0xFFFF : 0;
    while (!HasSignature(zip, end, kEnd)) {
        if (end == lowest) {
            throw damaged;
        }
        --end;
    }
    const auto e = static_cast<std::size_t>(end);
    std::uint64_t count = Le(zip, e + 10, 2);
    std::uint64_t size = Le(zip, e + 12, 4);
    std::uint64_t offset = Le(zip, e + 16, 4);
    std::uint64_t record = end;
    if (count == 0xFFFF || size == 0xFFFFFFFF || offset == 0xFFFFFFFF) {
        if (end < kLocatorSize || !HasSignature(zip, end - kLocatorSize, kLocator64)) {
            throw damaged;
        }
        record = Le(zip, static_cast<std::size_t>(end - kLocatorSize + 8), 8);
        if (!Fits(zip, record, kEnd64Size) || record > end - kLocatorSize ||
            !HasSignature(zip, record, kEnd64)) {
            throw damaged;
        }
        const auto r = static_cast<std::size_t>(record);
        count = Le(zip, r + 32, 8);
        size = Le(zip, r + 40, 8);
        offset = Le(zip, r + 48, 8);
    }
    std::vector<std::string> names;
    if (count == 0) {
        return names;
    }
    // Each entry takes at least its fixed part: a count beyond that cannot be true.
    if (count > zip.size() / kCentralSize) {
        throw damaged;
    }
    // An archive with data in front of it records offsets from its own start.
    std::uint64_t at = offset;
    if (!HasSignature(zip, at, kCentral) && size <= record) {
        at = record - size;
    }
    for (std::uint64_t i = 0; i < count; ++i) {
        if (!Fits(zip, at, kCentralSize) || !HasSignature(zip, at, kCentral)) {
            throw damaged;
        }
        const auto p = static_cast<std::size_t>(at);
        const std::uint64_t nameLength = Le(zip, p + 28, 2);
        const std::uint64_t extraLength = Le(zip, p + 30, 2);
        const std::uint64_t commentLength = Le(zip, p + 32, 2);
        if (!Fits(zip, at + kCentralSize, nameLength)) {
            throw damaged;
        }
        names.emplace_back(reinterpret_cast<const char*>(zip.data() + p + kCentralSize), nameLength);
        // `at` is inside the archive and the lengths are below 2^16 each: the sum cannot wrap.
        at += kCentralSize + nameLength + extraLength + commentLength;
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

void WriteEntry(zip_t* archive, zip_uint64_t index, std::uint64_t declared, std::string_view name,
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
    const auto damaged = [&](const std::string& why) {
        return ArchiveError("Archive entry " + Shown(name) + " is damaged: " + why);
    };
    TemporaryFile file(folder, shown);
    std::uint8_t buffer[kCopyBuffer];
    // Never more than one byte past the declared size is asked for: an entry that yields more than it
    // declares is damaged, and stops there instead of filling the disk.
    std::uint64_t written = 0;
    while (true) {
        const std::uint64_t wanted = std::min<std::uint64_t>(sizeof buffer, declared - written + 1);
        const zip_int64_t got = zip_fread(entry.get(), buffer, wanted);
        if (got < 0) {
            throw damaged(zip_file_strerror(entry.get()));
        }
        if (got == 0) {
            break;
        }
        if (static_cast<std::uint64_t>(got) > declared - written) {
            throw damaged("it holds more than the " + std::to_string(declared) + " bytes it declares.");
        }
        file.Write(buffer, static_cast<std::size_t>(got), shown);
        written += static_cast<std::uint64_t>(got);
    }
    if (written != declared) {
        throw damaged("it holds fewer than the " + std::to_string(declared) + " bytes it declares.");
    }
    file.Place(components.back(), shown);
}

Archive OpenArchive(std::span<const std::uint8_t> zip) {
    // Opened with libzip's stricter checks; an archive that holds two entries of one name fails those alone,
    // and is read without them, so that the later entry replaces the earlier file.
    for (const int flags : {ZIP_RDONLY | ZIP_CHECKCONS, ZIP_RDONLY}) {
        zip_error_t error;
        zip_error_init(&error);
        Source source(zip_source_buffer_create(zip.data(), zip.size(), 0, &error));
        if (!source) {
            zip_error_fini(&error);
            throw std::bad_alloc();
        }
        Archive archive(zip_open_from_source(source.get(), flags, &error));
        if (archive) {
            zip_error_fini(&error);
            source.release();  // the archive owns it now
            return archive;
        }
        const int code = zip_error_code_zip(&error);
        const std::string why = zip_error_strerror(&error);
        zip_error_fini(&error);
        if (code != ZIP_ER_EXISTS || !(flags & ZIP_CHECKCONS)) {
            throw ArchiveError("The package is not a readable ZIP archive: " + why);
        }
    }
    throw ArchiveError("The package is not a readable ZIP archive.");
}

// What a file entry is: its name and the size it declares.
struct FileEntry {
    zip_uint64_t index;
    std::string_view name;
    std::uint64_t declared;
};

// The declared sizes must fit both the largest unpacked package allowed and the target's free space; checked
// before the first byte is written.
void CheckRoom(std::uint64_t total, const fs::path& target) {
    const std::uint64_t limit = Settings::PackageSettings::MaxUnpackedBytes();
    if (total > limit) {
        throw ArchiveTooLarge("The package would unpack to " + std::to_string(total) +
                              " bytes, more than the largest unpacked package allowed (" +
                              std::to_string(limit) + " bytes).");
    }
    struct statvfs space {};
    if (::statvfs(target.c_str(), &space) != 0) {
        ThrowSystem("Cannot learn the free space of the target folder", target, errno);
    }
    const std::uint64_t blocks = space.f_bavail;
    const std::uint64_t blockSize = space.f_frsize;
    const std::uint64_t free =
        blockSize != 0 && blocks > UINT64_MAX / blockSize ? UINT64_MAX : blocks * blockSize;
    if (total > free) {
        throw ArchiveTooLarge("The package would unpack to " + std::to_string(total) +
                              " bytes, more than the " + std::to_string(free) +
                              " bytes free for the target folder.");
    }
}

}  // namespace

void Compression::Unpack(std::span<const std::uint8_t> zip, const fs::path& target) {
    Archive archive = OpenArchive(zip);
    const std::vector<std::string> stored = StoredNames(zip);
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    if (count < 0 || static_cast<std::uint64_t>(count) != stored.size()) {
        throw ArchiveError("The archive's central directory is damaged.");
    }

    std::vector<FileEntry> files;
    std::uint64_t total = 0;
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
        zip_stat_t info;
        zip_stat_init(&info);
        if (zip_stat_index(archive.get(), index, 0, &info) != 0 || !(info.valid & ZIP_STAT_SIZE)) {
            throw ArchiveError("Archive entry " + Shown(text) + " is damaged: it declares no size.");
        }
        files.push_back({index, text, info.size});
        total = info.size > UINT64_MAX - total ? UINT64_MAX : total + info.size;
    }

    fs::create_directories(target);
    CheckRoom(total, target);
    FileDescriptor targetFolder(::open(target.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (targetFolder.Get() < 0) {
        ThrowSystem("Cannot open the target folder", target, errno);
    }
    for (const FileEntry& file : files) {
        const std::vector<std::string> components = SafeComponents(stored[file.index], file.name, target);
        WriteEntry(archive.get(), file.index, file.declared, file.name, components, targetFolder.Get(),
                   target);
    }
}

namespace {

// Reads a regular file through its descriptor, never past the size it had when it was opened.
class PackageBuffer : public std::streambuf {
public:
    PackageBuffer(int fd, std::uint64_t size) : fd_(fd), size_(size) {}

protected:
    int_type underflow() override {
        if (gptr() < egptr()) {
            return traits_type::to_int_type(*gptr());
        }
        const std::uint64_t left = size_ - position_;
        if (left == 0) {
            return traits_type::eof();
        }
        ssize_t got;
        do {
            got = ::pread(fd_, buffer_, std::min<std::uint64_t>(sizeof buffer_, left),
                          static_cast<off_t>(position_));
        } while (got < 0 && errno == EINTR);
        if (got <= 0) {
            // The file shrank or failed: the stream ends short, which the whole-block check then reports.
            if (got < 0) {
                throw std::ios_base::failure("The package file could not be read.");
            }
            return traits_type::eof();
        }
        position_ += static_cast<std::uint64_t>(got);
        setg(buffer_, buffer_, buffer_ + got);
        return traits_type::to_int_type(*gptr());
    }

    pos_type seekoff(off_type offset, std::ios_base::seekdir way, std::ios_base::openmode) override {
        const std::uint64_t current = position_ - static_cast<std::uint64_t>(egptr() - gptr());
        const std::uint64_t base = way == std::ios_base::beg   ? 0
                                   : way == std::ios_base::cur ? current
                                                               : size_;
        return seekpos(pos_type(static_cast<off_type>(base) + offset), std::ios_base::in);
    }

    pos_type seekpos(pos_type position, std::ios_base::openmode) override {
        const off_type at = position;
        if (at < 0 || static_cast<std::uint64_t>(at) > size_) {
            return pos_type(off_type(-1));
        }
        position_ = static_cast<std::uint64_t>(at);
        setg(buffer_, buffer_, buffer_);
        return position;
    }

private:
    int fd_;
    std::uint64_t size_;
    std::uint64_t position_ = 0;
    char buffer_[1 << 16];
};

// Opens the package without blocking (a FIFO or a device at the path must not hold the worker) and refuses
// anything but a regular file.
FileDescriptor OpenPackage(const fs::path& inputFile, std::uint64_t& size) {
    FileDescriptor fd(::open(inputFile.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.Get() < 0) {
        ThrowSystem("Cannot open the package file", inputFile, errno);
    }
    struct stat info {};
    if (::fstat(fd.Get(), &info) != 0) {
        ThrowSystem("Cannot open the package file", inputFile, errno);
    }
    if (S_ISDIR(info.st_mode)) {
        ThrowSystem("The package is a folder, not a file", inputFile, EISDIR);
    }
    if (!S_ISREG(info.st_mode) || info.st_size < 0) {
        ThrowSystem("The package is not a regular file", inputFile, EINVAL);
    }
    size = static_cast<std::uint64_t>(info.st_size);
    return fd;
}

}  // namespace

void Compression::DecryptDecompressFolder(const fs::path& inputFile, std::string_view encodedKey,
                                          std::string_view encodedIV, const fs::path& targetDir) {
    std::vector<std::uint8_t> plain;
    {
        std::uint64_t size = 0;
        const FileDescriptor fd = OpenPackage(inputFile, size);
        PackageBuffer buffer(fd.Get(), size);
        std::istream package(&buffer);
        plain = Encryption::Decrypt(package, encodedKey, encodedIV);
    }
    Unpack(plain, targetDir);
}

}  // namespace Tavrisk::Api
