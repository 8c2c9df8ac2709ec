#include "service/core/Compression.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "service/core/ApiEncryption.h"
#include "service/core/Inflater.h"
#include "service/core/PackageSettings.h"

namespace Tavrisk::Api {

namespace {

namespace fs = std::filesystem;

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

// ---- The archive's bytes, read where they are needed ----

// An archive read by offset: the decrypted package or bytes in memory. Reads give fewer bytes only at the
// end.
class ArchiveBytes {
public:
    virtual ~ArchiveBytes() = default;
    virtual std::uint64_t Size() const = 0;
    virtual std::size_t ReadAt(std::uint64_t offset, std::uint8_t* out, std::size_t length) = 0;
};

class MemoryBytes : public ArchiveBytes {
public:
    explicit MemoryBytes(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    std::uint64_t Size() const override { return bytes_.size(); }
    std::size_t ReadAt(std::uint64_t offset, std::uint8_t* out, std::size_t length) override {
        if (offset >= bytes_.size()) {
            return 0;
        }
        const std::size_t count =
            std::min<std::size_t>(length, bytes_.size() - static_cast<std::size_t>(offset));
        std::memcpy(out, bytes_.data() + offset, count);
        return count;
    }

private:
    std::span<const std::uint8_t> bytes_;
};

class PackageBytes : public ArchiveBytes {
public:
    explicit PackageBytes(CbcFileReader& reader) : reader_(reader) {}
    std::uint64_t Size() const override { return reader_.size(); }
    std::size_t ReadAt(std::uint64_t offset, std::uint8_t* out, std::size_t length) override {
        return reader_.ReadAt(offset, out, length);
    }

private:
    CbcFileReader& reader_;
};

// Small records of the archive read through one window, so that walking the central directory reads each
// part once whatever the package's size.
class Records {
public:
    explicit Records(ArchiveBytes& bytes) : bytes_(bytes), size_(bytes.Size()) {}

    std::uint64_t size() const { return size_; }

    // Whether `length` bytes from `at` lie inside the archive. Written so that no sum can wrap, whatever
    // offsets an archive claims.
    bool Fits(std::uint64_t at, std::uint64_t length) const { return at <= size_ && length <= size_ - at; }

    // The `length` bytes at `at` (they must fit, and be at most 64 KiB), valid until the next call.
    const std::uint8_t* At(std::uint64_t at, std::size_t length) {
        if (at < start_ || at + length > start_ + window_.size()) {
            // A quarter of the window before `at`, so that a walk backwards reloads it seldom too.
            std::uint64_t start = at - std::min<std::uint64_t>(at, kWindow / 4);
            const std::uint64_t span = std::min<std::uint64_t>(kWindow, size_);
            start = std::min(start, size_ - span);
            window_.resize(static_cast<std::size_t>(span));
            if (bytes_.ReadAt(start, window_.data(), window_.size()) != window_.size()) {
                throw ArchiveError("The archive could not be read.");
            }
            start_ = start;
        }
        return window_.data() + (at - start_);
    }

    std::uint64_t Le(std::uint64_t at, int bytes) {
        const std::uint8_t* p = At(at, static_cast<std::size_t>(bytes));
        std::uint64_t value = 0;
        for (int i = bytes - 1; i >= 0; --i) {
            value = (value << 8) | p[i];
        }
        return value;
    }

    bool HasSignature(std::uint64_t at, std::uint32_t signature) {
        return Fits(at, 4) && Le(at, 4) == signature;
    }

private:
    static constexpr std::size_t kWindow = 256 * 1024;
    ArchiveBytes& bytes_;
    std::uint64_t size_;
    std::uint64_t start_ = 0;
    std::vector<std::uint8_t> window_;
};

// ---- The central directory as stored ----

// What the central directory says of one entry, with the zip64 values in place of their markers.
struct CentralEntry {
    std::string name;  // as stored: libzip turns a NUL inside a name into a blank
    std::uint16_t method = 0;
    std::uint32_t crc = 0;
    std::uint64_t compressedSize = 0;
    std::uint64_t size = 0;
    std::uint64_t localOffset = 0;
};

struct CentralDirectory {
    std::vector<CentralEntry> entries;
    std::uint64_t start = 0;  // every entry's local header and data lie before it
};

// The central directory read here as stored, beside libzip's reading of it: to refuse names that carry a NUL,
// and to check each local header against it (see CheckLocalHeader). The end record nearest the end of the
// archive is taken (as a reader scanning backwards finds it), so bytes after it (the padding of a block
// writer) are passed over; an archive whose records do not hold together, such as one whose comment hides a
// second end record, is refused as damaged rather than read two ways.
CentralDirectory ReadCentralDirectory(ArchiveBytes& bytes) {
    const ArchiveError damaged("The archive's central directory is damaged.");
    constexpr std::uint32_t kEnd = 0x06054b50, kEnd64 = 0x06064b50, kLocator64 = 0x07064b50,
                            kCentral = 0x02014b50;
    constexpr std::uint64_t kEndSize = 22, kLocatorSize = 20, kEnd64Size = 56, kCentralSize = 46;
    constexpr std::uint64_t kMarker32 = 0xFFFFFFFF;
    Records zip(bytes);
    if (zip.size() < kEndSize) {
        throw damaged;
    }
    std::uint64_t end = zip.size() - kEndSize;
    const std::uint64_t lowest = zip.size() >= kEndSize + 0xFFFF ? zip.size() - kEndSize - 0xFFFF : 0;
    while (!zip.HasSignature(end, kEnd)) {
        if (end == lowest) {
            throw damaged;
        }
        --end;
    }
    std::uint64_t count = zip.Le(end + 10, 2);
    std::uint64_t size = zip.Le(end + 12, 4);
    std::uint64_t offset = zip.Le(end + 16, 4);
    std::uint64_t record = end;
    if (count == 0xFFFF || size == kMarker32 || offset == kMarker32) {
        if (end < kLocatorSize || !zip.HasSignature(end - kLocatorSize, kLocator64)) {
            throw damaged;
        }
        record = zip.Le(end - kLocatorSize + 8, 8);
        if (!zip.Fits(record, kEnd64Size) || record > end - kLocatorSize ||
            !zip.HasSignature(record, kEnd64)) {
            throw damaged;
        }
        count = zip.Le(record + 32, 8);
        size = zip.Le(record + 40, 8);
        offset = zip.Le(record + 48, 8);
    }
    CentralDirectory directory;
    // An archive with data in front of it records offsets from its own start.
    std::uint64_t at = offset;
    if (!zip.HasSignature(at, kCentral) && size <= record) {
        at = record - size;
    }
    directory.start = std::min(at, zip.size());
    if (count == 0) {
        return directory;
    }
    // Each entry takes at least its fixed part: a count beyond that cannot be true.
    if (count > zip.size() / kCentralSize) {
        throw damaged;
    }
    for (std::uint64_t i = 0; i < count; ++i) {
        if (!zip.Fits(at, kCentralSize) || !zip.HasSignature(at, kCentral)) {
            throw damaged;
        }
        CentralEntry entry;
        entry.method = static_cast<std::uint16_t>(zip.Le(at + 10, 2));
        entry.crc = static_cast<std::uint32_t>(zip.Le(at + 16, 4));
        entry.compressedSize = zip.Le(at + 20, 4);
        entry.size = zip.Le(at + 24, 4);
        entry.localOffset = zip.Le(at + 42, 4);
        const std::uint64_t nameLength = zip.Le(at + 28, 2);
        const std::uint64_t extraLength = zip.Le(at + 30, 2);
        const std::uint64_t commentLength = zip.Le(at + 32, 2);
        if (!zip.Fits(at + kCentralSize, nameLength + extraLength)) {
            throw damaged;
        }
        entry.name.assign(reinterpret_cast<const char*>(zip.At(at + kCentralSize, nameLength)), nameLength);
        // The zip64 field holds, in this order, the values whose 32-bit fields carry the marker.
        for (std::uint64_t field = at + kCentralSize + nameLength, fieldsEnd = field + extraLength;
             field + 4 <= fieldsEnd;) {
            const std::uint64_t id = zip.Le(field, 2);
            const std::uint64_t length = zip.Le(field + 2, 2);
            if (length > fieldsEnd - field - 4) {
                break;
            }
            if (id == 0x0001) {
                std::uint64_t value = field + 4;
                for (std::uint64_t* wide : {&entry.size, &entry.compressedSize, &entry.localOffset}) {
                    if (*wide == kMarker32 && value + 8 <= field + 4 + length) {
                        *wide = zip.Le(value, 8);
                        value += 8;
                    }
                }
            }
            field += 4 + length;
        }
        directory.entries.push_back(std::move(entry));
        // `at` is inside the archive and the lengths are below 2^16 each: the sum cannot wrap.
        at += kCentralSize + nameLength + extraLength + commentLength;
    }
    return directory;
}

// An entry's local header must be where the central directory says, and say the same of the entry: the
// same name and method, and the same CRC-32 and sizes, except that a writer that streams (a data descriptor
// after the data) may leave any of those zero, and a zip64 writer marks the sizes. Its data must end before
// the central directory. An archive that two readers would read two ways is refused as damaged.
void CheckLocalHeader(ArchiveBytes& bytes, const CentralEntry& entry, std::uint64_t centralStart,
                      std::string_view shown) {
    const auto damaged = [&](const std::string& why) {
        return ArchiveError("Archive entry " + Shown(shown) + " is damaged: " + why);
    };
    constexpr std::size_t kLocalSize = 30;
    constexpr std::uint32_t kLocal = 0x04034b50;
    constexpr std::uint16_t kDataDescriptor = 1 << 3;
    std::uint8_t header[kLocalSize];
    if (entry.localOffset > centralStart || centralStart - entry.localOffset < kLocalSize ||
        bytes.ReadAt(entry.localOffset, header, kLocalSize) != kLocalSize) {
        throw damaged("its local header lies outside the archive.");
    }
    const auto le = [&](std::size_t at, int count) {
        std::uint64_t value = 0;
        for (int i = count - 1; i >= 0; --i) {
            value = (value << 8) | header[at + static_cast<std::size_t>(i)];
        }
        return value;
    };
    if (le(0, 4) != kLocal) {
        throw damaged("it has no local header where the central directory says.");
    }
    const bool descriptor = (le(6, 2) & kDataDescriptor) != 0;
    const auto agrees = [&](std::uint64_t local, std::uint64_t central, bool isSize) {
        return local == central || (descriptor && local == 0) || (isSize && local == 0xFFFFFFFF);
    };
    const std::uint64_t nameLength = le(26, 2);
    const std::uint64_t extraLength = le(28, 2);
    std::string name(nameLength, '\0');
    if (nameLength != entry.name.size() ||
        bytes.ReadAt(entry.localOffset + kLocalSize, reinterpret_cast<std::uint8_t*>(name.data()),
                     name.size()) != name.size() ||
        name != entry.name || le(8, 2) != entry.method || !agrees(le(14, 4), entry.crc, false) ||
        !agrees(le(18, 4), entry.compressedSize, true) || !agrees(le(22, 4), entry.size, true)) {
        throw damaged("its local header does not match the central directory.");
    }
    const std::uint64_t room = centralStart - entry.localOffset - kLocalSize;
    if (nameLength + extraLength > room || entry.compressedSize > room - nameLength - extraLength) {
        throw damaged("its data runs into the central directory.");
    }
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

// Runs jobs in the order given on a thread of its own, so that their waits (on the disk, on the kernel's
// pages, on decryption) pass while the caller works on. A failed job's exception is kept and rethrown to the
// caller when it waits for that job or a later one (or checks); the jobs after a failure do not run.
class Worker {
public:
    using Ticket = std::uint64_t;

    Worker() : thread_([this] { Run(); }) {}
    // Waits for the jobs queued (none runs after a failure).
    ~Worker() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    Ticket Submit(std::function<void()> job) {
        Ticket ticket = 0;
        {
            std::lock_guard lock(mutex_);
            ticket = submitted_++;
            queue_.push_back(std::move(job));
        }
        changed_.notify_all();
        return ticket;
    }

    // Waits until the job of `ticket` has run; rethrows a failure of it or of a job before it.
    void Wait(Ticket ticket) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return done_ > ticket; });
        if (failure_ && failedAt_ <= ticket) {
            std::rethrow_exception(failure_);
        }
    }

    // Rethrows the failure of any job run so far.
    void Check() {
        std::lock_guard lock(mutex_);
        if (failure_) {
            std::rethrow_exception(failure_);
        }
    }

    // Waits until every job given has run; keeps a failure.
    void Settle() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return done_ == submitted_; });
    }

private:
    void Run() {
        std::unique_lock lock(mutex_);
        while (true) {
            changed_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
            if (queue_.empty()) {
                return;
            }
            std::function<void()> job = std::move(queue_.front());
            queue_.pop_front();
            if (!failure_) {
                lock.unlock();
                std::exception_ptr failed;
                try {
                    job();
                } catch (...) {
                    failed = std::current_exception();
                }
                lock.lock();
                if (failed) {
                    failure_ = failed;
                    failedAt_ = done_;
                }
            }
            ++done_;
            changed_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::function<void()>> queue_;
    Ticket submitted_ = 0, done_ = 0, failedAt_ = 0;
    bool stopping_ = false;
    std::exception_ptr failure_;
    std::thread thread_;  // last: it starts once the rest is made
};

// Two buffers that take turns between a filler and a worker's job on each (a read ahead of the filler, or
// a write behind it): memory stays at two buffers whatever the data.
class BufferPair {
public:
    explicit BufferPair(std::size_t size) : size_(size) {}

    // Buffer `i` (0 or 1) once its last job has run (rethrowing its failure), made on first use so that an
    // archive that never needs it never takes it.
    std::uint8_t* Take(Worker& worker, std::size_t i) {
        if (pending_[i]) {
            const Worker::Ticket ticket = *pending_[i];
            pending_[i].reset();
            worker.Wait(ticket);
        }
        buffers_[i].resize(size_);
        return buffers_[i].data();
    }
    void Give(Worker& worker, std::size_t i, std::function<void()> job) {
        pending_[i] = worker.Submit(std::move(job));
    }

private:
    std::size_t size_;
    std::vector<std::uint8_t> buffers_[2];
    std::optional<Worker::Ticket> pending_[2];
};

// Writes filled buffers into their files behind the filler, so that the time a write takes (the disk's, and
// the kernel's for the pages of the file) passes while the next buffer is inflated. A failed write is
// rethrown at the filler's next buffer or at Finish.
class BufferWriter {
public:
    static constexpr std::size_t kBufferSize = 4 << 20;

    // The buffer to fill (kBufferSize bytes), the same until it is written.
    std::uint8_t* Buffer() {
        worker_.Check();
        return buffers_.Take(worker_, current_);
    }

    // Queues the first `length` bytes of the buffer for `file`.
    void Write(TemporaryFile& file, std::size_t length, const fs::path& shown) {
        const std::uint8_t* const data = Buffer();
        buffers_.Give(worker_, current_, [&file, data, length, shown] { file.Write(data, length, shown); });
        current_ ^= 1;
    }

    // Waits until every queued write is done; rethrows a failed one.
    void Finish() {
        worker_.Settle();
        worker_.Check();
    }

    // Waits until no write runs or waits, so that a file may be closed or removed.
    void Settle() { worker_.Settle(); }

private:
    BufferPair buffers_{kBufferSize};
    std::size_t current_ = 0;
    Worker worker_;  // last: its thread goes first, before the buffers it writes from
};

// Reads an entry's compressed data ahead of the inflate, so that decrypting the package (and the reads of
// the file under it) passes while the inflate works. Reads come back in order, each failure at its place.
class ReadAhead {
public:
    static constexpr std::size_t kBufferSize = 1 << 20;

    // Starts reading through `read`, which returns the bytes it put into the buffer (0 at the end) and must
    // stay valid as long as this object.
    explicit ReadAhead(std::function<std::size_t(std::uint8_t*, std::size_t)> read) : read_(std::move(read)) {
        for (std::size_t i = 0; i < 2; ++i) {
            Fill(i);
        }
    }

    // The next bytes read: empty at the end. Valid until the next call.
    std::span<const std::uint8_t> Next() {
        if (handed_) {
            Fill(*handed_);  // the caller is done with it
        }
        const std::size_t i = next_;
        const std::uint8_t* const data = buffers_.Take(worker_, i);
        handed_ = i;
        next_ ^= 1;
        return {data, lengths_[i]};
    }

private:
    void Fill(std::size_t i) {
        std::uint8_t* const data = buffers_.Take(worker_, i);
        buffers_.Give(worker_, i, [this, i, data] {
            // Past the end, reads are not asked for again.
            lengths_[i] = ended_ ? 0 : read_(data, kBufferSize);
            ended_ = ended_ || lengths_[i] == 0;
        });
    }

    BufferPair buffers_{kBufferSize};
    std::function<std::size_t(std::uint8_t*, std::size_t)> read_;
    std::size_t lengths_[2] = {0, 0};
    bool ended_ = false;  // only the worker's jobs touch it
    std::size_t next_ = 0;
    std::optional<std::size_t> handed_;
    Worker worker_;  // last
};

// ---- The archive as libzip reads it ----

// A seekable libzip source over ArchiveBytes. A failure of the bytes underneath (the package file shrank or
// failed) is kept, so that it reaches the caller as itself rather than as libzip's read error.
class ArchiveSource {
public:
    explicit ArchiveSource(ArchiveBytes& bytes) : bytes_(bytes) { zip_error_init(&error_); }
    ~ArchiveSource() { zip_error_fini(&error_); }
    ArchiveSource(const ArchiveSource&) = delete;
    ArchiveSource& operator=(const ArchiveSource&) = delete;

    static zip_int64_t Callback(void* self, void* data, zip_uint64_t length, zip_source_cmd_t command) {
        return static_cast<ArchiveSource*>(self)->Handle(data, length, command);
    }

    // Rethrows what failed underneath, if anything did.
    void RethrowFailure() const {
        if (failure_) {
            std::rethrow_exception(failure_);
        }
    }

private:
    zip_int64_t Handle(void* data, zip_uint64_t length, zip_source_cmd_t command) {
        switch (command) {
            case ZIP_SOURCE_OPEN:
                position_ = 0;
                return 0;
            case ZIP_SOURCE_READ:
                try {
                    const std::size_t got = bytes_.ReadAt(position_, static_cast<std::uint8_t*>(data),
                                                          static_cast<std::size_t>(length));
                    position_ += got;
                    return static_cast<zip_int64_t>(got);
                } catch (...) {
                    failure_ = std::current_exception();
                    zip_error_set(&error_, ZIP_ER_READ, EIO);
                    return -1;
                }
            case ZIP_SOURCE_CLOSE:
            case ZIP_SOURCE_FREE:
                return 0;
            case ZIP_SOURCE_STAT: {
                if (length < sizeof(zip_stat_t)) {
                    zip_error_set(&error_, ZIP_ER_INVAL, 0);
                    return -1;
                }
                auto* info = static_cast<zip_stat_t*>(data);
                zip_stat_init(info);
                info->size = bytes_.Size();
                info->valid |= ZIP_STAT_SIZE;
                return sizeof(zip_stat_t);
            }
            case ZIP_SOURCE_ERROR:
                return zip_error_to_data(&error_, data, length);
            case ZIP_SOURCE_SEEK: {
                const zip_int64_t at =
                    zip_source_seek_compute_offset(position_, bytes_.Size(), data, length, &error_);
                if (at < 0) {
                    return -1;
                }
                position_ = static_cast<std::uint64_t>(at);
                return 0;
            }
            case ZIP_SOURCE_TELL:
                return static_cast<zip_int64_t>(position_);
            case ZIP_SOURCE_SUPPORTS:
                return zip_source_make_command_bitmap(
                    ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR,
                    ZIP_SOURCE_FREE, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL, ZIP_SOURCE_SUPPORTS, -1);
            default:
                zip_error_set(&error_, ZIP_ER_OPNOTSUPP, 0);
                return -1;
        }
    }

    ArchiveBytes& bytes_;
    std::uint64_t position_ = 0;
    zip_error_t error_;
    std::exception_ptr failure_;
};

// What a file entry is: its name, the size it declares and how its data is stored.
struct FileEntry {
    zip_uint64_t index;
    std::string_view name;
    std::uint64_t declared;
    std::uint16_t method;
    std::uint32_t crc;
};

// Copies out the data of one entry, never more than one byte past the size it declares: an entry that
// yields more is damaged, and stops there instead of filling the disk. Stored and deflated data are read raw
// (deflated data inflated here, by ISA-L where the build has it); other methods libzip decompresses. Every
// entry, an empty one included, is checked here by its CRC-32 and size: libzip checks no empty entry.
class EntryCopier {
public:
    EntryCopier(zip_t* archive, const ArchiveSource& source, ArchiveBytes& bytes,
                const CentralDirectory& directory)
        : archive_(archive), source_(source), bytes_(bytes), directory_(directory) {}

    void Copy(const FileEntry& file, TemporaryFile& out, const fs::path& shown) {
        const auto damaged = [&](const std::string& why) {
            return ArchiveError("Archive entry " + Shown(file.name) + " is damaged: " + why);
        };
        const auto tooMuch = [&] {
            return damaged("it holds more than the " + std::to_string(file.declared) + " bytes it declares.");
        };
        CheckLocalHeader(bytes_, directory_.entries[file.index], directory_.start, file.name);
        const bool raw = file.method == ZIP_CM_STORE || file.method == ZIP_CM_DEFLATE;
        Entry entry(zip_fopen_index(archive_, file.index, raw ? ZIP_FL_COMPRESSED : 0));
        if (!entry) {
            source_.RethrowFailure();
            throw ArchiveError("Archive entry " + Shown(file.name) +
                               " cannot be read: " + zip_strerror(archive_));
        }
        const auto read = [&](std::uint8_t* into, std::uint64_t wanted) {
            const zip_int64_t got = zip_fread(entry.get(), into, wanted);
            if (got < 0) {
                source_.RethrowFailure();
                throw damaged(zip_file_strerror(entry.get()));
            }
            return static_cast<std::size_t>(got);
        };
        // However the entry ends, no write of it may still run when its file is closed or removed.
        struct Settled {
            BufferWriter& writer;
            ~Settled() { writer.Settle(); }
        } settled{writer_};
        std::uint64_t written = 0;
        std::uint32_t crc = 0;
        if (file.method != ZIP_CM_DEFLATE) {
            while (true) {
                std::uint8_t* const output = writer_.Buffer();
                const std::size_t got =
                    read(output, std::min<std::uint64_t>(kOutput, file.declared - written + 1));
                if (got == 0) {
                    break;
                }
                if (got > file.declared - written) {
                    throw tooMuch();
                }
                crc = Inflater::Crc32(crc, output, got);
                writer_.Write(out, got, shown);
                written += got;
            }
        } else {
            // Its destruction waits for the reads it asked for, before the entry is closed.
            ReadAhead ahead(read);
            Inflater inflater;
            std::span<const std::uint8_t> input;
            std::size_t inAt = 0, filled = 0;
            bool inputEnded = false;
            while (true) {
                if (inAt == input.size() && !inputEnded) {
                    input = ahead.Next();
                    inAt = 0;
                    inputEnded = input.empty();
                }
                const std::uint64_t held = written + filled;
                const std::size_t room = static_cast<std::size_t>(
                    std::min<std::uint64_t>(kOutput - filled, file.declared - held + 1));
                const Inflater::Step step = inflater.Inflate(input.data() + inAt, input.size() - inAt,
                                                             writer_.Buffer() + filled, room);
                inAt += step.consumed;
                filled += step.produced;
                if (written + filled > file.declared) {
                    throw tooMuch();
                }
                if (step.status == Inflater::Status::Invalid) {
                    throw damaged("its compressed data is not valid.");
                }
                const bool finished = step.status == Inflater::Status::Finished;
                if (filled == kOutput || (finished && filled > 0)) {
                    writer_.Write(out, filled, shown);
                    written += filled;
                    filled = 0;
                }
                if (finished) {
                    break;
                }
                if (inputEnded && step.produced == 0 && step.status == Inflater::Status::NeedsInput) {
                    throw damaged("its compressed data ends early.");
                }
            }
            crc = inflater.crc();
        }
        writer_.Finish();
        if (written != file.declared) {
            throw damaged("it holds fewer than the " + std::to_string(file.declared) + " bytes it declares.");
        }
        if (crc != file.crc) {
            throw damaged("its CRC-32 does not match its data.");
        }
    }

private:
    // Large reads and writes: a few system calls per megabyte, at a memory cost that does not grow.
    static constexpr std::size_t kOutput = BufferWriter::kBufferSize;

    zip_t* archive_;
    const ArchiveSource& source_;
    ArchiveBytes& bytes_;
    const CentralDirectory& directory_;
    BufferWriter writer_;
};

void WriteEntry(EntryCopier& copier, const FileEntry& file, const std::vector<std::string>& components,
                int targetFolder, const fs::path& target) {
    fs::path shown = target;
    FileDescriptor held;  // the innermost folder opened so far (none: the target itself)
    int folder = targetFolder;
    for (std::size_t i = 0; i + 1 < components.size(); ++i) {
        shown /= components[i];
        held = OpenFolder(folder, components[i], shown, file.name);
        folder = held.Get();
    }
    shown /= components.back();
    TemporaryFile out(folder, shown);
    copier.Copy(file, out, shown);
    out.Place(components.back(), shown);
}

Archive OpenArchive(ArchiveSource& bytes) {
    // Without libzip's consistency checks, which refuse what other readers read: bytes after the end record
    // (a block writer's padding), and a streaming writer's local header that gives a size before its data
    // descriptor. The records are checked here instead (ReadCentralDirectory, CheckLocalHeader). Two entries
    // of one name pass too: the later replaces the earlier file.
    zip_error_t error;
    zip_error_init(&error);
    Source source(zip_source_function_create(ArchiveSource::Callback, &bytes, &error));
    if (!source) {
        zip_error_fini(&error);
        throw std::bad_alloc();
    }
    Archive archive(zip_open_from_source(source.get(), ZIP_RDONLY, &error));
    if (archive) {
        zip_error_fini(&error);
        source.release();  // the archive owns it now
        return archive;
    }
    const std::string why = zip_error_strerror(&error);
    zip_error_fini(&error);
    bytes.RethrowFailure();
    throw ArchiveError("The package is not a readable ZIP archive: " + why);
}

// The declared sizes must fit both the largest unpacked package allowed and the target's free space less
// the margin kept free; checked before the first byte is written.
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
    const auto bytes = [&](std::uint64_t blocks) {
        const std::uint64_t blockSize = space.f_frsize;
        return blockSize != 0 && blocks > UINT64_MAX / blockSize ? UINT64_MAX : blocks * blockSize;
    };
    const std::uint64_t free = bytes(space.f_bavail);
    const std::uint64_t margin = Settings::PackageSettings::FreeSpaceMargin(bytes(space.f_blocks));
    const std::uint64_t usable = free > margin ? free - margin : 0;
    if (total > usable) {
        throw ArchiveTooLarge("The package would unpack to " + std::to_string(total) +
                              " bytes, more than the " + std::to_string(free) +
                              " bytes free for the target folder less the " + std::to_string(margin) +
                              " bytes kept free.");
    }
}

void UnpackArchive(ArchiveBytes& bytes, const fs::path& target) {
    ArchiveSource source(bytes);
    Archive archive = OpenArchive(source);
    const CentralDirectory directory = ReadCentralDirectory(bytes);
    const ArchiveError damaged("The archive's central directory is damaged.");
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    if (count < 0 || static_cast<std::uint64_t>(count) != directory.entries.size()) {
        throw damaged;
    }

    std::vector<FileEntry> files;
    std::uint64_t total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        const CentralEntry& stored = directory.entries[index];
        const char* name = zip_get_name(archive.get(), index, ZIP_FL_ENC_RAW);
        if (name == nullptr) {
            throw ArchiveError("Archive entry " + std::to_string(i) +
                               " is damaged: " + zip_strerror(archive.get()));
        }
        const std::string_view text(name);
        zip_stat_t info;
        zip_stat_init(&info);
        constexpr zip_uint64_t kNeeded =
            ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_CRC | ZIP_STAT_COMP_METHOD;
        if (zip_stat_index(archive.get(), index, 0, &info) != 0 || (info.valid & kNeeded) != kNeeded) {
            throw ArchiveError("Archive entry " + Shown(text) + " is damaged: it declares no size.");
        }
        // libzip and the walk above must have read the same records.
        if (info.size != stored.size || info.comp_size != stored.compressedSize || info.crc != stored.crc ||
            info.comp_method != stored.method) {
            throw damaged;
        }
        if (!text.empty() && (text.back() == '/' || text.back() == '\\')) {
            continue;  // a folder entry; folders are made as files need them
        }
        files.push_back({index, text, stored.size, stored.method, stored.crc});
        total = stored.size > UINT64_MAX - total ? UINT64_MAX : total + stored.size;
    }

    fs::create_directories(target);
    CheckRoom(total, target);
    FileDescriptor targetFolder(::open(target.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (targetFolder.Get() < 0) {
        ThrowSystem("Cannot open the target folder", target, errno);
    }
    EntryCopier copier(archive.get(), source, bytes, directory);
    for (const FileEntry& file : files) {
        const std::vector<std::string> components =
            SafeComponents(directory.entries[file.index].name, file.name, target);
        WriteEntry(copier, file, components, targetFolder.Get(), target);
    }
}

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

void Compression::Unpack(std::span<const std::uint8_t> zip, const fs::path& target) {
    MemoryBytes bytes(zip);
    UnpackArchive(bytes, target);
}

void Compression::DecryptDecompressFolder(const fs::path& inputFile, std::string_view encodedKey,
                                          std::string_view encodedIV, const fs::path& targetDir) {
    std::uint64_t size = 0;
    const FileDescriptor fd = OpenPackage(inputFile, size);
    // Decrypted as the archive is read; the padding (and so a wrong key) is checked before anything else.
    CbcFileReader plain(fd.Get(), size, encodedKey, encodedIV);
    PackageBytes bytes(plain);
    UnpackArchive(bytes, targetDir);
}

}  // namespace Tavrisk::Api
