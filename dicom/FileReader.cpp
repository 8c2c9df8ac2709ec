/*
 * Opens one regular file and reads byte ranges from it by explicit offset, so no file position is
 * shared between reads. Open must succeed before ReadAt; ReadAll does both for a whole file. The
 * last error number stays in the object after a failure.
 */
#include "dicom/FileReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace Tavrisk {

FileReader::~FileReader() {
    Close();
}

int FileReader::Open(const std::filesystem::path& path) {
    // Lets one reader be opened again without leaking the earlier descriptor.
    Close();
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0)
        return error_ = errno;
    struct stat info {};
    if (::fstat(fd_, &info) != 0) {
        // Saved before Close, since closing may change errno.
        error_ = errno;
        Close();
        return error_;
    }
    if (!S_ISREG(info.st_mode)) {
        Close();
        return error_ = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
    }
    size_ = static_cast<std::uint64_t>(std::max<off_t>(info.st_size, 0));
    return error_ = 0;
}

void FileReader::Close() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    size_ = 0;
}

bool FileReader::ReadAt(std::uint64_t offset, std::uint8_t* out, std::uint64_t length) {
    while (length > 0) {
        // Large reads go in pieces of at most 1 GiB, so that the count fits what one system call
        // can return.
        const std::size_t chunk = static_cast<std::size_t>(std::min<std::uint64_t>(length, 1u << 30));
        const ssize_t got = ::pread(fd_, out, chunk, static_cast<off_t>(offset));
        // Interrupted by a signal before any byte arrived: the same piece is asked for again.
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            error_ = got < 0 ? errno : 0;
            return false;
        }
        out += got;
        offset += static_cast<std::uint64_t>(got);
        length -= static_cast<std::uint64_t>(got);
    }
    return true;
}

bool FileReader::ReadAll(const std::filesystem::path& path, std::vector<std::uint8_t>& out,
                         std::uint64_t limit) {
    FileReader file;
    if (file.Open(path) != 0 || file.size() > limit)
        return false;
    // Sized only after the limit check, so an oversized file costs no memory.
    out.resize(static_cast<std::size_t>(file.size()));
    return file.ReadAt(0, out.data(), out.size());
}

}  // namespace Tavrisk
